// velpsite: the tools a site uses to make its screen images, product file, key index, operator
// file and table file from text, and to turn them back into text.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "shared/base/clock.h"
#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/io/site.h"
#include "sitetools/backup.h"
#include "sitetools/commands.h"
#include "sitetools/keytest.h"
#include "sitetools/lock_hold.h"
#include "sitetools/new_site.h"

namespace {

using velp::sitetools::Args;

// One row of the command table: main finds it by name, tests the argument count against it and
// calls run, while the texts feed the two help printers.
struct Command {
  const char* name;
  // Must not be null, since both help printers read its first character; an empty string means no
  // arguments and leaves out the blank after the name.
  const char* usage;    // arguments
  const char* summary;  // one line for the command list
  const char* details;  // more lines for "velpsite CMD --help"
  // Both limits are inclusive and count the words after the command name, options and their values
  // too: `new` takes 1 (DIR) to 3 (DIR, --name and the name).
  size_t min_args;
  size_t max_args;
  // The result becomes the program's exit status. The function may read args up to min_args - 1
  // without looking at the size, because main has tested the count.
  int (*run)(const Args&);
};

// The help list shows the rows in this order, and main runs the first row whose name matches, so
// names must differ. The limits must agree with what the function reads: lib-check and locktest
// use args[0] unchecked, which their minimum of 1 allows.
const Command kCommands[] = {
    {"new", "DIR [--name \"BAR NAME\"]", "make a complete new site in DIR",
     "  DIR must be new or empty. The site gets the template's screen images, screen\n"
     "  library POSBAR.LIB and Tables.dat, a Setup.Var with the bar's name (up to 39\n"
     "  characters), PAGES.csv and CATEGORIES.csv with one example page and the product\n"
     "  files built from them, stat.dat with the first tape, a tab file per table, and\n"
     "  PASSWORD.DAT (readable by its owner only) with operator 1, the manager, at access\n"
     "  level 1. The password is asked twice at the terminal (two that differ, or one that\n"
     "  cannot be used, are asked again, three tries in all), or read from the first line\n"
     "  of standard input when that is no terminal. The template is\n"
     "  share/velp/site-template beside the program's folder, or\n"
     "  /usr/share/velp/site-template.\n",
     1, 3, velp::sitetools::RunNew},
    {"scr-compile", "IN.txt OUT.scr", "compile a screen image from its text form",
     "  The text form starts with \"velp-screen\", an optional header line, legend lines\n"
     "  (\"legend C FG,BG\"), then \"chars\" and 25 rows of UTF-8 code page 437 glyphs,\n"
     "  then \"colors\" and 25 rows of legend characters. See docs/site-tools.md.\n",
     2, 2, velp::sitetools::RunScrCompile},
    {"scr-dump", "IN.scr [OUT.txt]", "write a screen image as text (stdout without OUT)",
     "  Compiling the dump gives the same .scr bytes back.\n", 1, 2, velp::sitetools::RunScrDump},
    {"products-build", "PAGES.csv CATEGORIES.csv [DIR]",
     "write ProdDB.DAT and Index.dat (in DIR, default .)",
     "  PAGES.csv columns: page,key,name,class,price1,price2,price3,price4,price5,taxable,\n"
     "    modifiers,refnum,condiment,refflag,refcodes\n"
     "  one row per page title (key \"title\") and per product key (a-z; blank: the next\n"
     "  letter); page 0-98; class b, d, f, m (either case), T (text row) or blank;\n"
     "  taxable and modifiers Y, N or blank. Only page, key and name must be columns.\n"
     "  CATEGORIES.csv columns: category,page,product_page (category 1-5, page 1-15);\n"
     "  every place not listed holds 99, the end of that category's pages.\n"
     "  A row that does not fit is reported as FILE:LINE and nothing is written.\n",
     2, 3, velp::sitetools::RunProductsBuild},
    {"products-dump", "[DIR] PAGES.csv CATEGORIES.csv",
     "turn ProdDB.DAT and Index.dat (in DIR) back into CSV",
     "  Building the dump gives the same files back; anything that would not come back\n"
     "  byte for byte (reserved bytes, prices not in number form) is warned about.\n",
     2, 3, velp::sitetools::RunProductsDump},
    {"operators-list", "[PASSWORD.DAT]", "list operators: number, access level, name",
     "  Free records show \"(free)\". Passwords are never shown.\n", 0, 1,
     velp::sitetools::RunOperatorsList},
    {"operators-build", "OPERATORS.csv [PASSWORD.DAT]",
     "write the operator file for a site's first set-up",
     "  OPERATORS.csv columns: number,level,name,password with number 1-99, level 1-3\n"
     "  (1 highest), a name of up to 30 characters and a password of 1-8 characters.\n"
     "  Numbers not given, up to the highest, become free records. An existing file is\n"
     "  replaced. After the first set-up, operator maintenance (velpoper) adds, changes\n"
     "  and deletes operators. The file keeps passwords as typed, as the stations read\n"
     "  them: keep OPERATORS.csv and PASSWORD.DAT private.\n",
     1, 2, velp::sitetools::RunOperatorsBuild},
    {"tables", "LAYOUT.scr [Tables.dat]", "build the table file from a layout screen image",
     "  Finds the table numbers 1-99 drawn on rows 1-24 as the table file builder\n"
     "  (velptbcr) does, without its screens, and rewrites records 1-100 of Tables.dat\n"
     "  (records after 100 stay).\n",
     1, 2, velp::sitetools::RunTables},
    {"lib-check", "LIBRARY.LIB", "check a screen library as the stations load it",
     "  Reports each window section that will not show (FILE:LINE: reason) and each window\n"
     "  the programs show that the library lacks; exit status 1 when there is any.\n",
     1, 1, velp::sitetools::RunLibraryCheck},
    {"backup", "DEST", "copy the running site to the new folder DEST",
     "  Run it in the site directory. Each register tape is copied up to its last line,\n"
     "  without a lock (a station holds its tape while it runs); stat.dat, the table files\n"
     "  and the tab files are each taken under their lock, as a station takes them, and let\n"
     "  go at once, so no record is copied half written; a journal beside a tape (*.JNL)\n"
     "  goes in whole records; a SQLite database (velp.db) through SQLite's own backup, so\n"
     "  a push writing it meanwhile leaves it whole, without its -wal or -journal file;\n"
     "  every other file as it is. A check closed meanwhile makes the copy again. A Tape\n"
     "  Path on another drive and the shared tables of drive G are copied into DEST/D/...,\n"
     "  DEST/G/... by their drive letter. DEST must be new or empty and outside the site;\n"
     "  it appears only once the whole copy is on disk.\n",
     1, 1, velp::sitetools::RunBackup},
    {"locktest", "TABLE", "hold a tab's lock until Enter: do locks reach?",
     "  Opens the tab file of TABLE for update, as a station does, and holds its lock until\n"
     "  Enter is pressed: G:\\PROD\\tabN.chk when drive G is mapped (the shared tables),\n"
     "  otherwise c:\\PROD\\tabN.chk. Meanwhile a station on another machine that rings\n"
     "  or opens that table must show \"Tab in use\"; if it does not, the locks of the\n"
     "  shared folder do not reach it. Nothing is written.\n",
     1, 1, velp::sitetools::RunLockTest},
    {"keys", "", "test the terminal: keys in PC form, colours, line drawing",
     "  Shows the PC form of every key pressed and samples of the colours, flashing text\n"
     "  and line drawing characters. Esc twice ends it.\n",
     0, 0, [](const Args&) { return velp::sitetools::RunKeyTest(); }},
};

// The stream is a parameter because the same text answers --help on stdout and a wrong argument
// count on stderr. The details are written as they stand, so a row's text has to bring its own
// last newline.
void PrintUsage(std::ostream& out, const Command& c) {
  out << "usage: velpsite " << c.name << (*c.usage ? " " : "") << c.usage << "\n  " << c.summary
      << "\n"
      << c.details;
}

void PrintHelp(std::ostream& out) {
  out << "usage: velpsite COMMAND [ARGUMENTS]\n"
         "Tools to set up a site's files from text and to turn them back into text,\n"
         "to copy a running site and to test its locks.\n\n"
         "commands:\n";
  for (const Command& c : kCommands) {
    std::string line = std::string("  ") + c.name + (*c.usage ? " " : "") + c.usage;
    // Lines up the summaries. "  scr-dump IN.scr [OUT.txt]" is 27 characters and gets 21 blanks;
    // products-build with its arguments is the longest at 47. Without the test, resize would cut a
    // line longer than 48.
    if (line.size() < 48) line.resize(48, ' ');
    out << line << " " << c.summary << "\n";
  }
  out << "\n\"velpsite COMMAND --help\" describes one command; docs/site-tools.md has the "
         "formats.\n";
}

}  // namespace

