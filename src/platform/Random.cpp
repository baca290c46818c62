// Seeded Mersenne Twister with our own bounded draws and a queue of forced values in front.
#include "platform/Random.h"

#include <string>

#include "platform/Log.h"

namespace plat {
namespace {
Rng g_rng;
std::deque<int> g_queue;
}  // namespace

int64_t Rng::Between(int64_t a, int64_t b) {
  if (b <= a) return a;
  const uint64_t span = static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
  // Reject the few draws below 2^64 mod span, so every remainder is equally likely.
  const uint64_t floor = (0 - span) % span;
  uint64_t x = g_();
  while (x < floor) x = g_();
  return static_cast<int64_t>(static_cast<uint64_t>(a) + x % span);
}

double Rng::Unit() { return static_cast<double>(g_() >> 11) * 0x1.0p-53; }

int Random::Range(int a, int b) {
  if (b <= a) return a;
  if (!g_queue.empty()) {
    int v = g_queue.front();
    g_queue.pop_front();
    if (v >= a && v < b) return v;
    Log("rng: queued value " + std::to_string(v) + " outside [" + std::to_string(a) + ", " + std::to_string(b) + ")");
  }
  return static_cast<int>(g_rng.Between(a, b));
}

void Random::Seed(uint64_t seed) { g_rng.Seed(seed); }
void Random::Queue(int v) { g_queue.push_back(v); }
const std::deque<int>& Random::Queued() { return g_queue; }
void Random::ClearQueue() { g_queue.clear(); }

}  // namespace plat
