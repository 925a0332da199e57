// A station on the item entry test site (pos_entry_fixture.h) with every table free (table 4
// is no table), its clock at 24 December 2026, 14:05:09, and the tab screen's windows in its
// screen library. Tabs are rung through item entry or written directly.
#ifndef VELP_TESTS_POS_TABS_FIXTURE_H_
#define VELP_TESTS_POS_TABS_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include "pos/tabs/tab_view.h"
#include "pos/tabscreen/tab_screen.h"
#include "shared/base/numtext.h"
#include "shared/io/device_map.h"
#include "shared/records/checkline_record.h"
#include "shared/records/table_record.h"
#include "shared/screen/windows.h"
#include "tests/pos_entry_fixture.h"
#include "tests/support/line_record.h"

namespace velp::pos_test {

inline const std::vector<std::string> kTabScreen = {F(6)};
inline std::vector<std::string> SelectTable(int n) {
  return Join({{F(10)}, Type(std::to_string(n)), {kEnterKey}});
}

// A tab line written directly: the fields the tab screen, checks and payment read.
struct TabLineFields {
  std::string description = "";
  std::string line_class = "b";
  int quantity = 1;
  float price = 0;
  float tax = 0;
  float amount = 0;
  std::string patron = "1";
  std::string condiment = "";
  std::string time_stamp = "1405";
  std::string line_code = "00";
};

inline CheckLineRecord MakeTabLine(const TabLineFields& s) {
  // Over a never-used tab header: the fields a line sets, the rest the header's.
  return testing::MakeLine({.time_stamp = s.time_stamp,
                            .am_pm = "p",
                            .operator_number = 3,
                            .line_class = s.line_class,
                            .quantity = s.quantity,
                            .price = testing::Stored(s.price),
                            .tax = testing::Stored(s.tax),
                            .amount = testing::Stored(s.amount),
                            .remark = "",
                            .description = s.description,
                            .condiment = s.condiment,
                            .line_code = s.line_code,
                            .patron = s.patron});
}

// The tab screen's windows as the demo library draws them: the tender names of PAYMENT at
// rows 12-18, column 53.
inline constexpr char kTabWindows[] = R"(
window ringck 2,1
  fill 0,7
  text 1,3 0,7 "OPEN TAB"
end
window ringck 9,49
  fill 7,1
  text 1,3 7,1 "TAB KEYS"
end
window blank 8,11
  fill 7,0
end
window PAYMENT
  fill 7,0
  text 4,5 7,0 " CASH "
  text 5,5 7,0 " VISA "
  text 6,5 7,0 " M/C  "
  text 7,5 7,0 " AMEX "
  text 8,5 7,0 " DISC "
  text 9,5 7,0 " GIFT "
  text 10,5 7,0 " ROOM "
end
window PROC
  fill 7,0
  text 2,3 15,0 "Check closed and paid"
end
)";

class PosTabsFixture : public PosEntryFixture {
 protected:
  PosTabsFixture() {
    site.WriteTables(
        {{5, 10, ' '}, {5, 20, ' '}, {8, 10, ' '}, {8, 20, 'X'}, {11, 10, ' '}, {11, 20, ' '}});
    testing::WriteFileBytes(site.Path("posbar.lib"), site.ReadFile("posbar.lib") + kTabWindows);
    testing::WriteFileBytes(site.Path("TABHELP.SCR"), site.ReadFile("help1.scr"));
    Begin(site.setup());
  }

  // A new station on `block`, its clock set.
  void Begin(const SetupBlock& block) {
    Restart(block);
    clock.Set({.year = 2026, .month = 12, .day = 24, .hour = 14, .minute = 5, .second = 9});
  }

  // Writes tab `table` directly: a header of operator 3 (0 for `op` 0) and `lines`.
  void WriteTab(int table, const std::vector<CheckLineRecord>& lines, int op = 3,
                float guests = 0) {
    CheckLineRecord header = CheckLineRecord::EmptyTabHeader();
    header.SetInt(CheckLineRecord::kOperator, op);
    header.SetInt(CheckLineRecord::kProductPage, static_cast<double>(lines.size() + 2));
    header.SetDecimal(CheckLineRecord::kAmount, guests);
    std::vector<CheckLineRecord> all{header};
    all.insert(all.end(), lines.begin(), lines.end());
    testing::WriteRecords(TabPath(table), all);
  }

  // Maps the DOS device `dos_name` to `target` (a loopback printer) with a device deadline of
  // 0.3 s, for the stations made from now on.
  void MapDevice(const std::string& dos_name, const std::string& target) {
    const testing::ScopedEnv timeout("VELP_DEVICE_TIMEOUT", "0.3");
    station_site.devices = DeviceMap::FromEnvironment();
    station_site.devices.Set(dos_name, target);
  }

  void SetStatus(int table, char status) {
    std::string bytes = site.ReadFile("Tables.dat");
    bytes[static_cast<size_t>(table - 1) * TableRecord::kSize + 4] = status;
    testing::WriteFileBytes(site.Path("Tables.dat"), bytes);
  }
  char Status(int table) {
    return site.ReadFile("Tables.dat")[static_cast<size_t>(table - 1) * TableRecord::kSize + 4];
  }

  std::string TabPath(int table) { return site.Path("PROD/tab" + std::to_string(table) + ".chk"); }
  std::string Spool(const std::string& name) { return site.ReadFile(name); }
  CheckLineRecord TabRecord(int table, long n) {
    CheckLineRecord r;
    const std::string rec = RecordAt(Tab(table), n);
    std::copy(rec.begin(), rec.end(), r.bytes.begin());
    return r;
  }
  CheckLineRecord TapeLine(long n) {
    CheckLineRecord r;
    const std::string rec = TapeRecord(n);
    std::copy(rec.begin(), rec.end(), r.bytes.begin());
    return r;
  }
};

// The tab screen on tab 2 of the fixture's station: written with `lines` (operator 3, 4
// guests, table status `status`), shown as F6 shows it, then keys in the tab screen.
class PosTabScreenFixture : public PosTabsFixture {
 protected:
  void ShowTab(const std::vector<CheckLineRecord>& lines, char status) {
    WriteTab(2, lines, 3, 4);
    SetStatus(2, status);
    Ring({});
    view_ = std::make_unique<pos::TabView>(st());
    st().console.Send(SaveScreenCommand(kViewBuffer));
    ASSERT_TRUE(pos::OpenShownTab(*view_, 2));
  }
  // More keys in the tab screen; true when the screen was left before the script ended.
  bool TabKeys(const std::vector<std::string>& keys) {
    Keys(keys);
    try {
      pos::RunTabScreen(*view_);
      return true;
    } catch (const ScriptEnded&) {
      return false;
    }
  }

  std::unique_ptr<pos::TabView> view_;
};

}  // namespace velp::pos_test

#endif  // VELP_TESTS_POS_TABS_FIXTURE_H_
