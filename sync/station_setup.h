// What a push needs to know of the station whose directory it reads, taken from its Setup.Var
// through the setup parser's own reading: the Bar Name (the site's name unless --site gives
// one), the Station Name, the Tape Path and whether the station uses the network tables.
#ifndef VELP_SYNC_STATION_SETUP_H_
#define VELP_SYNC_STATION_SETUP_H_

#include <stdexcept>
#include <string>

namespace velp::sync {

// A file of the site that cannot be used as it stands; what() says which and why. A push
// refuses what it concerns and says so with exit status 1.
class SiteFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct StationSetup {
  std::string bar_name;      // without the blanks that centre it; UTF-8
  std::string station_name;  // UTF-8
  // The folder of the tapes, a DOS name as the station opens its tapes with ("C:\TAPES\");
  // empty for the site directory itself.
  std::string tape_path;
  bool network_tables = false;
};

// Reads Setup.Var in the current directory. Throws SiteFileError for a file the setup parser
// stops on ("Setup.Var:14: value line without '*'") and for one without a Station Name.
StationSetup ReadStationSetup();

}  // namespace velp::sync

#endif  // VELP_SYNC_STATION_SETUP_H_