// Help is answered first, then the argument count is tested, and only then is the site set up and
// the command run. Status 2 stands for a command line that cannot be used and 1 for an exception;
// otherwise the command's own result is returned.
int main(int argc, char** argv) {
  if (velp::AnswerVersion("velpsite", argc, argv)) return 0;
  if (argc < 2) {
    PrintHelp(std::cerr);
    return 2;
  }
  std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintHelp(std::cout);
    return 0;
  }
  for (const Command& c : kCommands) {
    if (name != c.name) continue;
    // argc is at least 2 here, so the range is valid; with a command and nothing after it, it is
    // empty.
    Args args(argv + 2, argv + argc);
    // Looked for at every position and before the count is tested, so `velpsite products-build
    // --help` works although two arguments are absent. For the same reason a command never
    // receives an argument spelled --help or -h.
    for (const std::string& a : args) {
      if (a == "--help" || a == "-h") {
        PrintUsage(std::cout, c);
        return 0;
      }
    }
    if (args.size() < c.min_args || args.size() > c.max_args) {
      PrintUsage(std::cerr, c);
      return 2;
    }
    // Setting up the site stands inside the try as well, so a failure there is reported in the
    // same way as one from the command.
    try {
      const velp::SystemClock clock;
      const velp::Site site = velp::Site::FromEnvironment(clock);
      // A command gets only its arguments, so the site must be in place before run is called and
      // stay until it returns. The three objects go in reverse order, this one before the site and
      // the clock it rests on.
      const velp::ScopedSite installed(site);
      return c.run(args);
    } catch (const velp::Error& e) {
      std::cerr << velp::FailureReport("velpsite", e) << "\n";
      // Failures of the standard library, such as a filesystem_error, know nothing of the command,
      // so its name is put in front of their text.
      return 1;
    } catch (const std::exception& e) {
      std::cerr << "velpsite: " << c.name << ": " << e.what() << "\n";
      return 1;
    }
  }
  // Reached only when no row matched, because a matching row returns on every path.
  std::cerr << "velpsite: unknown command \"" << name << "\"\n";
  PrintHelp(std::cerr);
  return 2;
}
