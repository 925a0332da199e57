// A cap on the size of the files this process writes, standing in for a disk that fills up:
// a write that crosses the cap is cut short and the next one refused (EFBIG). SIGXFSZ is
// ignored meanwhile, so the refusal is an error rather than the end of the test program.
#ifndef VELP_TESTS_FILE_SIZE_LIMIT_H_
#define VELP_TESTS_FILE_SIZE_LIMIT_H_

#include <signal.h>
#include <sys/resource.h>

namespace velp::testing {

class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit cap = old_;
    cap.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &cap);
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit old_;
  sighandler_t old_handler_;
};

}  // namespace velp::testing

#endif  // VELP_TESTS_FILE_SIZE_LIMIT_H_
