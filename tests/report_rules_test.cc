// The report's small rules where a slip shows in every figure: amounts rounded to cents, a
// check's total as the guest was asked for it, and the business dates of --from, --to and
// tape names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "report/business_date.h"
#include "report/cents.h"
#include "shared/base/numtext.h"

namespace velp::report {
namespace {

TEST(ReportRulesTest, CentsRoundHalvesAwayFromZeroOnTheDecimalDigits) {
  struct Row {
    double amount;
    const char* cents;
  } rows[] = {
      {0, "0.00"},
      {0.5, "0.50"},
      {-0.5, "-0.50"},
      {2.675, "2.68"},
      {-2.675, "-2.68"},
      {-0.004, "0.00"},
      {0.1 + 0.2, "0.30"},
      {1234567.891, "1234567.89"},
      {7.42 + 3.71, "11.13"},
      {-5, "-5.00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cents);
    EXPECT_EQ(Cents(row.amount), row.cents);
  }
}

// A check's total as the windows show it: the single-precision sum through a picture.
TEST(ReportRulesTest, AskedCentsAreTheSingleTotalAsAWindowShowsIt) {
  struct Row {
    const char* name;
    float total;
    int64_t cents;
  } rows[] = {
      {"two pints at 4.452", 4.452f + 4.452f, 890},
      {"a half cent up", 2.675f, 268},
      {"a negative half cent away from zero", -1.005f, -101},
      {"below half a cent", 0.004f, 0},
      {"seven digits", 12345.67f, 1234567},
      {"past seven digits, as the single holds it", 1234567.891f, 123456800},
      {"too wide for any window", 1e20f, 9000000000000000000},
      {"no finite sum", std::numeric_limits<float>::infinity(), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AskedCents(row.total), row.cents);
  }
  EXPECT_EQ(AsSingle(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(AsSingle(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(AsSingle(4.452), 4.452f);
}

// The quick way to a check's cents gives what the window's picture shows, for totals either
// side of every half cent, at the powers of ten where the seven digits move, and for totals
// taken at random (a fixed seed: the same on every run).
TEST(ReportRulesTest, AskedCentsAgreeWithTheWindowsPicture) {
  const auto shown_cents = [](float total) {
    const std::string shown = FormatPicture("################.##", total);
    int64_t cents = 0;
    for (char c : shown) {
      if (c >= '0' && c <= '9') cents = cents * 10 + (c - '0');
    }
    return shown.find('-') != std::string::npos ? -cents : cents;
  };
  std::vector<float> totals;
  for (int64_t c = -1000000; c <= 10000000; c += 211) {
    const float half = static_cast<float>((static_cast<double>(c) + 0.5) / 100);
    for (float t : {half, std::nextafter(half, 0.0f), std::nextafter(half, 1e9f)}) {
      totals.push_back(t);
    }
  }
  for (double p = 1e-4; p <= 1e6; p *= 10) {
    for (float t : {static_cast<float>(p), std::nextafter(static_cast<float>(p), 0.0f),
                    std::nextafter(static_cast<float>(p), 1e9f), static_cast<float>(p * 0.995),
                    static_cast<float>(p * 0.9995), static_cast<float>(p * 0.99995)}) {
      totals.push_back(t);
      totals.push_back(-t);
    }
  }
  std::mt19937 random(26);
  std::uniform_real_distribution<float> any(-200000.0f, 200000.0f);
  for (int i = 0; i < 30000; ++i) totals.push_back(any(random));
  for (float t : totals) {
    ASSERT_EQ(AskedCents(t), shown_cents(t)) << std::hexfloat << t;
  }
}

TEST(ReportRulesTest, BusinessDatesOfOptionsAndTapeNames) {
  struct Row {
    const char* text;
    bool tape_name;  // read as a tape's file name, else as MMDDYY
    std::optional<BusinessDate> date;
  } rows[] = {
      {"122326", false, BusinessDate{2026, 12, 23}},
      {"010170", false, BusinessDate{1970, 1, 1}},
      {"123169", false, BusinessDate{2069, 12, 31}},
      {"123226", false, std::nullopt},
      {"130126", false, std::nullopt},
      {"000126", false, std::nullopt},
      {"1223", false, std::nullopt},
      {"12a326", false, std::nullopt},
      {"b031496.TAP", true, BusinessDate{1996, 3, 14}},
      {"a122326.xxx", true, BusinessDate{2026, 12, 23}},
      {"Z122326", true, BusinessDate{2026, 12, 23}},
      {"old.TAP", true, std::nullopt},
      {"ab122326.TAP", true, std::nullopt},
      {"1122326.TAP", true, std::nullopt},
      {"a1223261.TAP", true, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.tape_name ? TapeDate(row.text) : ParseDate(row.text), row.date);
  }
  EXPECT_EQ((BusinessDate{2026, 12, 23}).Text(), "12-23-26");
  EXPECT_LT((BusinessDate{1999, 12, 31}), (BusinessDate{2000, 1, 1}));
}

}  // namespace
}  // namespace velp::report
