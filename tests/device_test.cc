// Output devices: spool files, DOS device names, raw network printers (which have taken a job
// only once they say so) and a terminal that never reads, each with a bounded wait.
#include "shared/io/device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <utility>

#include "shared/base/clock.h"
#include "shared/base/errors.h"
#include "shared/io/device_map.h"
#include "shared/io/site.h"
#include "tests/file_size_limit.h"
#include "tests/support/loopback_printer.h"
#include "tests/test_util.h"

namespace velp {
namespace {

using testing::ErrorOf;
using testing::ReadFileBytes;

// A directory of its own, and no device settings but those the test makes. The devices are
// those of the installed site, read from the environment as a program's main reads it.
class DeviceTest : public ::testing::Test {
 protected:
  void ReadEnvironment() { site_ = Site::FromEnvironment(clock_); }

  testing::TempDir tmp_{"velp-device"};
  const std::string dir_ = tmp_.path();
  testing::ScopedEnv timeout_{"VELP_DEVICE_TIMEOUT"};
  testing::ScopedEnv lpt1_{"VELP_DEVICE_LPT1"};
  testing::ScopedEnv lpt2_{"VELP_DEVICE_LPT2"};
  testing::ScopedEnv prn_{"VELP_DEVICE_PRN"};
  testing::ScopedEnv com3_{"VELP_DEVICE_COM3"};
  SystemClock clock_;
  Site site_ = Site::FromEnvironment(clock_);
  ScopedSite installed_{site_};
};

TEST_F(DeviceTest, SpoolFileAppendsAcrossOpens) {
  const std::string spool = dir_ + "/check.prn";
  std::string first(
      "\x1b"
      "E"
      "TABLE 12\r\n",
      12);
  std::string second = std::string("Beer   2.50\r\n") + '\0' + "\xff\r\n";
  {
    Device d = Device::Open(spool);  // created on first use
    d.Write(first);
    d.Close();
  }
  EXPECT_EQ(ReadFileBytes(spool), first);
  Device d = Device::Open(spool);
  d.Write(second);
  d.Close();
  EXPECT_FALSE(d.is_open());
  d.Close();  // a second close does nothing
  EXPECT_EQ(ReadFileBytes(spool), first + second);
}

// How many descriptors of this process name /dev/null.
int OpenOnDevNull() {
  int n = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(fd.path(), ec) == "/dev/null") ++n;
  }
  return n;
}

// NUL is /dev/null under every spelling: it takes the whole text within a short deadline, and
// no spool of that name is made where a path would go.
TEST_F(DeviceTest, NulTakesEverything) {
  const testing::ScopedCwd cwd(dir_);
  setenv("VELP_DEVICE_TIMEOUT", "0.01", 1);
  ReadEnvironment();
  for (const char* name : {"NUL", "nul:", " Nul "}) {
    SCOPED_TRACE(name);
    const int before = OpenOnDevNull();
    Device d = Device::Open(name);
    EXPECT_EQ(OpenOnDevNull(), before + 1) << "the device opened is /dev/null";
    d.Write(std::string(100000, 'x'));
    d.Close();
    EXPECT_EQ(OpenOnDevNull(), before) << "and closed";
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_)) << "no spool named NUL";
}

TEST_F(DeviceTest, DosDeviceNames) {
  const std::string spool = dir_ + "/lpt2.txt";
  EXPECT_EQ(ErrorOf([] { Device::Open("LPT2"); }), kErrDeviceUnavailable);
  EXPECT_EQ(ErrorOf([] { Device::Open("com3:"); }), kErrDeviceUnavailable);
  setenv("VELP_DEVICE_LPT2", spool.c_str(), 1);
  ReadEnvironment();
  for (const char* name : {"LPT2", "lpt2:", "Lpt2"}) {
    SCOPED_TRACE(name);
    Device d = Device::Open(name);
    d.Write(name);
    d.Write("\r\n");
    d.Close();
  }
  EXPECT_EQ(ReadFileBytes(spool), "LPT2\r\nlpt2:\r\nLpt2\r\n");
  // Another DOS name stays unmapped; a device mapped to NUL swallows output.
  EXPECT_EQ(ErrorOf([] { Device::Open("LPT1"); }), kErrDeviceUnavailable);
  setenv("VELP_DEVICE_PRN", "NUL", 1);
  ReadEnvironment();
  Device prn = Device::Open("PRN");
  prn.Write("x");
  prn.Close();
}

