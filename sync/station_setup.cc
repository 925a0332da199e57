/*
 * Turns the parsed setup block into the few values a push needs, or throws SiteFileError instead
 * of returning a partly usable result.
 */
#include "sync/station_setup.h"

#include "setup/parser.h"
#include "shared/base/cp437.h"
#include "shared/base/text.h"

namespace velp::sync {

StationSetup ReadStationSetup() {
  const setup::ParseResult parsed = setup::ParseSetupFile();
  if (parsed.failure) throw SiteFileError(parsed.failure->Message());
  const SetupBlock& b = parsed.block;
  // Only an exact "N" turns the network tables off; a blank value leaves them on.
  StationSetup s{.bar_name = Cp437ToUtf8(Trim(b.bar_name)),
                 .station_name = Cp437ToUtf8(Trim(b.station_name)),
                 .tape_path = Trim(b.tape_path),
                 .network_tables = b.network_tables != "N"};
  // Tested after trimming, so a name made only of blanks is refused too.
  if (s.station_name.empty()) {
    throw SiteFileError(std::string(setup::kSetupFileName) +
                        ": no Station Name (value 11); the database tells the stations of a "
                        "site apart by it");
  }
  return s;
}

}  // namespace velp::sync
