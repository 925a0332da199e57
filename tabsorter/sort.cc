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
#include <thread>
#include <utility>

#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/base/numtext.h"
#include "shared/io/file_shape.h"
#include "shared/io/record_reader.h"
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
// for each key met, its last line so far.
constexpr size_t kNone = static_cast<size_t>(-1);

std::vector<size_t> ChainByKey(const std::vector<R>& lines, const std::vector<bool>& fixed) {
  std::vector<size_t> next(lines.size(), kNone);
  size_t slots = 16;
  while (slots < 2 * lines.size()) slots *= 2;
  std::vector<size_t> last(slots, kNone);
  for (size_t i = 0; i < lines.size(); ++i) {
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

}  // namespace

std::vector<CheckLineRecord> Consolidate(const CheckLineRecord& header,
                                         const std::vector<CheckLineRecord>& lines) {
  std::vector<R> out;
  out.reserve(lines.size() + 1);
  out.push_back(header);
  // A line with modifier lines under it keeps its place and its own quantity, so that every
  // modifier stays under the item it was rung for.
  std::vector<bool> fixed(lines.size(), false);
  for (size_t i = 0; i < lines.size(); ++i) {
    fixed[i] = NeverMerged(lines[i]) || (i + 1 < lines.size() && IsModifierLine(lines[i + 1]));
  }
  // Each line takes in the later lines of its key still in its chain; those too big to take
  // stay chained, in order, for the first of them to take in when its turn comes.
  std::vector<size_t> next = ChainByKey(lines, fixed);
  std::vector<bool> merged(lines.size(), false);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (merged[i]) continue;
    out.push_back(lines[i]);
    if (fixed[i]) continue;
    R& line = out.back();
    size_t kept = kNone;
    for (size_t k = next[i]; k != kNone;) {
      const size_t after = next[k];
      merged[k] = MergeInto(&line, lines[k]);
      if (!merged[k]) {
        if (kept != kNone) next[kept] = k;
        kept = k;
      }
      k = after;
    }
    if (kept != kNone) next[kept] = kNone;
  }
  TabHeader(out[0]).SetNextFree(static_cast<long>(out.size()) + 1);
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
  const long next_free = TabHeader(header).NextFree();
  std::vector<R> lines;
  if (next_free > 2) {
    lines.reserve(static_cast<size_t>(next_free - 2));
    RecordReader reader(tab, 2, next_free - 1);
    for (auto bytes = reader.Next(); !bytes.empty(); bytes = reader.Next()) {
      lines.emplace_back();
      std::copy(bytes.begin(), bytes.end(), lines.back().bytes.begin());
    }
    if (static_cast<long>(lines.size()) < next_free - 2) throw Error(kErrPastEnd, tab.path());
  }
  std::vector<R> out;
  try {
    out = Consolidate(header, lines);
  } catch (const Error& e) {
    throw Error(e.number(), tab.path());  // name the file, not the field
  }
  // Lines that moved belong to a new generation of the tab: a station whose entry wrote them
  // finds them gone instead of acting on what now stands in their place.
  if (!std::equal(lines.begin(), lines.end(), out.begin() + 1, out.end(),
                  [](const R& a, const R& b) { return a.bytes == b.bytes; })) {
    TabHeader(out[0]).NextGeneration();
  }
  // The records the merged lines no longer fill become the unused record of a new tape, so no
  // line past the tab's end reads as a sale.
  while (static_cast<long>(out.size()) < std::max(next_free - 1, 1L)) {
    out.push_back(R::Initial());
  }
  RewriteTab(tab, out);
  tab.Close();
}

int RunSort(std::string arg, std::ostream& err, std::chrono::milliseconds held_wait) {
  return RunOnFile(kProgramName, "TABFILE", std::move(arg), err,
                   [&](const std::string& name) { SortTabFile(name, held_wait); });
}

}  // namespace velp::tabsorter
