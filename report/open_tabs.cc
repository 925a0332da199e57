// A tab's header (record 1) holds its next free record number: its lines are records 2 to
// the one before. A header that names records the file does not hold is not trusted.
#include "report/open_tabs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "report/figures.h"
#include "shared/base/errors.h"
#include "shared/base/text.h"
#include "shared/io/dospath.h"
#include "shared/io/file_shape.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"
#include "shared/records/payment_redo.h"
#include "shared/records/tab_redo.h"

namespace velp::report {
namespace {

using R = CheckLineRecord;

// The table number of a tab file's name ("tab12.chk", either case), or -1.
int TableOfName(const std::string& name) {
  if (name.size() < 8 || !StartsWithIgnoringCase(name, "tab") ||
      !EndsWithIgnoringCase(name, ".chk")) {
    return -1;
  }
  const std::string digits = name.substr(3, name.size() - 7);
  if (digits.empty() || digits.size() > 4) return -1;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
  }
  return std::stoi(digits);
}

// The tab's records: the file's, with those of a pending rewrite laid over them.
std::vector<R> TabRecords(const std::string& path) {
  const RecordFile file = RecordFile::Open(path, R::kSize, {});
  RequireWholeRecords(file);
  std::vector<R> records(static_cast<size_t>(file.Count()));
  for (size_t i = 0; i < records.size(); ++i)
    file.Read(static_cast<long>(i + 1), records[i].span());
  if (std::optional<std::vector<R>> pending = PendingTabRewrite(path)) {
    if (pending->size() > records.size()) records.resize(pending->size());
    std::copy(pending->begin(), pending->end(), records.begin());
  }
  return records;
}

void ReadTab(const std::string& directory, int table, const std::string& path, OpenTabs* out) {
  const std::string shown = directory + "tab" + std::to_string(table) + ".chk";
  try {
    const std::vector<R> records = TabRecords(path);
    if (records.empty()) throw Error(kErrPastEnd, shown);
    const TabHeader header(records[0]);
    const long next_free = header.NextFree();
    if (next_free < 2 || next_free > static_cast<long>(records.size()) + 1) {
      out->notes.push_back(shown + ": damaged tab header (next free record " +
                           std::to_string(next_free) + " of " + std::to_string(records.size()) +
                           " records" + "); not counted");
      return;
    }
    if (next_free == 2) return;  // no lines: the table is free
    if (std::filesystem::exists(TabPaymentPath(path))) {
      // A payment stopped part-way: the tab's next open completes it (or drops a record cut
      // short), so its lines may be on a tape already. The report takes no lock to find out.
      out->notes.push_back(shown +
                           ": a payment was stopped part-way; the tab's next open completes it, "
                           "so its lines may be on the tape already");
    }
    OpenTab tab{.directory = directory, .table = table, .op = header.Operator()};
    for (long n = 2; n < next_free; ++n) {
      const R& line = records[static_cast<size_t>(n - 1)];
      if (KindOf(line.span(), n) != LineKind::kSale) continue;
      tab.amount += line.Decimal(R::kAmount);
      if (IsModifierLine(line)) continue;
      ++tab.lines;
      tab.quantity += line.Int(R::kQuantity);
    }
    out->tabs.push_back(tab);
  } catch (const Error& e) {
    out->notes.push_back(shown + ": " + e.Description());
  } catch (const FileShapeError& e) {
    out->notes.push_back(shown + ": " + e.what());
  }
}

// The tab files of `directory` (a DOS name) at Linux path `dir`, by table.
void ReadDirectory(const std::string& directory, const std::string& dir, OpenTabs* out) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    out->notes.push_back(directory + ": " + Error(ErrorFromErrno(errno, true), "").Description());
    return;
  }
  std::vector<std::pair<int, std::string>> files;
  while (const dirent* entry = readdir(d)) {
    const int table = TableOfName(entry->d_name);
    if (table >= 0) files.emplace_back(table, JoinPath(dir, entry->d_name));
  }
  closedir(d);
  std::sort(files.begin(), files.end());
  for (const auto& [table, path] : files) ReadTab(directory, table, path, out);
}

std::optional<std::string> TabDirectory(const std::string& directory) {
  try {
    return TranslatePath(directory.substr(0, directory.size() - 1));
  } catch (const Error&) {
    return std::nullopt;
  }
}

bool SameDirectory(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

OpenTabs ReadOpenTabs() {
  OpenTabs out;
  const std::optional<std::string> local = TabDirectory(kLocalTabs);
  if (local) {
    ReadDirectory(kLocalTabs, *local, &out);
  } else {
    out.notes.push_back(std::string(kLocalTabs) + ": " + ErrorText(kErrPathNotFound) +
                        "; no open tabs read");
  }
  const std::optional<std::string> network = TabDirectory(kNetworkTabs);
  if (network && !(local && SameDirectory(*local, *network))) {
    ReadDirectory(kNetworkTabs, *network, &out);
  }
  return out;
}

Tally TotalOf(const std::vector<OpenTab>& tabs) {
  Tally total;
  for (const OpenTab& tab : tabs) {
    total.lines += tab.lines;
    total.quantity += tab.quantity;
    total.amount += tab.amount;
  }
  return total;
}

}  // namespace velp::report
