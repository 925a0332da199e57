// Output devices: printers and the cash drawer, opened by the name the setup gives.
//
// A name is a DOS device (PRN, LPT1-LPT3, COM1-COM4, AUX, with or without a trailing ":",
// either case), which maps to what the installed site's device map gives it; NUL, which is
// /dev/null; a raw network printer "tcp://HOST:PORT" (port 9100 when none is given), with
// "?status" after it for a printer that answers the ESC/POS status request; or a path,
// translated by the site's drive map. A regular file is a spool a person reads: it is created
// if missing, written at its end and on disk when Close returns. Anything else (a character
// device, a pipe) is written as it stands.
//
// Every write has the stall deadline of the site's device map (VELP_DEVICE_TIMEOUT seconds,
// default 5, fractions allowed): output the device does not accept in that time is error 24.
//
// A network printer's job counts as printed only once the printer has taken it, which Close
// finds out: the station closes its sending side and the printer closes its own once it has
// read everything (as raw port 9100 printers do), with every byte acknowledged and no reset;
// with "?status", the printer's answer to the status request (DLE EOT 2) sent after the job
// says it read it all and can print. A reset while the job is written is reported by Close
// too, so a job is taken or not as a whole.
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
  // spool that fails part-way (a full disk) is left at its length before the write. A
  // network printer that resets the connection fails the job at Close instead; what is
  // written after the reset is dropped.
  void Write(std::string_view bytes);

  // Waits (within the deadline) until a character device can take more output, so a transfer
  // in flight is not dropped, puts a spool file on disk, or waits until a network printer has
  // taken the job (above); then closes. Throws Error for a failed flush or close, and for a
  // job a network printer did not take: 24 when it did not finish reading or answer within
  // the deadline, 57 for a reset or a connection closed before the answer, 27 when it says
  // its paper ran out, 25 when it says its cover is open or it has an error. The descriptor
  // is closed whatever the outcome. Closing a closed device does nothing.
  void Close();

  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }

 private:
  enum class Kind { kFile, kStream, kSocket };
  Device(int fd, Kind kind, std::string name, double timeout);

  // A network printer's job: the status request, the printer's end of the job, the answer.
  void FinishNetworkJob(int fd) const;

  int fd_ = -1;
  Kind kind_ = Kind::kFile;
  std::string name_;
  double timeout_ = 5;
  bool status_request_ = false;  // a network printer mapped with "?status"
  int job_error_ = 0;            // the errno of a reset met while the job was written
  std::string stalled_;          // the text of a write that timed out
  size_t stalled_sent_ = 0;      // how much of it the device took
};

}  // namespace velp

#endif  // VELP_SHARED_IO_DEVICE_H_
