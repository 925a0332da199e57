// Keys typed in one go by a hurried hand: a question that records money or leaves a screen
// takes only keys typed once it shows, and a field that fills by itself drops what was typed
// past it. Each row types its keys in goes, from a key of the main screen on, each go once
// the keys before it are read; the keys typed ahead of a question are dropped, nothing is
// recorded, and every key is read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pos/mainscreen/main_keys.h"
#include "pos/operators/signon.h"
#include "tests/pos_day_fixture.h"
#include "tests/pos_tabs_fixture.h"

namespace velp::pos_test {
namespace {

class TypedAheadTest : public DayFixture {};

TEST_F(TypedAheadTest, AQuestionTakesOnlyKeysTypedOnceItShows) {
  const std::string full_reason(30, 'r');  // the reason field's width: it ends by itself
  struct Row {
    const char* name;
    std::vector<std::vector<std::string>> goes;  // each typed in one go
    std::vector<std::string> dropped;
  } rows[] = {
      {"the cash out's full reason field and its confirmation",
       {Join({{F(9), "3"}, Type("20"), {kEnterKey}, Type(full_reason), Type("yes")}), {kEscKey}},
       Type("yes")},
      {"the cash out's confirmation after a reason ended by Enter",
       {Join({{F(9), "3"}, Type("20"), {kEnterKey}, Type("till"), {kEnterKey, "y"}}), {kEscKey}},
       {"y"}},
      {"the overring's confirmation",
       {Join({{F(9), "9"}, Type("5"), {kEnterKey}, Type("rang"), {kEnterKey, "y"}}), {kEscKey}},
       {"y"}},
      {"the new check memo",
       {Join({{F(9), "2"}, Type("memo"), {kEnterKey, "y"}}), {kEscKey}},
       {"y"}},
      {"the new tape", {{F(9), "1", "y"}, {kEscKey}}, {"y"}},
      {"the new tape asked again after the starting cash",
       {{F(9), "1"}, Join({{"a"}, Type("90"), {kEnterKey, "y"}}), {kEscKey}},
       {"y"}},
      {"the price level", {{F(9), "6", "3"}, {kEscKey}}, {"3"}},
      {"the Z-out's printout", {{ShiftF(10), "p"}, {"x"}}, {"p"}},
      {"the drawer lock", {{ShiftF(9), kEscKey}, {kEscKey}}, {kEscKey}},
  };
  const std::string tape = site.ReadFile("tapes/a122326.TAP");
  const std::string memo = st().config.setup.check_memo;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StartSignedOn(3);
    const size_t dropped_before = backend().discarded().size();
    for (const std::vector<std::string>& go : row.goes) backend().TypeAhead(go);
    MainPass(st());
    EXPECT_EQ(backend().keys_left(), 0u);
    EXPECT_EQ(std::vector<std::string>(backend().discarded().begin() + dropped_before,
                                       backend().discarded().end()),
              row.dropped);
    EXPECT_EQ(site.ReadFile("tapes/a122326.TAP"), tape);
    EXPECT_EQ(StatBytes(), StatOf("a122326.TAP", 1, 1));
    EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool), "");
    EXPECT_EQ(site.ReadFile("CHECK.SPL"), "");
    EXPECT_EQ(st().config.setup.check_memo, memo);
    EXPECT_EQ(st().loop.price_level, 0);
  }
}

TEST_F(TypedAheadTest, TheAnswerTypedOnceTheQuestionShowsIsTaken) {
  backend().TypeAhead(Join({{F(9), "3"}, Type("20"), {kEnterKey}, Type("till"), {kEnterKey}}));
  Keys({"y"});
  MainPass(st());
  EXPECT_EQ(Tape(2).substr(7, 1), "C");
  EXPECT_EQ(Tape(2).substr(32, 8), " 20     ");
  EXPECT_TRUE(backend().discarded().empty());
}

TEST_F(TypedAheadTest, ThePasswordWindowsTakeOnlyAKeyTypedOnceTheyShow) {
  struct Row {
    const char* name;
    std::vector<std::string> typed_ahead;
  } rows[] = {
      {"accepted, the password ended by Enter",
       Join({Type("3"), {kEnterKey}, Type("abc"), {kEnterKey}, Type("ab")})},
      {"refused", Join({Type("3"), {kEnterKey}, Type("xyz"), {kEnterKey}, Type("ab")})},
      {"accepted, the password filling its field",
       Join({Type("5"), {kEnterKey}, Type("pass5678"), Type("ab")})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    st().signed_on = {};
    const size_t dropped_before = backend().discarded().size();
    backend().TypeAhead(row.typed_ahead);
    Keys({"k"});
    pos::SignOnRequest(st());
    EXPECT_EQ(backend().keys_left(), 0u);
    EXPECT_EQ(backend().discarded().size() - dropped_before, 2u) << "\"ab\" rings nothing";
  }
}

class TypedAheadTabTest : public PosTabScreenFixture {};

TEST_F(TypedAheadTabTest, TheTabScreenTakesOnlyKeysTypedOnceItsPromptsShow) {
  struct Row {
    const char* name;
    std::vector<std::vector<std::string>> goes;  // each typed in one go on the tab screen
    std::vector<std::string> dropped;
  } rows[] = {
      // A fifth digit would open the tab of that number.
      {"the guests field full at four digits", {Join({{"E"}, Type("12345")}), {kEscKey}}, {"5"}},
      {"the wait to remove a printed check", {{"P", "x"}, {"k"}}, {"x"}},
      {"the wait after the check is closed",
       {{kEnterKey, kEnterKey, kEscKey}, {kEscKey}},
       {kEscKey}},
      // The number of another tab is no question: its digits and Enter typed ahead are taken.
      {"the number of a table without a tab", {{"5", kEnterKey}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ShowTab({MakeTabLine({.description = "Pint", .price = 3, .amount = 3, .patron = "2"})}, 'a');
    const size_t dropped_before = backend().discarded().size();
    for (const std::vector<std::string>& go : row.goes) backend().TypeAhead(go);
    EXPECT_TRUE(TabKeys({})) << "the tab screen was left";
    EXPECT_EQ(backend().keys_left(), 0u);
    EXPECT_EQ(std::vector<std::string>(backend().discarded().begin() + dropped_before,
                                       backend().discarded().end()),
              row.dropped);
  }
}

}  // namespace
}  // namespace velp::pos_test
