// How a file operation is run: a program passes its own way of meeting a failure (the station
// its error handler, which may run the operation again), so the writers below it stay free of
// the screen.
#ifndef VELP_SHARED_IO_FILE_STEP_H_
#define VELP_SHARED_IO_FILE_STEP_H_

#include <functional>

namespace velp {

// Runs one file operation (an open, one read or write, a close). An empty step runs the
// operation once.
using FileStep = std::function<void(const std::function<void()>&)>;

// Runs `op` through `step`, or once when `step` is empty.
inline void RunStep(const FileStep& step, const std::function<void()>& op) {
  if (step) {
    step(op);
  } else {
    op();
  }
}

}  // namespace velp

#endif  // VELP_SHARED_IO_FILE_STEP_H_
