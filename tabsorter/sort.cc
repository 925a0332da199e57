// Consolidation of a tab file. Which lines were merged is kept beside the input, so no
// description is ever overwritten with a marker. The result goes back through the tab's redo
// file, so a sort stopped at any point leaves the tab as it was or as sorted.
#include "tabsorter/sort.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <thread>
#include <utility>

#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/base/numtext.h"
#include "shared/io/file_shape.h"
#include "shared/io/recordfile.h"
#include "shared/records/tab_file.h"
#include "shared/records/tab_redo.h"

namespace velp::tabsorter {
namespace {

using R = CheckLineRecord;

// Food lines (each one a kitchen order of its own), cancelled lines and modifier lines (which
// belong to the item above them) stay as they are.
bool NeverMerged(const R& line) {
  char c = static_cast<char>(line.bytes[R::kLineClass.offset]);
  return c == 'F' || c == 'f' || c == 'Z' || c == 'z' || IsModifierLine(line);
}

// Lines merge only where nobody would notice: the guest (patron), the kitchen (the whole sent
// marker), and what the line is (its line code: a shot, a minus quantity; its condiment marker).
// A merge changes none of these fields, so a line's key stays what it was.
constexpr Field kMergeKey[] = {R::kDescription, R::kPatron, R::kSent, R::kLineCode, R::kCondiment};

bool SameKey(const R& a, const R& b) {
  for (Field f : kMergeKey) {
    if (!std::equal(a.bytes.begin() + f.offset, a.bytes.begin() + f.offset + f.width,
                    b.bytes.begin() + f.offset)) {
      return false;
    }
  }
  return true;
}

// FNV-1a over the bytes of the key's fields.
uint64_t KeyHash(const R& line) {
  uint64_t h = 14695981039346656037ull;
  for (Field f : kMergeKey) {
    for (size_t i = f.offset; i < static_cast<size_t>(f.offset) + f.width; ++i) {
      h = (h ^ line.bytes[i]) * 1099511628211ull;
    }
  }
  return h;
}

// For each line that may merge, the next line after it with the same key (kNone for none):
// the lines of one key chained in the order they come. One pass over a hash table that holds,
// for each key met, its last line so far. A tab holds at most 32766 lines, so 4-byte indices
// keep the two tables at a quarter of the lines' own size.
constexpr uint32_t kNone = static_cast<uint32_t>(-1);

std::vector<uint32_t> ChainByKey(std::span<const R> lines, const std::vector<bool>& fixed) {
  std::vector<uint32_t> next(lines.size(), kNone);
  size_t slots = 16;
  while (slots < 2 * lines.size()) slots *= 2;
  std::vector<uint32_t> last(slots, kNone);
  for (uint32_t i = 0; i < lines.size(); ++i) {
    if (fixed[i]) continue;
    size_t s = static_cast<size_t>(KeyHash(lines[i])) & (slots - 1);
    while (last[s] != kNone && !SameKey(lines[last[s]], lines[i])) s = (s + 1) & (slots - 1);
    if (last[s] != kNone) next[last[s]] = i;
    last[s] = i;
  }
  return next;
}

// The sum of the field of `into` and `from`, in double precision, as decimal text. The sum is
// taken at 15 significant digits and written from those digits: the fields hold at most 8
// characters, so that drops only the binary noise of the addition (0.7 + 0.1 is
// 0.7999999999999999 in double, 4.77 + 4.77 is 9.539999999999999), which cut to 8 characters
// would otherwise store .799999 and charge the guest less than the lines said, or make the sum
// too long to fit.
std::string SumText(const R& into, const R& from, Field f) {
  double sum = into.Decimal(f) + from.Decimal(f);
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", sum);
  std::string digits = text;
  if (digits.find_first_of("eE") != std::string::npos) {
    return NumberToText(std::strtod(text, nullptr));
  }
  const bool negative = digits[0] == '-';
  if (negative) digits.erase(0, 1);
  if (digits.starts_with("0.")) digits.erase(0, 1);  // no zero before the point
  return (negative ? "-" : " ") + digits;
}

// Merges `from` into `into` when every sum still fits its field whole; a sum cut to 8
// characters would change what the tab adds up to, so such lines stay apart.
bool MergeInto(R* into, const R& from) {
  const Field sums[] = {R::kPrice, R::kTax, R::kAmount};
  std::string texts[3];
  for (int i = 0; i < 3; ++i) {
    texts[i] = SumText(*into, from, sums[i]);
    if (texts[i].size() > sums[i].width) return false;
  }
  into->SetInt(R::kQuantity, into->Int(R::kQuantity) + from.Int(R::kQuantity));
  for (int i = 0; i < 3; ++i) into->SetText(sums[i], texts[i]);
  return true;
}

// Consolidates the tab `records` (the header, then its lines) in place: each line that stays
// moves up to the next place free, in the order of first occurrence, and takes in the later
// lines of its key; the header's next free record number is set. A line only ever moves to a
// place at or before its own, and the lines it takes in come after it, so no line is
// overwritten before it is read. Returns the number of records of the consolidated tab; the
// records past them are left as they were. Error 6 as Consolidate.
size_t ConsolidateInPlace(std::span<R> records) {
  const std::span<R> lines = records.subspan(1);
  // A line with modifier lines under it keeps its place and its own quantity, so that every
  // modifier stays under the item it was rung for.
  std::vector<bool> fixed(lines.size(), false);
  for (size_t i = 0; i < lines.size(); ++i) {
    fixed[i] = NeverMerged(lines[i]) || (i + 1 < lines.size() && IsModifierLine(lines[i + 1]));
  }
  // Each line takes in the later lines of its key still in its chain; those too big to take
  // stay chained, in order, for the first of them to take in when its turn comes.
  std::vector<uint32_t> next = ChainByKey(lines, fixed);
  std::vector<bool> merged(lines.size(), false);
  size_t kept_lines = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (merged[i]) continue;
    R& line = lines[kept_lines++];
    if (&line != &lines[i]) line = lines[i];
    if (fixed[i]) continue;
    uint32_t kept = kNone;
    for (uint32_t k = next[i]; k != kNone;) {
      const uint32_t after = next[k];
      merged[k] = MergeInto(&line, lines[k]);
      if (!merged[k]) {
        if (kept != kNone) next[kept] = k;
        kept = k;
      }
      k = after;
    }
    if (kept != kNone) next[kept] = kNone;
  }
  TabHeader(records[0]).SetNextFree(static_cast<long>(kept_lines) + 2);
  return kept_lines + 1;
}

}  // namespace

