// The subcommands of velpsite, tying the formats to files.
#include "sitetools/commands.h"

#include <cstdio>
#include <iostream>

#include "sitetools/files.h"
#include "sitetools/screen_text.h"

namespace velp::sitetools {

int RunScrCompile(const Args& args) {
  const std::string& in = args[0];
  const std::string& out = args[1];
  std::string text = ReadWholeFile(in);
  ScreenImageFile image;
  std::string error;
  if (!ParseScreenText(text, in, &image, &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  WriteFiles({{out, EncodeScreenFile(image)}});
  return 0;
}

int RunScrDump(const Args& args) {
  const std::string& in = args[0];
  std::string bytes = ReadWholeFile(in);
  ScreenImageFile image;
  std::vector<std::string> notes;
  std::string error;
  if (!DecodeScreenFile(bytes, in, &image, &notes, &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  std::string text = FormatScreenText(image, notes);
  if (args.size() < 2) {
    std::cout << text;
    std::cout.flush();
    return std::cout ? 0 : 1;
  }
  WriteFiles({{args[1], text}});
  return 0;
}

}  // namespace velp::sitetools
