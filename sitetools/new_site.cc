// A new site is assembled in a hidden directory beside DIR and renamed to DIR when every file
// is on disk, so DIR is either left as it was or holds the whole site.
#include "sitetools/new_site.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "setup/parser.h"
#include "shared/base/clock.h"
#include "shared/base/cp437.h"
#include "shared/base/errors.h"
#include "shared/io/sync_close.h"
#include "shared/io/whole_file.h"
#include "shared/records/business_day.h"
#include "shared/records/keyindex_record.h"
#include "shared/records/operator_record.h"
#include "shared/records/product_record.h"
#include "sitetools/csv.h"
#include "sitetools/files.h"
#include "sitetools/first_day.h"
#include "sitetools/operators.h"
#include "sitetools/products.h"

namespace velp::sitetools {
namespace {

namespace fs = std::filesystem;

// Compared with the template's file names exactly, letter case included. FindTemplate also takes
// the presence of Setup.Var as the mark of a template folder.
constexpr char kSetupName[] = "Setup.Var";
constexpr char kPagesName[] = "PAGES.csv";
constexpr char kCategoriesName[] = "CATEGORIES.csv";
// The values of Setup.Var that a new site reads or writes, by their place in the file.
constexpr int kBarNameValue = 3;
// Places count from 1 over value lines only: adding a comment line to the template moves none of
// them, but a blank line counts as a value line and would.
constexpr int kTapeSuffixValue = 7;
constexpr int kTablesValue = 16;
constexpr size_t kMaxTemplateFileBytes = 1 << 20;

// The offsets of the `index`th value line of a Setup.Var (comment lines begin with an
// apostrophe), or nullopt.
std::optional<std::pair<size_t, size_t>> ValueLine(std::string_view text, int index) {
  // For "'x\n*A*\n*B*\n" and index 2, the line at 0 is a comment, the one at 3 makes values 1 and
  // the one at 7 makes it 2, so the result is (7, 10). The end offset is that of the newline, or
  // the text's size when the last line has none.
  int values = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (text[at] != '\'' && ++values == index) return std::pair(at, end);
    at = end + 1;
  }
  return std::nullopt;
}

// Hands the bare line, without its newline, to the setup parser; nullopt means the text has fewer
// than index value lines.
std::optional<std::string> SetupValue(std::string_view text, int index) {
  const auto line = ValueLine(text, index);
  if (!line) return std::nullopt;
  return setup::LineValue(text.substr(line->first, line->second - line->first));
}

// Replaces what stands between the line's first two asterisks and copies all other bytes: "*OLD*
// x" with NEW becomes "*NEW* x". The value must not hold an asterisk itself, which BarNameProblem
// makes sure of. A line with no asterisk gives nullopt.
std::optional<std::string> WithSetupValue(std::string_view text, int index,
                                          std::string_view value) {
  const auto line = ValueLine(text, index);
  if (!line) return std::nullopt;
  const size_t star = text.find('*', line->first);
  if (star == std::string_view::npos || star >= line->second) return std::nullopt;
  size_t close = text.find('*', star + 1);
  // The search runs on past this line, so an asterisk found further down does not count; the value
  // then reaches to the line's end and the newline stays.
  if (close == std::string_view::npos || close > line->second) close = line->second;
  return std::string(text.substr(0, star + 1)) + std::string(value) +
         std::string(text.substr(close));
}

// The template beside the program, then the installed one.
std::optional<fs::path> FindTemplate(std::vector<std::string>* tried) {
  std::error_code ec;
  // The link names the running program, so the template is found whatever the current directory
  // is. If it cannot be read, only the installed place is tried.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  std::vector<fs::path> places;
  if (!ec) places.push_back((self.parent_path() / kTemplateFromBin).lexically_normal());
  places.emplace_back(kInstalledTemplate);
  for (const fs::path& p : places) {
    tried->push_back(p.string());
    // With the error code, a folder that is absent or cannot be read counts as a miss instead of
    // throwing.
    if (fs::is_regular_file(p / kSetupName, ec)) return p;
  }
  return std::nullopt;
}

// Turns off the terminal's echo while a password is typed, and back on at the end or when
// the program is interrupted.
class NoEcho {
 public:
  NoEcho() {
    // Without terminal settings to restore, active_ stays false and the destructor does nothing.
    if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    active_ = true;
    // The signal handler has no object to reach, so it restores from this static copy, which must
    // be filled before the handlers are installed. They in turn are installed before the echo goes
    // off, so an interrupt in between cannot leave the terminal silent.
    Saved() = saved_;
    struct sigaction restore {};
    // Restores the terminal, then raises the signal again with its default action, so the program
    // still ends by that signal and its parent process can tell.
    restore.sa_handler = [](int sig) {
      ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &Saved());
      ::signal(sig, SIG_DFL);
      ::raise(sig);
    };
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(sig, &restore, nullptr);
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The newline is still echoed, so the next prompt starts on a line of its own.
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  ~NoEcho() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  // A copy's destructor would turn the echo back on while the first object still needs it off.
  NoEcho(const NoEcho&) = delete;
  NoEcho& operator=(const NoEcho&) = delete;

