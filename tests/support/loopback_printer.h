// A raw network printer on 127.0.0.1 for tests, told how to behave with each connection it
// accepts: one that prints (reads until the station closes its sending side, then closes its
// own), one that resets at once or after 40 bytes, one that never reads, and for the status
// option one that answers the status request (DLE EOT 2) with a given byte or closes without
// answering (one that prints never answers). Connections are served one after
// another on a thread of its own.
#ifndef VELP_TESTS_SUPPORT_LOOPBACK_PRINTER_H_
#define VELP_TESTS_SUPPORT_LOOPBACK_PRINTER_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velp::testing {

enum class PrinterBehaviour {
  kPrints,            // reads until the station's end closes, then closes
  kResetsAtOnce,      // accepts and resets the connection
  kResetsAfter40,     // reads 40 bytes, then resets
  kNeverReads,        // accepts and holds the connection, reading nothing
  kAnswers,           // as kPrints, answering each status request with the status byte
  kClosesUnanswered,  // reads up to the status request, then closes without an answer
};

// The answers of a printer to DLE EOT 2: ready, paper out, cover open, an error.
inline constexpr uint8_t kStatusReady = 0x12;
inline constexpr uint8_t kStatusPaperOut = 0x32;
inline constexpr uint8_t kStatusCoverOpen = 0x16;
inline constexpr uint8_t kStatusError = 0x52;

// A socket bound to a free port of 127.0.0.1: held, so no other test takes the port, and
// refusing every connection until it listens.
class LoopbackPort {
 public:
  LoopbackPort();
  ~LoopbackPort();
  LoopbackPort(const LoopbackPort&) = delete;
  LoopbackPort& operator=(const LoopbackPort&) = delete;

  int fd() const { return fd_; }
  // "tcp://127.0.0.1:PORT", and `option` after a "?" when one is given.
  std::string Url(const std::string& option = "") const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

class LoopbackPrinter {
 public:
  // Connection n behaves as behaviours[n]; those after the last as the last.
  explicit LoopbackPrinter(std::vector<PrinterBehaviour> behaviours, uint8_t status = kStatusReady);
  ~LoopbackPrinter();
  LoopbackPrinter(const LoopbackPrinter&) = delete;
  LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

  // The answer to the status requests of connections accepted from now on.
  void set_status(uint8_t status) { status_ = status; }

  std::string Url(const std::string& option = "") const { return port_.Url(option); }

  // What each connection received, once `connections` of them have ended (at most 10 s).
  std::vector<std::string> Received(size_t connections);
  // The bytes of every connection so far, one after another.
  std::string AllReceived();

 private:
  void Serve();
  std::string Handle(int fd, PrinterBehaviour behaviour);

  LoopbackPort port_;
  int stop_[2] = {-1, -1};
  std::atomic<uint8_t> status_;
  std::vector<PrinterBehaviour> behaviours_;
  std::vector<int> held_;  // connections that are never read
  std::mutex mu_;
  std::condition_variable ended_;
  std::vector<std::string> received_;
  std::thread thread_;
};

}  // namespace velp::testing

#endif  // VELP_TESTS_SUPPORT_LOOPBACK_PRINTER_H_
