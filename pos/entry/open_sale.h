// The open sale: where the lines of the entry being rung are kept, and the one place that
// knows it. A direct sale's lines are the register tape's last records, written at once
// through the tape record buffer; a table's lines are records of its tab file, opened and
// locked for each step and never written while its header is damaged. Every room of item
// entry reaches the lines through it and asks it nothing about where they are; a room still
// asks direct() for the rules that differ between the two (a direct sale shows its running
// total, a tab does not).
//
// Every file operation runs on its own under the station's handler, so a repeated operation
// never writes twice what was written.
#ifndef VELP_POS_ENTRY_OPEN_SALE_H_
#define VELP_POS_ENTRY_OPEN_SALE_H_

#include <functional>
#include <optional>
#include <string>

#include "pos/core/station.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"

namespace velp::pos {

enum class LineKind {
  kSale,      // a product, special price or coupon: on a tab it makes the operator the tab's
  kModifier,  // a modifier (condiment) line
};

// Sets a new line's fields over the record buffer it is filled in: in a direct sale the tape
// record buffer (the record last written or read through it), on a tab the tab header, so the
// fields a line leaves alone keep those values. `direct_sale` says which form the line takes.
using LineFill = std::function<void(CheckLineRecord& line, bool direct_sale)>;

// The sale's lines for one step, with their file open (a tab locked, its header sound).
class SaleLines {
 public:
  // The record that holds line k (1 to the line count) of the entry, when the file still holds
  // it where the entry wrote it: on a tab, in the generation it was written in (a payment or a
  // sort since, here or at another station, has taken or moved it); nothing otherwise.
  std::optional<long> RecordOf(int k);
  // The record of the entry's last line.
  std::optional<long> OwnLast();

  // Reads record r into the sale's record buffer and returns the buffer; in a direct sale that
  // is the tape record buffer, so a line appended next is filled over it.
  CheckLineRecord& Read(long r);
  // Writes the record buffer back as record r, on disk before this returns.
  void Rewrite(long r);
  // Appends a line filled by `fill` and adds `line` to the entry as the line written there;
  // returns its record number. In a direct sale the quantity for the next item goes back to 1.
  long Append(LineKind kind, const LineFill& fill, EntryLine line);

  // Gives the line a modifier raised its price, tax and amount from before, when the file
  // still holds it; the entry's line at its position shows the price again.
  void GiveBack(const RaisedLine& raised);

  // In a direct sale, the last line's price, tax and amount and the running total worked out
  // again from the entry's lines that are not cancelled; a tab keeps no running total.
  void TotalAgain();

 private:
  friend class OpenSale;
  SaleLines(Station& st, RecordFile* tab, long next_free, int generation = -1)
      : st_(st), tab_(tab), end_(next_free), generation_(generation) {}

  // One past the last record that holds a line.
  long End();

  Station& st_;
  RecordFile* tab_;  // null in a direct sale
  long end_;         // 0 until a direct sale has read its tape record count
  int generation_;   // the tab's generation; -1 in a direct sale
  CheckLineRecord line_;
};

class OpenSale {
 public:
  explicit OpenSale(Station& st) : st_(st) {}

  // No table: the lines go to the register tape at once.
  bool direct() const;

  // Runs `op` on the sale's lines with their file open. False, and `op` not run, when the
  // tab's header is damaged (the station says so on row 25).
  bool Change(const std::function<void(SaleLines&)>& op);

  // Appends one line and adds `line` to the entry as the line written there; its record
  // number, or nothing when the tab's header is damaged (the entry is left as it was).
  std::optional<long> Append(LineKind kind, const LineFill& fill, EntryLine line);

  // Fixes the line the modifier pages add to and its class in `mode`. In a direct sale the
  // line is the tape record last appended (the entry's last line), fixed when the mode has not
  // started, and the class is that of the line last written. On a tab, when the mode has not
  // started, the line is the entry's own last line that is no condiment, or failing that the
  // last line before the entry's that is none (a line rung earlier); once started, line and
  // class stay. False when no line is found or the tab's header is damaged.
  bool FixModifiedLine(ModifierMode& mode);

  // Drops the entry's lines, journaled first (the void and each of its lines not cancelled
  // before, as the file holds them). A direct sale moves the tape record count back by them;
  // a tab moves its next free record number back, or, when another station has written to the
  // shared tab since, voids the entry's own lines where they stand (MarkCancelled). The end
  // never moves back past the first line, and the records left past it are written over with
  // the unused record of a new tape in one write, so no dropped line reads as a sale. A line
  // of an earlier entry that the entry's modifiers raised gets back its price, tax and amount
  // from before. False when row 25 holds a message for the operator to read before the entry
  // is let go: the tab's header is damaged or every line of the entry is gone from the tab
  // (ShowLinesGone), with nothing changed; or only the lines rung before a payment or a sort
  // are gone, and those rung since were dropped.
  bool Drop();

  // Row 25 when a tab's lines of this entry are gone (paid or sorted at this station or
  // another since they were written): nothing was changed, and the entry is let go.
  void ShowLinesGone();

  // The running total becomes `total`, and the totals panel shows the entry's values: in a
  // direct sale only; a tab's total is shown on the tab screen.
  void SetRunningTotal(float total);
  void ShowTotals();

 private:
  // `text` on row 25 in red, over the message line's stretch.
  void ShowOnMessageLine(const char* text);

  Station& st_;
};

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_OPEN_SALE_H_