 private:
  static termios& Saved() {
    static termios saved;
    return saved;
  }
  termios saved_{};
  bool active_ = false;
};

// Tries at the terminal before the command gives up: a password that cannot be used, or two
// that differ, are asked again.
constexpr int kPasswordTries = 3;

// The manager's password, typed twice at the terminal or the first line of standard input.
// Returns why there is none that can be used, or nullopt.
std::optional<std::string> ReadPassword(std::string* password) {
  // False only when there is nothing left to read; a last line without a newline is still taken.
  // The carriage return of a CRLF line is dropped so that it does not become part of the password.
  auto read_line = [](std::string* line) {
    if (!std::getline(std::cin, *line)) return false;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
  };
  // Input from a pipe or file gets no prompt, no second typing and no further tries.
  if (!::isatty(STDIN_FILENO)) {
    if (!read_line(password)) return "no password on standard input";
    return PasswordProblem(*password);
  }
  // The prompts go to the terminal itself, whatever stdout and stderr are.
  std::ofstream terminal("/dev/tty");
  std::ostream& prompt = terminal ? terminal : std::cerr;
  // Lives until the function returns, so each return below turns the echo back on.
  const NoEcho quiet;
  std::optional<std::string> problem;
  for (int tries = 1; tries <= kPasswordTries; ++tries) {
    if (problem) prompt << "  " << *problem << "; type it again.\n";
    prompt << "The manager's password (operator 1, 1-8 characters): " << std::flush;
    if (!read_line(password)) return "no password typed";
    problem = PasswordProblem(*password);
    if (problem) continue;
    std::string again;
    prompt << "The password again: " << std::flush;
    if (!read_line(&again)) return "no password typed";
    if (again == *password) return std::nullopt;
    problem = "the two passwords differ";
  }
  // Each try that does not return has set problem, so it holds a value here as long as
  // kPasswordTries is at least 1; for example "the two passwords differ (3 tries)".
  return *problem + " (" + std::to_string(kPasswordTries) + " tries)";
}

// An asterisk would end the value early in Setup.Var. The length is taken after conversion, where
// a character is one byte: "Café" is 5 bytes in UTF-8 but counts as 4. A name that passes here is
// known to convert, and BuildSiteFiles relies on that.
std::optional<std::string> BarNameProblem(const std::string& name) {
  if (name.empty()) return "the bar name is empty";
  if (auto control = ControlCharacter(name)) return "the bar name holds " + *control;
  if (name.find('*') != std::string::npos) return "the bar name may not hold '*'";
  const auto cp437 = Utf8ToCp437(name);
  if (!cp437) return "the bar name has a character with no code page 437 glyph";
  if (cp437->size() > kMaxBarName) {
    return "the bar name has " + std::to_string(cp437->size()) + " characters; 39 fit";
  }
  return std::nullopt;
}

int Refuse(const std::string& where, const std::string& why) {
  std::cerr << "velpsite: " << where << ": " << why << "\n";
  return 1;
}

// Every file of the new site, built in memory: the template's files as they are, Setup.Var
// with the bar's name, the product files of the example CSV and the operator file.
struct SiteFiles {
  std::vector<OutputFile> files;
  std::string tape_suffix;
  int tables = 0;
};

// Returns why the template cannot be used, or nullopt with out filled. It writes nothing to disk;
// dir is the hidden working directory, so the paths in out point there and not at the final place.
std::optional<std::string> BuildSiteFiles(const fs::path& from, const std::string& dir,
                                          const std::optional<std::string>& name,
                                          const std::string& password, SiteFiles* out) {
  // The directory iterator promises no order, so both CSV texts are kept until the loop is over
  // and the products are built after it.
  std::string pages;
  std::string categories;
  for (const fs::directory_entry& e : fs::directory_iterator(from)) {
    if (!e.is_regular_file()) continue;
    const std::string file = e.path().filename().string();
    std::string bytes = ReadWholeFile(e.path().string(), kMaxTemplateFileBytes);
    if (file == kSetupName) {
      if (name) {
        auto named = WithSetupValue(bytes, kBarNameValue, *Utf8ToCp437(*name));
        if (!named) return e.path().string() + ": has no Bar Name value line";
        bytes = std::move(*named);
      }
      const auto suffix = SetupValue(bytes, kTapeSuffixValue);
      const auto tables = SetupValue(bytes, kTablesValue);
      if (!suffix || !tables) return e.path().string() + ": has fewer than 16 value lines";
      out->tape_suffix = *suffix;
      out->tables = static_cast<int>(setup::SetupNumber(*tables));
      if (out->tables < 1 || out->tables > 99) {
        return e.path().string() + ": Number of Tables is not 1-99";
      }
    }
    if (file == kPagesName) pages = bytes;
    if (file == kCategoriesName) categories = bytes;
    // bytes is moved away here, so the copies for pages and categories have to be taken before.
    out->files.push_back({dir + "/" + file, std::move(bytes)});
  }
  ProductFiles products;
  std::string error;
  if (!BuildProducts({pages, kPagesName}, {categories, kCategoriesName}, &products, &error)) {
    return (from / error).string();
  }
  out->files.push_back({dir + "/" + kProductFileName, products.prod_db});
  out->files.push_back({dir + "/" + kKeyIndexFileName, products.index});
  // The 1 is the access level. The operator number comes from the record's place in the file, and
  // as its only record this is operator 1.
  const OperatorRecord manager = MakeOperator(1, kManagerName, password);
  out->files.push_back(
      {dir + "/" + kOperatorFileName,
       std::string(reinterpret_cast<const char*>(manager.bytes.data()), manager.bytes.size()), 0600,
       true});
  return std::nullopt;
}

void PrintNextSteps(const std::string& dir, const SiteFiles& site, const std::string& tape) {
  std::cout << "Made a new site in " << dir << ":\n"
            << "  Setup.Var, the screen images and POSBAR.LIB, Tables.dat (" << site.tables
            << " tables),\n"
            << "  the products of PAGES.csv and CATEGORIES.csv, PASSWORD.DAT with operator 1\n"
            << "  (" << kManagerName << ", level 1), stat.dat and the tape " << kTapeFolder << "/"
            << tape << ".\n"
            << "Next:\n"
            << "  cd " << dir << "\n"
            << "  1. Put your products in PAGES.csv and CATEGORIES.csv, then build them:\n"
            << "       velpsite products-build PAGES.csv CATEGORIES.csv .\n"
            << "  2. Set the tax rate, the address lines and the printers in Setup.Var.\n"
            << "  3. Start a station and sign on as operator 1 with the password just given:\n"
            << "       VELP_DRIVE_C=$PWD velparse velppos\n"
            << "  4. Open the day at the station: F9, 1, the starting cash (A) and Y start the\n"
            << "     day's tape; open it so at the start of every business day.\n"
            << "  5. Add operators at the station (F9, 4) or with velpoper.\n";
}

}  // namespace

