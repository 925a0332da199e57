/*
 * Writes a fixed header and then the screen's own bytes.
 */
#include "tests/support/screen_image.h"

namespace velp {

std::string EncodeScreenImage(const Screen& screen) {
  // The length goes low byte first: 4000 is 0x0FA0, so A0, then 0F.
  std::string out = {'\xFD',
                     '\x00',
                     '\xB8',
                     '\x00',
                     '\x00',
                     static_cast<char>(Screen::kImageBytes & 0xFF),
                     static_cast<char>(Screen::kImageBytes >> 8)};
  const auto image = screen.Image();
  out.append(image.begin(), image.end());
  return out;
}

}  // namespace velp
