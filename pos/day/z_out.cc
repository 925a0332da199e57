#include "pos/day/z_out.h"

#include <algorithm>
#include <optional>

#include "pos/display/main_rows.h"
#include "pos/tabs/printer_codes.h"
#include "shared/base/numtext.h"
#include "shared/base/text.h"
#include "shared/io/device.h"
#include "shared/records/checkline_record.h"
#include "shared/screen/keys.h"
#include "shared/screen/prompt_line.h"

namespace velp::pos {

double ZOutTotal(Station& st, long count) {
  double total = 0;
  if (count < 2) return total;
  st.tape.Scan(2, count, [&](const CheckLineRecord& line) {
    // A cancelled line keeps its amount on the tape, but the sale was closed without it.
    if (!IsCancelled(line)) total += line.Decimal(CheckLineRecord::kAmount);
  });
  return total;
}

std::string ZOutPrintout(const std::string& station_name, const LocalTime& now, int operator_number,
                         double total, const std::string& tape_name) {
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
  for (int i = 0; i < 6; ++i) line(" ");
  return out;
}

Outcome ZOutReport(Station& st) {
  Console& c = st.console;
  ShowAtRunningTotal(st, std::string(8, ' '));
  const std::string& tape_name = st.tape.name();
  const double total = ZOutTotal(st, st.tape.Count());
  ShowAtRunningTotal(st, FormatPicture("######.##", total));
  prompt::Show(c, "Type P to print Z-out information. Any other key to exit.");
  std::string key = c.AskKey();
  if (IsLetter(key, 'P')) {
    const std::string printout = ZOutPrintout(st.config.setup.station_name, st.site.Now(),
                                              st.signed_on.current, total, tape_name);
    std::optional<Device> printer =
        st.handlers.Run([&] { return Device::Open(st.config.setup.check_printer); });
    st.handlers.Run([&] { printer->Write(printout); });
    st.handlers.Run([&] { printer->Close(); });
  }
  return Outcome::kRedraw;
}

}  // namespace velp::pos
