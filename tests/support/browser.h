// Headless Chromium for the tests of the report's page: the page's DOM as the browser built
// it (--dump-dom), a screenshot of it at a window size and the page printed, with what the
// page said on the browser's console. The browser is found on PATH as "chromium" (or at
// VELP_CHROMIUM), runs with a new empty profile and home in a temporary directory of its own, never
// resolves a host name (--host-resolver-rules maps every one to nothing) and, where the machine
// lets a process make one, in a network namespace of its own with no network at all, so neither the
// page nor the browser's own services can reach anything. The sandbox is turned off only for
// root, which Chromium refuses to sandbox.
#ifndef VELP_TESTS_SUPPORT_BROWSER_H_
#define VELP_TESTS_SUPPORT_BROWSER_H_

#include <optional>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace velp::testing {

struct BrowserResult {
  int status = -1;
  std::string out;  // --dump-dom: the document
  // What the page wrote on the console, or what the browser said of it there (a load a
  // Content-Security-Policy refused, for one), one line each.
  std::vector<std::string> console;
  std::string err;  // all of stderr, for a failure's message
};

class Browser {
 public:
  Browser();

  // The browser's path; "" when none was found (the message of a failed test says where to
  // get one).
  const std::string& path() const { return path_; }
  // Whether the runs are in a network namespace without a network.
  bool isolated() const { return isolated_; }

  BrowserResult DumpDom(const std::string& html_file) const;
  BrowserResult Screenshot(const std::string& html_file, const std::string& png_file, int width,
                           int height) const;
  // The page printed as the browser prints it, into a PDF file, without the browser's own
  // header and footer: the paper is the page's own choice.
  BrowserResult PrintToPdf(const std::string& html_file, const std::string& pdf_file) const;

 private:
  BrowserResult Run(const std::vector<std::string>& args, const std::string& html_file) const;

  TempDir tmp_{"velp-browser"};
  std::string path_;
  std::vector<std::string> isolation_;  // the unshare command before the browser's, or none
  bool isolated_ = false;
};

// The path of the program `name` on PATH; "" when there is none.
std::string FindOnPath(const std::string& name);

}  // namespace velp::testing

#endif  // VELP_TESTS_SUPPORT_BROWSER_H_
