// Tab file names, the tab open that settles a stopped step first, and the tab line append.
#include "shared/records/tab_file.h"

#include "shared/base/errors.h"
#include "shared/base/numtext.h"
#include "shared/records/payment_redo.h"
#include "shared/records/tab_redo.h"

namespace velp {

std::string TabFileName(std::string_view tab_dir, float table) {
  std::string digits = NumberToText(table);
  if (!digits.empty() && digits[0] == ' ') digits.erase(0, 1);
  return std::string(tab_dir) + "tab" + digits + ".chk";
}

RecordFile OpenTabFile(std::string_view dos_path, bool create, const TicketReprint& reprint) {
  RecordFile tab = RecordFile::Open(dos_path, CheckLineRecord::kSize,
                                    {.write = true, .create = create, .durable = true});
  // A send, a sort or a payment that was stopped is settled before anyone reads the tab. A
  // send is settled first: a later step on the tab would have settled it before it began.
  SettleTicket(tab, reprint);
  ReplayTabRedo(tab);
  ReplayPayment(tab);
  return tab;
}

long AppendTabLine(RecordFile& tab, CheckLineRecord& buffer, bool product_or_special,
                   float operator_number, const std::function<void(CheckLineRecord&)>& fill,
                   const FileStep& step) {
  RunStep(step, [&] { tab.ReadRequired(1, buffer.span()); });
  long r = TabHeader(buffer).NextFree();
  if (r < 2) r = 2;
  RunStep(step, [&] {
    if (r + 1 > 32767) throw Error(kErrOverflow, tab.path());
  });
  if (product_or_special) TabHeader(buffer).SetOperator(operator_number);
  CheckLineRecord header = buffer;
  TabHeader(header).SetNextFree(r + 1);
  fill(buffer);
  // The line first, then the header that points at it, each on disk once: a stop between the
  // two leaves the tab as it was, the line past its end.
  RunStep(step, [&] { tab.Write(r, buffer.span()); });
  buffer = header;
  RunStep(step, [&] { tab.Write(1, buffer.span()); });
  return r;
}

}  // namespace velp
