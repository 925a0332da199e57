/*
 * Totals the tape, shows and journals the total, and on P prints a slip that adds the cash
 * expected in the drawer and the journal's last position. The record count is taken once and given
 * to both scans, so the two figures cover the same tape records. The Z-out's own journal record is
 * appended before the journal is read for the slip, so the printed position takes it in.
 */
#include "pos/day/z_out.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <span>

#include "pos/core/journal_events.h"
#include "pos/display/main_rows.h"
#include "pos/tabs/printer_codes.h"
#include "shared/base/numtext.h"
#include "shared/base/sha256.h"
#include "shared/base/text.h"
#include "shared/io/device.h"
#include "shared/records/checkline_record.h"
#include "shared/screen/keys.h"
#include "shared/screen/prompt_line.h"

namespace velp::pos {

double ZOutTotal(Station& st, long count) {
  double total = 0;
  // Record 1 is the tape opening, whose amount is starting cash and not sales. A tape with no
  // further record totals 0 without a scan.
  if (count < 2) return total;
  st.tape.Scan(2, count, [&](const CheckLineRecord& line) {
    // A cancelled line keeps its amount on the tape, but the sale was closed without it.
    if (!IsCancelled(line)) total += line.Decimal(CheckLineRecord::kAmount);
  });
  return total;
}

// Works out the drawer cash in whole cents from two sources: starting cash, cash outs and
// overrings come from the tape, cash takings from the journal. Returns nothing when the journal is
// absent or its header is not the expected one, and the slip then prints "none".
std::optional<ZOutJournal> ZOutJournalOf(Station& st, long count,
                                         const std::optional<JournalContents>& journal) {
  // A journal of another format is not read for figures: its tenders are not known.
  if (!journal || !journal->header ||
      journal->header->Text(JournalHeader::kMagic) != JournalHeader::kMagicText ||
      journal->header->Unsigned(JournalHeader::kVersion) != kJournalVersion) {
    return std::nullopt;
  }
  using R = CheckLineRecord;
  ZOutJournal z;
  long record = 0;
  // The upper bound is at least 1, so the opening record is asked for even when the count is 0.
  st.tape.Scan(1, std::max(1L, count), [&](const CheckLineRecord& line) {
    const int64_t cents = CentsOf(line.Decimal(R::kAmount));
    if (++record == 1) {  // the tape-opening record: the starting cash
      z.drawer_cash += cents;
      return;
    }
    // As the report classes them: a cancelled cash out (its drawer never opened) is neither.
    const char cls =
        static_cast<char>(std::toupper(static_cast<unsigned char>(line.Text(R::kLineClass)[0])));
    // A cash out is stored positive, so it is subtracted; an overring is stored negative, so it is
    // added. Starting cash 100.00, a cash out of 20.00 and an overring of 5.00 give 10000 - 2000 -
    // 500 = 7500 cents.
    if (cls == 'C') z.drawer_cash -= cents;
    if (cls == 'O') z.drawer_cash += cents;
  });
  for (const JournalRecord& r : journal->records) {
    const std::optional<JournalKind> kind = r.Kind();
    // A tab payment counts only if its tender text is "CASH", whatever its case or outer blanks;
    // other tenders put nothing in the drawer.
    const bool cash =
        kind == JournalKind::kCashSaleTender ||
        (kind == JournalKind::kTabPayment && ToUpper(Trim(r.Text(JournalRecord::kText))) == "CASH");
    if (cash) z.drawer_cash += r.Signed(JournalRecord::kAmount);
  }
  // A journal with no records yet still has a chain value, the one in its header; it is printed
  // with sequence 0.
  const std::span<const uint8_t> last =
      journal->records.empty() ? std::span<const uint8_t>(journal->header->bytes)
                               : std::span<const uint8_t>(journal->records.back().bytes);
  z.sequence =
      journal->records.empty()
          ? 0
          : static_cast<uint32_t>(journal->records.back().Unsigned(JournalRecord::kSequence));
  // The first 16 hex digits stand for the first 8 bytes of the chain value, which keeps the slip's
  // line short.
  z.chain = HexText(StoredChain(last)).substr(0, 16);
  return z;
}

std::string ZOutPrintout(const std::string& station_name, const LocalTime& now, int operator_number,
                         double total, const std::string& tape_name,
                         const std::optional<ZOutJournal>& journal) {
  const std::string tape = ToUpper(tape_name);
  std::string out;
  auto line = [&](const std::string& text) { out += text + printer::kLineEnd; };
  line("Z-out at " + station_name);
  line(" ");
  line("Date     -      " + ShortDateText(now));
  line("Time     -      " + TimeText(now));
  line("Operator -      " + FormatPicture("      ##", static_cast<float>(operator_number)));
  line("Cash     -      " + FormatPicture("#####.##", total));
  line("Tape     -   " + tape);
  if (journal) {
    // Cents become currency only here, for display: 7500 prints as 75.00.
    line("Drawer   -      " +
         FormatPicture("#####.##", static_cast<double>(journal->drawer_cash) / 100.0));
    line("Journal  -      " + std::to_string(journal->sequence) + ":" + journal->chain);
  } else {
    line("Drawer   -      none");
    line("Journal  -      none");
  }
  for (int i = 0; i < 6; ++i) line(" ");
  return out;
}

Outcome ZOutReport(Station& st) {
  Console& c = st.console;
  ShowAtRunningTotal(st, std::string(8, ' '));
  const std::string& tape_name = st.tape.name();
  const long count = st.tape.Count();
  const double total = ZOutTotal(st, count);
  ShowAtRunningTotal(st, FormatPicture("######.##", total));
  // Journaled before the question, so a Z-out that is viewed but not printed is on record too.
  st.tape.AppendJournal({StationEvent(st, JournalKind::kZOut).Amount(CentsOf(total))});
  prompt::Show(c, "Type P to print Z-out information. Any other key to exit.");
  std::string key = c.AskKey();
  if (IsLetter(key, 'P')) {
    const std::optional<ZOutJournal> journal = ZOutJournalOf(st, count, st.tape.ReadJournal());
    const std::string printout = ZOutPrintout(st.config.setup.station_name, st.site.Now(),
                                              st.signed_on.current, total, tape_name, journal);
    // Open, write and close are three handler operations, so a failure is handled for that step
    // alone, with the device kept between them; a ticket job runs all three as one.
    std::optional<Device> printer =
        st.handlers.Run([&] { return Device::Open(st.config.setup.check_printer); });
    st.handlers.Run([&] { printer->Write(printout); });
    st.handlers.Run([&] { printer->Close(); });
  }
  return Outcome::kRedraw;
}

}  // namespace velp::pos
