// Screens as modes: a screen that reads keys owns a state, a table of key rules and one loop.
//
// A rule is (name, test, action) with the conditions every screen shares written as data: the
// access level it needs and what it asks of the entry being rung (nothing, no lines, or no
// lines and no table). The table is read in order and the first rule whose test matches
// decides: it acts when its conditions hold, and the key does nothing when they do not. An
// action returns the screen's outcome, or nothing to let the rules below it go on (a key that
// changes a page and then falls through to the window that shows it).
//
// A sub-screen is a function that runs its own loop (RunMode) and returns an outcome to whoever
// called it; nothing ever calls a loop from inside an action, so a long shift of keys never
// grows the stack.
#ifndef VELP_SHARED_SCREEN_KEY_TABLE_H_
#define VELP_SHARED_SCREEN_KEY_TABLE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velp {

// What a rule asks of the screen's entry before it acts.
enum class EntryGuard : uint8_t {
  kAny,      // acts whatever is being rung
  kNoLines,  // only while the entry has no lines
  kEmpty,    // only with no lines and no table
};

template <class State, class Outcome>
struct KeyRule {
  using Test = bool (*)(const State& st, const std::string& key);
  using Action = std::optional<Outcome> (*)(State& st, const std::string& key);

  std::string_view name;
  Test matches;
  Action action;
  int level = 0;                        // access level the current operator needs; 0: none
  EntryGuard guard = EntryGuard::kAny;  // what the entry must be for the rule to act
};

// What a screen's state answers for the conditions of its rules. A state without operators or
// an entry uses the defaults: every level allowed, always empty.
struct NoConditions {
  template <class State>
  static bool Allowed(State&, int) {
    return true;
  }
  template <class State>
  static bool Holds(const State&, EntryGuard) {
    return true;
  }
};

// The first rule that matches `key` in the present state, nullptr when none does (conditions
// are not asked: a refused key still belongs to its rule).
template <class State, class Outcome>
const KeyRule<State, Outcome>* MatchingRule(std::span<const KeyRule<State, Outcome>> rules,
                                            const State& st, const std::string& key) {
  for (const auto& rule : rules) {
    if (rule.matches(st, key)) return &rule;
  }
  return nullptr;
}

// Dispatches one key through `rules`. The first matching rule decides: when its entry guard
// does not hold (`Conditions::Holds`) or its access check fails (`Conditions::Allowed` tells the
// operator why), the key does nothing and `idle` is returned. Returns `idle` when no rule acts.
template <class Conditions, class State, class Outcome>
Outcome DispatchKey(std::span<const KeyRule<State, Outcome>> rules, State& st,
                    const std::string& key, Outcome idle) {
  for (const auto& rule : rules) {
    if (!rule.matches(st, key)) continue;
    if (rule.guard != EntryGuard::kAny && !Conditions::Holds(st, rule.guard)) return idle;
    if (rule.level > 0 && !Conditions::Allowed(st, rule.level)) return idle;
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

}  // namespace velp

#endif  // VELP_SHARED_SCREEN_KEY_TABLE_H_
