// The one random source: seeded for repeatable runs, scriptable for tests and the driver.
#pragma once
#include <cstdint>
#include <deque>

namespace plat {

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
