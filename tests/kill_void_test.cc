// A void stopped at every write it makes: three lines rung, as a cash sale or onto a table,
// then Esc, with the station killed by strace at each pwrite64 or fdatasync of the void. The
// station is started again and the next sale rung (Water, tendered, or onto the same table),
// then started once more, as the next start takes up the tape. No voided line may come back:
// the three are all where they were (the void had not begun) or none is, none stands under the
// next sale's check number, and past the tape's count there are only unused records. Each test
// prints how its points ended.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "shared/records/checkline_record.h"
#include "shared/records/status_record.h"
#include "tests/pos_entry_site.h"
#include "tests/pos_station_session.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

using R = CheckLineRecord;

const std::vector<std::string> kVoided = {"Pint", "Beer", "Chips"};  // keys a, b, c
constexpr char kNext[] = "Water";                                    // key g

std::string Description(const R& line) {
  std::string d = line.Text(R::kDescription);
  while (!d.empty() && d.back() == ' ') d.pop_back();
  return d;
}

std::vector<R> RecordsOf(const std::string& bytes) {
  std::vector<R> out(bytes.size() / R::kSize);
  for (size_t i = 0; i < out.size(); ++i) {
    std::copy_n(bytes.begin() + static_cast<long>(i * R::kSize), R::kSize, out[i].bytes.begin());
  }
  return out;
}

long CountOf(const TestSite& site) {
  StatusRecord status;
  const std::string bytes = site.ReadFile("stat.dat");
  std::copy_n(bytes.begin(), std::min(bytes.size(), StatusRecord::kSize), status.bytes.begin());
  return status.Int(StatusRecord::kRecordCount);
}

int Calls(const std::string& log, const std::string& syscall) {
  int calls = 0;
  for (size_t at = 0; (at = log.find(syscall + "(", at)) != std::string::npos; ++at) ++calls;
  return calls;
}

class KillVoidTest : public ::testing::TestWithParam<std::tuple<bool, const char*>> {
 protected:
  bool table() const { return std::get<0>(GetParam()); }
  std::string syscall() const { return std::get<1>(GetParam()); }

  static std::unique_ptr<TestSite> MakeSite() {
    auto site = std::make_unique<TestSite>();
    WriteEntryProducts(*site);
    site->WriteTables({{5, 10, ' '}, {5, 20, ' '}});
    testing::WriteFileBytes(site->Path("posbar.lib"), site->ReadFile("posbar.lib") + kTabWindows);
    return site;
  }

  // The station on `site` under strace, which logs the calls of the syscall under test to
  // strace.log and, with `kill_at` > 0, kills the station at its kill_at-th call.
  std::unique_ptr<PtySession> StartTraced(const TestSite& site, int kill_at) const {
    std::vector<std::string> argv = {
        "strace", "-f", "-o", site.Path("strace.log"), "-e", "trace=" + syscall()};
    if (kill_at > 0) {
      argv.insert(argv.end(),
                  {"-e", "inject=" + syscall() + ":signal=KILL:when=" + std::to_string(kill_at)});
    }
    argv.insert(argv.end(), {std::string(VELP_BIN_DIR) + "/velparse", "velppos"});
    // A sanitized build's leak check cannot run under strace (it traces the process itself);
    // the station's runs without strace keep it.
    const char* given = std::getenv("ASAN_OPTIONS");
    const std::vector<std::string> env = {
        "VELP_DEVICE_TIMEOUT=2",
        std::string("ASAN_OPTIONS=") + (given ? std::string(given) + ":" : "") + "detect_leaks=0"};
    auto s = std::make_unique<PtySession>(argv, PtyOptions{.working_dir = site.dir(), .env = env});
    EXPECT_TRUE(s->WaitForText("Press any key")) << s->ScreenText() << s->Stderr();
    s->SendText("x");
    EXPECT_TRUE(s->WaitForRowText(25, "Please enter Operator Number")) << s->ScreenText();
    SignOn(*s, "3", "abc");
    return s;
  }

  void ChooseTable1(PtySession& s) const {
    s.SendFunctionKey(10);
    ASSERT_TRUE(s.WaitForText("Enter Tab Number")) << s.ScreenText();
    s.SendText("1");
    s.SendEnter();
    ASSERT_TRUE(s.WaitForText("Adding to Tab")) << s.ScreenText();
  }

  void Ring(PtySession& s, const std::string& key, const std::string& description) const {
    s.SendText(key);
    ASSERT_TRUE(s.WaitUntil([&] {
      return s.Text(8, 10, static_cast<int>(description.size())) == description;
    })) << s.ScreenText();
  }

  // Three lines rung; the number of calls made so far.
  int RingTheLines(PtySession& s, const TestSite& site) const {
    if (table()) ChooseTable1(s);
    Ring(s, "a", kVoided[0]);
    Ring(s, "b", kVoided[1]);
    Ring(s, "c", kVoided[2]);
    s.WaitForQuiet();
    return Calls(site.ReadFile("strace.log"), syscall());
  }

