/*
 * Builds a payment record's bytes by appending to one string: a marker, four texts, four numbers,
 * then the raw bytes of the two headers and the lines. The seal comes last, over everything before
 * it.
 */
#include "tests/old_payment_record.h"

#include "shared/records/redo_file.h"

namespace velp::testing {

std::string OldPaymentRecord(const PaymentRecord& p) {
  std::string out = "VELPPAY1";
  for (const std::string* text : {&p.tape_path, &p.tape_name, &p.status_path, &p.table_path}) {
    redo::PutText(&out, *text);
  }
  // The casts give the braced list one element type, long, to match p.first.
  for (long v : {static_cast<long>(p.table), p.first, static_cast<long>(p.next_check),
                 static_cast<long>(p.lines.size())}) {
    redo::PutLE(&out, static_cast<uint64_t>(v), 4);
  }
  for (const CheckLineRecord* r : {&p.paid_header, &p.emptied_header}) {
    out.append(reinterpret_cast<const char*>(r->bytes.data()), r->bytes.size());
  }
  for (const CheckLineRecord& line : p.lines) {
    out.append(reinterpret_cast<const char*>(line.bytes.data()), line.bytes.size());
  }
  return redo::Seal(std::move(out));
}

}  // namespace velp::testing
