// Which points of a path the kill and power-cut runs try. The plain build tries every one; the
// sanitized build, whose programs run several times slower, a fixed sample spread evenly over
// the path (its first and last points among them), so the whole test run stays short. A knob
// in the environment (VELP_KILL_POINTS, VELP_CUT_POINTS) set to N tries the first N points
// instead, in either build: all of them when N is at least their number.
#ifndef VELP_TESTS_POINT_SAMPLE_H_
#define VELP_TESTS_POINT_SAMPLE_H_

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace velp::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// Points of the sanitized build's sample of each path.
inline constexpr int kSampledPoints = 4;

// The points (numbered from 1) to try of `points`.
inline std::vector<int> PointsToTry(int points, const char* knob) {
  std::vector<int> out;
  const char* given = std::getenv(knob);
  if (given != nullptr && std::atoi(given) > 0) {
    for (int n = 1; n <= std::min(points, std::atoi(given)); ++n) out.push_back(n);
    return out;
  }
  if (!kSanitizedBuild || points <= kSampledPoints) {
    for (int n = 1; n <= points; ++n) out.push_back(n);
    return out;
  }
  std::set<int> sample;
  for (int i = 0; i < kSampledPoints; ++i) {
    sample.insert(1 + (points - 1) * i / (kSampledPoints - 1));
  }
  return std::vector<int>(sample.begin(), sample.end());
}

}  // namespace velp::testing

#endif  // VELP_TESTS_POINT_SAMPLE_H_
