// Screens as modes: a screen that reads keys owns a state, a table of key rules and one loop.
//
// A rule names its key as data where it can (a character, a letter in either case, an extended
// key, any digit), or else a test of the state and the key; a further condition of the present
// state may be part of its match. What a rule asks before it acts is data too: the access level
// it needs, a guard on the state (no lines in the entry, no table, not a waiting-staff station)
// and what a refused access gives. The table is read in order and the first rule that matches
// decides: it acts when its conditions hold, and the key does nothing when they do not. An
// action returns the screen's outcome, or nothing to let the rules below it go on (a key that
// changes a page and then falls through to the window that shows it).
//
// A sub-screen is a function that runs its own loop (RunRules) and returns an outcome to
// whoever called it; nothing ever calls a loop from inside an action, so a long shift of keys
// never grows the stack.
#ifndef VELP_SHARED_SCREEN_KEY_TABLE_H_
#define VELP_SHARED_SCREEN_KEY_TABLE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "shared/screen/keys.h"

namespace velp {

// A key as a rule names it.
struct KeyPattern {
  enum class Kind : uint8_t { kChar, kLetter, kExtended, kDigit, kLowerLetter, kAny };
  Kind kind = Kind::kAny;
  uint8_t code = 0;  // the character, the upper-case letter or the scan code

  bool Matches(const std::string& key) const {
    switch (kind) {
      case Kind::kChar: return IsChar(key, static_cast<char>(code));
      case Kind::kLetter: return IsLetter(key, static_cast<char>(code));
      case Kind::kExtended: return IsExtended(key, code);
      case Kind::kDigit: return IsDigit(key);
      case Kind::kLowerLetter: return key.size() == 1 && key[0] >= 'a' && key[0] <= 'z';
      case Kind::kAny: return true;
    }
    return false;
  }
};

constexpr KeyPattern OnChar(char c) { return {KeyPattern::Kind::kChar, static_cast<uint8_t>(c)}; }
// `upper` or its lower-case letter.
constexpr KeyPattern OnLetter(char upper) {
  return {KeyPattern::Kind::kLetter, static_cast<uint8_t>(upper)};
}
constexpr KeyPattern OnExtended(uint8_t scan_code) {
  return {KeyPattern::Kind::kExtended, scan_code};
}
constexpr KeyPattern OnDigit() { return {KeyPattern::Kind::kDigit, 0}; }
constexpr KeyPattern OnLowerLetter() { return {KeyPattern::Kind::kLowerLetter, 0}; }
constexpr KeyPattern OnAnyKey() { return {KeyPattern::Kind::kAny, 0}; }

// The key of a rule: a KeyPattern, or a test of the state and the key where the key is no
// constant (a function key found by its place in a list the station was set up with).
template <class State>
class RuleKey {
 public:
  using Test = bool (*)(const State& st, const std::string& key);

  constexpr RuleKey(KeyPattern pattern)
      : pattern_(pattern) {}  // NOLINT: a table names keys this way
  template <class F>
  requires std::is_convertible_v<F, Test>
  constexpr RuleKey(F test) : test_(test) {}  // NOLINT: a table names tests this way

  bool Matches(const State& st, const std::string& key) const {
    return test_ != nullptr ? test_(st, key) : pattern_.Matches(key);
  }

 private:
  KeyPattern pattern_;
  Test test_ = nullptr;
};

// What a rule asks of the screen's state before it acts.
enum class Guard : uint8_t {
  kAny,          // acts whatever the state
  kNoLines,      // only while the entry has no lines
  kEmpty,        // only with no lines and no table
  kNotWaitress,  // not at a waiting-staff station
};

template <class State, class Outcome>
struct KeyRule {
  using Test = bool (*)(const State& st, const std::string& key);
  using Action = std::optional<Outcome> (*)(State& st, const std::string& key);

  std::string_view name;
  RuleKey<State> key;
  Action action;
  Test when = nullptr;        // a condition of the present state that is part of the match
  int level = 0;              // access level the current operator needs; 0: none
  Guard guard = Guard::kAny;  // what the state must be for the rule to act
  std::optional<Outcome> denied = std::nullopt;  // what a refused access level gives; idle
                                                 // when nothing

  bool Matches(const State& st, const std::string& k) const {
    return key.Matches(st, k) && (when == nullptr || when(st, k));
  }
};

// What a screen's state answers for the conditions of its rules. A state without operators or
// an entry uses the defaults: every level allowed, every guard holding.
struct NoConditions {
  template <class State>
  static bool Allowed(State&, int) {
    return true;
  }
  template <class State>
  static bool Holds(const State&, Guard) {
    return true;
  }
};

// The first rule that matches `key` in the present state, nullptr when none does (conditions
// are not asked: a refused key still belongs to its rule).
template <class State, class Outcome>
const KeyRule<State, Outcome>* FindRule(std::span<const KeyRule<State, Outcome>> rules,
                                        const State& st, const std::string& key) {
  for (const auto& rule : rules) {
    if (rule.Matches(st, key)) return &rule;
  }
  return nullptr;
}

// Dispatches one key through `rules`. The first matching rule decides: when its guard does not
// hold (`Conditions::Holds`) the key does nothing and `idle` is returned; when its access check
// fails (`Conditions::Allowed` tells the operator why) the rule's `denied` outcome, or `idle`,
// is returned. Returns `idle` when no rule acts.
template <class Conditions, class State, class Outcome>
Outcome DispatchKey(std::span<const KeyRule<State, Outcome>> rules, State& st,
                    const std::string& key, Outcome idle) {
  for (const auto& rule : rules) {
    if (!rule.Matches(st, key)) continue;
    if (rule.guard != Guard::kAny && !Conditions::Holds(st, rule.guard)) return idle;
    if (rule.level > 0 && !Conditions::Allowed(st, rule.level)) return rule.denied.value_or(idle);
    if (std::optional<Outcome> outcome = rule.action(st, key)) return *outcome;
  }
  return idle;
}

// The loop of one mode: `step` reads and acts on one key and returns an outcome; the loop goes
// on while `step` returns `idle` and returns the first other outcome to its caller.
template <class Outcome, class Step>
Outcome RunMode(Outcome idle, Step&& step) {
  for (;;) {
    Outcome outcome = step();
    if (outcome != idle) return outcome;
  }
}

// The loop of a screen run by its rules: `read_key` reads the next key (it may first draw what
// the screen shows before each key), the key is dispatched through `rules`, and the loop goes
// on while the outcome is `stay`. Returns the first other outcome.
template <class Conditions, class State, class Outcome, class ReadKey>
Outcome RunRules(std::span<const KeyRule<State, Outcome>> rules, State& st, Outcome stay,
                 ReadKey&& read_key) {
  return RunMode(stay, [&] {
    const std::string key = read_key();
    return DispatchKey<Conditions>(rules, st, key, stay);
  });
}

}  // namespace velp

#endif  // VELP_SHARED_SCREEN_KEY_TABLE_H_
