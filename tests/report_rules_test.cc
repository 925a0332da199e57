// The report's small rules where a slip shows in every figure: amounts rounded to cents, and
// the business dates of --from, --to and tape names.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "report/business_date.h"
#include "report/cents.h"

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
