// The payment's redo record as the next open of its tab reads it, on a small site of the
// target's own: a whole record of the payment of a two-line tab, changed by the input (pairs of
// an offset and a byte written there, then a length it is cut to), sealed again, and replayed.
// Whatever the record says, the tab and the tape stay whole records, the tape gains no record
// past the payment's own, and a file a replay writes is one of the site's.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shared/base/errors.h"
#include "shared/io/recordfile.h"
#include "shared/io/site.h"
#include "shared/records/checkline_record.h"
#include "shared/records/journal.h"
#include "shared/records/payment_redo.h"
#include "shared/records/redo_file.h"
#include "shared/records/status_file.h"
#include "shared/records/tab_file.h"
#include "shared/records/tape.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using R = velp::CheckLineRecord;
namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The site, made once: a tape with its journal, stat.dat, the table file and table 1's tab
// of two lines, and the sealed body of that tab's payment; the files as made, to put back
// before each input.
struct PaySite {
  PaySite() {
    dir = velp::fuzz::FuzzDir::Get().path();
    fs::create_directories(dir + "/PROD");
    if (chdir(dir.c_str()) != 0) velp::fuzz::Broken("chdir");
    site.directory = dir;
    site.station_name = "BAR1";
    installed = new velp::ScopedSite(site);
    velp::InitialiseTape("a.TAP");
    velp::Journal::Create("a.TAP", "", "BAR1", {.year = 2026, .month = 12, .day = 23});
    velp::RecordFile stat = velp::RecordFile::Open(
        "stat.dat", velp::StatusRecord::kSize, {.write = true, .create = true, .durable = true});
    stat.Write(1, velp::NewTapeStatus("a.TAP").span());
    stat.Close();
    WriteBytes("Tables.dat", std::string(5, ' '));
    R header = R::EmptyTabHeader();
    velp::TabHeader(header).SetNextFree(4);
    R line = R::Initial();
    line.SetText(R::kDescription, "Pint");
    line.SetText(R::kAmount, " 3");
    std::string tab(reinterpret_cast<const char*>(header.bytes.data()), R::kSize);
    for (int i = 0; i < 2; ++i)
      tab.append(reinterpret_cast<const char*>(line.bytes.data()), R::kSize);
    WriteBytes("PROD/tab1.chk", tab);
    for (const char* name : {"a.TAP", "a.JNL", "stat.dat", "Tables.dat", "PROD/tab1.chk"}) {
      files.emplace_back(name, ReadBytes(name));
    }
    velp::RecordFile t = velp::OpenTabFile("c:\\PROD\\tab1.chk");
    const velp::JournalStep step({velp::JournalEntry(velp::JournalKind::kTabPayment).Check(1)},
                                 "BAR1", {.year = 2026, .month = 12, .day = 23});
    const velp::PaymentRecord p = velp::PlanPayment(t, {.tab_dos_path = "c:\\PROD\\tab1.chk",
                                                        .tape_dos_path = "a.TAP",
                                                        .table_dos_path = "Tables.dat",
                                                        .table = 1,
                                                        .check_number = 1,
                                                        .station = "BAR1",
                                                        .journal = step.Bytes()});
    velp::WritePaymentRecord(t.path(), p);
    t.Close();
    pay = velp::TabPaymentPath(dir + "/PROD/tab1.chk");
    if (!velp::redo::Unseal(ReadBytes(pay), &body)) velp::fuzz::Broken("the record as written");
    fs::remove(pay);
  }

  std::string dir;
  velp::Site site;
  velp::ScopedSite* installed = nullptr;
  std::vector<std::pair<std::string, std::string>> files;
  std::string pay;
  std::string body;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PaySite site;
  for (const auto& [name, bytes] : site.files) WriteBytes(name, bytes);
  fs::remove("a.JNL.torn");
  std::string body = site.body;
  size_t at = 0;
  for (; at + 3 <= size; at += 3) {
    const size_t offset = (static_cast<size_t>(data[at]) << 8 | data[at + 1]) % (body.size() + 1);
    if (offset < body.size()) body[offset] = static_cast<char>(data[at + 2]);
  }
  if (at < size) body.resize(std::min(body.size(), static_cast<size_t>(data[at]) * 16));
  WriteBytes(site.pay, velp::redo::Seal(body));
  try {
    velp::RecordFile tab = velp::OpenTabFile("c:\\PROD\\tab1.chk");
    tab.Close();
  } catch (const velp::Error&) {
    // refused, and left beside the tab
  }
  const std::string tape = ReadBytes("a.TAP");
  const std::string tab = ReadBytes("PROD/tab1.chk");
  if (tape.size() % R::kSize != 0 || tab.size() % R::kSize != 0) {
    velp::fuzz::Broken("a file of the site no longer whole records");
  }
  if (tape.size() != site.files[0].second.size()) velp::fuzz::Broken("the tape grew");
  for (const auto& e : fs::directory_iterator(site.dir)) {
    const std::string name = e.path().filename().string();
    if (name != "a.TAP" && name != "a.JNL" && name != "a.JNL.torn" && name != "stat.dat" &&
        name != "Tables.dat" && name != "PROD") {
      velp::fuzz::Broken("a file the site does not hold was written");
    }
  }
  fs::remove(site.pay);
  return 0;
}
