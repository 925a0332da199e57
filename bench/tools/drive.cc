// velp_drive: plays a person at the terminal for bench/run.sh. It starts a program on a
// pseudo-terminal of 80x25 (the tests' harness), types its keys, waits for what they show, and
// prints what it measured as "name value" lines on stdout. Before each key whose cost the
// script counts it prints "mark NAME SECONDS" (the wall clock, as strace -ttt stamps system
// calls), so the script can give every system call of a trace to the key that caused it.
//
//   velp_drive round SITE -- COMMAND...     the station's round: sign on, a direct-sale line,
//                                           a void of 50 lines, a tab of 100 lines rung and
//                                           paid, recall, a sort, a void of 50 tab lines
//   velp_drive idle SITE SECONDS -- COMMAND...   CPU seconds of a signed-on station left alone
//   velp_drive startup SITE RUNS -- COMMAND...   milliseconds from the title screen's key to the
//                                           main screen's operator prompt, once per run
//   velp_drive viewer SITE TAPE -- COMMAND...    velptprt paged to the end of TAPE (no .TAP)
//   velp_drive show SITE TEXT KEYS -- COMMAND... waits for TEXT, then types KEYS to end it ("esc"
//                                           for Esc; "kill" ends it without a key)
//
// COMMAND runs in SITE. Each scenario ends with "peak-kb N", the program's peak resident memory
// (VmHWM) read just before it ends: velparse becomes the station in the same process.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/pty_harness.h"

namespace {

using velp::PtySession;
using Ms = std::chrono::milliseconds;

[[noreturn]] void Fail(const PtySession& s, const std::string& what) {
  std::fprintf(stderr, "velp_drive: %s\n%s\n%s", what.c_str(), s.ScreenText().c_str(),
               s.Stderr().c_str());
  std::exit(1);
}

void Expect(PtySession& s, bool ok, const std::string& what) {
  if (!ok) Fail(s, "no " + what);
}

void Mark(const char* name) {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  std::printf("mark %s %ld.%06ld\n", name, static_cast<long>(t.tv_sec), t.tv_nsec / 1000);
  std::fflush(stdout);
}

// A field of /proc/PID/status in kB ("VmHWM").
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

// User and system CPU of the process in clock ticks (/proc/PID/stat fields 14 and 15).
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::vector<std::string> fields;
  size_t at = close + 2;
  while (at < stat.size()) {
    size_t end = stat.find(' ', at);
    if (end == std::string::npos) end = stat.size();
    fields.push_back(stat.substr(at, end - at));
    at = end + 1;
  }
  // fields[0] is field 3 (state): utime is field 14, stime field 15.
  return fields.size() > 12 ? std::atol(fields[11].c_str()) + std::atol(fields[12].c_str()) : -1;
}

// The program's own process: the last process below the session's child (a wrapper such as
// strace starts it; velparse becomes the station in place).
pid_t Program(const PtySession& s) {
  pid_t pid = s.pid();
  for (;;) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    pid_t child = 0;
    if (!(in >> child) || child <= 0) return pid;
    pid = child;
  }
}

void Settle(PtySession& s) { s.WaitForQuiet(Ms(150), Ms(10000)); }

std::unique_ptr<PtySession> Start(const std::string& site, const std::vector<std::string>& argv) {
  velp::PtyOptions options;
  options.working_dir = site;
  auto s = std::make_unique<PtySession>(argv, options);
  if (!s->started()) Fail(*s, "start: " + s->error());
  return s;
}

// At the operator prompt: operator `number` signed on with `password`.
void SignOnAs(PtySession& s, const std::string& number, const std::string& password) {
  s.SendText(number);
  s.SendEnter();
  Expect(s, s.WaitForText("Type your password"), "password prompt");
  s.SendText(password);
  s.SendEnter();
  Expect(s, s.WaitForText("Password accepted"), "password accepted");
  s.SendText("k");
  Expect(s, s.WaitUntil([&] { return s.Text(2, 71, 2) == " " + number; }),
         "operator " + number + " signed on");
  Settle(s);
}

void SignOn(PtySession& s) {
  Expect(s, s.WaitForText("Press any key", Ms(20000)), "title screen");
  s.SendText("x");
  Expect(s, s.WaitForRowText(25, "Please enter Operator Number", Ms(20000)), "operator prompt");
  SignOnAs(s, "3", "pour3");
}