TEST_F(DeviceTest, PathErrors) {
  std::filesystem::create_directory(dir_ + "/spool");
  EXPECT_EQ(ErrorOf([&] { Device::Open(dir_ + "/spool"); }), kErrAccess);
  EXPECT_EQ(ErrorOf([&] { Device::Open(dir_ + "/missing/check.prn"); }), kErrPathNotFound);
  EXPECT_EQ(ErrorOf([] { Device::Open("/dev/velp-no-such-printer"); }), kErrDeviceUnavailable);
  EXPECT_EQ(ErrorOf([] { Device::Open(""); }), kErrBadFileName);
}

TEST_F(DeviceTest, ADeviceNamedUpwardsStaysInTheCurrentDirectory) {
  std::filesystem::create_directory(dir_ + "/site");
  testing::WriteFileBytes(dir_ + "/victim.txt", "keep");
  testing::ScopedCwd in_site(dir_ + "/site");
  for (const char* name : {"..\\victim.txt", "C:\\..\\victim.txt"}) {
    SCOPED_TRACE(name);
    Device d = Device::Open(name);
    d.Write("x");
    d.Close();
  }
  EXPECT_EQ(ReadFileBytes(dir_ + "/victim.txt"), "keep");
  EXPECT_EQ(ReadFileBytes(dir_ + "/site/victim.txt"), "xx");
  // A name from the root of the drive is on drive C, never at the root of this machine.
  std::filesystem::create_directory(dir_ + "/site/SPOOL");
  Device spool = Device::Open("\\SPOOL\\CHECK.PRN");
  spool.Write("y");
  spool.Close();
  EXPECT_EQ(ReadFileBytes(dir_ + "/site/SPOOL/CHECK.PRN"), "y");
}

TEST_F(DeviceTest, NetworkPrinterReceivesBytes) {
  testing::LoopbackPrinter printer({testing::PrinterBehaviour::kPrints});
  std::string ticket = std::string("\x1b\x47\x01KITCHEN\r\n", 12) + std::string(200000, 'k');
  // More than the loopback buffers hold: the printer reads while the station writes.
  Device d = Device::Open(printer.Url());
  d.Write(ticket.substr(0, 5));
  d.Write(ticket.substr(5));
  d.Close();
  EXPECT_EQ(printer.Received(1).at(0), ticket);
}

TEST_F(DeviceTest, NetworkPrinterMappedToDosName) {
  testing::LoopbackPrinter printer({testing::PrinterBehaviour::kPrints});
  setenv("VELP_DEVICE_LPT1", printer.Url().c_str(), 1);
  ReadEnvironment();
  Device d = Device::Open("LPT1:");
  d.Write("drawer\r\n");
  d.Close();
  EXPECT_EQ(printer.Received(1).at(0), "drawer\r\n");
}

