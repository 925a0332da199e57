// A signed-on station on the item entry test site (pos_entry_site.h), its clock at 14:05, run
// through the one loop until its key script ends.
#ifndef VELP_TESTS_POS_ENTRY_FIXTURE_H_
#define VELP_TESTS_POS_ENTRY_FIXTURE_H_

#include <string>
#include <vector>

#include "pos/mainscreen/main_keys.h"
#include "pos/mainscreen/station_loop.h"
#include "shared/records/status_record.h"
#include "tests/pos_entry_site.h"
#include "tests/pos_fixture.h"

namespace velp::pos_test {

inline const std::string kTapeFile = std::string("tapes/") + TestSite::kTapeName;
// F10, table 1, Enter: the entry's sale goes onto table 1.
inline const std::vector<std::string> kTable1 = {F(10), "1", kEnterKey};

class PosEntryFixture : public PosFixture {
 protected:
  PosEntryFixture() {
    WriteEntryProducts(site);
    Restart(site.setup());
  }

  void Restart(const SetupBlock& block) {
    clock.Set({.year = 2026, .month = 12, .day = 23, .hour = 14, .minute = 5});
    MakeStation(block);
  }

  // Signs operator 3 on, then types `keys`; returns when the script has ended.
  void Ring(const std::vector<std::string>& keys) {
    if (RunStationWith(Join({kSignOn, keys})) != -1) ADD_FAILURE() << "the station ended";
  }

  // Types more keys into the running station (no new start-up).
  void More(const std::vector<std::string>& keys) {
    Keys(keys);
    try {
      for (;;) MainPass(st());
    } catch (const ScriptEnded&) {
    }
  }

  std::string Tape() { return site.ReadFile(kTapeFile); }
  std::string TapeRecord(long n) { return RecordAt(Tape(), n); }
  long TapeCount() {
    StatusRecord status;
    const std::string bytes = site.ReadFile("stat.dat");
    std::copy(bytes.begin(), bytes.begin() + 15, status.bytes.begin());
    return status.Int(StatusRecord::kRecordCount);
  }
  std::string Tab(int table) { return site.ReadFile("PROD/tab" + std::to_string(table) + ".chk"); }
};

}  // namespace velp::pos_test

#endif  // VELP_TESTS_POS_ENTRY_FIXTURE_H_
