// Sign-on, sign-off, the operator change key and the access check against the test site's
// PASSWORD.DAT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pos/mainscreen/main_keys.h"
#include "pos/operators/signon.h"
#include "shared/screen/screen.h"
#include "tests/pos_fixture.h"

namespace velp::pos_test {
namespace {

using pos::Outcome;
using pos::SignOnResult;

class PosSignOnTest : public PosFixture {
 protected:
  // Positions in the operators' list count from 1. The copy keeps their order, so a comparison
  // also catches a list reordered by a repeated sign-on.
  std::vector<int> List() {
    std::vector<int> v;
    for (int i = 1; i <= st().signed_on.list.count(); ++i) v.push_back(st().signed_on.list.at(i));
    return v;
  }
  // Signs on operator 3 then 5, passwords right, 5 last.
  void SignOnThreeAndFive() {
    // Both sign-ons are scripted at once. Operator 3's password has 3 characters and needs Enter,
    // operator 5's fills all 8 and ends by itself; each k passes the screen that follows. One key
    // too many read by the first sign-on would spoil the second.
    Keys(Join({Type("abc"), {kEnterKey, "k"}, Type("pass5678"), {"k"}}));
    ASSERT_EQ(pos::SignOnNumber(st(), 3), SignOnResult::kSignedOn);
    ASSERT_EQ(pos::SignOnNumber(st(), 5), SignOnResult::kSignedOn);
    ASSERT_EQ(List(), (std::vector<int>{3, 5}));
  }
};

TEST_F(PosSignOnTest, SignOnRequestCases) {
  struct Row {
    const char* name;
    std::vector<std::string> keys;
    int current;
    std::vector<int> list;
    // True for a refusal, where SignOnRequest returns false; the loop compares the two as
    // opposites.
    bool redraw;
  };
  const Row rows[] = {
      {"right password, shorter than 8, then Enter",
       Join({{"3", kEnterKey}, Type("abc"), {kEnterKey, "k"}}),
       3,
       {3},
       false},
      {"8 characters end the password without Enter",
       Join({{"5", kEnterKey}, Type("pass5678"), {"k"}}),
       5,
       {5},
       false},
      {"two digits end the number without Enter",
       Join({Type("03"), Type("abc"), {kEnterKey, "k"}}),
       3,
       {3},
       false},
      {"wrong password refuses and asks for a redraw",
       Join({{"3", kEnterKey}, Type("abd"), {kEnterKey, "k"}}),
       0,
       {},
       true},
      {"password compared byte for byte: case matters",
       Join({{"3", kEnterKey}, Type("ABC"), {kEnterKey, "k"}}),
       0,
       {},
       true},
      {"Esc at the password is a refusal", Join({{"3", kEnterKey}, {kEscKey, "k"}}), 0, {}, true},
      {"free record asks again",
       Join({{"4", kEnterKey}, {"3", kEnterKey}, Type("abc"), {kEnterKey, "k"}}),
       3,
       {3},
       false},
      {"number beyond the file asks again",
       Join({Type("9"), {kEnterKey}, {"3", kEnterKey}, Type("abc"), {kEnterKey, "k"}}),
       3,
       {3},
       false},
      {"negative number asks again",
       Join({Type("-5"), {"3", kEnterKey}, Type("abc"), {kEnterKey, "k"}}),
       3,
       {3},
       false},
      {"zero and Enter alone ask again",
       Join({Type("0"), {kEnterKey, kEnterKey}, {"3", kEnterKey}, Type("abc"), {kEnterKey, "k"}}),
       3,
       {3},
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeStation(site.setup());
    Keys(row.keys);
    EXPECT_EQ(pos::SignOnRequest(st()), !row.redraw);
    EXPECT_EQ(st().signed_on.current, row.current);
    EXPECT_EQ(List(), row.list);
    // Catches a field that ended too early. One that waits for a key too many fails differently:
    // reading past the script throws ScriptEnded.
    EXPECT_EQ(backend().keys_left(), 0u);
  }
}

TEST_F(PosSignOnTest, PasswordIsTypedBlindAndTheNameShown) {
  // The script stops in the middle of the password, so the next read throws ScriptEnded and leaves
  // the screen as the operator would see it at that moment.
  Keys(Join({{"3", kEnterKey}, Type("ab")}));
  EXPECT_THROW(pos::SignOnRequest(st()), ScriptEnded);
  EXPECT_EQ(Shown(13, 45, 5), "ALICE");
  EXPECT_EQ(Shown(18, 65, 8), std::string(8, ' ')) << "password echoed";
  EXPECT_EQ(Shown(25, 20, 28), std::string(28, ' '));
}

// The number typed stands beside "Oper" once its password is accepted, not while the password
// is asked nor after it is refused.
TEST_F(PosSignOnTest, TheOperatorNumberShowsOnceThePasswordIsAccepted) {
  struct Row {
    const char* name;
    std::vector<std::string> keys;  // the script ends at the wait that follows
    const char* number;
    int fg;
  } rows[] = {
      {"while the password is asked", Join({{"3", kEnterKey}, Type("ab")}), "  ", 7},
      {"accepted", Join({{"3", kEnterKey}, Type("abc"), {kEnterKey}}), " 3", 15},
      {"refused", Join({{"3", kEnterKey}, Type("abd"), {kEnterKey}}), "  ", 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeStation(site.setup());
    Keys(row.keys);
    EXPECT_THROW(pos::SignOnRequest(st()), ScriptEnded);
    // The number stands at the right of a two-column field, so 3 shows as a blank and a 3. The
    // colour is read at column 72, where the single digit stands.
    EXPECT_EQ(Shown(2, 71, 2), row.number);
    EXPECT_EQ(backend().presented().at(2, 72).attr, MakeAttribute(row.fg, 0));
  }
}

TEST_F(PosSignOnTest, RequestShowsThePromptFlashing) {
  EXPECT_THROW(pos::SignOnRequest(st()), ScriptEnded);
  EXPECT_EQ(Shown(25, 20, 28), "Please enter Operator Number");
  EXPECT_EQ(backend().presented().at(25, 20).attr, MakeAttribute(20, 0));
}

TEST_F(PosSignOnTest, RefusedPasswordMakesTheLastSignedOnCurrent) {
  SignOnThreeAndFive();
  // Makes 3 current although 5 signed on last; otherwise a refusal that left the current operator
  // alone would pass too.
  st().signed_on.current = 3;
  Keys(Join({Type("xxx"), {kEnterKey, "k"}}));
  EXPECT_EQ(pos::SignOnNumber(st(), 7), SignOnResult::kRefused);
  EXPECT_EQ(st().signed_on.current, 5);
  EXPECT_EQ(List(), (std::vector<int>{3, 5}));
}

TEST_F(PosSignOnTest, SecondSignOnAsksNoPassword) {
  SignOnThreeAndFive();
  // No keys are scripted for this call, so a password prompt would throw ScriptEnded. Operator 3
  // keeps its first place and is not added twice.
  EXPECT_EQ(pos::SignOnNumber(st(), 3), SignOnResult::kSignedOn);
  EXPECT_EQ(st().signed_on.current, 3);
  EXPECT_EQ(List(), (std::vector<int>{3, 5}));
  EXPECT_EQ(backend().keys_left(), 0u);
}

TEST_F(PosSignOnTest, ListNeverHoldsMoreThanTwenty) {
  // 11 to 30 are exactly twenty numbers, which fills the list. Operator 3 is then turned away
  // without a key being read, so before any password, and 30 stays last.
  for (int n = 11; n <= 30; ++n) ASSERT_TRUE(st().signed_on.list.Add(n));
  EXPECT_EQ(pos::SignOnNumber(st(), 3), SignOnResult::kFree);
  EXPECT_EQ(st().signed_on.current, 0);
  EXPECT_EQ(st().signed_on.list.count(), 20);
  EXPECT_EQ(st().signed_on.list.last(), 30);
}

TEST_F(PosSignOnTest, SignOffCases) {
  struct Row {
    const char* name;
    std::vector<std::string> keys;
    std::vector<int> list;
  };
  const Row rows[] = {
      {"signed-on operator leaves the list", {"3", kEnterKey}, {5}},
      {"operator not in the list", {"7", kEnterKey}, {3, 5}},
      {"free record", {"4", kEnterKey}, {3, 5}},
      {"number beyond the file", Join({Type("9"), {kEnterKey}}), {3, 5}},
      {"negative number", Type("-5"), {3, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeStation(site.setup());
    SignOnThreeAndFive();
    Keys(row.keys);
    EXPECT_EQ(pos::SignOff(st()), Outcome::kRedraw);
    // Nobody is current afterwards, even when the number typed was not in the list: only the
    // removal depends on the number.
    EXPECT_EQ(st().signed_on.current, 0);
    EXPECT_EQ(List(), row.list);
    EXPECT_EQ(Text(25, 1, 70), std::string(70, ' '));
  }
}

TEST_F(PosSignOnTest, SignOffEscChangesNothing) {
  SignOnThreeAndFive();
  Keys({kEscKey});
  EXPECT_EQ(pos::SignOff(st()), Outcome::kRedraw);
  // Esc returns the same outcome as a finished sign-off, so the untouched current operator is what
  // tells them apart.
  EXPECT_EQ(st().signed_on.current, 5);
  EXPECT_EQ(List(), (std::vector<int>{3, 5}));
}

TEST_F(PosSignOnTest, OperatorChangeOnlyOnAnEmptyEntry) {
  // The condition is part of F5's key rule, so the key goes through the key map.
  SignOnThreeAndFive();
  st().entry.AddLine({1, "Beer", 3});
  EXPECT_EQ(pos::Dispatch(st(), F(5)), Outcome::kStay);
  EXPECT_EQ(st().signed_on.current, 5);
  st().entry.ClearLines();
  // The lines are gone by now, so the refusal that follows is due to the table alone.
  st().entry.SelectTable(2, "");
  EXPECT_EQ(pos::Dispatch(st(), F(5)), Outcome::kStay);
  st().entry.Deselect();
  EXPECT_EQ(pos::Dispatch(st(), F(5)), Outcome::kRedraw);
  EXPECT_EQ(st().signed_on.current, 0);
  EXPECT_EQ(List(), (std::vector<int>{3, 5}));
}

TEST_F(PosSignOnTest, AccessCheckByLevel) {
  struct Row {
    int op;
    int required;
    bool allowed;
  };
  // A lower level reaches further: access is given when the operator's level is not above the
  // required one. Operator 7 has level 2, so 1 is refused and 2 allowed; 4 is a free record and is
  // refused even at 3.
  const Row rows[] = {{3, 1, true},  {3, 3, true},  {7, 1, false}, {7, 2, true},
                      {5, 1, false}, {5, 2, false}, {5, 3, true},  {4, 3, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.op) + " level " + std::to_string(row.required));
    st().signed_on.current = row.op;
    EXPECT_EQ(pos::AccessAllowed(st(), row.required), row.allowed);
  }
}

TEST_F(PosSignOnTest, NameLookup) {
  // Names come back padded to 30 characters: BOB with 27 blanks, AVAILABLE with 21.
  EXPECT_EQ(pos::OperatorName(st(), 5), "BOB" + std::string(27, ' '));
  EXPECT_EQ(pos::OperatorName(st(), 4), "AVAILABLE" + std::string(21, ' '));
}

TEST_F(PosSignOnTest, MissingOperatorFileEndsTheProgram) {
  // The file goes away after the fixture has built the station, so it is the sign-on that meets
  // the failure. The message must still be on row 25 once the exception has left SignOnNumber.
  site.RemoveFile("PASSWORD.DAT");
  EXPECT_THROW(pos::SignOnNumber(st(), 3), pos::ProgramEnd);
  EXPECT_NE(Text(25, 3, 75).find("General Error #  53"), std::string::npos);
}

}  // namespace
}  // namespace velp::pos_test
