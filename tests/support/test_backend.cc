// The scripted back end.
#include "tests/support/test_backend.h"

namespace velp {

TestBackend::TestBackend(std::vector<std::string> keys) { AddKeys(keys); }

void TestBackend::AddKeys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) keys_.push_back({key, false});
}

void TestBackend::TypeAhead(const std::vector<std::string>& keys) {
  // The first key is left unmarked, so it opens a new burst: of A, B, C only B and C arrive with
  // the key before.
  for (size_t i = 0; i < keys.size(); ++i) keys_.push_back({keys[i], i > 0});
}

void TestBackend::Present(const Screen& screen) {
  ++presents_;
  presented_ = screen;
  prompt_lines_.push_back(screen.RowText(Screen::kRows));
}

std::string TestBackend::ReadKey(bool wait) {
  // Counts the reads that find the script empty too.
  ++reads_;
  if (keys_.empty()) {
    if (wait) throw ScriptEnded();
    return "";
  }
  if (arrived_ == 0) {
    // The next key arrives with every key typed in the same go.
    arrived_ = 1;
    while (arrived_ < keys_.size() && keys_[arrived_].with_previous) ++arrived_;
  }
  std::string key = std::move(keys_.front().key);
  keys_.pop_front();
  --arrived_;
  return key;
}

void TestBackend::DiscardTypedAhead() {
  // Stops at the end of the burst: with A, B, C typed in one go and A read, arrived_ is 2, so B
  // and C are dropped.
  for (; arrived_ > 0; --arrived_) {
    discarded_.push_back(std::move(keys_.front().key));
    keys_.pop_front();
  }
}

}  // namespace velp
