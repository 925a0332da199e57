// Sign-on, sign-off and access levels. The password is typed blind and compared byte for byte
// with the stored 8-character field; "99999999" marks a free record.
#include "pos/operators/signon.h"

#include <algorithm>

#include "pos/core/journal_events.h"
#include "pos/core/whole_number.h"
#include "shared/base/numtext.h"
#include "shared/screen/colors.h"
#include "shared/screen/keys.h"
#include "shared/screen/prompt_line.h"
#include "shared/screen/windows.h"

namespace velp::pos {

// The number typed becomes current before it is checked; SignOnNumber then confirms, replaces or
// zeroes it on each of its paths, so an unchecked number does not outlast the pass.
bool SignOnRequest(Station& st) {
  Console& c = st.console;
  for (;;) {
    prompt::Show(c, "Please enter Operator Number", color::kFlashRed, prompt::kOperatorRequest.col);
    c.Color(color::kNormal);
    std::string field = c.FieldInput(2, 71, 2, true);
    st.signed_on.current = OperatorNumberOf(LeadingNumber(field));
    prompt::Clear(c, prompt::kOperatorRequest);
    if (st.signed_on.current == 0) continue;
    switch (SignOnNumber(st, st.signed_on.current)) {
      case SignOnResult::kSignedOn: return true;
      case SignOnResult::kFree: continue;
      case SignOnResult::kRefused: return false;
    }
  }
}

// n joins the list before its record is read or its password asked, so each later path that does
// not sign it on must take it out with RemoveLast. Left in, it would pass the Contains test next
// time and sign on without a password.
SignOnResult SignOnNumber(Station& st, int n) {
  Console& c = st.console;
  if (st.signed_on.list.Contains(n)) {
    st.signed_on.current = n;
    st.tape.AppendJournal({StationEvent(st, JournalKind::kSignOn)});
    return SignOnResult::kSignedOn;
  }
  if (!st.signed_on.list.Add(n)) {
    st.signed_on.current = 0;
    return SignOnResult::kFree;
  }
  OperatorRecord rec = ReadOperator(st, n);
  if (rec.IsFree()) {
    st.signed_on.current = 0;
    st.signed_on.list.RemoveLast();
    return SignOnResult::kFree;
  }
  // The number typed stands beside "Oper" only once its password is accepted.
  c.WriteAt(2, 71, "  ");
  c.Send(ShowWindowCommand(window::kPassword));
  c.WriteAt(13, 45, rec.Text(OperatorRecord::kName));
  std::string typed = c.FieldInput(18, 65, 8, false);
  Field pw = OperatorRecord::kPassword;
  // The length is tested first because std::equal compares just as many bytes as were typed:
  // without it the first 4 characters of an 8-character password, or an empty entry, would be
  // accepted.
  bool accepted = typed.size() == pw.width &&
                  std::equal(typed.begin(), typed.end(), rec.bytes.begin() + pw.offset,
                             [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
  if (accepted) {
    c.Color(color::kBright);
    c.WriteAt(2, 71, FormatPicture("##", static_cast<float>(n)));
    c.Color(color::kNormal);
    c.Send(ShowWindowCommand(window::kPasswordAccepted));
    c.AskKey();
    st.signed_on.current = n;
    st.tape.AppendJournal({StationEvent(st, JournalKind::kSignOn)});
    return SignOnResult::kSignedOn;
  }
  c.Send(ShowWindowCommand(window::kPasswordRefused));
  // Taken out before last() is read, so current falls back to the operator listed before n: with 5
  // and 7 in the list, a refused 12 leaves 7 current.
  st.signed_on.list.RemoveLast();
  st.signed_on.current = st.signed_on.list.last();
  c.AskKey();
  return SignOnResult::kRefused;
}

// One byte the field cannot store is enough to fail, wherever it stands, because SignOnNumber
// compares the full width.
bool CanSignOn(const OperatorRecord& record, long n) {
  if (n < 1 || n > kLastOperatorNumber || record.IsFree()) return false;
  const Field pw = OperatorRecord::kPassword;
  return std::none_of(record.bytes.begin() + pw.offset, record.bytes.begin() + pw.offset + pw.width,
                      [](uint8_t b) {
                        return b == 0 || b == kBackspace || b == kEnter || b == kEsc ||
                               b == static_cast<uint8_t>(kDeleteChar);
                      });
}

// Esc leaves before anything changes. A number that comes out as 0 is not journaled, but current
// is still cleared.
Outcome SignOff(Station& st) {
  Console& c = st.console;
  prompt::Show(c, "Please enter Operator Number - ");
  std::string field = c.FieldInput(25, 34, 2, true);
  if (IsChar(field, kEsc)) return Outcome::kRedraw;
  int n = OperatorNumberOf(LeadingNumber(field));
  OperatorRecord rec = ReadOperator(st, n);
  if (n > 0) st.tape.AppendJournal({StationEvent(st, JournalKind::kSignOff).Operator(n)});
  c.Write("- " + rec.Text(OperatorRecord::kName) + " SIGNED OFF.");
  prompt::Clear(c, prompt::kSeventy);
  st.signed_on.list.Remove(n);
  st.signed_on.current = 0;
  return Outcome::kRedraw;
}

// The list is left alone, so an operator still in it comes back through SignOnNumber without a
// password.
Outcome OperatorChange(Station& st) {
  st.signed_on.current = 0;
  return Outcome::kRedraw;
}

}  // namespace velp::pos
