/*
 * Runs the station program on a pseudo-terminal and plays the operator at its keyboard. Starting
 * comes first, then the sign-on, then the wait for the main screen, and each stage waits for its
 * text on the screen before the keys that answer it are sent. The fixture's methods build on the
 * free functions with one fixed set of start options. A wait that runs out becomes a test failure
 * showing the screen as it stood.
 */
#ifdef VELP_HAVE_VTERM
#include "tests/pos_station_session.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velp::pos_test {

std::unique_ptr<PtySession> StartStation(const TestSite& site, const StationStart& start) {
  std::vector<std::string> argv;
  std::vector<std::string> env = start.env;
  if (!start.faketime.empty()) {
    argv = {"faketime", "-f", start.faketime};
    // Sanitizer options are separated by colons, so those already in the environment are kept in
    // front: detect_leaks=0 becomes detect_leaks=0:verify_asan_link_order=0.
    const char* given = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (given ? std::string(given) + ":" : "") +
                  "verify_asan_link_order=0");
  }
  argv.insert(argv.end(), {std::string(VELP_BIN_DIR) + "/velparse", "velppos"});
  auto s = std::make_unique<PtySession>(argv, PtyOptions{.working_dir = site.dir(), .env = env});
  // A failed start is recorded but does not stop the function: the ASSERT macros cannot be used
  // where a value is returned, so the caller still gets the session.
  EXPECT_TRUE(s->started()) << s->error();
  // The title screen's last line: a doubtful setup value is reported over its first rows.
  EXPECT_TRUE(s->WaitForText("Press any key")) << s->ScreenText() << "\n" << s->Stderr();
  s->SendText("x");
  return s;
}

void SignOn(PtySession& s, const std::string& number, const std::string& password) {
  s.SendText(number);
  // Two digits fill the number's field and end it, so an Enter after them would reach the next
  // screen as an extra key. The same goes for eight password characters below.
  if (number.size() < 2) s.SendEnter();
  ASSERT_TRUE(s.WaitForText("Enter your password:")) << s.ScreenText();
  s.SendText(password);
  if (password.size() < 8) s.SendEnter();
  ASSERT_TRUE(s.WaitForText("PASSWORD ")) << s.ScreenText();
  s.SendText("k");
  ASSERT_TRUE(s.WaitUntil([&] {
    return s.Text(2, 71, 2) == (number.size() == 1 ? " " + number : number);
  })) << s.ScreenText();
}

std::unique_ptr<PtySession> StartSignedOnStation(const TestSite& site, const StationStart& start,
                                                 const std::string& shown) {
  auto s = StartStation(site, start);
  EXPECT_TRUE(s->WaitForRowText(25, "Please enter Operator Number")) << s->ScreenText();
  SignOn(*s, "3", "abc");
  EXPECT_TRUE(s->WaitForText(shown)) << s->ScreenText();
  return s;
}

const StationStart StationSessionTest::kStart = {
    .env = {"VELP_SUPPORT_PHONE=555-0100", "VELP_DEVICE_TIMEOUT=2"}};

std::unique_ptr<PtySession> StationSessionTest::Start() { return StartStation(site, kStart); }

std::unique_ptr<PtySession> StationSessionTest::StartSignedOn() {
  auto s = StartSignedOnStation(site, kStart, "DRINKS PAGE");
  EXPECT_TRUE(WaitForMainScreen(*s)) << s->ScreenText();
  return s;
}

bool StationSessionTest::WaitForMainScreen(PtySession& s) {
  return s.WaitForText("DRINKS PAGE") && s.WaitForText("Press SHIFT+F1 for help");
}

bool StationSessionTest::Shows(const PtySession& s, const std::string& text) {
  return s.ScreenText().find(text) != std::string::npos;
}

void StationSessionTest::Leave(PtySession& s) {
  s.SendFunctionKey(2, true);
  EXPECT_EQ(s.WaitExit(), 0) << s.ScreenText();
}

}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
