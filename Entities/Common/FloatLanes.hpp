#pragma once
// Four single-precision lanes worked on at once: the three channels of a colour (and a spare),
// or four colours' same channel. Each lane goes through the same single-precision operations
// as a lone float would, so results are the same to the last bit.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace tarnivox {

using FloatLanes = float __attribute__((vector_size(16)));
// A lane comparison's result: all bits set where it holds.
using LaneMask = std::int32_t __attribute__((vector_size(16)));

inline FloatLanes selectLanes(LaneMask mask, FloatLanes yes, FloatLanes no) {
  return std::bit_cast<FloatLanes>((mask & std::bit_cast<LaneMask>(yes)) | (~mask & std::bit_cast<LaneMask>(no)));
}

// In every lane, `a` where a > b (a < b) holds and `b` otherwise: so a lane of `b` that is not a
// number, or two zeros of either sign, give `b`. One instruction each on x86.
inline FloatLanes maxLanes(FloatLanes a, FloatLanes b) {
#if defined(__SSE__)
  return _mm_max_ps(a, b);
#else
  return selectLanes(a > b, a, b);
#endif
}
inline FloatLanes minLanes(FloatLanes a, FloatLanes b) {
#if defined(__SSE__)
  return _mm_min_ps(a, b);
#else
  return selectLanes(a < b, a, b);
#endif
}

// a + (b − a) · t in every lane.
inline FloatLanes lerpLanes(FloatLanes a, FloatLanes b, float t) { return a + (b - a) * t; }

// Four floats from `at`, which need not be aligned; all four must lie in memory we own.
inline FloatLanes loadLanes(const float* at) {
  FloatLanes lanes;
  std::memcpy(&lanes, at, sizeof lanes);
  return lanes;
}

}  // namespace tarnivox
