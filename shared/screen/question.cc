/*
 * Reads the answer to a prompt by running keys through one rule table until a rule returns
 * kAnswered. The Question carries the state: rules append digits to its number and store the
 * answering key, and Ask hands both back once the loop ends.
 */
#include "shared/screen/question.h"

#include <cctype>
#include <utility>

#include "shared/screen/keys.h"

namespace velp {
namespace {

// The letter `key` answers `q` with, upper case; 0 when it answers nothing.
char AnsweringLetter(const Question& q, const std::string& key) {
  // An empty key and a two-character extended key stop here.
  if (key.size() != 1 || std::isalpha(static_cast<unsigned char>(key[0])) == 0) return 0;
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
  if (q.form.letters.find(upper) == std::string_view::npos) return 0;
  // With lower_case_only, 'Y' equals its own upper case and is refused, while 'y' passes and is
  // returned as 'Y'.
  if (q.form.lower_case_only && key[0] == upper) return 0;
  return upper;
}

bool AnsweringDigit(const Question& q, const std::string& key) {
  return q.form.first_digit != 0 && IsDigit(key) && key[0] >= q.form.first_digit &&
         key[0] <= q.form.last_digit;
}

std::optional<Asked> Answered(Question& q, char answer) {
  q.answer = answer;
  return Asked::kAnswered;
}

// Order matters: a digit inside the form's range answers at once, before "number digit" could
// collect it. With the number full, Esc matches no earlier rule and falls to "ignored".
const QuestionRule kQuestionRules[] = {
    {.name = "leave",
     .key = OnChar(kEsc),
     .action = [](Question& q, const std::string&) { return Answered(q, kEsc); },
     .when = [](const Question& q, const std::string&) { return !q.NumberFull(); }},
    {"letter", [](const Question& q, const std::string& k) { return AnsweringLetter(q, k) != 0; },
     [](Question& q, const std::string& k) { return Answered(q, AnsweringLetter(q, k)); }},
    {"digit", AnsweringDigit, [](Question& q, const std::string& k) { return Answered(q, k[0]); }},
    {.name = "number digit",
     .key = OnDigit(),
     .action = [](Question& q, const std::string& k) -> std::optional<Asked> {
       q.number += k;
       return Asked::kWaiting;
     },
     .when = [](const Question& q,
                const std::string&) { return q.form.number_width > 0 && !q.NumberFull(); }},
    {.name = "number end",
     .key = OnChar(kEnter),
     .action = [](Question& q, const std::string&) { return Answered(q, kEnter); },
     .when = [](const Question& q,
                const std::string&) { return q.form.number_width > 0 && !q.number.empty(); }},
    {"ignored", OnAnyKey(),
     [](Question&, const std::string&) -> std::optional<Asked> { return Asked::kWaiting; }},
};

}  // namespace

std::span<const QuestionRule> QuestionRules() { return kQuestionRules; }

Answer Ask(Console& console, const QuestionForm& form, std::string_view typed,
           const std::function<void()>& before_key) {
  Question q{form, std::string(typed)};
  bool asked = form.typed_ahead;
  // The outcome can be dropped, since kAnswered is the only one that ends the loop.
  RunRules<NoConditions>(QuestionRules(), q, Asked::kWaiting, [&] {
    if (before_key) before_key();
    // exchange yields the old flag, so at most the first read uses AskKey.
    return std::exchange(asked, true) ? console.WaitKey() : console.AskKey();
  });
  // Digits typed before Esc are returned too.
  return Answer{q.answer, std::move(q.number)};
}

}  // namespace velp
