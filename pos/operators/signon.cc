// Sign-on, sign-off and access levels. The password is typed blind and compared byte for byte
// with the stored 8-character field; "99999999" marks a free record.
#include "pos/operators/signon.h"

#include <algorithm>
#include <cmath>

#include "shared/base/numtext.h"
#include "shared/screen/keys.h"

namespace velp::pos {

OperatorRecord ReadOperator(Station& st, float n) {
  return st.handlers.Run([&] {
    RecordFile f = RecordFile::Open(kOperatorFileName, OperatorRecord::kSize, {});
    OperatorRecord rec;
    if (n < 1 || n != std::floor(n) || !f.Read(static_cast<long>(n), rec.span())) {
      return OperatorRecord::Free();
    }
    return rec;
  });
}

bool SignOnRequest(Station& st) {
  Console& c = st.console;
  for (;;) {
    c.Color(20, 0);
    c.WriteAt(25, 20, "Please enter Operator Number");
    c.Color(7, 0);
    std::string field = c.FieldInput(2, 71, 2, true);
    st.current_operator = static_cast<float>(LeadingNumber(field));
    c.WriteAt(25, 20, std::string(28, ' '));
    if (st.current_operator == 0) continue;
    switch (SignOnNumber(st, st.current_operator)) {
      case SignOnResult::kSignedOn: return true;
      case SignOnResult::kFree: continue;
      case SignOnResult::kRefused: return false;
    }
  }
}

SignOnResult SignOnNumber(Station& st, float n) {
  Console& c = st.console;
  if (st.operators.Contains(n)) {
    st.current_operator = n;
    return SignOnResult::kSignedOn;
  }
  if (!st.operators.Add(n)) {
    st.current_operator = 0;
    return SignOnResult::kFree;
  }
  OperatorRecord rec = ReadOperator(st, n);
  if (rec.IsFree()) {
    st.current_operator = 0;
    st.operators.RemoveLast();
    return SignOnResult::kFree;
  }
  c.Send("~x:s=pas1,(11,32),(23,75),(11,32)/");
  c.WriteAt(13, 45, rec.Text(OperatorRecord::kName));
  std::string typed = c.FieldInput(18, 65, 8, false);
  Field pw = OperatorRecord::kPassword;
  bool accepted = typed.size() == pw.width &&
                  std::equal(typed.begin(), typed.end(), rec.bytes.begin() + pw.offset,
                             [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
  if (accepted) {
    c.Send("~x:s=pas2,(19,34),(21,73),(19,34)/");
    c.WaitKey();
    st.current_operator = n;
    return SignOnResult::kSignedOn;
  }
  c.Send("~x:s=pas3,(19,34),(21,73),(19,34)/");
  st.operators.RemoveLast();
  st.current_operator = st.operators.last();
  c.WaitKey();
  return SignOnResult::kRefused;
}

Outcome SignOff(Station& st) {
  Console& c = st.console;
  c.WriteAt(25, 3, "Please enter Operator Number - ");
  std::string field = c.FieldInput(25, 34, 2, true);
  if (IsChar(field, kEsc)) return Outcome::kRedraw;
  float n = static_cast<float>(LeadingNumber(field));
  OperatorRecord rec = ReadOperator(st, n);
  c.Write("- " + rec.Text(OperatorRecord::kName) + " SIGNED OFF.");
  c.WriteAt(25, 1, std::string(70, ' '));
  st.operators.Remove(n);
  st.current_operator = 0;
  return Outcome::kRedraw;
}

Outcome OperatorChange(Station& st) {
  if (st.entry.line_count != 0 || st.entry.table != 0) return Outcome::kNextPass;
  st.current_operator = 0;
  return Outcome::kRedraw;
}

bool AccessAllowed(Station& st, int required) {
  OperatorRecord rec = ReadOperator(st, st.current_operator);
  // A record freed while its operator was signed on carries level 0; it grants nothing.
  if (rec.IsFree()) return false;
  return required >= rec.Int(OperatorRecord::kAccessLevel);
}

std::string OperatorName(Station& st, float n) {
  return ReadOperator(st, n).Text(OperatorRecord::kName);
}

}  // namespace velp::pos
