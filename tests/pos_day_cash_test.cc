// The cash transactions of the utility menu, cash out (option 3) and overring (option 9): the
// record each writes byte for byte, on disk before the drawer opens, the lower-case confirmation,
// the restarts and the Esc at every wait, and who may use them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pos/core/handlers.h"
#include "pos/day/z_out.h"
#include "shared/records/tape.h"
#include "tests/pos_day_fixture.h"

namespace velp::pos_test {
namespace {

using namespace std::string_literals;
using pos::Outcome;

constexpr char kReason[] = "Float for the bar till today";  // 28 characters

// A cash transaction of operator 3 at 19:45 on check 1.
std::string CashRecord(char line_class, const std::string& amount, const std::string& remark,
                       const std::string& description) {
  return "1945p\x03\x00"s + line_class + "\x00\x00\x00\x00\x00\x00\x01\x00"s + "0       " +
         "0       " + amount + remark + description + "    " + " " + "    " + "      " + "  " +
         "\x01\x00"s + " " + "  " + "      ";
}

std::vector<std::string> Dialog(const std::string& option, const std::string& amount,
                                const std::string& reason, const std::string& answer) {
  return Join({{option}, Type(amount), {kEnterKey}, Type(reason), {kEnterKey}, {answer}});
}

class CashTransactionTest : public DayFixture {};

TEST_F(CashTransactionTest, CashOutWritesOneRecordAndOpensTheDrawer) {
  // The window at its confirmation (the script ends there): the amount and the reason stand
  // where they were typed, the reason from column 46.
  Keys(Join({{"3"}, Type("20"), {kEnterKey}, Type(kReason), {kEnterKey}}));
  EXPECT_THROW(pos::UtilityMenu(st()), ScriptEnded);
  EXPECT_EQ(Text(15, 46, 2), "20");
  EXPECT_EQ(Text(16, 45, 31), " " + std::string(kReason) + "  ");
  EXPECT_EQ(StatBytes(), StatOf("a122326.TAP", 1, 1)) << "nothing before the answer";

  StartSignedOn(3);
  // "Y" and "N" do nothing at the confirmation; "y" writes.
  EXPECT_EQ(Menu(Join({Dialog("3", "20", kReason, "Y"), {"N", "y"}})), Outcome::kStay);
  EXPECT_EQ(Tape(2), CashRecord('C', " 20     ", "Float for the bar ti", "Cash Out Drawer     "));
  EXPECT_EQ(StatBytes(), StatOf("a122326.TAP", 2, 1));
  EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool), "\x07\x07\r\n");
  EXPECT_EQ(Text(2, 58, 4), "   1") << "the menu's closing sequence";
}

TEST_F(CashTransactionTest, OverringWritesTheAmountNegatedAndLowersTheZOut) {
  Menu(Dialog("3", "40", "till", "y"));
  Menu(Dialog("9", "12.5", "rang twice", "y"));
  EXPECT_EQ(Tape(3), CashRecord('O', "-12.5   ", "rang twice          ", "Overring            "));
  EXPECT_DOUBLE_EQ(pos::ZOutTotal(st(), 3), 27.5);
  EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool), "\x07\x07\r\n\x07\x07\r\n");
  // Enter on an empty amount goes on with 0.
  Menu(Dialog("9", "", "none", "y"));
  EXPECT_EQ(Tape(4).substr(32, 8), " 0      ");
}

// A cash transaction written to the tape sets the quantity for the next item back to 1: a digit
// typed before the utility menu is not carried to the next item.
TEST_F(CashTransactionTest, ARecordWrittenSetsTheNextQuantityBackToOne) {
  for (const char* option : {"3", "9"}) {
    SCOPED_TRACE(option);
    st().entry.quantity = 4;
    Menu(Dialog(option, "5", "r", kEscKey));
    EXPECT_EQ(st().entry.quantity, 4) << "nothing written, the quantity stays";
    Menu(Dialog(option, "5", "r", "y"));
    EXPECT_EQ(st().entry.quantity, 1);
  }
}

TEST_F(CashTransactionTest, AmountStartsAgainOnAnEighthCharacterOrASecondPoint) {
  Menu(Dialog("3", "12345678", "r", "y"));  // cleared at 8: the amount is empty, so 0
  Menu(Dialog("3", "1.2.75", "r", "y"));    // cleared at the second ".": 75
  Menu(Dialog("3", "1234.50", "r", "y"));   // 7 characters are kept
  EXPECT_EQ(Tape(2).substr(32, 8), " 0      ");
  EXPECT_EQ(Tape(3).substr(32, 8), " 75     ");
  EXPECT_EQ(Tape(4).substr(32, 8), " 1234.5 ");
}

