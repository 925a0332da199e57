/*
 * Reads a PNG through libpng's simplified API in two steps, the header first and then the pixels
 * as RGB bytes, and packs each three bytes into one number.
 */
#include "tests/support/png.h"

#include <png.h>

#include <cstring>

namespace velp::testing {

std::optional<Picture> ReadPng(const std::string& path, std::string* why) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    *why = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // The output format has no alpha, so libpng lays transparent pixels over this colour.
  const png_color white{255, 255, 255};
  if (png_image_finish_read(&image, &white, rgb.data(), 0, nullptr) == 0) {
    *why = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  Picture p{.width = image.width, .height = image.height, .pixels = {}};
  p.pixels.reserve(rgb.size() / 3);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    // Red is the high byte: 255, 128, 0 gives 0xFF8000.
    p.pixels.push_back(static_cast<uint32_t>(rgb[i]) << 16 |
                       static_cast<uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2]);
  }
  return p;
}

}  // namespace velp::testing
