// Questions: a prompt on the screen answered by one key (a y/n, a letter of a few, a digit of a
// range) or by a short number ended by Enter. Every question of the suite is read through one
// key table (question.cc), run by RunRules like every other screen; what differs between the
// questions is data, a QuestionForm. Keys that answer nothing are read and ignored.
//
// A question takes only keys typed once it shows, so a key typed ahead for an earlier prompt
// never answers it; a number that goes on from a key already read takes the keys typed ahead.
#ifndef VELP_SHARED_SCREEN_QUESTION_H_
#define VELP_SHARED_SCREEN_QUESTION_H_

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "shared/screen/console.h"
#include "shared/screen/key_table.h"

namespace velp {

// What a question takes for an answer besides Esc, which it always takes (a number, only until
// its digits fill it).
struct QuestionForm {
  std::string_view letters = {};  // the letters that answer it, upper case; either case is taken
  bool lower_case_only = false;   // only as lower-case letters (the cash out's "y" and "n")
  char first_digit = 0;           // a digit from first_digit to last_digit answers at once
  char last_digit = 0;
  int number_width = 0;      // up to this many digits, ended by Enter, answer it
  bool typed_ahead = false;  // keys typed before it showed count (a number gone on with)
};

// "Y" or "N".
inline constexpr QuestionForm kYesOrNo{.letters = "YN"};

// The key that answered: kEsc, an answering letter in upper case, an answering digit, or
// kEnter ending a number (`number`: its digits).
struct Answer {
  char key = 0;
  std::string number;
};

// A question being asked: its form and the digits of its number typed so far.
struct Question {
  const QuestionForm& form;
  std::string number;
  char answer = 0;

  bool NumberFull() const {
    return form.number_width > 0 && number.size() >= static_cast<size_t>(form.number_width);
  }
};

// What a key does to a question: nothing yet, or it answered.
enum class Asked : uint8_t { kWaiting, kAnswered };

using QuestionRule = KeyRule<Question, Asked>;

// The question key table, in dispatch order.
std::span<const QuestionRule> QuestionRules();

// Asks the question whose prompt is on the screen: keys are read (the first one waited for with
// the keys typed ahead dropped, unless the form counts them) and dispatched through the
// question key table until one answers. `typed` is a number's first digits, already read;
// `before_key`, when given, runs before each key is read (a prompt that shows the cursor).
Answer Ask(Console& console, const QuestionForm& form, std::string_view typed = {},
           const std::function<void()>& before_key = nullptr);

}  // namespace velp

#endif  // VELP_SHARED_SCREEN_QUESTION_H_