void ChooseTable(PtySession& s, const char* table) {
  s.SendHome();
  Settle(s);
  s.SendText(table);
  s.SendEnter();
  Expect(s, s.WaitForText(std::string("Adding to Tab ") + table), "tab banner");
  Settle(s);
}

void PrintPeak(pid_t program) {
  std::printf("peak-kb %ld\n", StatusKb(program, "VmHWM"));
  std::fflush(stdout);
}

void Round(const std::string& site, const std::vector<std::string>& argv) {
  auto s = Start(site, argv);
  SignOn(*s);
  const pid_t station = Program(*s);

  Mark("ring-direct");
  s->SendText("b");
  Expect(*s, s->WaitForText("Pint Lager", Ms(5000)), "direct-sale line");
  Settle(*s);
  // A void of 50 lines: the cash-sale line and 49 more.
  for (int i = 1; i < 50; ++i) {
    Mark("void-lines");
    s->SendText("b");
    s->WaitForQuiet(Ms(40), Ms(5000));
  }
  Settle(*s);
  Mark("void");
  s->SendEsc();
  Settle(*s);

  Mark("table");
  ChooseTable(*s, "12");
  Mark("ring-tab");
  s->SendText("b");
  Settle(*s);
  for (int i = 1; i < 100; ++i) {
    Mark("ring-more");
    s->SendText("b");
    s->WaitForQuiet(Ms(40), Ms(5000));
  }
  Settle(*s);
  Mark("send");
  s->SendEnter();
  Settle(*s);
  Mark("tab-screen");
  s->SendFunctionKey(6);
  Settle(*s);
  Mark("payment-window");
  s->SendEnter();
  Settle(*s);
  Mark("pay");
  s->SendEnter();
  Expect(*s, s->WaitForText("Check closed", Ms(20000)), "check closed");
  Settle(*s);
  Mark("after-pay");
  s->SendEsc();
  Settle(*s);

  Mark("recall");
  s->SendFunctionKey(8, true);
  Settle(*s);
  Mark("recall-end");
  s->SendEsc();
  Settle(*s);

  Mark("two-lines");
  ChooseTable(*s, "12");
  s->SendText("b");
  Settle(*s);
  s->SendText("b");
  Settle(*s);
  s->SendEnter();
  Settle(*s);
  s->SendFunctionKey(6);
  Settle(*s);
  Mark("sort");
  s->SendText("S");
  Settle(*s);
  Mark("sort-end");
  s->SendEsc();
  Settle(*s);

  // A void of 50 lines rung onto the sorted tab.
  ChooseTable(*s, "12");
  for (int i = 0; i < 50; ++i) {
    Mark("tab-void-lines");
    s->SendText("b");
    s->WaitForQuiet(Ms(40), Ms(5000));
  }
  Settle(*s);
  Mark("tab-void");
  s->SendEsc();
  Settle(*s);

  // The business day's steps, as the manager: a cash sale closed and its cash taken, the drawer
  // opened for no sale, a cash out, an overring, and the day's opening of a new tape.
  Mark("sign-on");
  s->SendFunctionKey(5);
  Expect(*s, s->WaitForRowText(25, "Please enter Operator Number"), "operator prompt");
  SignOnAs(*s, "1", "boss1");
  Mark("ring-close");
  s->SendText("b");
  Expect(*s, s->WaitForText("Pint Lager", Ms(5000)), "direct-sale line");
  Settle(*s);
  Mark("cash-close");
  s->SendEnter();
  Settle(*s);
  s->SendText("50");
  Settle(*s);
  Mark("tender-enter");
  s->SendEnter();
  Settle(*s);
  s->SendEsc();
  Settle(*s);
  Mark("no-sale");
  s->SendEnter();
  Settle(*s);
  for (const char* option : {"3", "9"}) {
    s->SendFunctionKey(9);
    Settle(*s);
    s->SendText(option);
    Settle(*s);
    s->SendText("5");
    s->SendEnter();
    s->SendText("bench");
    s->SendEnter();
    Settle(*s);
    Mark(option[0] == '3' ? "cash-out" : "overring");
    s->SendText("y");
    Settle(*s);
  }
  s->SendFunctionKey(9);
  Settle(*s);
  s->SendText("1");
  Settle(*s);
  Mark("opening");
  s->SendText("y");
  Expect(
      *s,
      s->WaitUntil([&] { return s->Row(25).find("Initializing") == std::string::npos; }, Ms(20000)),
      "new tape");
  Settle(*s);

  PrintPeak(station);
  Mark("exit");
  s->SendFunctionKey(2, true);
  if (s->WaitExit(Ms(10000)) != 0) Fail(*s, "station exit");
}

