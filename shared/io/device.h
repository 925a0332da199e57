// Output devices: printers and the cash drawer, opened by the name the setup gives.
//
// A name is a DOS device (PRN, LPT1-LPT3, COM1-COM4, AUX, with or without a trailing ":",
// either case), which maps to what the installed site's device map gives it; NUL, which is
// /dev/null; a raw network printer "tcp://HOST:PORT" (port 9100 when none is given); or a
// path, translated by the site's drive map. A regular file is a spool a person reads: it is created
// if missing, written at its end and on disk when Close returns. Anything else (a character device,
// a pipe) is written as it stands.
//
// Every write has the stall deadline of the site's device map (VELP_DEVICE_TIMEOUT seconds,
// default 5, fractions allowed): output the device does not accept in that time is error 24.
#ifndef VELP_SHARED_IO_DEVICE_H_
#define VELP_SHARED_IO_DEVICE_H_

#include <string>
#include <string_view>

namespace velp {

class Device {
 public:
  // Throws Error: 68 for an unmapped DOS device, a refused connection or a device that is not
  // there; 24 when a network printer does not answer in time; 75, 76 as for files.
  static Device Open(std::string_view name);

  Device(Device&& other) noexcept;
  Device& operator=(Device&& other) noexcept;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  // Closes without waiting and without reporting errors; call Close to have them.
  ~Device();

  // Writes all of `bytes`. Throws Error 24 when the device accepts nothing for the deadline,
  // or the error of the failed write. Written again after a 24, the same text goes on from
  // where the device stopped taking it, so a repeated write never sends anything twice. A
  // spool that fails part-way (a full disk) is left at its length before the write.
  void Write(std::string_view bytes);

  // Waits (within the deadline) until a character device or network printer can take more
  // output, so a transfer in flight is not dropped, puts a spool file on disk, and closes.
  // Throws Error for a failed flush or close. Closing a closed device does nothing.
  void Close();

  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }

 private:
  enum class Kind { kFile, kStream, kSocket };
  Device(int fd, Kind kind, std::string name, double timeout);

  int fd_ = -1;
  Kind kind_ = Kind::kFile;
  std::string name_;
  double timeout_ = 5;
  std::string stalled_;      // the text of a write that timed out
  size_t stalled_sent_ = 0;  // how much of it the device took
};

}  // namespace velp

#endif  // VELP_SHARED_IO_DEVICE_H_
