// A screen library as the screen manager loads it, then every window it names shown: any text
// loads what it can, reports the rest, and draws only on the screen.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/screen/screen.h"
#include "shared/screen/screen_manager.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velp;
  const std::string_view text = fuzz::AsText(data, size);
  const std::string file = fuzz::FuzzDir::Get().Write("fuzz.lib", text);
  Screen screen;
  ScreenManager manager(screen);
  manager.LoadLibrary(file);
  // Each "window NAME" of the text, shown over two areas, the second past the screen's edge.
  size_t shown = 0;
  for (size_t at = text.find("window "); at != std::string_view::npos && shown < 16;
       at = text.find("window ", at + 1), ++shown) {
    std::string_view name = text.substr(at + 7, 12);
    name = name.substr(0, name.find_first_of(" \r\n\t,/"));
    if (name.empty()) continue;
    const std::string n(name);
    manager.Execute("~x:s=" + n + ",(1,1),(25,80),(1,1)/");
    manager.Execute("~x:s=" + n + ",(20,70),(30,90),(20,70)/");
  }
  return 0;
}
