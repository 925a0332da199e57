// A screen image (.scr) as the programs load it onto the screen, and as velpsite decodes and
// dumps it: any bytes load what fits or are refused, and an image velpsite takes comes back
// byte for byte from its text form.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/base/errors.h"
#include "shared/screen/screen.h"
#include "sitetools/screen_text.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velp;
  const std::string_view bytes = fuzz::AsText(data, size);
  const std::string file = fuzz::FuzzDir::Get().Write("image.scr", bytes);
  for (const bool whole : {false, true}) {
    Screen screen;
    try {
      if (whole) {
        LoadWholeScreenImage(screen, file);
      } else {
        LoadScreenImage(screen, file);
      }
    } catch (const Error&) {
    } catch (const std::runtime_error&) {  // a file of the wrong shape, refused by name
      if (!whole) fuzz::Broken("the station's loader refused a shape");
    }
  }

  sitetools::ScreenImageFile image;
  std::vector<std::string> notes;
  std::string error;
  if (!sitetools::DecodeScreenFile(bytes, "image.scr", &image, &notes, &error)) return 0;
  const std::string text = sitetools::FormatScreenText(image, notes);
  sitetools::ScreenImageFile again;
  if (!sitetools::ParseScreenText(text, "image.txt", &again, &error)) {
    fuzz::Broken("a dumped image does not compile");
  }
  if (sitetools::EncodeScreenFile(again) != sitetools::EncodeScreenFile(image)) {
    fuzz::Broken("dump and compile changed the image");
  }
  return 0;
}
