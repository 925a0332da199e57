// Questions through their one key table: which keys answer each form, what a number takes,
// and the keys typed before a question shows.
#include "shared/screen/question.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shared/screen/keys.h"
#include "tests/support/test_backend.h"

namespace velp {
namespace {

const std::string kEnterKey(1, kEnter);
const std::string kEscKey(1, kEsc);
const std::string kF1Key = ExtendedKey(scan::F(1));

// Only the small letters count here, yet the answer still comes back as a capital: "y" gives 'Y'.
constexpr QuestionForm kLowerYesOrNo{.letters = "YN", .lower_case_only = true};
constexpr QuestionForm kYesOrAgain{.letters = "YA"};
constexpr QuestionForm kOneToFive{.first_digit = '1', .last_digit = '5'};
// With typed_ahead set, keys already waiting when the question starts are kept and read as part of
// the number.
constexpr QuestionForm kTwoDigits{.number_width = 2, .typed_ahead = true};

// The backend is handed over to the console, so the raw pointer is good only while the console
// lives.
struct Asking {
  std::unique_ptr<Console> console;
  TestBackend* backend;
};

Asking MakeAsking() {
  auto backend = std::make_unique<TestBackend>();
  // Taken before the move, which leaves the unique_ptr null.
  TestBackend* raw = backend.get();
  return {std::make_unique<Console>(std::move(backend)), raw};
}

TEST(QuestionTest, EachFormTakesItsAnswersAndIgnoresTheRest) {
  struct Case {
    const char* name;
    const QuestionForm& form;
    std::string typed;
    std::vector<std::string> keys;
    char answer;
    std::string number;  // the digits typed
    size_t left;         // keys not read
  };
  // Take "a number of two digits": "1" is there from the start, "2" makes it "12", and the full
  // number ignores "3" and Esc until Enter ends it. While there is still room, Esc ends the
  // question and the digits typed so far stay in the answer.
  const Case cases[] = {
      {"y in lower case", kYesOrNo, "", {"x", kF1Key, "y", "n"}, 'Y', "", 1},
      {"N in upper case", kYesOrNo, "", {"N"}, 'N', "", 0},
      {"Esc", kYesOrNo, "", {kEscKey, "y"}, kEsc, "", 1},
      {"Enter answers no letter question", kYesOrNo, "", {kEnterKey, "1", "n"}, 'N', "", 0},
      {"upper-case Y and N are nothing to a lower-case question",
       kLowerYesOrNo,
       "",
       {"Y", "N", "n"},
       'N',
       "",
       0},
      {"a lower-case y", kLowerYesOrNo, "", {"y"}, 'Y', "", 0},
      {"a letter of the form's own", kYesOrAgain, "", {"n", "q", "a"}, 'A', "", 0},
      {"a digit of the range at once", kOneToFive, "", {"0", "6", "x", kEnterKey, "3"}, '3', "", 0},
      {"the range's ends", kOneToFive, "", {"5"}, '5', "", 0},
      {"Esc before a digit", kOneToFive, "", {kEscKey}, kEsc, "", 0},
      {"a number of one digit", kTwoDigits, "7", {"x", kEnterKey}, kEnter, "7", 0},
      {"a number of two digits", kTwoDigits, "1", {"2", "3", kEscKey, kEnterKey}, kEnter, "12", 0},
      {"Esc after the first digit", kTwoDigits, "1", {kEscKey}, kEsc, "1", 0},
      {"Esc is nothing once the number is full",
       kTwoDigits,
       "12",
       {kEscKey, kEnterKey},
       kEnter,
       "12",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh console for each case, so keys left unread by one cannot answer the next.
    Asking a = MakeAsking();
    a.backend->AddKeys(c.keys);
    const Answer answer = Ask(*a.console, c.form, c.typed);
    EXPECT_EQ(answer.key, c.answer);
    EXPECT_EQ(answer.number, c.number);
    // Shows that reading stops at the answer: in the first case "x", F1 and "y" are read and "n"
    // stays.
    EXPECT_EQ(a.backend->keys_left(), c.left);
  }
}

TEST(QuestionTest, AQuestionDropsTheKeysTypedBeforeItShowsANumberTakesThem) {
  {
    Asking a = MakeAsking();
    a.backend->TypeAhead({"3", "y"});  // the menu's option, and a "y" meant for nothing yet
    ASSERT_EQ(a.console->WaitKey(), "3");
    // Keys from AddKeys survive the drop at the start of the question, unlike those from
    // TypeAhead. Were the waiting "y" kept, the answer would be 'Y'.
    a.backend->AddKeys({"n"});
    EXPECT_EQ(Ask(*a.console, kYesOrNo).key, 'N');
    EXPECT_EQ(a.backend->discarded(), std::vector<std::string>{"y"});
  }
  {
    Asking a = MakeAsking();
    a.backend->TypeAhead({"1", "2", kEnterKey});
    ASSERT_EQ(a.console->WaitKey(), "1");
    // The "1" already read is passed in as typed, and the waiting "2" and Enter complete it.
    const Answer answer = Ask(*a.console, kTwoDigits, "1");
    EXPECT_EQ(answer.number, "12");
    EXPECT_TRUE(a.backend->discarded().empty());
  }
}

TEST(QuestionTest, ThePromptIsDrawnBeforeEveryKey) {
  Asking a = MakeAsking();
  a.backend->AddKeys({"x", "q", "y"});
  int drawn = 0;
  Ask(*a.console, kYesOrNo, {}, [&] {
    ++drawn;
    // Three keys are queued, so the draws see 3, 2 and 1 left; an ignored key brings another draw,
    // the answering "y" none.
    EXPECT_EQ(a.backend->keys_left(), static_cast<size_t>(4 - drawn));
  });
  EXPECT_EQ(drawn, 3);
}

}  // namespace
}  // namespace velp
