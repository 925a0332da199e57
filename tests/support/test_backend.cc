// The scripted back end.
#include "tests/support/test_backend.h"

namespace velp {

TestBackend::TestBackend(std::vector<std::string> keys) : keys_(keys.begin(), keys.end()) {}

void TestBackend::AddKeys(const std::vector<std::string>& keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void TestBackend::Present(const Screen& screen) {
  ++presents_;
  presented_ = screen;
}

std::string TestBackend::ReadKey(bool wait) {
  ++reads_;
  if (keys_.empty()) {
    if (wait) throw ScriptEnded();
    return "";
  }
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace velp
