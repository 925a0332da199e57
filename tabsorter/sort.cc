// Consolidation of a tab file. Which lines were merged is kept beside the input, so no
// description is ever overwritten with a marker.
#include "tabsorter/sort.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/io/recordfile.h"
#include "shared/records/tape.h"

namespace velp::tabsorter {
namespace {

using R = CheckLineRecord;

// Food lines (each one a kitchen order of its own) and cancelled lines stay as they are.
bool NeverMerged(const R& line) {
  char c = static_cast<char>(line.bytes[R::kLineClass.offset]);
  return c == 'F' || c == 'f' || c == 'Z' || c == 'z';
}

bool Sent(const R& line) { return line.bytes[R::kSent.offset] == 'P'; }

bool SameBytes(const R& a, const R& b, Field f) {
  for (size_t i = f.offset; i < static_cast<size_t>(f.offset) + f.width; ++i) {
    if (a.bytes[i] != b.bytes[i]) return false;
  }
  return true;
}

// Lines merge only where the guest (patron) and the kitchen (sent state) would not notice.
bool Mergeable(const R& a, const R& b) {
  return SameBytes(a, b, R::kDescription) && SameBytes(a, b, R::kPatron) && Sent(a) == Sent(b);
}

// Adds the field of `from` to that of `into`, in double precision, and stores the sum as
// decimal text cut or padded to the field's width. The sum is first taken at 15 significant
// digits: the fields hold at most 8 characters, so that drops only the binary noise of the
// addition (0.7 + 0.1 is 0.7999999999999999 in double), which cut to 8 characters would
// otherwise store .799999 and charge the guest less than the lines said.
void AddDecimal(R* into, const R& from, Field f) {
  double sum = into->Decimal(f) + from.Decimal(f);
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", sum);
  into->SetDecimalDouble(f, std::strtod(text, nullptr));
}

}  // namespace

std::vector<CheckLineRecord> Consolidate(const CheckLineRecord& header,
                                         const std::vector<CheckLineRecord>& lines) {
  std::vector<R> out;
  out.reserve(lines.size() + 1);
  out.push_back(header);
  std::vector<bool> merged(lines.size(), false);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (merged[i]) continue;
    out.push_back(lines[i]);
    if (NeverMerged(lines[i])) continue;
    R& line = out.back();
    for (size_t k = i + 1; k < lines.size(); ++k) {
      if (merged[k] || NeverMerged(lines[k]) || !Mergeable(line, lines[k])) continue;
      line.SetInt(R::kQuantity, line.Int(R::kQuantity) + lines[k].Int(R::kQuantity));
      AddDecimal(&line, lines[k], R::kPrice);
      AddDecimal(&line, lines[k], R::kTax);
      AddDecimal(&line, lines[k], R::kAmount);
      merged[k] = true;
    }
  }
  out[0].SetInt(R::kProductPage, static_cast<double>(out.size() + 1));
  return out;
}

void SortTabFile(std::string_view dos_path) {
  RecordFile tab = OpenTabFile(dos_path);
  R header;
  tab.ReadRequired(1, header.span());
  const long next_free = header.Int(R::kProductPage);
  std::vector<R> lines;
  for (long n = 2; n < next_free; ++n) {
    R line;
    tab.ReadRequired(n, line.span());
    lines.push_back(line);
  }
  std::vector<R> out;
  try {
    out = Consolidate(header, lines);
  } catch (const Error& e) {
    throw Error(e.number(), tab.path());  // name the file, not the field
  }
  for (size_t n = 0; n < out.size(); ++n) tab.Write(static_cast<long>(n + 1), out[n].span());
  tab.Close();
}

int RunSort(std::string arg, std::ostream& err) {
  return RunOnFile(kProgramName, "TABFILE", std::move(arg), err,
                   [](const std::string& name) { SortTabFile(name); });
}

}  // namespace velp::tabsorter
