// Keys the station refuses without a message: each gives one short beep and changes nothing
// else (the tab screen's own beeps are in its tests).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/pos_day_fixture.h"

namespace velp::pos_test {
namespace {

class RefusalBeepTest : public DayFixture {};

TEST_F(RefusalBeepTest, ASilentRefusalBeepsOnce) {
  struct Row {
    const char* name;
    // Changes the setup before the station is made; left empty, the test site's own setup is used.
    // An empty std::function throws when called, hence the check in the loop.
    std::function<void(SetupBlock&)> site;
    int op;  // 3 level 1, 7 level 2, 5 level 3
    std::vector<std::string> keys;
    // The total over the row's whole script, not per key. At level 3, F9 then 3 gives 1; at level
    // 2 the same choice is allowed and gives 0, with Esc there to leave it.
    int beeps;
  } rows[] = {
      {"a special price refused to level 3", {}, 5, {F(7)}, 1},
      {"the quantity change refused to level 2", {}, 7, {ShiftF(4)}, 1},
      {"the drawer opening refused to level 2", {}, 7, {F(9), "1"}, 1},
      {"the cash out refused to level 3", {}, 5, {F(9), "3"}, 1},
      {"a level that allows it", {}, 7, {F(9), "3", kEscKey}, 0},
      {"F7 at a site without special prices",
       [](SetupBlock& b) { b.special_price_limit = 0; },
       3,
       {F(7)},
       1},
      {"Shift+F6 at a site without shared tables", {}, 3, {ShiftF(6)}, 1},
      {"the drawer opening at a waiting-staff station",
       [](SetupBlock& b) { b.waitress_mode = "Y"; },
       3,
       {F(9), "1", kEscKey},
       1},
      {"the cash out at a waiting-staff station",
       [](SetupBlock& b) { b.waitress_mode = "Y"; },
       3,
       {F(9), "3", kEscKey},
       1},
      {"a site without CHECK.EXE", {}, 3, {F(9), "5"}, 1},
      {"a site without DOIT", {}, 3, {F(9), "8"}, 1},
      {"too little cash for a sale",
       {},
       3,
       Join({{"a", kEnterKey}, Type("1"), {kEnterKey}, Type("5"), {kEnterKey, kEscKey}}),
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetupBlock block = site.setup();
    if (row.site) row.site(block);
    MakeStation(block);
    StartSignedOn(row.op);
    // One pass may take several keys, so passes go on until the script is used up, and only then
    // are the beeps compared. A pass begun with no keys left would wait on an ended script.
    Keys(row.keys);
    while (backend().keys_left() > 0) MainPass(st());
    EXPECT_EQ(backend().beeps(), row.beeps);
  }
}

}  // namespace
}  // namespace velp::pos_test
