// The game's number rules: single-precision rounding with halves to even, truncation, wrapping sums.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Values beyond the int range saturate and NaN gives 0, so no input is undefined.
inline int RoundHalfEven(float value) {
  if (std::isnan(value)) return 0;
  // nearbyint rounds in the default mode, which is to nearest with ties to even.
  float r = std::nearbyint(value);
  if (r >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (r < -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

// Whole part, toward zero (1.7 -> 1, -1.7 -> -1); saturating like RoundHalfEven.
inline int TruncToInt(float value) {
  if (std::isnan(value)) return 0;
  float t = std::trunc(value);
  if (t >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (t < -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

// a + b with 32-bit wrap-around instead of undefined overflow: huge table amounts
// give a wrong count, never a fault.
inline int WrapAdd(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
