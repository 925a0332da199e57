/*
 * Brings the spellings of a DOS device name to one canonical form, which keys the table of
 * targets. FromEnvironment starts from an empty map and passes each device variable that is set
 * through Set, which normalises the name and trims the target. Target looks its argument up as
 * given, so a caller runs the name through DosDeviceName first.
 */
#include "shared/io/device_map.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "shared/base/text.h"
#include "shared/io/site.h"

namespace velp {
namespace {

constexpr char kTimeoutVariable[] = "VELP_DEVICE_TIMEOUT";
constexpr std::array<std::string_view, 9> kDosDevices = {"PRN",  "LPT1", "LPT2", "LPT3", "COM1",
                                                         "COM2", "COM3", "COM4", "AUX"};

// strtod also reads "inf" and "nan", so finiteness is tested along with the bounds.
bool InRange(double seconds) {
  return std::isfinite(seconds) && seconds >= DeviceMap::kMinTimeout &&
         seconds <= DeviceMap::kMaxTimeout;
}

std::string RangeMessage(std::string_view what, std::string_view value) {
  std::ostringstream message;
  message << what << ": \"" << value << "\" is not a number of seconds from "
          << DeviceMap::kMinTimeout << " to " << DeviceMap::kMaxTimeout;
  return message.str();
}

}  // namespace

std::string DeviceMap::DosDeviceName(std::string_view name) {
  // One colon is dropped: "com2:" gives "COM2", while "COM2::" matches nothing and gives "".
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  if (EqualsIgnoringCase(name, "NUL")) return "NUL";
  for (std::string_view d : kDosDevices) {
    if (EqualsIgnoringCase(name, d)) return std::string(d);
  }
  return "";
}

DeviceMap DeviceMap::FromEnvironment() {
  DeviceMap map;
  for (std::string_view d : kDosDevices) {
    const std::string var = "VELP_DEVICE_" + std::string(d);
    if (const char* target = std::getenv(var.c_str())) map.Set(d, target);
  }
  const char* timeout = std::getenv(kTimeoutVariable);
  if (timeout != nullptr && *timeout != '\0') {
    map.timeout_ = ParseTimeout(kTimeoutVariable, timeout);
  }
  return map;
}

void DeviceMap::Set(std::string_view dos_name, std::string_view target) {
  const std::string name = DosDeviceName(dos_name);
  // NUL is ignored as well as unknown names, so no mapping can redirect the null device.
  if (name.empty() || name == "NUL") return;
  std::string trimmed = Trim(target);
  if (trimmed.empty()) {
    targets_.erase(name);
  } else {
    targets_[name] = std::move(trimmed);
  }
}

std::optional<std::string> DeviceMap::Target(std::string_view dos_name) const {
  auto it = targets_.find(dos_name);
  if (it == targets_.end()) return std::nullopt;
  return it->second;
}

double DeviceMap::ParseTimeout(std::string_view variable, std::string_view text) {
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double seconds = std::strtod(copy.c_str(), &end);
  // The whole text must be used up: "2.5" passes, "5s" stops at the "s", and "1e999" sets ERANGE.
  const bool number = end != copy.c_str() && *end == '\0' && errno != ERANGE;
  if (!number || !InRange(seconds)) throw SiteError(RangeMessage(variable, copy));
  return seconds;
}

}  // namespace velp