std::vector<CheckLineRecord> Consolidate(const CheckLineRecord& header,
                                         const std::vector<CheckLineRecord>& lines) {
  std::vector<R> out;
  out.reserve(lines.size() + 1);
  out.push_back(header);
  out.insert(out.end(), lines.begin(), lines.end());
  out.resize(ConsolidateInPlace(out));
  return out;
}

namespace {

// The tab, opened for update; a hold by another station is waited out for `held_wait`.
RecordFile OpenWaitingForTheTab(std::string_view dos_path, std::chrono::milliseconds held_wait) {
  const auto give_up = std::chrono::steady_clock::now() + held_wait;
  for (;;) {
    try {
      return OpenTabFile(dos_path);
    } catch (const Error& e) {
      if (e.number() != kErrFileHeld || std::chrono::steady_clock::now() >= give_up) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

}  // namespace

void SortTabFile(std::string_view dos_path, std::chrono::milliseconds held_wait) {
  RecordFile tab = OpenWaitingForTheTab(dos_path, held_wait);
  RequireWholeRecords(tab);
  R header;
  tab.ReadRequired(1, header.span());
  // The header and its lines, read in one read into the one buffer the sort works in and the
  // rewrite writes from: the sort's memory is the tab's own records and its small index.
  const long next_free = TabHeader(header).NextFree();
  std::vector<R> records(static_cast<size_t>(std::max(next_free - 1, 1L)));
  const std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(records.data()),
                                 records.size() * R::kSize);
  if (tab.ReadRecords(1, bytes) < static_cast<long>(records.size())) {
    throw Error(kErrPastEnd, tab.path());
  }
  size_t kept = 0;
  try {
    kept = ConsolidateInPlace(records);
  } catch (const Error& e) {
    throw Error(e.number(), tab.path());  // name the file, not the field
  }
  // Lines that moved belong to a new generation of the tab: a station whose entry wrote them
  // finds them gone instead of acting on what now stands in their place. Lines move only when
  // two merge, and then the tab is shorter.
  if (kept < records.size()) TabHeader(records[0]).NextGeneration();
  // The records the merged lines no longer fill become the unused record of a new tape, so no
  // line past the tab's end reads as a sale.
  std::fill(records.begin() + static_cast<long>(kept), records.end(), R::Initial());
  RewriteTab(tab, records);
  tab.Close();
}

int RunSort(std::string arg, std::ostream& err, std::chrono::milliseconds held_wait) {
  return RunOnFile(kProgramName, "TABFILE", std::move(arg), err,
                   [&](const std::string& name) { SortTabFile(name, held_wait); });
}

}  // namespace velp::tabsorter