TEST_F(CashTransactionTest, EscAtAnyWaitOrNThenEscWritesNothing) {
  const std::vector<std::vector<std::string>> ways = {
      {"3", kEscKey},
      Join({{"3"}, Type("20"), {kEnterKey, kEscKey}}),
      Join({Dialog("3", "20", "r", kEscKey)}),
      Join({Dialog("3", "20", "r", "n"), {kEscKey}}),  // "n" starts again at the amount
      Join({Dialog("9", "20", "r", "n"), Dialog("", "", "", kEscKey)}),
  };
  const std::string tape = site.ReadFile("tapes/a122326.TAP");
  for (size_t i = 0; i < ways.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Menu(ways[i]), Outcome::kStay);
    EXPECT_EQ(site.ReadFile("tapes/a122326.TAP"), tape);
    EXPECT_EQ(StatBytes(), StatOf("a122326.TAP", 1, 1));
    EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool), "");
  }
}

TEST_F(CashTransactionTest, AccessLevelsAndWaitressMode) {
  struct Row {
    int op;  // 3 level 1, 7 level 2, 5 level 3
    const char* key;
    Outcome outcome;  // Esc closes whatever the option left open
  } rows[] = {
      {3, "1", Outcome::kStay},   {3, "2", Outcome::kStay},   {3, "3", Outcome::kStay},
      {7, "1", Outcome::kRedraw}, {7, "2", Outcome::kRedraw}, {7, "3", Outcome::kStay},
      {5, "1", Outcome::kRedraw}, {5, "2", Outcome::kRedraw}, {5, "3", Outcome::kRedraw},
      {5, "9", Outcome::kStay},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.op) + " option " + row.key);
    StartSignedOn(row.op);
    Keys({row.key});
    if (row.outcome == Outcome::kStay) Keys({kEscKey});
    EXPECT_EQ(pos::UtilityMenu(st()), row.outcome);
    EXPECT_EQ(backend().keys_left(), 0u);
  }
}

TEST_F(CashTransactionTest, WaitressModeIgnoresOneAndThreeAndKeepsTheDrawerShut) {
  SetupBlock block = site.setup();
  block.waitress_mode = "Y";
  MakeStation(block);
  StartSignedOn(3);
  // 1 and 3 leave the menu waiting: the 9 after them starts the overring.
  EXPECT_EQ(Menu(Join({{"1", "3"}, Dialog("9", "5", "r", "y")})), Outcome::kStay);
  EXPECT_EQ(Tape(2).substr(7, 1), "O");
  EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool), "") << "a waiting-staff station never opens it";
  EXPECT_EQ(Menu({"2", kEscKey}), Outcome::kStay) << "the memo is still allowed";
}

// The record is on disk before the drawer opens; a drawer that cannot be written marks it
// cancelled before the program ends, so the tape never shows money that did not leave.
TEST_F(CashTransactionTest, ADrawerThatCannotBeWrittenLeavesTheRecordCancelled) {
  struct Row {
    const char* option;
    std::string amount;
    std::string description;
  } rows[] = {
      {"3", " 20     ", "Cash Out Drawer     "},
      {"9", "-20     ", "Overring            "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.description);
    st().tape.Close();
    InitialiseTape(std::string("tapes/") + TestSite::kTapeName);
    testing::WriteFileBytes(site.Path("stat.dat"), StatOf(TestSite::kTapeName, 1, 1));
    StartSignedOn(3);
    st().config.setup.drawer_device = "C:\\NOWHERE\\DRAWER";
    Keys(Dialog(row.option, "20", "r", "y"));
    try {
      pos::UtilityMenu(st());
      FAIL() << "the cash transaction went on without its drawer";
    } catch (const pos::ProgramEnd& end) {
      EXPECT_NE(end.message().find("Please Check Cash Drawer"), std::string::npos);
    }
    std::string cancelled =
        CashRecord('Z', row.amount, "r" + std::string(19, ' '), row.description);
    cancelled.replace(95, 2, "05");
    EXPECT_EQ(Tape(2), cancelled);
    EXPECT_EQ(StatBytes(), StatOf("a122326.TAP", 2, 1));
  }
}

}  // namespace
}  // namespace velp::pos_test
