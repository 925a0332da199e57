// velp_demo_evening: an evening rung on a copy of the demo site, the day the manual's picture
// of the report's page shows. The drawer opens with 150.00 at 17:00 on the tape stat.dat
// names; checks of the demo's home-page products follow until half past one, most of them
// between eight and ten, priced and written as the station prices and writes its lines (its
// Tax Rate, its tape append), each with its tender in the tape's journal: a sale without a
// table in cash, a tab by card or cash, now and then with a tip. A cash out, an overring, a
// cancelled pint, a voided entry, a quantity change and a drawer opened without a sale come in
// between, journaled as the station journals them, and two tables are left with open tabs.
// The same evening every run.
//
//   velp_demo_evening SITE_DIR      (run without VELP_DRIVE_C, so drive C is SITE_DIR)
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pos/day/day_records.h"
#include "pos/entry/line_records.h"
#include "pos/entry/pricing.h"
#include "setup/parser.h"
#include "shared/base/clock.h"
#include "shared/base/errors.h"
#include "shared/io/recordfile.h"
#include "shared/io/site.h"
#include "shared/records/journal.h"
#include "shared/records/product_record.h"
#include "shared/records/status_file.h"
#include "shared/records/tab_file.h"
#include "shared/records/tape.h"

namespace {

using velp::CheckLineRecord;
using velp::JournalEntry;
using velp::ProductRecord;
using R = CheckLineRecord;
using K = velp::JournalKind;

struct Product {
  ProductRecord record;
  int key = 0;  // key index on the home page
};

// A small generator of our own, so every run rings the same evening.
uint32_t Next(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

velp::TimeStamp Stamp(int hour, int minute) {
  char text[24];
  std::snprintf(text, sizeof text, "%02d%02d", hour, minute);
  return {text, hour >= 13 ? 'p' : 'a'};
}

// The moment of hh:mm of the business day of 23 December 2026, which runs to 05:00 the next.
velp::LocalTime At(int hour, int minute) { return {2026, 12, hour < 5 ? 24 : 23, hour, minute, 0}; }

int64_t Cents(float amount) { return std::llround(static_cast<double>(amount) * 100); }

std::vector<Product> HomePage() {
  const velp::RecordFile file =
      velp::RecordFile::Open(velp::kProductFileName, ProductRecord::kSize, velp::OpenOptions{});
  std::vector<Product> products;
  for (int key = 1; key <= 26; ++key) {
    Product p;
    p.key = key;
    if (!file.Read(ProductRecord::RecordOf(0, key), p.record.bytes)) break;
    if (velp::pos::IsItemClass(p.record.Text(ProductRecord::kClass))) products.push_back(p);
  }
  return products;
}

class Evening {
 public:
  Evening(const velp::SetupBlock& setup, std::vector<Product> products, velp::RecordFile tape,
          velp::Journal journal)
      : rules_{setup.tax_rate, setup.minus_quantity, setup.rounding_unit},
        station_(setup.station_name),
        products_(std::move(products)),
        tape_(std::move(tape)),
        journal_(std::move(journal)) {}

  // One line of `p` for `quantity`, as the station rings it; at a table the tab's line.
  CheckLineRecord Line(const Product& p, int quantity, int op, velp::TimeStamp stamp,
                       int table) const {
    CheckLineRecord r = CheckLineRecord::Initial();
    const velp::pos::PricedLine priced = velp::pos::PriceLine(
        static_cast<float>(p.record.Decimal(ProductRecord::Price(1))), static_cast<float>(quantity),
        p.record.Text(ProductRecord::kTaxable) == "Y", rules_);
    velp::pos::FillProductLine(r, p.record, {0, p.key}, priced,
                               velp::pos::QuantityFieldsOf(static_cast<float>(quantity), rules_),
                               {stamp, op}, table == 0);
    if (table != 0) r.SetInt(R::kTable, table);
    return r;
  }

  // A check of one to four lines at hh:mm, paid: its lines on the tape, its tender in the
  // journal (a cash sale's, or a tab's read back from the PAYMENT window), the number moved on.
  void Check(int hour, int minute) {
    const int op = kSellers[Next(&state_) % 4];
    const int table = Next(&state_) % 3 == 0 ? static_cast<int>(1 + Next(&state_) % 20) : 0;
    const int lines = 1 + static_cast<int>(Next(&state_) % 4);
    float total = 0;
    for (int i = 0; i < lines; ++i) {
      const Product& p = Pick(hour);
      const int quantity = Next(&state_) % 5 == 0 ? 2 : 1;
      CheckLineRecord line = Line(p, quantity, op, Stamp(hour, minute), table);
      total += static_cast<float>(line.Decimal(R::kAmount));
      velp::AppendToTape(tape_, line, check_);
    }
    const int64_t due = Cents(total);
    if (table == 0) {
      Journal(
          hour, minute,
          {JournalEntry(K::kCashSaleTender).Operator(op).Check(check_).Amount(due).Text("CASH")});
    } else {
      static constexpr const char* kTenders[] = {"VISA", "M/C", "VISA", "CASH", "AMEX"};
      const char* tender = kTenders[Next(&state_) % 5];
      const int64_t tip =
          tender[0] != 'C' && Next(&state_) % 2 == 0 ? 100 + 50 * (Next(&state_) % 5) : 0;
      Journal(hour, minute,
              {JournalEntry(K::kTabPayment)
                   .Operator(op)
                   .Check(check_)
                   .Table(table)
                   .Amount(due)
                   .Tendered(due + tip)
                   .Tip(tip)
                   .Text(tender)});
    }
    check_ = velp::NextCheckNumber(check_);
  }

  // A line that is no sale (a cash out, an overring, a line cancelled), on the tape.
  void Append(CheckLineRecord line) { velp::AppendToTape(tape_, line, check_); }

  // One event's records, in one step of the journal, at hh:mm.
  void Journal(int hour, int minute, std::initializer_list<JournalEntry> entries) {
    journal_.Append(velp::JournalStep(entries, station_, At(hour, minute)));
  }

  int check() const { return check_; }
  const std::vector<Product>& products() const { return products_; }

 private:
  static constexpr int kSellers[] = {2, 3, 4, 6};

  // Drinks all evening, food more often before nine.
  const Product& Pick(int hour) {
    for (;;) {
      const Product& p = products_[Next(&state_) % products_.size()];
      const bool food = p.record.Text(ProductRecord::kClass) == "f";
      if (!food || hour < 21 || Next(&state_) % 4 == 0) return p;
    }
  }

  velp::pos::PricingRules rules_;
  std::string station_;
  std::vector<Product> products_;
  velp::RecordFile tape_;
  velp::Journal journal_;
  uint32_t state_ = 20261223;
  int check_ = 1;
};

void WriteTab(const Evening& evening, int table, int op, const std::vector<int>& picks,
              velp::TimeStamp stamp) {
  const std::string name = velp::TabFileName("c:\\PROD\\", static_cast<float>(table));
  velp::RecordFile tab = velp::OpenTabFile(name, true);
  CheckLineRecord header = CheckLineRecord::EmptyTabHeader();
  tab.Write(1, header.bytes);
  CheckLineRecord buffer;
  for (int pick : picks) {
    const Product& p = evening.products()[static_cast<size_t>(pick) % evening.products().size()];
    const CheckLineRecord line = evening.Line(p, 1, op, stamp, table);
    velp::AppendTabLine(tab, buffer, true, static_cast<float>(op),
                        [&](CheckLineRecord& r) { r = line; });
  }
  tab.Close();
}

void RingEvening() {
  const velp::setup::ParseResult setup = velp::setup::ParseSetupFile();
  if (setup.failure) throw std::runtime_error(setup.failure->Message());
  std::vector<Product> products = HomePage();
  if (products.empty()) throw std::runtime_error("ProdDB.DAT: no products on the home page");
  velp::StatusRecord status = velp::ReadStatus();
  std::string tape_name = status.Text(velp::StatusRecord::kTapeName);
  tape_name.erase(tape_name.find_last_not_of(std::string(" \0", 2)) + 1);
  const std::string tape_path = setup.block.tape_path + tape_name;

  velp::InitialiseTape(tape_path, velp::pos::TapeOpeningRecord(Stamp(17, 0), 1, 150));
  const JournalEntry opened[] = {
      JournalEntry(K::kTapeOpened).Operator(1).Amount(15000).Text(tape_name)};
  velp::Journal journal = std::move(
      velp::Journal::Create(tape_path, "", setup.block.station_name, At(17, 0), opened).journal);
  velp::WriteStatus(velp::NewTapeStatus(tape_name));
  Evening evening(setup.block, std::move(products), velp::OpenTape(tape_path), std::move(journal));
  // Checks per hour of the business day, from 17:00 to 01:59, and what else happened.
  const int hours[] = {17, 18, 19, 20, 21, 22, 23, 0, 1};
  const int checks[] = {3, 5, 8, 11, 13, 9, 6, 3, 2};
  for (size_t h = 0; h < std::size(hours); ++h) {
    for (int c = 0; c < checks[h]; ++c) {
      const int minute = (c * 60 + 7) / checks[h];
      if (hours[h] == 20 && c == 2) {  // a trainee's entry of two lines voided with Esc
        evening.Journal(
            20, 9,
            {JournalEntry(K::kVoid).Operator(6).Check(evening.check()).Amount(1378).Quantity(2),
             JournalEntry(K::kVoidLine)
                 .Operator(6)
                 .Check(evening.check())
                 .Quantity(1)
                 .Amount(689)
                 .Text("Nachos"),
             JournalEntry(K::kVoidLine)
                 .Operator(6)
                 .Check(evening.check())
                 .Quantity(1)
                 .Amount(689)
                 .Text("Nachos")});
      }
      evening.Check(hours[h], minute);
      if (hours[h] == 20 && c == 5) {
        evening.Append(velp::pos::CashTransactionRecord(velp::pos::kCashOut, Stamp(20, 31), 2, 40,
                                                        "Float to the safe"));
        evening.Journal(
            20, 31, {JournalEntry(K::kCashOut).Operator(2).Amount(4000).Text("Float to the safe")});
      }
      if (hours[h] == 21 && c == 3) {
        evening.Journal(21, 18,
                        {JournalEntry(K::kQuantityChange)
                             .Operator(4)
                             .Check(evening.check())
                             .Quantity(1)
                             .NewQuantity(3)
                             .Amount(477)
                             .NewAmount(1431)
                             .Text("Pint Lager")});
      }
      if (hours[h] == 21 && c == 6) {
        CheckLineRecord pint = evening.Line(evening.products()[0], 1, 3, Stamp(21, 29), 0);
        velp::MarkCancelled(pint);
        evening.Append(pint);
        evening.Journal(21, 29,
                        {JournalEntry(K::kCancel)
                             .Operator(3)
                             .Check(evening.check())
                             .Quantity(1)
                             .Amount(Cents(static_cast<float>(pint.Decimal(R::kAmount))))
                             .Text("Pint Lager")});
      }
      if (hours[h] == 21 && c == 9) {
        evening.Journal(
            21, 50, {JournalEntry(K::kDrawerKick).Operator(6).Reason(velp::DrawerReason::kNoSale)});
      }
      if (hours[h] == 22 && c == 2) {
        evening.Append(velp::pos::CashTransactionRecord(velp::pos::kOverring, Stamp(22, 14), 1,
                                                        4.5f, "Rung twice"));
        evening.Journal(22, 14,
                        {JournalEntry(K::kOverring).Operator(1).Amount(-450).Text("Rung twice")});
      }
    }
  }
  velp::StatusRecord closed = velp::ReadStatus();
  closed.SetInt(velp::StatusRecord::kCheckNumber, evening.check());
  velp::WriteStatus(closed);
  WriteTab(evening, 7, 4, {0, 3, 9}, Stamp(1, 20));
  WriteTab(evening, 12, 3, {1, 1}, Stamp(1, 35));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: velp_demo_evening SITE_DIR\n";
    return 2;
  }
  try {
    if (chdir(argv[1]) != 0) velp::ThrowErrno(errno, argv[1], true);
    const velp::SystemClock clock;
    const velp::Site site = velp::Site::FromEnvironment(clock);
    const velp::ScopedSite installed(site);
    RingEvening();
  } catch (const std::exception& e) {
    std::cerr << velp::FailureReport("velp_demo_evening", e) << "\n";
    return 1;
  }
  return 0;
}
