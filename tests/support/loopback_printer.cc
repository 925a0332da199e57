/*
 * Plays a network printer on the loopback interface with one thread that accepts a connection,
 * handles it to its end and only then accepts the next. The bytes of each finished connection go
 * into a list guarded by a mutex, and a condition variable wakes a test waiting for them. A pipe
 * carries the order to stop: both polls of the thread watch it, so the destructor can end it at
 * either place.
 */
#include "tests/support/loopback_printer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace velp::testing {
namespace {

constexpr char kStatusRequest[] = "\x10\x04\x02";

// Closes `fd` with a reset instead of the orderly end.
void Reset(int fd) {
  // Lingering switched on with a time of zero makes close() drop unsent data and send a reset.
  linger hard{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  close(fd);
}

}  // namespace

LoopbackPort::LoopbackPort() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is left at 0, so the kernel picks a free one; getsockname reads back which.
  bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
}

LoopbackPort::~LoopbackPort() { close(fd_); }

std::string LoopbackPort::Url(const std::string& option) const {
  return "tcp://127.0.0.1:" + std::to_string(port_) + (option.empty() ? "" : "?" + option);
}

LoopbackPrinter::LoopbackPrinter(std::vector<PrinterBehaviour> behaviours, uint8_t status)
    : status_(status), behaviours_(std::move(behaviours)) {
  listen(port_.fd(), 4);
  if (pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
  // Started last, since the thread uses the listening socket and the stop pipe from its first
  // step.
  thread_ = std::thread([this] { Serve(); });
}

LoopbackPrinter::~LoopbackPrinter() {
  // Nobody reads this byte, so the pipe stays readable and ends the poll in Handle and then the
  // one in Serve.
  if (stop_[1] >= 0) (void)!write(stop_[1], "x", 1);
  thread_.join();
  for (int fd : held_) close(fd);
  close(stop_[0]);
  close(stop_[1]);
}

std::vector<std::string> LoopbackPrinter::Received(size_t connections) {
  std::unique_lock lock(mu_);
  // After 10 seconds the list is returned as it stands, possibly shorter than asked for.
  ended_.wait_for(lock, std::chrono::seconds(10), [&] { return received_.size() >= connections; });
  return received_;
}

std::string LoopbackPrinter::AllReceived() {
  std::lock_guard lock(mu_);
  std::string all;
  for (const std::string& r : received_) all += r;
  return all;
}

void LoopbackPrinter::Serve() {
  for (size_t n = 0;; ++n) {
    pollfd p[2] = {{port_.fd(), POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0 || (p[1].revents & POLLIN)) return;
    const int fd = accept4(port_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const PrinterBehaviour b = behaviours_.empty()      ? PrinterBehaviour::kPrints
                               : n < behaviours_.size() ? behaviours_[n]
                                                        : behaviours_.back();
    std::string got = Handle(fd, b);
    std::lock_guard lock(mu_);
    received_.push_back(std::move(got));
    ended_.notify_all();
  }
}

std::string LoopbackPrinter::Handle(int fd, PrinterBehaviour behaviour) {
  std::string got;
  switch (behaviour) {
    case PrinterBehaviour::kResetsAtOnce: Reset(fd); return got;
    case PrinterBehaviour::kNeverReads: held_.push_back(fd); return got;
    default: break;
  }
  const uint8_t status = status_;
  size_t answered = 0;  // status requests answered so far
  for (;;) {
    pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0 || (p[1].revents & POLLIN)) break;
    char buf[4096];
    size_t want = sizeof buf;
    // After 30 bytes this asks for 10. It does not reach 0, since at 40 the function has returned.
    if (behaviour == PrinterBehaviour::kResetsAfter40) want = 40 - got.size();
    const ssize_t n = recv(fd, buf, want, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
    if (behaviour == PrinterBehaviour::kResetsAfter40 && got.size() >= 40) {
      Reset(fd);
      return got;
    }
    size_t requests = 0;
    // Counts over all bytes so far, so a request split between two reads is still found.
    for (size_t at = 0; (at = got.find(kStatusRequest, at)) != std::string::npos; ++at) {
      ++requests;
    }
    if (requests > answered && behaviour == PrinterBehaviour::kClosesUnanswered) break;
    for (; behaviour == PrinterBehaviour::kAnswers && answered < requests; ++answered) {
      (void)!send(fd, &status, 1, MSG_NOSIGNAL);
    }
  }
  close(fd);
  return got;
}

}  // namespace velp::testing
