// Seeded Mersenne Twister with a queue of forced values in front of it.
#include "platform/Random.h"

#include <random>
#include <string>

#include "platform/Log.h"

namespace plat {
namespace {
std::mt19937_64 g_rng(20261222u);
std::deque<int> g_queue;
}  // namespace

int Random::Range(int a, int b) {
  if (b <= a) return a;
  if (!g_queue.empty()) {
    int v = g_queue.front();
    g_queue.pop_front();
    if (v >= a && v < b) return v;
    Log("rng: queued value " + std::to_string(v) + " outside [" + std::to_string(a) + ", " + std::to_string(b) + ")");
  }
  std::uniform_int_distribution<long long> d(a, static_cast<long long>(b) - 1);
  return static_cast<int>(d(g_rng));
}

void Random::Seed(uint64_t seed) { g_rng.seed(seed); }
void Random::Queue(int v) { g_queue.push_back(v); }
const std::deque<int>& Random::Queued() { return g_queue; }
void Random::ClearQueue() { g_queue.clear(); }

}  // namespace plat
