#include "pos/entry/cancel_line.h"

#include <algorithm>

#include "pos/display/line_list.h"
#include "pos/entry/line_store.h"
#include "pos/entry/tab_file.h"

namespace velp::pos {
namespace {

using R = CheckLineRecord;

constexpr char kCancelledItem[] = "CANCELLED ITEM";

void MarkCancelled(CheckLineRecord& r) {
  r.SetText(R::kLineCode, "05");
  r.SetText(R::kLineClass, "Z");
}

}  // namespace

Outcome CancelLastLine(Station& st) {
  Entry& e = st.entry;
  if (e.line_count() < 1) return Outcome::kStay;
  if (e.table == 0) {
    const long r = TapeRecordCount(st);
    if (r < 2) return Outcome::kStay;  // the tape holds no line to cancel
    ReadTapeRecord(st, r);
    MarkCancelled(st.files.tape_record);
    RewriteTapeRecord(st, r);
    e.line(e.line_count()).description = kCancelledItem;
    e.price = e.tax = e.amount = e.running_total = 0;
    for (long n = std::max(2L, r - e.line_count() + 1); n <= r; ++n) {
      ReadTapeRecord(st, n);
      if (st.files.tape_record.Text(R::kLineClass) == "Z") continue;
      e.price = static_cast<float>(st.files.tape_record.Decimal(R::kPrice));
      e.tax = static_cast<float>(st.files.tape_record.Decimal(R::kTax));
      e.amount = static_cast<float>(st.files.tape_record.Decimal(R::kAmount));
      e.running_total += e.amount;
    }
    ShowLineList(st, e.line_count());
    ShowTotalsPanel(st);
    return Outcome::kStay;
  }
  bool cancelled = false;
  const bool sound = WithCurrentTab(st, [&](RecordFile& tab, CheckLineRecord& header) {
    // The entry's own last line, which another station ringing onto a shared tab may have
    // written past.
    const long next_free = header.Int(R::kProductPage);
    const long own = e.line(e.line_count()).record;
    const long last = own != 0 ? own : next_free - 1;
    if (last < 2 || last >= next_free) return;  // the tab holds no such line
    CheckLineRecord line;
    ReadTabRecord(st, tab, last, line);
    MarkCancelled(line);
    WriteTabRecord(st, tab, last, line);
    cancelled = true;
  });
  if (!sound || !cancelled) return Outcome::kStay;
  e.line(e.line_count()).description = kCancelledItem;
  ShowLineList(st, e.line_count());
  return Outcome::kStay;
}

}  // namespace velp::pos
