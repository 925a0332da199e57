// A station of the test site started and signed on, for the rooms of the business day: the
// utility menu and what it starts, the cash sale tender, the drawer lock and the shifted keys
// of the day. Records are read back as the bytes on disk.
#ifndef VELP_TESTS_POS_DAY_FIXTURE_H_
#define VELP_TESTS_POS_DAY_FIXTURE_H_

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pos/core/outcome.h"
#include "pos/mainscreen/startup.h"
#include "pos/utility/utility_menu.h"
#include "shared/records/tape.h"
#include "tests/pos_fixture.h"

namespace velp::pos_test {

class DayFixture : public PosFixture {
 protected:
  DayFixture() { StartSignedOn(3); }

  // Queues `keys`, runs `room` and checks that it read every key.
  pos::Outcome Press(const std::vector<std::string>& keys,
                     const std::function<pos::Outcome()>& room) {
    Keys(keys);
    pos::Outcome out = room();
    EXPECT_EQ(backend().keys_left(), 0u) << "keys left unread";
    return out;
  }
  // `keys` in the utility menu (as after F9).
  pos::Outcome Menu(const std::vector<std::string>& keys) {
    return Press(keys, [&] { return pos::UtilityMenu(st()); });
  }

  // Record n (from 1) of a file of `size`-byte records, as its bytes.
  std::string Record(const std::string& name, long n, size_t size = 108) {
    std::string all = site.ReadFile(name);
    if (all.size() < n * size) return "";
    return all.substr((n - 1) * size, size);
  }
  std::string Tape(long n, const std::string& name = TestSite::kTapeName) {
    return Record("tapes/" + name, n);
  }
  std::string StatBytes() { return site.ReadFile("stat.dat"); }
};

// stat.dat's 15 bytes for a tape name, count and check number.
inline std::string StatOf(const std::string& name, int count, int check) {
  std::string s = name;
  s += static_cast<char>(count & 0xff);
  s += static_cast<char>(count >> 8);
  s += static_cast<char>(check & 0xff);
  s += static_cast<char>(check >> 8);
  return s;
}

}  // namespace velp::pos_test

#endif  // VELP_TESTS_POS_DAY_FIXTURE_H_
