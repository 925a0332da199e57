// Where the DOS device names lead and how long a device may stall, as a site sets them.
//
// PRN, LPT1-LPT3, COM1-COM4 and AUX map to what VELP_DEVICE_<NAME> names (a path, a device
// node, "tcp://HOST:PORT" or NUL); VELP_DEVICE_TIMEOUT bounds every device write in seconds.
#ifndef VELP_SHARED_IO_DEVICE_MAP_H_
#define VELP_SHARED_IO_DEVICE_MAP_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velp {

class DeviceMap {
 public:
  static constexpr double kDefaultTimeout = 5;
  static constexpr double kMinTimeout = 0.01;
  static constexpr double kMaxTimeout = 3600;

  // No device mapped; the default deadline.
  DeviceMap() = default;

  // The VELP_DEVICE_<NAME> variables and VELP_DEVICE_TIMEOUT. Throws SiteError naming the
  // variable when VELP_DEVICE_TIMEOUT is set but is not a number of seconds from kMinTimeout
  // to kMaxTimeout.
  static DeviceMap FromEnvironment();

  // "lpt1:" -> "LPT1"; "NUL" for the null device; "" for a name that is no DOS device.
  static std::string DosDeviceName(std::string_view name);

  // Maps the DOS device `dos_name` to `target` (blanks around it dropped; empty unmaps it).
  void Set(std::string_view dos_name, std::string_view target);
  // What the DOS device `dos_name` (as DosDeviceName gives it) leads to; nullopt when unmapped.
  std::optional<std::string> Target(std::string_view dos_name) const;

  double timeout_seconds() const { return timeout_; }

  // Reads a deadline as VELP_DEVICE_TIMEOUT gives it; throws SiteError naming `variable`.
  static double ParseTimeout(std::string_view variable, std::string_view text);

 private:
  std::map<std::string, std::string, std::less<>> targets_;
  double timeout_ = kDefaultTimeout;
};

}  // namespace velp

#endif  // VELP_SHARED_IO_DEVICE_MAP_H_
