// ScreenCommands as the programs send them to the screen manager: any sequence of texts,
// completed as the sender completes them, changes only the screen and the two buffers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/screen/screen.h"
#include "shared/screen/screen_manager.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// A small library in the target's own directory, the current directory while it runs, so a
// load command ("~x:l=fuzz/") finds it.
constexpr char kLibrary[] =
    "window item 10,32\n  fill 7,1\n  frame double 15,1\n  text 1,2 14,1 \"ITEM\"\nend\n"
    "window posbar\n  fill 0,7\n  frame single 0,7\n  text 2,3 0,7 \"POS\"\nend\n";

const bool kReady = [] {
  velp::fuzz::FuzzDir& dir = velp::fuzz::FuzzDir::Get();
  dir.Write("fuzz.lib", kLibrary);
  return chdir(dir.path().c_str()) == 0;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velp;
  if (!kReady) fuzz::Broken("cannot enter the target's directory");
  Screen screen;
  ScreenManager manager(screen);
  manager.Execute("~x:l=fuzz/");
  std::string_view text = fuzz::AsText(data, size);
  for (int n = 0; n < 64 && !text.empty(); ++n) {
    const size_t end = text.find('\n');
    manager.Execute(CompleteScreenCommand(text.substr(0, end)));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return 0;
}
