// Output devices on Linux. Every descriptor is non-blocking and every wait is a poll with the
// device deadline, so a printer that is off or out of paper gives error 24 instead of hanging
// the station. A network printer's job ends with the printer's own word that it took it.
#include "shared/io/device.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "shared/base/errors.h"
#include "shared/base/text.h"
#include "shared/io/site.h"
#include "shared/io/sync_close.h"

namespace velp {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr char kNetworkPrefix[] = "tcp://";
constexpr char kDefaultPrinterPort[] = "9100";
constexpr char kStatusOption[] = "status";

// ESC/POS: DLE EOT 2 asks a printer why it would not print. Its answer is one byte of the form
// 0xx1 0x10 (bits 7 and 0 clear, 4 and 1 set); bit 2 is an open cover, bit 5 printing stopped
// at the paper's end, bit 6 an error.
constexpr char kStatusRequest[] = "\x10\x04\x02";
constexpr uint8_t kStatusMask = 0x93;
constexpr uint8_t kStatusForm = 0x12;
constexpr uint8_t kCoverOpen = 0x04;
constexpr uint8_t kPaperOut = 0x20;
constexpr uint8_t kPrinterError = 0x40;

int RemainingMs(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

SteadyClock::time_point DeadlineAfter(double seconds) {
  return SteadyClock::now() + std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
}

// Waits for `events` on `fd` until `deadline`. Returns false when the deadline passed.
bool WaitFor(int fd, short events, SteadyClock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int r = poll(&p, 1, RemainingMs(deadline));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return true;  // let the next call report the failure
  }
}

// Reads what a network printer sends back until `stop` takes a byte (true) or the printer
// closes its end (false). Throws Error 24 when neither comes before `deadline`, and the
// error of a reset.
bool ReadFromPrinter(int fd, SteadyClock::time_point deadline, const std::string& name,
                     const std::function<bool(uint8_t)>& stop) {
  for (;;) {
    if (!WaitFor(fd, POLLIN, deadline)) throw Error(kErrDeviceTimeout, name);
    unsigned char buf[512];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      ThrowErrno(errno, name);
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (stop(buf[i])) return true;
    }
  }
}

// Waits until the printer's end has acknowledged every byte sent (the kernel's send queue is
// empty), so a printer that closed while data was still on its way has not taken the job.
void AwaitAcknowledged(int fd, SteadyClock::time_point deadline, const std::string& name) {
  for (;;) {
    int error = 0;
    socklen_t len = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error != 0) {
      ThrowErrno(error, name);
    }
    int unacknowledged = 0;
    if (ioctl(fd, SIOCOUTQ, &unacknowledged) != 0) ThrowErrno(errno, name);
    if (unacknowledged == 0) return;
    if (SteadyClock::now() >= deadline) throw Error(kErrDeviceTimeout, name);
    poll(nullptr, 0, 2);
  }
}

