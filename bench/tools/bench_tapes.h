// The tapes and tabs the benchmarks measure on: lines of checks rung from a bar's products, the
// same every run.
#ifndef VELP_BENCH_TOOLS_BENCH_TAPES_H_
#define VELP_BENCH_TOOLS_BENCH_TAPES_H_

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "shared/records/checkline_record.h"

namespace velp::bench {

using R = CheckLineRecord;

struct Product {
  const char* name;
  float price;
  char line_class;
};

// Order matters: Line derives the key index and reference number from a product's position, and
// DistinctTab uses only the first eleven entries.
inline constexpr Product kProducts[] = {
    {"Pint", 4.5f, 'B'},         {"Half Pint", 2.6f, 'B'},    {"Lager", 4.2f, 'B'},
    {"Stout", 4.8f, 'B'},        {"Cider", 4.3f, 'B'},        {"House Red", 5.75f, 'W'},
    {"House White", 5.75f, 'W'}, {"Prosecco", 7.25f, 'W'},    {"Gin Tonic", 6.9f, 'L'},
    {"Whisky", 4.95f, 'L'},      {"Vodka Mixer", 5.4f, 'L'},  {"Cola", 2.2f, 'D'},
    {"Lemonade", 2.1f, 'D'},     {"Water", 1.5f, 'D'},        {"Crisps", 1.25f, 'F'},
    {"Burger", 12.5f, 'F'},      {"Fish Chips", 13.95f, 'F'}, {"Nachos", 8.75f, 'F'},
    {"Salad", 9.5f, 'F'},        {"Soup Of Day", 6.25f, 'F'},
};
inline constexpr float kTaxRate = 0.06f;

// A small generator of our own, so every run makes the same lines.
inline uint32_t Next(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  // The lowest bits of such a generator repeat after few steps (bit 0 just alternates), and
  // callers take small remainders, so the low eight are dropped.
  return *state >> 8;
}

// `p` must be an element of kProducts itself, not a copy, because its address gives its index:
// Cola, at index 11, gets key 12 and reference 111.
inline R Line(const Product& p, int quantity, int check, int table, int op, uint32_t minute) {
  R r = R::Initial();
  char stamp[8];
  // The hour runs from 1 to 12 and wraps: minute 719 gives "1259", minute 725 gives "0105".
  std::snprintf(stamp, sizeof stamp, "%02u%02u", 1 + (minute / 60) % 12, minute % 60);
  r.SetText(R::kTimeStamp, stamp);
  r.SetText(R::kAmPm, "p");
  r.SetInt(R::kOperator, op);
  r.SetText(R::kLineClass, std::string(1, p.line_class));
  r.SetInt(R::kProductPage, 1);
  r.SetSingle(R::kKeyIndex, static_cast<float>(1 + (&p - kProducts)));
  r.SetInt(R::kQuantity, quantity);
  const float price = p.price * static_cast<float>(quantity);
  // Rounds the tax to the nearest cent by adding a half and truncating: three Half Pints cost
  // 7.80, 46.8 cents of tax becomes 47, so the amount is 8.27.
  const float tax = static_cast<float>(static_cast<int>(price * kTaxRate * 100 + 0.5f)) / 100;
  r.SetDecimal(R::kPrice, price);
  r.SetDecimal(R::kTax, tax);
  r.SetDecimal(R::kAmount, price + tax);
  r.SetText(R::kRemark, "");
  r.SetText(R::kDescription, p.name);
  r.SetText(R::kReferenceNumber, std::to_string(100 + (&p - kProducts)));
  r.SetText(R::kReferenceFlag, "R");
  r.SetText(R::kCondiment, "");
  r.SetText(R::kSent, "P");
  r.SetText(R::kLineCode, "00");
  r.SetInt(R::kCheckNumber, check % 30000);
  r.SetText(R::kPatron, "1");
  if (table > 0) {
    r.SetInt(R::kTable, table);
  } else {
    r.SetText(R::kTable, "  ");
  }
  r.SetText(R::kReferenceCodes, "010100");
  return r;
}

// `count` includes the opening record, so 100 gives 99 lines, and 0 still gives one record. It
// must not be negative, since reserve would get a huge size.
inline std::vector<R> Tape(long count) {
  std::vector<R> records;
  records.reserve(static_cast<size_t>(count));
  R opening = R::Initial();
  opening.SetText(R::kLineClass, "P");
  opening.SetText(R::kLineCode, "98");
  records.push_back(opening);
  // With a fixed seed, adding, removing or reordering any draw below changes the lines that follow
  // it.
  uint32_t state = 12345;
  int check = 1;
  uint32_t minute = 0;
  while (static_cast<long>(records.size()) < count) {
    // A check of 1 to 8 lines, at a table or a direct sale.
    const int lines = 1 + static_cast<int>(Next(&state) % 8);
    const int table = static_cast<int>(Next(&state) % 30);
    const int op = 1 + static_cast<int>(Next(&state) % 6);
    // The second condition cuts the last check short so that the tape ends at exactly `count`
    // records.
    for (int i = 0; i < lines && static_cast<long>(records.size()) < count; ++i) {
      const Product& p = kProducts[Next(&state) % std::size(kProducts)];
      records.push_back(Line(p, 1 + static_cast<int>(Next(&state) % 4), check, table, op, minute));
    }
    ++check;
    minute += Next(&state) % 3;
  }
  return records;
}

inline std::vector<R> DistinctTab(long lines) {
  std::vector<R> records;
  R header = R::EmptyTabHeader();
  header.SetInt(R::kOperator, 3);
  // One more than the number of records, header included: 1000 lines make 1001 records and store
  // 1002 here.
  header.SetInt(R::kProductPage, static_cast<double>(lines + 2));
  records.push_back(header);
  for (long i = 0; i < lines; ++i) {
    R r = Line(kProducts[i % 11], 1, 0, 7, 3, static_cast<uint32_t>(i));
    char name[24];
    // The line number makes each description different even when the product repeats: "Pint 0",
    // then "Pint 11".
    std::snprintf(name, sizeof name, "%s %ld", kProducts[i % 11].name, i);
    r.SetText(R::kDescription, name);
    r.SetText(R::kSent, "");
    records.push_back(r);
  }
  return records;
}

}  // namespace velp::bench

#endif  // VELP_BENCH_TOOLS_BENCH_TAPES_H_
