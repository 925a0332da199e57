/*
 * Keeps one process-wide pointer to the installed site, which ScopedSite swaps and puts back, so
 * nested scopes must end in the reverse order of their start.
 */
#include "shared/io/site.h"

#include <cstdlib>

#include "shared/base/setup_block.h"

namespace velp {
namespace {

const SystemClock kSystemClock;

const Site* installed = nullptr;

}  // namespace

Site::Site() : clock(&kSystemClock) {}

Site Site::FromEnvironment(const Clock& clock) {
  Site site;
  site.drives = DriveMap::FromEnvironment();
  site.devices = DeviceMap::FromEnvironment();
  if (const char* phone = std::getenv("VELP_SUPPORT_PHONE")) site.support_phone = phone;
  site.station_name = HandedSetupBlock().block.station_name;
  site.clock = &clock;
  return site;
}

const Site& CurrentSite() {
  // Constructed on the first call even when a site is installed, but returned only without one.
  static const Site kDefault;
  return installed != nullptr ? *installed : kDefault;
}

ScopedSite::ScopedSite(const Site& site) : previous_(installed) { installed = &site; }

ScopedSite::~ScopedSite() { installed = previous_; }

}  // namespace velp