// A job counts as taken only when the printer says so: it read all and closed its end, or
// (with the status option) it answered the status request that follows the job and can
// print. Otherwise Close fails, whatever the writes said; a reset never fails a write half way.
TEST_F(DeviceTest, ANetworkPrinterHasTakenAJobOnlyOnceItSaysSo) {
  setenv("VELP_DEVICE_TIMEOUT", "0.3", 1);
  ReadEnvironment();
  using testing::PrinterBehaviour;
  const std::string job = "TABLE 12\r\n" + std::string(200, 'k') + "\r\n";
  const std::string asked = job + "\x10\x04\x02";
  struct Row {
    const char* name;
    PrinterBehaviour behaviour;
    const char* option;
    uint8_t status;
    int error;
    std::string received;
    const char* said;  // in the error's text
  } rows[] = {
      {"prints", PrinterBehaviour::kPrints, "", 0, 0, job, ""},
      {"resets at once", PrinterBehaviour::kResetsAtOnce, "", 0, kErrDeviceIo, "", ""},
      {"resets after 40 bytes", PrinterBehaviour::kResetsAfter40, "", 0, kErrDeviceIo,
       job.substr(0, 40), ""},
      {"never reads", PrinterBehaviour::kNeverReads, "", 0, kErrDeviceTimeout, "", ""},
      {"status: ready", PrinterBehaviour::kAnswers, "status", testing::kStatusReady, 0, asked, ""},
      {"status: no answer", PrinterBehaviour::kPrints, "status", 0, kErrDeviceTimeout, asked, ""},
      {"status: paper out", PrinterBehaviour::kAnswers, "status", testing::kStatusPaperOut,
       kErrOutOfPaper, asked, "out of paper"},
      {"status: cover open", PrinterBehaviour::kAnswers, "STATUS", testing::kStatusCoverOpen,
       kErrDeviceFault, asked, "(cover open)"},
      {"status: an error", PrinterBehaviour::kAnswers, "status", testing::kStatusError,
       kErrDeviceFault, asked, "(printer error)"},
      {"status: closes unanswered", PrinterBehaviour::kClosesUnanswered, "status", 0, kErrDeviceIo,
       asked, "without a status answer"},
      {"status: resets after 40 bytes", PrinterBehaviour::kResetsAfter40, "status", 0, kErrDeviceIo,
       job.substr(0, 40), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::LoopbackPrinter printer({row.behaviour}, row.status);
    Device d = Device::Open(printer.Url(row.option));
    EXPECT_EQ(ErrorOf([&] { d.Write(job.substr(0, 5)); }), 0);
    EXPECT_EQ(ErrorOf([&] { d.Write(job.substr(5)); }), 0);
    std::string said;
    try {
      d.Close();
    } catch (const Error& e) {
      said = e.what();
      EXPECT_EQ(e.number(), row.error) << said;
    }
    if (row.error == 0) {
      EXPECT_EQ(said, "");
    }
    EXPECT_NE(said.find(row.said), std::string::npos) << said;
    EXPECT_FALSE(d.is_open());
    EXPECT_EQ(printer.Received(1).at(0), row.received);
  }
}

TEST_F(DeviceTest, TheStatusOptionIsTheOnlyOption) {
  testing::LoopbackPrinter printer({testing::PrinterBehaviour::kAnswers});
  EXPECT_EQ(ErrorOf([&] { Device::Open(printer.Url("stat")); }), kErrBadFileName);
  EXPECT_EQ(ErrorOf([&] { Device::Open(printer.Url("status&x")); }), kErrBadFileName);
  // Mapped to a DOS name, as a site maps its kitchen printer.
  setenv("VELP_DEVICE_LPT2", printer.Url("status").c_str(), 1);
  ReadEnvironment();
  Device d = Device::Open("LPT2");
  d.Write("x\r\n");
  d.Close();
  EXPECT_EQ(printer.Received(1).at(0), "x\r\n\x10\x04\x02");
}

TEST_F(DeviceTest, NetworkPrinterRefused) {
  testing::LoopbackPort bound_only;  // holds the port, so nothing else listens there
  EXPECT_EQ(ErrorOf([&] { Device::Open(bound_only.Url()); }), kErrDeviceUnavailable);
  EXPECT_EQ(ErrorOf([] { Device::Open("tcp://"); }), kErrBadFileName);
}

TEST_F(DeviceTest, TerminalNobodyReadsTimesOut) {
  setenv("VELP_DEVICE_TIMEOUT", "0.2", 1);
  ReadEnvironment();
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string slave_name = ttyname(slave);
  Device d = Device::Open(slave_name);
  // Small writes are buffered; the device fills up and then stops taking output.
  d.Write("ready\r\n");
  int error = 0;
  for (int i = 0; i < 64 && error == 0; ++i) {
    error = ErrorOf([&] { d.Write(std::string(4096, 'x')); });
  }
  EXPECT_EQ(error, kErrDeviceTimeout);
  d.Close();  // bounded by the deadline although the device never drains
  EXPECT_FALSE(d.is_open());
  close(slave);
  close(master);
}

// Reads from `fd` until `want` bytes have come or nothing comes for two seconds.
std::string ReadUpTo(int fd, size_t want) {
  std::string got;
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) break;
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// A device that takes some of a text and then nothing (a full FIFO as the check printer, a
// terminal nobody reads) gives the time-out; written again once it drains, the text goes on
// where it stopped, so the reader gets it exactly once.
TEST_F(DeviceTest, AStalledDeviceTimesOutAndTheRepeatSendsOnlyTheRest) {
  setenv("VELP_DEVICE_TIMEOUT", "0.2", 1);
  ReadEnvironment();
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += std::to_string(i) + ' ';
  struct Row {
    const char* name;
    std::function<std::pair<std::string, int>()> make;  // the device's name and a reader
  } rows[] = {
      {"FIFO",
       [&] {
         const std::string fifo = dir_ + "/check.fifo";
         mkfifo(fifo.c_str(), 0600);
         return std::pair(fifo, open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
       }},
      {"terminal",
       [&] {
         int master = -1, slave = -1;
         openpty(&master, &slave, nullptr, nullptr, nullptr);
         termios raw;
         tcgetattr(slave, &raw);
         cfmakeraw(&raw);
         tcsetattr(slave, TCSANOW, &raw);
         const std::string name = ttyname(slave);
         close(slave);
         return std::pair(name, master);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto [name, reader] = row.make();
    ASSERT_GE(reader, 0);
    Device d = Device::Open(name);
    EXPECT_EQ(ErrorOf([&] { d.Write(text); }), kErrDeviceTimeout);
    std::future<std::string> received =
        std::async(std::launch::async, [&, fd = reader] { return ReadUpTo(fd, text.size()); });
    d.Write(text);
    const std::string got = received.get();
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(got == text) << "the text came out changed";
    d.Close();
    close(reader);
  }
}

// A spool on a disk that fills part-way through a line keeps only its whole lines (the cap on
// the size of the files this process writes stands for the full disk).
TEST_F(DeviceTest, ASpoolThatFillsUpKeepsNoPartOfALine) {
  const std::string spool = dir_ + "/kitchen.spl";
  Device d = Device::Open(spool);
  d.Write("TABLE 1\r\n");
  {
    const testing::ScopedFileSizeLimit cap(12);
    EXPECT_EQ(ErrorOf([&] { d.Write(" 1 Chips\r\n"); }), kErrDeviceIo);
  }
  EXPECT_EQ(ReadFileBytes(spool), "TABLE 1\r\n");
  d.Write(" 1 Chips\r\n");
  d.Close();
  EXPECT_EQ(ReadFileBytes(spool), "TABLE 1\r\n 1 Chips\r\n");
}

TEST_F(DeviceTest, TimeoutFromEnvironment) {
  EXPECT_EQ(DeviceMap::FromEnvironment().timeout_seconds(), 5);
  for (const auto& [text, seconds] : {std::pair<const char*, double>{"", 5},
                                      {"0.2", 0.2},
                                      {"12", 12},
                                      {"0.01", 0.01},
                                      {"3600", 3600}}) {
    SCOPED_TRACE(text);
    setenv("VELP_DEVICE_TIMEOUT", text, 1);
    EXPECT_DOUBLE_EQ(DeviceMap::FromEnvironment().timeout_seconds(), seconds);
  }
}

TEST_F(DeviceTest, TimeoutThatIsNoUsableNumberIsRefusedByName) {
  // 1e13 seconds once overflowed the deadline arithmetic into a few milliseconds.
  for (const char* bad : {"abc", "-1", "0", "3s", "1e13", "3601", "0.001", "nan", "inf", "1e400"}) {
    SCOPED_TRACE(bad);
    setenv("VELP_DEVICE_TIMEOUT", bad, 1);
    try {
      Site::FromEnvironment(clock_);
      ADD_FAILURE() << "accepted";
    } catch (const SiteError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("VELP_DEVICE_TIMEOUT: \"") + bad +
                                           "\" is not a number of seconds from 0.01 to 3600");
    }
  }
}

}  // namespace
}  // namespace velp
