#include "pos/entry/open_sale.h"

#include <algorithm>

#include "pos/core/journal_events.h"
#include "pos/core/priced_line.h"
#include "pos/display/line_list.h"
#include "pos/entry/tab_file.h"
#include "shared/records/tab_file.h"
#include "shared/records/tape.h"
#include "shared/screen/colors.h"
#include "shared/screen/prompt_line.h"

namespace velp::pos {
namespace {

using R = CheckLineRecord;

constexpr char kLinesGone[] = "Tab paid or sorted at another station - nothing changed";
constexpr char kEarlierLinesGone[] =
    "Tab paid or sorted at another station - only lines rung since voided";

// Whether the entry's own records are the tab's last records, in order: nothing was written
// after them.
bool EntryEndsTheTab(const std::vector<long>& own, long next_free) {
  const long first = next_free - static_cast<long>(own.size());
  for (size_t i = 0; i < own.size(); ++i) {
    if (own[i] != first + static_cast<long>(i)) return false;
  }
  return true;
}

}  // namespace

long SaleLines::End() {
  if (end_ == 0) end_ = st_.tape.Count() + 1;
  return end_;
}

std::optional<long> SaleLines::RecordOf(int k) {
  const Entry& e = st_.entry;
  if (k < 1 || k > e.line_count()) return std::nullopt;
  const long r = e.line(k).record;
  if (r < 2 || r >= End()) return std::nullopt;
  if (tab_ != nullptr && e.line(k).generation != generation_) return std::nullopt;
  return r;
}

std::optional<long> SaleLines::OwnLast() { return RecordOf(st_.entry.line_count()); }

CheckLineRecord& SaleLines::Read(long r) {
  if (tab_ == nullptr) return st_.tape.Read(r);
  ReadTabRecord(st_, *tab_, r, line_);
  return line_;
}

void SaleLines::Rewrite(long r) {
  if (tab_ == nullptr) {
    st_.tape.Rewrite(r);
  } else {
    WriteTabRecord(st_, *tab_, r, line_);
  }
}

long SaleLines::Append(LineKind kind, const LineFill& fill, EntryLine line) {
  long r = 0;
  if (tab_ == nullptr) {
    r = st_.tape.Append([&](CheckLineRecord& record) { fill(record, /*direct_sale=*/true); });
    // A line written to the tape sets the quantity for the next item back to 1; a tab's line
    // leaves it to the room.
    st_.entry.quantity = 1;
  } else {
    CheckLineRecord buffer;
    r = AppendTabLine(
        *tab_, buffer, kind == LineKind::kSale, static_cast<float>(st_.signed_on.current),
        [&](CheckLineRecord& record) { fill(record, /*direct_sale=*/false); },
        [&](const std::function<void()>& op) { st_.handlers.Run(op); });
  }
  if (end_ != 0) end_ = r + 1;
  line.record = r;
  line.generation = generation_;
  st_.entry.AddLine(std::move(line));
  return r;
}

void SaleLines::GiveBack(const RaisedLine& raised) {
  if (raised.record < 2 || raised.record >= End()) return;  // paid or merged meanwhile
  CheckLineRecord& line = Read(raised.record);
  line.SetText(R::kPrice, raised.price);
  line.SetText(R::kTax, raised.tax);
  line.SetText(R::kAmount, raised.amount);
  Rewrite(raised.record);
  Entry& e = st_.entry;
  if (raised.position >= 1 && raised.position <= e.line_count()) {
    e.line(raised.position).amount = static_cast<float>(line.Decimal(R::kPrice));
  }
}

void SaleLines::TotalAgain() {
  if (tab_ != nullptr) return;
  Entry& e = st_.entry;
  e.last = PricedLine{};
  float running_total = 0;
  for (int k = 1; k <= e.line_count(); ++k) {
    const std::optional<long> r = RecordOf(k);
    if (!r) continue;
    const CheckLineRecord& line = Read(*r);
    if (IsCancelled(line)) continue;
    e.last = PricedLine::Stored(line);
    running_total += e.last.amount;
  }
  e.running_total = running_total;
}

bool OpenSale::direct() const { return st_.entry.table() == 0; }

bool OpenSale::Change(const std::function<void(SaleLines&)>& op) {
  if (direct()) {
    SaleLines lines(st_, nullptr, 0);
    op(lines);
    return true;
  }
  std::optional<OpenedTab> tab = OpenSoundTab(st_, CurrentTabName(st_));
  if (!tab) return false;
  const TabHeader header(tab->header);
  SaleLines lines(st_, &tab->file, header.NextFree(), header.Generation());
  op(lines);
  return true;
}

std::optional<long> OpenSale::Append(LineKind kind, const LineFill& fill, EntryLine line) {
  long r = 0;
  if (!Change([&](SaleLines& lines) { r = lines.Append(kind, fill, std::move(line)); })) {
    return std::nullopt;
  }
  return r;
}

bool OpenSale::FixModifiedLine(ModifierMode& mode) {
  Entry& e = st_.entry;
  if (direct()) {
    SaleLines lines(st_, nullptr, 0);
    const long last = lines.End() - 1;
    if (!mode.active) {
      mode.record = last;
      mode.position = e.line_count();
    }
    mode.line_class = last >= 2 ? lines.Read(last).Text(R::kLineClass) : "";
    return true;
  }
  if (mode.active) return true;
  bool found = false;
  Change([&](SaleLines& lines) {
    auto take = [&](long r, int position, const CheckLineRecord& line) {
      mode.record = r;
      mode.position = position;
      mode.line_class = line.Text(R::kLineClass);
      found = true;
    };
    // The entry's own lines, found by the records they were written to, since another station
    // ringing onto a shared tab may have written past them; the search goes on below the
    // lowest own line looked at (position k, record r).
    int anchor_k = e.line_count() + 1;
    long anchor_r = lines.End();
    for (int k = e.line_count(); k >= 1; --k) {
      const std::optional<long> own = lines.RecordOf(k);
      // Lines paid or sorted away since: another station's lines stand where they were.
      if (!own) return;
      const long r = *own;
      if (r >= anchor_r) break;
      const CheckLineRecord& line = lines.Read(r);
      if (!IsModifierLine(line)) return take(r, k, line);
      anchor_k = k;
      anchor_r = r;
    }
    for (long r = anchor_r - 1; r >= 2; --r) {
      const CheckLineRecord& line = lines.Read(r);
      if (!IsModifierLine(line)) return take(r, anchor_k - static_cast<int>(anchor_r - r), line);
    }
  });
  return found;
}

namespace {

// Whether record r holds one of the entry's own lines.
bool OwnRecord(const Entry& e, long r) {
  for (int k = 1; k <= e.line_count(); ++k) {
    if (e.line(k).record == r) return true;
  }
  return false;
}

// The lines of earlier entries that this entry's modifiers raised get back what they had
// before, the latest modifier first, so a line raised twice ends as it was before both.
void GiveBackEarlierLines(const Entry& e, SaleLines& lines) {
  for (int k = e.line_count(); k >= 1; --k) {
    const std::optional<RaisedLine>& raised = e.line(k).raised;
    if (raised && !OwnRecord(e, raised->record)) lines.GiveBack(*raised);
  }
}

// The journal's records of a void: the entry, then each of its lines that is not cancelled
// (a cancelled line has its own record), as the file holds them.
std::vector<JournalEntry> VoidRecords(const Station& st, const std::vector<CheckLineRecord>& held) {
  std::vector<JournalEntry> records = {StationEvent(st, JournalKind::kVoid)};
  double sum = 0;
  long lines = 0;
  for (const CheckLineRecord& line : held) {
    if (IsCancelled(line)) continue;
    records.push_back(LineEvent(st, JournalKind::kVoidLine, line));
    sum += line.Decimal(R::kAmount);
    ++lines;
  }
  records.front().Amount(CentsOf(sum)).Quantity(lines);
  return records;
}

}  // namespace

bool OpenSale::Drop() {
  const Entry& e = st_.entry;
  if (direct()) {
    // The lines the drop takes from the tape's end, journaled before they go.
    const long count = st_.tape.Count();
    std::vector<CheckLineRecord> held;
    const long first = std::max(2L, count - e.line_count() + 1);
    if (first <= count) {
      st_.tape.Scan(first, count, [&](const CheckLineRecord& line) { held.push_back(line); });
    }
    st_.tape.AppendJournal(VoidRecords(st_, held));
    const long end = st_.tape.DropLast(e.line_count());
    SaleLines lines(st_, nullptr, end + 1);
    GiveBackEarlierLines(e, lines);
    return true;
  }
  std::optional<OpenedTab> tab = OpenSoundTab(st_, CurrentTabName(st_));
  if (!tab) return false;
  TabHeader header(tab->header);
  const long next_free = header.NextFree();
  SaleLines lines(st_, &tab->file, next_free, header.Generation());
  // Only the lines still where the entry wrote them are dropped; lines a payment or a sort
  // took meanwhile are left to what now stands in their place.
  std::vector<long> own;
  for (int k = 1; k <= e.line_count(); ++k) {
    if (const std::optional<long> r = lines.RecordOf(k)) own.push_back(*r);
  }
  if (own.empty()) {
    ShowLinesGone();
    return false;
  }
  // The lines rung before a payment or a sort since are gone with it: the operator is told
  // the rest of the entry was paid, once its own lines left are dropped.
  const bool earlier_gone = static_cast<int>(own.size()) < e.line_count();
  std::vector<CheckLineRecord> held;
  for (long r : own) held.push_back(lines.Read(r));
  st_.tape.AppendJournal(VoidRecords(st_, held));
  if (EntryEndsTheTab(own, next_free)) {
    // The header first, as the tab's end, then every record past it made unused in one
    // write: two syncs whatever the number of lines.
    const long end = std::max(2L, next_free - static_cast<long>(own.size()));
    header.SetNextFree(end);
    WriteTabRecord(st_, tab->file, 1, tab->header);
    st_.handlers.Run([&] { MakeUnused(tab->file, end, next_free - 1); });
    SaleLines left(st_, &tab->file, end, header.Generation());
    GiveBackEarlierLines(e, left);
  } else {
    // Another station has written to this shared tab since: moving the end back would drop
    // its lines, so the entry's own lines are voided where they stand.
    for (long r : own) {
      CheckLineRecord& line = lines.Read(r);
      if (IsCancelled(line)) continue;
      MarkCancelled(line);
      lines.Rewrite(r);
    }
    GiveBackEarlierLines(e, lines);
  }
  if (earlier_gone) ShowOnMessageLine(kEarlierLinesGone);
  return !earlier_gone;
}

void OpenSale::ShowLinesGone() { ShowOnMessageLine(kLinesGone); }

void OpenSale::ShowOnMessageLine(const char* text) {
  Console& c = st_.console;
  c.Color(color::kNormal);
  prompt::Clear(c, prompt::kMessage);
  prompt::Show(c, text, color::kRed);
  c.Color(color::kNormal);
}

void OpenSale::SetRunningTotal(float total) {
  if (direct()) st_.entry.running_total = total;
}

void OpenSale::ShowTotals() {
  if (direct()) ShowTotalsPanel(st_);
}

}  // namespace velp::pos