  // The next sale after the restart, then the station started once more.
  void RingTheNextSale(const TestSite& site) const {
    {
      auto s = StartSignedOnStation(site, {.env = {"VELP_DEVICE_TIMEOUT=2"}}, "HOME PAGE");
      if (table()) ChooseTable1(*s);
      Ring(*s, "g", kNext);
      if (table()) {
        s->SendEnter();  // the send
      } else {
        s->SendEnter();
        s->SendText("50");
        s->SendEnter();
        ASSERT_TRUE(s->WaitUntil([&] { return s->Text(15, 64, 1) == "."; })) << s->ScreenText();
        s->SendEsc();
      }
      ASSERT_TRUE(s->WaitForText("HOME PAGE")) << s->ScreenText();
      s->SendFunctionKey(2, true);
      ASSERT_EQ(s->WaitExit(), 0) << s->ScreenText();
    }
    auto s = StartSignedOnStation(site, {.env = {"VELP_DEVICE_TIMEOUT=2"}}, "HOME PAGE");
    s->SendFunctionKey(2, true);
    ASSERT_EQ(s->WaitExit(), 0) << s->ScreenText();
  }

  // What the site holds once the next sale is rung: the problems found, and in `end` how the
  // void ended.
  std::vector<std::string> Violations(const TestSite& site, std::string* end) const {
    std::vector<std::string> bad;
    const std::vector<R> tape =
        RecordsOf(site.ReadFile(std::string("tapes/") + TestSite::kTapeName));
    const long count = CountOf(site);
    if (count < 1 || count > static_cast<long>(tape.size())) {
      return {"stat.dat counts " + std::to_string(count) + " of " + std::to_string(tape.size())};
    }
    for (size_t r = static_cast<size_t>(count); r < tape.size(); ++r) {
      if (!(tape[r] == R::Initial())) {
        bad.push_back("record " + std::to_string(r + 1) + ", past the count " +
                      std::to_string(count) + ", holds " + Description(tape[r]));
      }
    }
    // The lines of the sale: the tape's up to the count, or the tab's up to its end.
    std::vector<R> lines(tape.begin() + 1, tape.begin() + count);
    if (table()) {
      const std::vector<R> tab = RecordsOf(site.ReadFile("PROD/tab1.chk"));
      const long next_free = tab.empty() ? 2 : TabHeader(tab[0]).NextFree();
      if (next_free < 2 || next_free > static_cast<long>(tab.size()) + 1) {
        return {"the tab's end " + std::to_string(next_free) + " is out of its file"};
      }
      lines.assign(tab.begin() + 1, tab.begin() + next_free - 1);
    }
    std::map<std::string, int> times;
    int next_check = -1;
    for (const R& line : lines) {
      ++times[Description(line)];
      if (Description(line) == kNext) next_check = line.Int(R::kCheckNumber);
    }
    if (times[kNext] != 1)
      bad.push_back("the next sale is there " + std::to_string(times[kNext]) + " times");
    int voided = 0;
    for (const std::string& d : kVoided) {
      if (times[d] > 1) bad.push_back(d + " is there " + std::to_string(times[d]) + " times");
      voided += times[d];
    }
    if (voided != 0 && voided != static_cast<int>(kVoided.size())) {
      bad.push_back(std::to_string(voided) + " of the voided lines came back");
    }
    for (const R& line : lines) {
      const std::string d = Description(line);
      if (!table() && d != kNext && line.Int(R::kCheckNumber) == next_check) {
        bad.push_back(d + " stands under the next sale's check number");
      }
    }
    *end = voided == 0                                  ? "the void done"
           : voided == static_cast<int>(kVoided.size()) ? "the void not begun"
                                                        : "the void part-way";
    return bad;
  }
};

TEST_P(KillVoidTest, NoVoidedLineComesBack) {
  // The calls before the void and with it, from one run to its end.
  int before = 0;
  int after = 0;
  {
    auto site = MakeSite();
    auto s = StartTraced(*site, 0);
    before = RingTheLines(*s, *site);
    s->SendEsc();
    ASSERT_TRUE(s->WaitForText("HOME PAGE")) << s->ScreenText();
    s->WaitForQuiet();
    after = Calls(site->ReadFile("strace.log"), syscall());
    s->SendFunctionKey(2, true);
    ASSERT_EQ(s->WaitExit(), 0) << s->ScreenText();
  }
  ASSERT_GT(after, before);
  std::map<std::string, int> ends;
  for (int n = before + 1; n <= after; ++n) {
    SCOPED_TRACE("killed at " + syscall() + " " + std::to_string(n));
    auto site = MakeSite();
    {
      auto s = StartTraced(*site, n);
      RingTheLines(*s, *site);
      s->SendEsc();
      s->WaitExit();
      EXPECT_NE(site->ReadFile("strace.log").find("+++ killed by SIGKILL"), std::string::npos);
    }
    RingTheNextSale(*site);
    std::string end;
    const std::vector<std::string> bad = Violations(*site, &end);
    for (const std::string& b : bad) ADD_FAILURE() << b;
    ++ends[(bad.empty() ? "" : "BROKEN: ") + end];
  }
  std::cout << "[ kill ] void of " << (table() ? "a table" : "a cash sale") << ", " << syscall()
            << ": " << after - before << " points";
  for (const auto& [end, n] : ends) std::cout << "; " << n << " ended with " << end;
  std::cout << "\n";
}

std::string ParamName(const ::testing::TestParamInfo<KillVoidTest::ParamType>& param) {
  return std::string(std::get<0>(param.param) ? "table_" : "cash_sale_") + std::get<1>(param.param);
}

INSTANTIATE_TEST_SUITE_P(Voids, KillVoidTest,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values("pwrite64", "fdatasync")),
                         ParamName);

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