// Writing to a pipe or terminal whose reader went away raises SIGPIPE, which would end the
// station; while a guard lives the signal is blocked, and a pending one is discarded after.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe, &old_);
  }
  ~SigpipeGuard() {
    if (!was_pending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        timespec zero{0, 0};
        while (sigtimedwait(&pipe, nullptr, &zero) == -1 && errno == EINTR) {
        }
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t old_;
  bool was_pending_ = false;
};

// Connects to "HOST:PORT" (HOST may be "[v6 address]") before `deadline`.
int ConnectNetwork(std::string_view where, std::string_view target, double timeout) {
  std::string host;
  std::string port = kDefaultPrinterPort;
  if (!target.empty() && target.front() == '[') {
    size_t close = target.find(']');
    if (close == std::string_view::npos) throw Error(kErrBadFileName, std::string(where));
    host = std::string(target.substr(1, close - 1));
    std::string_view rest = target.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') throw Error(kErrBadFileName, std::string(where));
      port = std::string(rest.substr(1));
    }
  } else {
    size_t colon = target.rfind(':');
    host = std::string(target.substr(0, colon));
    if (colon != std::string_view::npos) port = std::string(target.substr(colon + 1));
  }
  if (host.empty() || port.empty()) throw Error(kErrBadFileName, std::string(where));

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0 || list == nullptr) {
    throw Error(kErrDeviceUnavailable, std::string(where));
  }
  const SteadyClock::time_point deadline = DeadlineAfter(timeout);
  int last_error = ECONNREFUSED;
  int fd = -1;
  for (addrinfo* a = list; a != nullptr && fd < 0; a = a->ai_next) {
    int s = socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0) {
      last_error = errno;
      continue;
    }
    // Unacknowledged output fails the connection after the deadline instead of the kernel's
    // default of many minutes.
    unsigned int user_timeout_ms = static_cast<unsigned int>(std::ceil(timeout * 1000));
    setsockopt(s, IPPROTO_TCP, TCP_USER_TIMEOUT, &user_timeout_ms, sizeof user_timeout_ms);
    int r = connect(s, a->ai_addr, a->ai_addrlen);
    if (r < 0 && errno == EINPROGRESS) {
      if (!WaitFor(s, POLLOUT, deadline)) {
        close(s);
        freeaddrinfo(list);
        throw Error(kErrDeviceTimeout, std::string(where));
      }
      int err = 0;
      socklen_t len = sizeof err;
      getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len);
      r = err == 0 ? 0 : -1;
      errno = err;
    }
    if (r == 0) {
      fd = s;
    } else {
      last_error = errno;
      close(s);
    }
  }
  freeaddrinfo(list);
  if (fd < 0) {
    if (last_error == ETIMEDOUT) throw Error(kErrDeviceTimeout, std::string(where));
    if (last_error == ECONNREFUSED || last_error == EHOSTUNREACH || last_error == ENETUNREACH ||
        last_error == EADDRNOTAVAIL) {
      throw Error(kErrDeviceUnavailable, std::string(where));
    }
    ThrowErrno(last_error, std::string(where));
  }
  return fd;
}

}  // namespace

Device::Device(int fd, Kind kind, std::string name, double timeout)
    : fd_(fd), kind_(kind), name_(std::move(name)), timeout_(timeout) {}

Device::Device(Device&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      kind_(other.kind_),
      name_(std::move(other.name_)),
      timeout_(other.timeout_),
      status_request_(other.status_request_),
      job_error_(other.job_error_),
      stalled_(std::move(other.stalled_)),
      stalled_sent_(other.stalled_sent_) {}

Device& Device::operator=(Device&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    kind_ = other.kind_;
    name_ = std::move(other.name_);
    timeout_ = other.timeout_;
    status_request_ = other.status_request_;
    job_error_ = other.job_error_;
    stalled_ = std::move(other.stalled_);
    stalled_sent_ = other.stalled_sent_;
  }
  return *this;
}

Device::~Device() {
  if (fd_ >= 0) ::close(fd_);
}

Device Device::Open(std::string_view given) {
  const Site& site = CurrentSite();
  const std::string where(given);
  const double timeout = site.devices.timeout_seconds();
  const std::string name = Trim(given);
  if (name.empty()) throw Error(kErrBadFileName, where);

  std::string target(name);
  std::string dos = DeviceMap::DosDeviceName(name);
  if (dos == "NUL") {
    target = "/dev/null";
  } else if (!dos.empty()) {
    std::optional<std::string> mapped = site.devices.Target(dos);
    if (!mapped) throw Error(kErrDeviceUnavailable, where);
    target = *mapped;
    if (DeviceMap::DosDeviceName(target) == "NUL") target = "/dev/null";
  }

  if (StartsWithIgnoringCase(target, kNetworkPrefix)) {
    std::string_view address = std::string_view(target).substr(sizeof kNetworkPrefix - 1);
    bool status_request = false;
    if (const size_t option = address.find('?'); option != std::string_view::npos) {
      if (!EqualsIgnoringCase(address.substr(option + 1), kStatusOption)) {
        throw Error(kErrBadFileName, where);
      }
      status_request = true;
      address = address.substr(0, option);
    }
    Device printer(ConnectNetwork(where, address, timeout), Kind::kSocket, where, timeout);
    printer.status_request_ = status_request;
    return printer;
  }

  std::string path = site.drives.Translate(target);
  // A missing device node (a printer unplugged) is an absent device, not a spool to create.
  const bool device_node = path.rfind("/dev/", 0) == 0;
  int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (!device_node) flags |= O_CREAT;
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int e = errno;
    if (e == ENOENT && device_node) throw Error(kErrDeviceUnavailable, where);
    ThrowErrno(e, where, /*on_directory=*/e == ENOENT);
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    ThrowErrno(e, where);
  }
  return Device(fd, S_ISREG(st.st_mode) ? Kind::kFile : Kind::kStream, where, timeout);
}