void Idle(const std::string& site, int seconds, const std::vector<std::string>& argv) {
  auto s = Start(site, argv);
  SignOn(*s);
  const pid_t station = Program(*s);
  const long before = CpuTicks(station);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const long after = CpuTicks(station);
  std::printf("idle-cpu-seconds %.2f\n",
              static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)));
  PrintPeak(station);
  s->SendFunctionKey(2, true);
  s->WaitExit(Ms(10000));
}

void Startup(const std::string& site, int runs, const std::vector<std::string>& argv) {
  for (int i = 0; i < runs; ++i) {
    auto s = Start(site, argv);
    Expect(*s, s->WaitForText("Press any key", Ms(20000)), "title screen");
    Settle(*s);
    const auto start = std::chrono::steady_clock::now();
    s->SendText("x");
    Expect(*s, s->WaitForRowText(25, "Please enter Operator Number", Ms(20000)), "main screen");
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("startup-ms %.1f\n", ms);
    std::fflush(stdout);
  }
}

void Viewer(const std::string& site, const std::string& tape,
            const std::vector<std::string>& argv) {
  auto s = Start(site, argv);
  Expect(*s, s->WaitForText("Enter Register Tape"), "tape prompt");
  s->SendText(tape);
  s->SendEnter();
  Expect(*s, s->WaitUntil([&] { return s->Text(5, 2, 4) == "   1"; }), "first page");
  const pid_t viewer = Program(*s);
  std::ifstream in(site + "/" + tape + ".TAP", std::ios::binary | std::ios::ate);
  const long records = static_cast<long>(in.tellg()) / 108;
  long top = 1;
  while (top + 9 < records) top += 9;
  // PgDn in bursts that fit the terminal's input buffer, each read to its end (the screen
  // quiet) before the next.
  std::string burst;
  for (int i = 0; i < 1000; ++i) burst += "\x1b[6~";
  for (long sent = 0; sent < (top - 1) / 9 + 1000; sent += 1000) {
    s->SendBytes(burst);
    Expect(*s, s->WaitForQuiet(Ms(100), Ms(60000)), "paging");
  }
  // The record number as the viewer shows it in its six columns: a "%" before a number too
  // wide for its picture while there is room for it, the last six digits past that.
  char want[24];
  std::snprintf(want, sizeof want, top < 10000 ? "%4ld" : top < 100000 ? "%%%ld" : "%ld", top);
  std::string shown = want;
  if (shown.size() > 6) shown = shown.substr(shown.size() - 6);
  Expect(*s, s->Text(5, 2, static_cast<int>(shown.size())) == shown, "last page " + shown);
  std::printf("viewer-records %ld\n", records);
  PrintPeak(viewer);
  s->SendEsc();
  s->WaitExit(Ms(10000));
}

void Show(const std::string& site, const std::string& text, const std::string& keys,
          const std::vector<std::string>& argv) {
  auto s = Start(site, argv);
  Expect(*s, s->WaitForText(text, Ms(20000)), text);
  Settle(*s);
  PrintPeak(Program(*s));
  if (keys == "kill") return;  // the session ends the program
  if (keys == "esc") {
    s->SendEsc();
  } else {
    s->SendText(keys);
  }
  if (s->WaitExit(Ms(10000)) < 0) Fail(*s, "end after " + keys);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  size_t dash = 0;
  while (dash < args.size() && args[dash] != "--") ++dash;
  if (args.size() < 2 || dash + 1 >= args.size()) {
    std::fprintf(stderr, "usage: velp_drive SCENARIO SITE [ARGS] -- COMMAND...\n");
    return 2;
  }
  const std::vector<std::string> command(args.begin() + static_cast<long>(dash) + 1, args.end());
  const std::string& scenario = args[0];
  const std::string& site = args[1];
  if (scenario == "round" && dash == 2)
    Round(site, command);
  else if (scenario == "idle" && dash == 3)
    Idle(site, std::atoi(args[2].c_str()), command);
  else if (scenario == "startup" && dash == 3)
    Startup(site, std::atoi(args[2].c_str()), command);
  else if (scenario == "viewer" && dash == 3)
    Viewer(site, args[2], command);
  else if (scenario == "show" && dash == 4)
    Show(site, args[2], args[3], command);
  else {
    std::fprintf(stderr, "velp_drive: unknown scenario or arguments: %s\n", scenario.c_str());
    return 2;
  }
  return 0;
}
