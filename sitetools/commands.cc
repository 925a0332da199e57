// The subcommands of velpsite, tying the formats to files.
#include "sitetools/commands.h"

#include <cstdio>
#include <iostream>

#include "shared/io/file_shape.h"
#include "shared/records/keyindex_record.h"
#include "shared/records/operator_record.h"
#include "shared/records/product_record.h"
#include "shared/screen/screen.h"
#include "sitetools/files.h"
#include "sitetools/operators.h"
#include "sitetools/products.h"
#include "sitetools/screen_text.h"
#include "sitetools/tables.h"

namespace velp::sitetools {
namespace {

// The largest files of their formats: product pages 0-98 of 27 records, the five records of
// the key index, and one record for each operator number a 2-byte integer can hold.
constexpr size_t kMaxProductFileBytes = (kMaxProductPage + 1) * 27 * ProductRecord::kSize;
constexpr size_t kMaxKeyIndexFileBytes = KeyIndexRecord::kCategories * KeyIndexRecord::kSize;
constexpr size_t kMaxOperatorFileBytes = 32767 * OperatorRecord::kSize;

}  // namespace

// Reads args[0] and args[1] without a check, so the caller must pass at least two arguments.
// Nothing is written until the whole text has parsed, so a refused text leaves an existing output
// file as it was.
int RunScrCompile(const Args& args) {
  const std::string& in = args[0];
  const std::string& out = args[1];
  std::string text = ReadWholeFile(in, kMaxTextFileBytes);
  ScreenImageFile image;
  std::string error;
  if (!ParseScreenText(text, in, &image, &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  WriteFiles({{out, EncodeScreenFile(image)}});
  return 0;
}

// Needs one argument; a second names the output file, and without it the text goes to stdout. What
// DecodeScreenFile puts in notes is handed to FormatScreenText, not printed on stderr.
int RunScrDump(const Args& args) {
  const std::string& in = args[0];
  std::string bytes = ReadWholeFile(in, kMaxScreenFileBytes);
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
    // The flush comes first because a buffered write can fail late: output redirected to a full
    // disk then gives status 1 instead of a false success.
    return std::cout ? 0 : 1;
  }
  WriteFiles({{args[1], text}});
  return 0;
}

int RunProductsBuild(const Args& args) {
  const std::string& pages_name = args[0];
  const std::string& categories_name = args[1];
  const std::string dir = args.size() > 2 ? args[2] : ".";
  std::string pages = ReadWholeFile(pages_name, kMaxTextFileBytes);
  std::string categories = ReadWholeFile(categories_name, kMaxTextFileBytes);
  ProductFiles files;
  std::string error;
  if (!BuildProducts({pages, pages_name}, {categories, categories_name}, &files, &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  for (const std::string& w : files.warnings) std::cerr << "velpsite: warning: " << w << "\n";
  // Both files go in one WriteFiles call, so they are replaced together or not at all. Two calls
  // could leave a new product file beside the index of an earlier build.
  WriteFiles({{PathInDir(dir, kProductFileName), files.prod_db},
              {PathInDir(dir, kKeyIndexFileName), files.index}});
  return 0;
}

int RunProductsDump(const Args& args) {
  // The optional directory comes first, so the CSV names are counted from the end. Three arguments
  // give the directory args[0] and the names args[1] and args[2]; two give "." and the names
  // args[0] and args[1]. With fewer than two, size() - 2 would wrap round, so the caller must rule
  // that out.
  const std::string dir = args.size() > 2 ? args[0] : ".";
  const std::string& pages_name = args[args.size() - 2];
  const std::string& categories_name = args[args.size() - 1];
  const std::string prod_path = PathInDir(dir, kProductFileName);
  const std::string index_path = PathInDir(dir, kKeyIndexFileName);
  std::string prod = ReadWholeFile(prod_path, kMaxProductFileBytes);
  std::string index = ReadWholeFile(index_path, kMaxKeyIndexFileBytes);
  // Both sizes are checked against their record size before DumpProducts is given the bytes.
  RequireWholeRecords(prod.size(), ProductRecord::kSize, prod_path);
  RequireWholeRecords(index.size(), KeyIndexRecord::kSize, index_path);
  ProductCsv csv = DumpProducts(prod, index, prod_path, index_path);
  for (const std::string& w : csv.warnings) std::cerr << "velpsite: warning: " << w << "\n";
  WriteFiles({{pages_name, csv.pages}, {categories_name, csv.categories}});
  return 0;
}

int RunOperatorsList(const Args& args) {
  // The default name goes through PathInDir, which also finds an entry spelt in another case; a
  // path given as an argument is passed on as typed.
  const std::string path = args.empty() ? PathInDir(".", kOperatorFileName) : args[0];
  const std::string bytes = ReadWholeFile(path, kMaxOperatorFileBytes);
  RequireWholeRecords(bytes.size(), OperatorRecord::kSize, path);
  std::cout << ListOperators(bytes);
  std::cout.flush();
  return std::cout ? 0 : 1;
}

int RunOperatorsBuild(const Args& args) {
  const std::string& csv_name = args[0];
  const std::string path = args.size() > 1 ? args[1] : PathInDir(".", kOperatorFileName);
  std::string csv = ReadWholeFile(csv_name, kMaxTextFileBytes);
  std::string bytes;
  std::string error;
  // The bytes are built in memory first, so a refused table returns here with the old operator
  // file untouched.
  if (!BuildOperators({csv, csv_name}, &bytes, &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  // The file holds the passwords as typed, so it is readable by its owner only, whatever mode
  // a file it replaces had.
  WriteFiles({{path, bytes, 0600, true}});
  return 0;
}

int RunTables(const Args& args) {
  Screen screen;
  LoadWholeScreenImage(screen, args[0]);
  const tablebuilder::TableScan scan = tablebuilder::ScanLayout(screen);
  // Warnings do not stop the run: the tables are still written and the status is still 0.
  for (const std::string& w : LayoutWarnings(scan)) {
    std::cerr << args[0] << ": warning: " << w << "\n";
  }
  const std::string out = args.size() > 1 ? args[1] : std::string(kTableFileName);
  tablebuilder::WriteTables(scan, out);
  // Printed after WriteTables returns, so a write that throws leaves no summary claiming a result.
  std::cout << out << ": " << LayoutSummary(scan) << "\n";
  return 0;
}

}  // namespace velp::sitetools