void Device::Write(std::string_view bytes) {
  if (fd_ < 0) throw Error(kErrBadFileName, name_ + " (not open)");
  // A printer that reset the connection has lost the job; Close reports it.
  if (job_error_ != 0) return;
  SigpipeGuard guard;
  // The same text again after a time-out is the repeat of that write: only what the device
  // did not take goes out, so a printer never prints the start of a line twice.
  size_t sent = bytes == stalled_ ? stalled_sent_ : 0;
  stalled_.clear();
  stalled_sent_ = 0;
  // A spool that cannot take the whole text is put back at its length before it, so a full
  // disk leaves no part of a line behind (unless another writer has appended meanwhile).
  off_t spool_length = -1;
  struct stat st;
  if (kind_ == Kind::kFile && fstat(fd_, &st) == 0) spool_length = st.st_size;
  auto fail = [&](int e) {
    if (spool_length >= 0 && sent > 0 && fstat(fd_, &st) == 0 &&
        st.st_size == spool_length + static_cast<off_t>(sent)) {
      (void)!ftruncate(fd_, spool_length);
    }
    if (e == 0) throw Error(kErrDeviceIo, name_);
    ThrowErrno(e, name_);
  };
  SteadyClock::time_point deadline = DeadlineAfter(timeout_);
  while (sent < bytes.size()) {
    const std::string_view rest = bytes.substr(sent);
    ssize_t n = kind_ == Kind::kSocket ? ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL)
                                       : ::write(fd_, rest.data(), rest.size());
    if (n > 0) {
      sent += static_cast<size_t>(n);
      deadline = DeadlineAfter(timeout_);  // the deadline is for a stall, not the whole text
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && kind_ == Kind::kSocket && (errno == ECONNRESET || errno == EPIPE)) {
      job_error_ = errno;
      return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd_, POLLOUT, deadline)) {
        stalled_ = std::string(bytes);
        stalled_sent_ = sent;
        throw Error(kErrDeviceTimeout, name_);
      }
      continue;
    }
    fail(n == 0 ? 0 : errno);
  }
}

void Device::Close() {
  if (fd_ < 0) return;
  int fd = std::exchange(fd_, -1);
  int error = 0;
  if (kind_ == Kind::kFile) {
    error = SyncAndClose(fd);
  } else if (kind_ == Kind::kSocket) {
    try {
      FinishNetworkJob(fd);
    } catch (const Error&) {
      ::close(fd);
      throw;
    }
    if (::close(fd) != 0 && errno != EINTR) error = errno;
  } else {
    // A printer driver drops a transfer in flight on close; let it finish first.
    WaitFor(fd, POLLOUT, DeadlineAfter(timeout_));
    if (::close(fd) != 0 && errno != EINTR) error = errno;
  }
  if (error != 0) ThrowErrno(error, name_);
}

void Device::FinishNetworkJob(int fd) const {
  SigpipeGuard guard;
  if (job_error_ != 0) ThrowErrno(job_error_, name_);
  const SteadyClock::time_point deadline = DeadlineAfter(timeout_);
  if (status_request_) {
    // The answer comes once the printer has read all that went before the request.
    for (std::string_view rest = kStatusRequest; !rest.empty();) {
      const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (n > 0) {
        rest.remove_prefix(static_cast<size_t>(n));
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!WaitFor(fd, POLLOUT, deadline)) throw Error(kErrDeviceTimeout, name_);
      } else if (n < 0 && errno != EINTR) {
        ThrowErrno(errno, name_);
      }
    }
    uint8_t answer = 0;
    const bool answered = ReadFromPrinter(fd, deadline, name_, [&](uint8_t b) {
      answer = b;
      return (b & kStatusMask) == kStatusForm;
    });
    if (!answered) throw Error(kErrDeviceIo, name_ + " (closed without a status answer)");
    if (answer & kPaperOut) throw Error(kErrOutOfPaper, name_);
    if (answer & kCoverOpen) throw Error(kErrDeviceFault, name_ + " (cover open)");
    if (answer & kPrinterError) throw Error(kErrDeviceFault, name_ + " (printer error)");
    return;
  }
  // The station has no more to send; the printer closes its end once it has read the job.
  if (shutdown(fd, SHUT_WR) != 0) ThrowErrno(errno, name_);
  ReadFromPrinter(fd, deadline, name_, [](uint8_t) { return false; });
  AwaitAcknowledged(fd, deadline, name_);
}

}  // namespace velp
