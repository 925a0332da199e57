// velp_bench_data: writes the files the benchmark script measures the programs on.
//
//   velp_bench_data tape FILE N   a register tape of N records: the tape-opening record, then
//                                 lines of checks rung from a bar's products
//   velp_bench_data tab FILE N    a tab file of N lines, no two of which merge
//   velp_bench_data year DIR D N  the tapes of D business days from 1 January 2026 in
//                                 DIR/tapes, N lines each, each with its journal (the tape's
//                                 opening and a cash tender for each check, linked to the
//                                 journal before), and DIR/stat.dat naming the last with every
//                                 check of it ended
//   velp_bench_data check DIR     one more check of three lines on the current tape of DIR,
//                                 ended (stat.dat's count and check number move on, its tender
//                                 is in the journal)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/tools/bench_tapes.h"
#include "shared/base/errors.h"
#include "shared/io/site.h"
#include "shared/records/journal.h"
#include "shared/records/journal_record.h"
#include "shared/records/status_record.h"

namespace {

using velp::bench::R;

bool WriteRecords(const char* path, const std::vector<R>& records) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  for (const R& r : records) std::fwrite(r.bytes.data(), 1, r.bytes.size(), f);
  return std::fclose(f) == 0;
}

std::vector<R> ReadRecords(const std::string& path) {
  std::vector<R> records;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return records;
  R r;
  while (std::fread(r.bytes.data(), 1, r.bytes.size(), f) == r.bytes.size()) records.push_back(r);
  std::fclose(f);
  return records;
}

bool WriteStatus(const std::string& dir, const std::string& tape, long count, int check) {
  velp::StatusRecord status;
  status.SetText(velp::StatusRecord::kTapeName, tape);
  status.SetInt(velp::StatusRecord::kRecordCount, static_cast<double>(count));
  status.SetInt(velp::StatusRecord::kCheckNumber, check);
  FILE* f = std::fopen((dir + "/stat.dat").c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(status.bytes.data(), 1, status.bytes.size(), f);
  return std::fclose(f) == 0;
}

constexpr velp::LocalTime kClosed{2026, 1, 1, 23, 0, 0};

velp::JournalEntry Tender(int check, int64_t cents) {
  return velp::JournalEntry(velp::JournalKind::kCashSaleTender)
      .Operator(2)
      .Check(check)
      .Amount(cents)
      .Text("CASH");
}

// The journal of the tape `tape` (a path), linked to that of `previous` ("" for none): its
// opening, then the tender of each check in one step, so a day costs two syncs to make.
void WriteJournal(const std::string& tape, const std::string& previous,
                  const std::vector<R>& records) {
  const velp::JournalEntry opened =
      velp::JournalEntry(velp::JournalKind::kTapeOpened).Operator(1).Amount(15000).Text("tape");
  velp::Journal journal = std::move(
      velp::Journal::Create(tape, previous, "BENCH 1", kClosed, std::span(&opened, 1)).journal);
  std::vector<velp::JournalEntry> tenders;
  double due = 0;
  for (size_t i = 1; i < records.size(); ++i) {
    due += records[i].Decimal(R::kAmount);
    const bool last = i + 1 == records.size() ||
                      records[i + 1].Int(R::kCheckNumber) != records[i].Int(R::kCheckNumber);
    if (!last) continue;
    tenders.push_back(Tender(records[i].Int(R::kCheckNumber), velp::CentsOf(due)));
    due = 0;
  }
  journal.Append(velp::JournalStep(tenders, "BENCH 1", kClosed));
}

// The tapes of `days` days of 2026 from 1 January, `lines` lines each, the last current.
int WriteYear(const std::string& dir, int days, long lines) {
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const std::vector<R> tape = velp::bench::Tape(lines + 1);
  std::string last;
  std::string previous;
  for (int d = 0, month = 0, day = 1; d < days && month < 12; ++d) {
    char name[32];
    std::snprintf(name, sizeof name, "a%02d%02d26.TAP", month + 1, day);
    last = name;
    if (!WriteRecords((dir + "/tapes/" + name).c_str(), tape)) {
      std::perror(name);
      return 1;
    }
    WriteJournal(dir + "/tapes/" + name, previous, tape);
    previous = dir + "/tapes/" + name;
    if (++day > kMonthDays[month]) {
      day = 1;
      ++month;
    }
  }
  const int check = tape.back().Int(R::kCheckNumber) + 1;
  return WriteStatus(dir, last, static_cast<long>(tape.size()), check) ? 0 : 1;
}

// One more check of three lines on the current tape, and stat.dat moved past it.
int AddCheck(const std::string& dir) {
  FILE* f = std::fopen((dir + "/stat.dat").c_str(), "rb");
  velp::StatusRecord status;
  if (f == nullptr || std::fread(status.bytes.data(), 1, status.bytes.size(), f) != 15) {
    std::perror("stat.dat");
    return 1;
  }
  std::fclose(f);
  std::string tape = status.Text(velp::StatusRecord::kTapeName);
  tape.erase(tape.find_last_not_of(' ') + 1);
  const std::string path = dir + "/tapes/" + tape;
  std::vector<R> records = ReadRecords(path);
  const int check = status.Int(velp::StatusRecord::kCheckNumber);
  for (int i = 0; i < 3; ++i) {
    records.push_back(velp::bench::Line(velp::bench::kProducts[i], 1, check, 0, 2, 1000));
  }
  if (!WriteRecords(path.c_str(), records)) {
    std::perror(path.c_str());
    return 1;
  }
  double due = 0;
  for (size_t i = records.size() - 3; i < records.size(); ++i) {
    due += records[i].Decimal(R::kAmount);
  }
  velp::Journal(*velp::Journal::Open(path))
      .Append(velp::JournalStep({Tender(check, velp::CentsOf(due))}, "BENCH 1", kClosed));
  return WriteStatus(dir, tape, static_cast<long>(records.size()), check + 1) ? 0 : 1;
}

int Run(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "year") == 0) {
    return WriteYear(argv[2], std::atoi(argv[3]), std::atol(argv[4]));
  }
  if (argc == 3 && std::strcmp(argv[1], "check") == 0) return AddCheck(argv[2]);
  if (argc != 4) {
    std::fprintf(stderr, "usage: velp_bench_data tape|tab FILE N | year DIR DAYS N | check DIR\n");
    return 2;
  }
  const long n = std::atol(argv[3]);
  const bool tape = std::strcmp(argv[1], "tape") == 0;
  if ((!tape && std::strcmp(argv[1], "tab") != 0) || n < 1 || (!tape && n > 32000)) {
    std::fprintf(stderr, "velp_bench_data: tape N >= 1, or tab N of 1 to 32000\n");
    return 2;
  }
  if (!WriteRecords(argv[2], tape ? velp::bench::Tape(n) : velp::bench::DistinctTab(n))) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The journals' files are the site's: DIR is its directory.
  velp::Site site;
  if (argc >= 3 && (std::strcmp(argv[1], "year") == 0 || std::strcmp(argv[1], "check") == 0)) {
    site.directory = argv[2];
    site.drives.Set('C', argv[2]);
  }
  const velp::ScopedSite installed(site);
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velp_bench_data: %s\n", e.what());
    return 1;
  }
}
