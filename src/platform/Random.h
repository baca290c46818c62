// The one random source: seeded for repeatable runs, scriptable for tests and the driver.
#pragma once
#include <cstdint>
#include <deque>
#include <random>

namespace plat {

// A seeded generator whose bounded draws are our own arithmetic over the 64-bit Mersenne
// Twister (itself fixed by the standard), so one seed gives the same numbers with every
// standard library: the desktop build, the browser build and the tools replay alike.
// The standard distributions are not used because their algorithms differ between libraries.
class Rng {
 public:
  explicit Rng(uint64_t seed = 20261222u) : g_(seed) {}
  void Seed(uint64_t seed) { g_.seed(seed); }
  // An integer from a (included) to b (excluded), without modulo bias; a when b <= a.
  int64_t Between(int64_t a, int64_t b);
  // A double in [0, 1) with 53 random bits.
  double Unit();

 private:
  std::mt19937_64 g_;
};

class Random {
 public:
  // An integer from a (included) to b (excluded); a when b <= a. A queued value is
  // used first when it lies in the range; otherwise it is dropped with the log line
  // "rng: queued value V outside [A, B)" and the seeded source answers.
  static int Range(int a, int b);
  static void Seed(uint64_t seed);
  static void Queue(int v);
  static const std::deque<int>& Queued();
  static void ClearQueue();
};

}  // namespace plat
