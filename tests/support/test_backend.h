// A back end for tests: keys come from a script, and what was presented is kept for reading.
#ifndef VELP_TESTS_SUPPORT_TEST_BACKEND_H_
#define VELP_TESTS_SUPPORT_TEST_BACKEND_H_

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/screen/console.h"
#include "shared/screen/screen.h"

namespace velp {

// Thrown by a blocking read once the script has no keys left, so that a key loop under test
// ends instead of waiting for ever.
class ScriptEnded : public std::runtime_error {
 public:
  ScriptEnded() : std::runtime_error("the key script has ended") {}
};

class TestBackend : public Backend {
 public:
  TestBackend() = default;
  // Keys in PC form (keys.h), read first to last.
  explicit TestBackend(std::vector<std::string> keys);

  // Adds keys at the end of the script, each typed once the key before it has been read.
  void AddKeys(const std::vector<std::string>& keys);
  // Adds keys typed in one go (as a fast hand or one write to a terminal sends them): once the
  // first is read, the others have arrived and wait, typed ahead, until read or discarded.
  void TypeAhead(const std::vector<std::string>& keys);
  size_t keys_left() const { return keys_.size(); }

  // Keeps a copy of the screen (cells and cursor) and counts the call.
  void Present(const Screen& screen) override;
  // The next key of the script; with wait false "" when the script is empty, with wait true
  // throws ScriptEnded then.
  std::string ReadKey(bool wait) override;
  void Suspend() override { ++suspends_; }
  void Resume() override { ++resumes_; }
  void Beep() override { ++beeps_; }
  // Drops the keys of the present burst not yet read; keys typed later stay in the script.
  void DiscardTypedAhead() override;

  int presents() const { return presents_; }
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }
  int beeps() const { return beeps_; }
  int reads() const { return reads_; }
  // Keys dropped by DiscardTypedAhead, in the order they were typed.
  const std::vector<std::string>& discarded() const { return discarded_; }
  // Row 25 of every screen presented, in order: the prompts and messages a person could read.
  const std::vector<std::string>& presented_prompt_lines() const { return prompt_lines_; }
  // The screen as last presented (a blank screen before the first Present).
  const Screen& presented() const { return presented_; }

 private:
  struct Typed {
    std::string key;
    bool with_previous;  // typed in the same go as the key before it
  };
  std::deque<Typed> keys_;
  size_t arrived_ = 0;  // keys at the front of keys_ that have arrived and not been read
  std::vector<std::string> discarded_;
  std::vector<std::string> prompt_lines_;
  Screen presented_;
  int presents_ = 0;
  int suspends_ = 0;
  int resumes_ = 0;
  int beeps_ = 0;
  int reads_ = 0;
};

}  // namespace velp

#endif  // VELP_TESTS_SUPPORT_TEST_BACKEND_H_
