// The text form of a screen image as velpsite scr-compile reads it: any text compiles or is
// refused with FILE:LINE, and what compiles dumps and compiles again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sitetools/screen_text.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velp::sitetools;
  namespace fuzz = velp::fuzz;
  ScreenImageFile image;
  std::string error;
  if (!ParseScreenText(fuzz::AsText(data, size), "screen.txt", &image, &error)) {
    if (error.rfind("screen.txt:", 0) != 0) fuzz::Broken("a refusal that names no file");
    return 0;
  }
  const std::string bytes = EncodeScreenFile(image);
  ScreenImageFile decoded;
  std::vector<std::string> notes;
  if (!DecodeScreenFile(bytes, "screen.scr", &decoded, &notes, &error)) {
    fuzz::Broken("a compiled image does not decode");
  }
  ScreenImageFile again;
  if (!ParseScreenText(FormatScreenText(decoded, notes), "dump.txt", &again, &error)) {
    fuzz::Broken("a dumped image does not compile");
  }
  if (EncodeScreenFile(again) != bytes) fuzz::Broken("compile, dump and compile changed it");
  return 0;
}