// Arguments, target, template and password are all settled before anything is put on disk. Returns
// 2 for wrong usage and 1 for a refusal; failed file operations are thrown to main.
int RunNew(const Args& args) {
  std::string dir;
  std::optional<std::string> name;
  for (size_t i = 0; i < args.size(); ++i) {
    // --name counts only once and only with a word after it; otherwise it falls through to the
    // usage text. The option may stand before or after DIR.
    if (args[i] == "--name" && i + 1 < args.size() && !name) {
      name = args[++i];
    } else if (dir.empty() && !args[i].starts_with("--")) {
      dir = args[i];
    } else {
      std::cerr << "usage: velpsite new DIR [--name \"BAR NAME\"]\n";
      return 2;
    }
  }
  // `new --name X` gets here: its two arguments pass main's count, but neither is a directory.
  if (dir.empty()) {
    std::cerr << "usage: velpsite new DIR [--name \"BAR NAME\"]\n";
    return 2;
  }
  if (name) {
    if (auto problem = BarNameProblem(*name)) return Refuse("--name", *problem);
  }
  std::error_code ec;
  const fs::path target = fs::absolute(dir).lexically_normal();
  // symlink_status does not follow a link, so a dangling link counts as existing and is then
  // refused, as it leads to no directory.
  const bool exists = fs::exists(fs::symlink_status(target, ec));
  if (exists && (!fs::is_directory(target, ec) || !fs::is_empty(target, ec))) {
    return Refuse(dir, "exists and is not an empty directory; a new site needs a new one");
  }
  std::vector<std::string> tried;
  const auto from = FindTemplate(&tried);
  if (!from) {
    std::string places;
    for (const std::string& t : tried) places += (places.empty() ? "" : ", ") + t;
    return Refuse("the site template", "not found (looked in " + places + ")");
  }
  std::string password;
  if (auto problem = ReadPassword(&password)) return Refuse("the password", *problem);

  // rename cannot move a directory to another file system, so the work is done in the target's
  // parent and not in a general temporary folder.
  const fs::path parent = target.parent_path();
  std::string work = (parent / ".velpsite-new-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's in work's own buffer, so work is the real path
  // from here on.
  if (::mkdtemp(work.data()) == nullptr) ThrowErrno(errno, parent.string(), true);
  try {
    SiteFiles site;
    if (auto problem = BuildSiteFiles(*from, work, name, password, &site)) {
      fs::remove_all(work);
      return Refuse("the site template", *problem);
    }
    const SystemClock clock;
    const std::string tape = *NewTapeName("", clock.Now(), site.tape_suffix);
    WriteFiles(site.files);
    WriteFirstDay(work, tape, site.tables);
    // Syncing a directory makes the names in it durable. The two subfolders and then work itself
    // are synced before the rename, so that DIR cannot appear after a power loss with entries
    // absent.
    SyncDirectory(work + "/" + kTapeFolder);
    SyncDirectory(work + "/" + kTabFolder);
    // The mask can only be read by setting it, so it is put back at once; no file may be created
    // between the two calls.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st;
    // An existing empty DIR passes on its own mode. Otherwise the usual one for a new directory
    // applies, 0755 with a mask of 022, in place of the owner-only mode mkdtemp gave.
    const mode_t mode =
        exists && ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0777 & ~mask);
    if (::chmod(work.c_str(), mode) != 0) ThrowErrno(errno, work, true);
    SyncDirectory(work);
    // An existing DIR is replaced only while it is empty; if something was put there meanwhile,
    // the rename fails and leaves it alone.
    if (::rename(work.c_str(), target.c_str()) != 0) ThrowErrno(errno, dir, true);
    SyncDirectory(parent.string());
    PrintNextSteps(dir, site, tape);
  } catch (...) {
    // The error code keeps a failed removal from replacing the exception under way. After a
    // successful rename, work no longer exists and the finished site is untouched.
    fs::remove_all(work, ec);
    throw;
  }
  return 0;
}

}  // namespace velp::sitetools
