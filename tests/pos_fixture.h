// A station on the test back end, in a test site of its own: keys come from a script, the
// screen is read back from the model or from what was last presented.
#ifndef VELP_TESTS_POS_FIXTURE_H_
#define VELP_TESTS_POS_FIXTURE_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pos/core/station.h"
#include "pos/mainscreen/main_keys.h"
#include "pos/mainscreen/startup.h"
#include "pos/mainscreen/station_loop.h"
#include "shared/base/clock.h"
#include "shared/io/site.h"
#include "shared/screen/console.h"
#include "shared/screen/key_table.h"
#include "shared/screen/keys.h"
#include "tests/pos_test_site.h"
#include "tests/support/test_backend.h"
#include "tests/test_util.h"

namespace velp::pos_test {

// One pass of the main screen: its next key read and dispatched.
inline pos::Outcome MainPass(pos::Station& st) { return pos::Dispatch(st, pos::ReadMainKey(st)); }

// The name of the rule of `rules` that `key` finds in state `st`, "" when none.
template <class State, class Outcome>
std::string_view RuleName(std::span<const KeyRule<State, Outcome>> rules, const State& st,
                          const std::string& key) {
  const KeyRule<State, Outcome>* rule = FindRule(rules, st, key);
  return rule != nullptr ? rule->name : std::string_view();
}

inline std::string F(int n) { return ExtendedKey(scan::F(n)); }
inline std::string ShiftF(int n) { return ExtendedKey(scan::ShiftF(n)); }
inline const std::string kEnterKey(1, kEnter);
inline const std::string kEscKey(1, kEsc);

// Keys that type `text`, one character each.
inline std::vector<std::string> Type(const std::string& text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Operator 3 of the test site (Alice, password "abc") signed on, and the key that ends the
// password window.
inline const std::vector<std::string> kSignOn =
    Join({{"3", kEnterKey}, Type("abc"), {kEnterKey, "k"}});

// How deep the stack stands at each key read: the lowest frame address seen over the first
// `early` reads and over all of them. A loop that keeps its depth has both equal however many
// keys it reads; one that recurses sinks further with every key.
struct StackProbe {
  static constexpr long kEarly = 1000;
  long reads = 0;
  uintptr_t early_low = std::numeric_limits<uintptr_t>::max();
  uintptr_t low = std::numeric_limits<uintptr_t>::max();

  void Note(const void* frame) {
    auto at = reinterpret_cast<uintptr_t>(frame);
    if (++reads <= kEarly) early_low = std::min(early_low, at);
    low = std::min(low, at);
  }
  // Bytes the stack grew after the first kEarly reads.
  uintptr_t growth() const { return early_low - low; }
};

// The test back end, noting the stack depth at every key read.
class ProbedBackend : public TestBackend {
 public:
  explicit ProbedBackend(StackProbe& probe) : probe_(probe) {}
  std::string ReadKey(bool wait) override {
    probe_.Note(__builtin_frame_address(0));
    return TestBackend::ReadKey(wait);
  }

 private:
  StackProbe& probe_;
};

class PosFixture : public ::testing::Test {
 protected:
  PosFixture() : cwd_(site.dir()) {
    station_site.directory = site.dir();
    station_site.clock = &clock;
    MakeStation(site.setup());
  }

  void MakeStation(const SetupBlock& block) {
    stack = StackProbe();
    auto backend = std::make_unique<ProbedBackend>(stack);
    backend_ = backend.get();
    station_.reset();
    console_ = std::make_unique<Console>(std::move(backend));
    station_ = std::make_unique<pos::Station>(*console_, station_site, block);
    station_->handlers.set_pause([this] {
      ++pauses;
      paused_rows.push_back(backend_->presented().RowText(25));
    });
  }

  // The station gone, its files let go; MakeStation makes the next.
  void EndStation() { station_.reset(); }

  void Keys(const std::vector<std::string>& keys) { backend_->AddKeys(keys); }

  // Runs the station from its start-up with `keys` queued until the script ends or the
  // station does. Returns the exit status, or -1 when the script ran out.
  int RunStationWith(const std::vector<std::string>& keys) {
    Keys(keys);
    try {
      return pos::RunStation(st());
    } catch (const ScriptEnded&) {
      return -1;
    }
  }

  // Start-up, operator `op` signed on without keys, the main screen drawn and the entry reset.
  void StartSignedOn(int op) {
    pos::Startup(st());
    st().signed_on.current = op;
    pos::MainScreenRedraw(st());
    pos::EntryReset(st());
  }

  pos::Station& st() { return *station_; }
  Screen& screen() { return console_->screen(); }
  TestBackend& backend() { return *backend_; }

  // `len` characters of the model from (row, col).
  std::string Text(int row, int col, int len) { return screen().RowText(row).substr(col - 1, len); }
  std::string Shown(int row, int col, int len) {
    return backend_->presented().RowText(row).substr(col - 1, len);
  }
  uint8_t Attr(int row, int col) { return screen().at(row, col).attr; }

  TestSite site;
  StackProbe stack;
  // The station's site: stat.dat in the test site, and a clock the test sets.
  FixedClock clock{{.year = 2026, .month = 12, .day = 23, .hour = 19, .minute = 45}};
  Site station_site;
  int pauses = 0;
  std::vector<std::string> paused_rows;

 private:
  testing::ScopedCwd cwd_;
  ScopedSite installed_{station_site};
  TestBackend* backend_ = nullptr;
  std::unique_ptr<Console> console_;
  std::unique_ptr<pos::Station> station_;
};

}  // namespace velp::pos_test

#endif  // VELP_TESTS_POS_FIXTURE_H_
