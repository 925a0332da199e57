// A PNG file read into its pixels (libpng), for tests that look at a screenshot.
#ifndef VELP_TESTS_SUPPORT_PNG_H_
#define VELP_TESTS_SUPPORT_PNG_H_

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velp::testing {

struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row from the top

  std::set<uint32_t> Colours() const { return {pixels.begin(), pixels.end()}; }
};

// The pixels of the PNG file at `path`, on white where it is transparent; nullopt, with
// libpng's reason in `why`, for a file that is no PNG or cannot be read.
std::optional<Picture> ReadPng(const std::string& path, std::string* why);

}  // namespace velp::testing

#endif  // VELP_TESTS_SUPPORT_PNG_H_
