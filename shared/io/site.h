// The site a program runs for: its drives, its devices, the support phone, the directory that
// holds stat.dat, and the clock.
//
// main makes one Site, reading the environment once, and installs it for its whole run; the
// file and device opens translate names through the installed site, and code that needs the
// support phone, stat.dat or the time is handed the site. A test makes a Site of its own (its
// drives, its devices, a FixedClock) and installs it for a while with ScopedSite.
#ifndef VELP_SHARED_IO_SITE_H_
#define VELP_SHARED_IO_SITE_H_

#include <stdexcept>
#include <string>

#include "shared/base/clock.h"
#include "shared/io/device_map.h"
#include "shared/io/dospath.h"

namespace velp {

// A setting of the environment that cannot be used; what() names the variable.
class SiteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Site {
  // Drive C and stat.dat in the current directory, nothing else mapped, no support phone, the
  // system clock.
  Site();

  // The site as the environment gives it: VELP_DRIVE_<X>, VELP_DEVICE_<NAME>,
  // VELP_DEVICE_TIMEOUT, VELP_SUPPORT_PHONE and the Station Name of the handed setup block,
  // with stat.dat in the directory the program runs in (the programs never change it).
  // `clock` must outlive the site. Throws SiteError.
  static Site FromEnvironment(const Clock& clock);

  LocalTime Now() const { return clock->Now(); }

  DriveMap drives;
  DeviceMap devices;
  std::string support_phone;
  std::string directory;  // holds stat.dat; "" is the current directory
  // The Station Name of the setup block handed over, "" without one: the station whose stopped
  // steps this program completes (a payment another station left on a shared tab is its own).
  std::string station_name;
  const Clock* clock;  // never null
};

// The installed site; a default Site when none is installed.
const Site& CurrentSite();

// Installs `site` (which must outlive the object) for the life of the object, then puts back
// the one installed before.
class ScopedSite {
 public:
  explicit ScopedSite(const Site& site);
  ~ScopedSite();
  ScopedSite(const ScopedSite&) = delete;
  ScopedSite& operator=(const ScopedSite&) = delete;

 private:
  const Site* previous_;
};

}  // namespace velp

#endif  // VELP_SHARED_IO_SITE_H_
