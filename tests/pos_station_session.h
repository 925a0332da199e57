// The station of a TestSite on a pseudo-terminal as the end-to-end tests start it: `velparse
// velppos` in the site directory, under faketime when a test puts it at a chosen moment, and
// an operator signed on the way a person does it; and the fixture of the tests that start it
// on the test site as it is.
#ifndef VELP_TESTS_POS_STATION_SESSION_H_
#define VELP_TESTS_POS_STATION_SESSION_H_

#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"

namespace velp::pos_test {

struct StationStart {
  std::vector<std::string> env = {};  // "NAME=value" entries for the station
  // faketime's -f argument ("@2026-12-23 14:05:00" runs on from then); empty: the real clock.
  std::string faketime = "";
};

// Starts the station and passes the title screen with a key. Under faketime a sanitized build
// is told that faketime's library is preloaded before its own on purpose.
std::unique_ptr<PtySession> StartStation(const TestSite& site, const StationStart& start = {});

// At "Please enter Operator Number": types `number`, then `password` (each ended with Enter
// unless it fills its field), passes the password screen with a key and waits until row 2
// names the operator.
void SignOn(PtySession& s, const std::string& number, const std::string& password);

// StartStation, then operator 3 signed on (password "abc") and the screen waited for until it
// shows `shown` (a text of the main screen); a test failure when any of that does not come.
std::unique_ptr<PtySession> StartSignedOnStation(const TestSite& site, const StationStart& start,
                                                 const std::string& shown);

// The station of a fresh TestSite on the real clock, with the support phone 555-0100 and a
// device timeout of 2 seconds.
class StationSessionTest : public ::testing::Test {
 protected:
  std::unique_ptr<PtySession> Start();
  // Started, operator 3 signed on and the main screen shown.
  std::unique_ptr<PtySession> StartSignedOn();

  // The main screen of the test site: its first product page and its footer.
  static bool WaitForMainScreen(PtySession& s);
  static bool Shows(const PtySession& s, const std::string& text);
  // Shift+F2: the station ends with status 0.
  static void Leave(PtySession& s);

  static const StationStart kStart;
  TestSite site;
};

}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM

#endif  // VELP_TESTS_POS_STATION_SESSION_H_
