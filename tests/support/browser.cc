/*
 * Runs Chromium on local HTML files and hands back its status, output and console lines. The
 * constructor settles once which program to run and whether unshare can give it a network
 * namespace. Run builds its command line from those two answers, and the public calls differ only
 * in the flags they pass to it. Runs of one object share its temporary directory, so they must
 * follow one another: a second run deletes the profile of the first.
 */
#include "tests/support/browser.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace velp::testing {
namespace {

namespace fs = std::filesystem;

// An unset variable and an empty one both come back as "", so callers need only one test.
std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

}  // namespace

std::string FindOnPath(const std::string& name) {
  std::stringstream dirs(FromEnvironment("PATH"));
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty entry would turn into "/" + name, a path in the root directory.
    if (dir.empty()) continue;
    const std::string path = dir + "/" + name;
    // Directories usually pass X_OK too, hence the second test. The first match in PATH order
    // wins.
    if (access(path.c_str(), X_OK) == 0 && !fs::is_directory(path)) return path;
  }
  return "";
}

Browser::Browser() {
  path_ = FromEnvironment("VELP_CHROMIUM");
  if (path_.empty()) path_ = FindOnPath("chromium");
  fs::create_directories(tmp_.path() + "/home");
  // A network namespace of its own: root makes one directly, a user inside a user namespace
  // that keeps its own user and group numbers (so the browser's own sandbox still works).
  const std::string unshare = FindOnPath("unshare");
  if (unshare.empty()) return;
  std::vector<std::string> isolation = {unshare, "--net"};
  if (geteuid() != 0) {
    isolation = {unshare, "--user", "--net", "--map-user=" + std::to_string(geteuid()),
                 "--map-group=" + std::to_string(getegid())};
  }
  // RunProgram takes the program apart from its arguments, so the probe drops the first element.
  // Running "true" shows whether this machine permits the namespace; if it does not, isolation_
  // stays empty and the browser is started directly.
  std::vector<std::string> probe(isolation.begin() + 1, isolation.end());
  probe.insert(probe.end(), {"--", "true"});
  if (RunProgram(unshare, probe).status == 0) {
    isolation_ = isolation;
    isolated_ = true;
  }
}

BrowserResult Browser::Run(const std::vector<std::string>& args,
                           const std::string& html_file) const {
  BrowserResult result;
  if (path_.empty()) {
    result.err =
        "no chromium on PATH (scripts/install-deps.sh installs it; VELP_CHROMIUM names "
        "another)";
    return result;
  }
  // Each run starts from a new, empty profile.
  const std::string profile = tmp_.path() + "/profile";
  fs::remove_all(profile);
  std::vector<std::string> command(isolation_.begin(), isolation_.end());
  // The "--" ends unshare's own options, so that the browser's flags after it are not read as
  // unshare's.
  if (!command.empty()) command.push_back("--");
  command.push_back(path_);
  for (const char* flag :
       {"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--disable-extensions", "--disable-breakpad", "--no-default-browser-check",
        "--host-resolver-rules=MAP * ~NOTFOUND", "--enable-logging=stderr", "--hide-scrollbars",
        "--force-device-scale-factor=1"}) {
    command.push_back(flag);
  }
  command.push_back("--user-data-dir=" + profile);
  if (geteuid() == 0) command.push_back("--no-sandbox");
  command.insert(command.end(), args.begin(), args.end());
  // The child runs with the temporary directory as its cwd, so a relative name has to be made
  // absolute here, against the test's own directory.
  command.push_back("file://" + fs::absolute(html_file).string());

  const std::string home = tmp_.path() + "/home";
  RunOptions options;
  options.cwd = tmp_.path();
  options.env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                 "XDG_CACHE_HOME=" + home + "/.cache", "XDG_DATA_HOME=" + home + "/.local/share",
                 "TMPDIR=" + tmp_.path()};
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"};
  options.timeout = std::chrono::milliseconds(90000);
  const std::vector<std::string> rest(command.begin() + 1, command.end());
  const RunResult run = RunProgram(command[0], rest, options);
  result.status = run.status;
  result.out = run.out;
  result.err = run.err;
  std::stringstream lines(run.err);
  std::string line;
  while (std::getline(lines, line)) {
    // The console lines are picked out of stderr, where --enable-logging=stderr sends them; err
    // still holds them as well.
    if (line.find(":CONSOLE") != std::string::npos) result.console.push_back(line);
  }
  return result;
}

BrowserResult Browser::DumpDom(const std::string& html_file) const {
  return Run({"--dump-dom"}, html_file);
}

BrowserResult Browser::Screenshot(const std::string& html_file, const std::string& png_file,
                                  int width, int height) const {
  // Made absolute for the same reason as the page's path: a relative name would land in the
  // temporary directory.
  return Run({"--screenshot=" + fs::absolute(png_file).string(),
              "--window-size=" + std::to_string(width) + "," + std::to_string(height)},
             html_file);
}

BrowserResult Browser::PrintToPdf(const std::string& html_file, const std::string& pdf_file) const {
  return Run({"--no-pdf-header-footer", "--print-to-pdf=" + fs::absolute(pdf_file).string()},
             html_file);
}

}  // namespace velp::testing
