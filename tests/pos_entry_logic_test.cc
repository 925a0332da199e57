// The arithmetic and the record rules of item entry, apart from any screen or file: prices,
// rounding, tax, time stamps, the special price amount entry, typed numbers, shots and the
// tab header check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pos/entry/amount_entry.h"
#include "pos/entry/line_records.h"
#include "pos/entry/modifier_pages.h"
#include "pos/entry/pricing.h"
#include "pos/entry/tab_file.h"
#include "pos/entry/typed_number.h"
#include "shared/base/clock.h"
#include "shared/base/numtext.h"
#include "shared/records/business_day.h"

namespace velp::pos_test {
namespace {

using pos::AmountEntry;

// Prices are compared as the text a record holds: a leading space for the sign and no zero before
// the point, so 0.27 is " .27".
TEST(PosEntryPricing, LinePrices) {
  struct Row {
    const char* name;
    float unit, quantity;
    bool taxable;
    float rounding_unit;
    const char* price;
    const char* tax;
    const char* amount;
    float quantity_field;
    const char* line_code;
  };
  // The second row traced: 2.15 times 0.5 is 1.075, its 6% tax is .0645, and only then is the
  // price rounded up to 1.25, giving 1.3145. Taxing the rounded price would give .075.
  const Row rows[] = {
      {"quantity 3 of a taxed 1.50", 1.5f, 3, true, 0.25f, " 4.5", " .27", " 4.77", 3, "00"},
      {"minus quantity rounds up, tax on the unrounded price", 2.15f, 0.5f, true, 0.25f, " 1.25",
       " .0645", " 1.3145", 1, "02"},
      {"rounding unit 0 leaves it", 2.15f, 0.5f, true, 0, " 1.075", " .0645", " 1.1395", 1, "02"},
      {"quantity 0", 1.5f, 0, true, 0.25f, " 0", " 0", " 0", 0, "00"},
      {"untaxed", 3, 2, false, 0.25f, " 6", " 0", " 6", 2, "00"},
      {"price field that was no number", 0, 1, true, 0.25f, " 0", " 0", " 0", 1, "00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const pos::PricingRules rules{0.06f, 0.5f, row.rounding_unit};
    const pos::PricedLine p = pos::PriceLine(row.unit, row.quantity, row.taxable, rules);
    EXPECT_EQ(NumberToText(p.price), row.price);
    EXPECT_EQ(NumberToText(p.tax), row.tax);
    EXPECT_EQ(NumberToText(p.amount), row.amount);
    // The record's quantity is a whole number, so a half is stored as 1 and line code 02 tells it
    // from a true 1, which has 00.
    const pos::QuantityFields q = pos::QuantityFieldsOf(row.quantity, rules);
    EXPECT_EQ(q.quantity, row.quantity_field);
    EXPECT_EQ(q.line_code, row.line_code);
  }
}

// Goes up to the next multiple of the unit and leaves exact multiples alone: 1.26 is just over
// five quarters and becomes 1.50, while 1.25 and 0 stay.
TEST(PosEntryPricing, RoundUpForFraction) {
  struct Row {
    float price, unit, rounded;
  };
  const Row rows[] = {{1.10f, 0.25f, 1.25f}, {1.25f, 0.25f, 1.25f},  {1.26f, 0.25f, 1.5f},
                      {1.00f, 0.25f, 1.00f}, {1.075f, 0.25f, 1.25f}, {0.5f, 1, 1},
                      {0, 0.25f, 0}};
  for (const Row& row : rows) {
    EXPECT_FLOAT_EQ(pos::RoundUpForFraction(row.price, row.unit), row.rounded)
        << row.price << " to " << row.unit;
  }
}

// The marker changes to p at 13:00, not at noon. With the time switched off the stamp is still
// four characters, all blank, so the field keeps its width.
TEST(PosEntryTimeStamp, HourMinuteAndMarker) {
  auto at = [](int hour, int minute) { return LocalTime{.hour = hour, .minute = minute}; };
  EXPECT_EQ(MakeTimeStamp(at(9, 5), "Y").stamp, "0905");
  EXPECT_EQ(MakeTimeStamp(at(9, 5), "Y").am_pm, 'a');
  EXPECT_EQ(MakeTimeStamp(at(12, 59), "Y").am_pm, 'a');
  EXPECT_EQ(MakeTimeStamp(at(13, 0), "Y").am_pm, 'p');
  EXPECT_EQ(MakeTimeStamp(at(23, 59), "Y").stamp, "2359");
  EXPECT_EQ(MakeTimeStamp(at(14, 5), "N").stamp, "    ");
  EXPECT_EQ(MakeTimeStamp(at(14, 5), "N").am_pm, 'p') << "the marker even without the time";
}

TEST(PosEntryAmountEntry, RestartsAtTheSecondPointAndTheSeventhCharacter) {
  struct Row {
    const char* typed;
    const char* text;
    bool restarted_last;
  };
  // The character that forces a restart is dropped too: in 1.2.3 the second point empties the text
  // and the 3 begins a new one. Six characters fit and the seventh restarts. A letter is skipped
  // without a restart.
  const Row rows[] = {
      {"12.5", "12.5", false}, {"1.2.", "", true},    {"123456", "123456", false},
      {"1234567", "", true},   {"1.2.3", "3", false}, {"..", "", true},
      {"1a2", "12", false},    {"9999999", "", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    AmountEntry entry(pos::kSpecialAmountWidth);
    // Overwritten at each character, so the flag in the table speaks of the last one only; 1.2.3
    // restarts on the way but ends false.
    AmountEntry::Step last = AmountEntry::Step::kIgnored;
    for (const char* c = row.typed; *c; ++c) last = entry.Feed(*c);
    EXPECT_EQ(entry.text(), row.text);
    EXPECT_EQ(last == AmountEntry::Step::kRestarted, row.restarted_last);
  }
  AmountEntry entry(pos::kSpecialAmountWidth);
  for (char c : std::string("2.50")) entry.Feed(c);
  EXPECT_FLOAT_EQ(entry.Value(), 2.5f);
}

// The limit itself is accepted. Zero is refused for a coupon as well, although a coupon has no
// upper limit.
TEST(PosEntryAmountEntry, LimitAndZero) {
  EXPECT_TRUE(pos::SpecialAmountAccepted(25, false, 25));
  EXPECT_FALSE(pos::SpecialAmountAccepted(30, false, 25));
  EXPECT_TRUE(pos::SpecialAmountAccepted(30, true, 25)) << "a coupon has no limit";
  EXPECT_TRUE(pos::SpecialAmountAccepted(30, true, 0));
  EXPECT_FALSE(pos::SpecialAmountAccepted(0, false, 25));
  EXPECT_FALSE(pos::SpecialAmountAccepted(0, true, 25));
}

// Blanks around the number are allowed, but anything else left over refuses the whole text. This
// is stricter than a product's price field, where a leading number is enough.
TEST(PosEntryTypedNumber, WholeTextMustBeANumber) {
  struct Row {
    const char* text;
    bool number;
    float value;
  };
  const Row rows[] = {{"2", true, 2},     {" 9.99 ", true, 9.99f}, {"-1", true, -1},
                      {".5", true, 0.5f}, {"", false, 0},          {"  ", false, 0},
                      {"abc", false, 0},  {"2x", false, 0},        {"1.2.3", false, 0},
                      {"-", false, 0},    {".", false, 0},         {"1 2", false, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::optional<float> v = pos::ParseTypedNumber(row.text);
    ASSERT_EQ(v.has_value(), row.number);
    if (v) {
      EXPECT_FLOAT_EQ(*v, row.value);
    }
  }
}

TEST(PosEntryShot, PriceAndQuantityField) {
  // The added price is multiplied by the count before tax: 3 + 1.5 is 4.5 here, and 3 + 2 times
  // 1.5 is 6 below.
  pos::PricedLine shot = pos::PriceShot(3, 1.5f, 1, true, 0.06f);
  EXPECT_EQ(NumberToText(shot.price), " 4.5");
  EXPECT_EQ(NumberToText(shot.tax), " .27");
  EXPECT_EQ(NumberToText(shot.amount), " 4.77");
  shot = pos::PriceShot(3, 1.5f, 2, false, 0.06f);
  EXPECT_EQ(NumberToText(shot.price), " 6");
  EXPECT_EQ(shot.tax, 0);

  struct Row {
    const char* name;
    float next;
    int level;
    bool direct;
    float stored, field;
  };
  // In a direct sale the typed quantity replaces the stored 5, level 4 adds one, and a result of 0
  // or 10 becomes 1. A tab line keeps its 5 unless 0 was typed, which gives 1.
  const Row rows[] = {
      {"direct, level 3", 1, 3, true, 5, 1},
      {"direct, level 4 adds one", 1, 4, true, 5, 2},
      {"direct, 9 at level 4 is 1", 9, 4, true, 5, 1},
      {"direct, 0 is 1", 0, 3, true, 5, 1},
      {"direct, 3 typed", 3, 3, true, 5, 3},
      {"tab keeps the stored quantity", 1, 4, false, 5, 5},
      {"tab, 0 typed", 0, 3, false, 5, 1},
      {"tab, 9 typed", 9, 3, false, 5, 5},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(pos::ShotQuantityField(row.next, row.level, row.direct, row.stored), row.field)
        << row.name;
  }
}

TEST(PosEntryShot, MarksTheLine) {
  CheckLineRecord line = CheckLineRecord::Blank();
  line.SetText(CheckLineRecord::kDescription, "A Very Long Beer Name");
  line.SetText(CheckLineRecord::kTax, " .18");
  // The description is cut to 18 characters so that the two of the suffix fill the remark's 20.
  // The line is passed as untaxed, so the .3 in the new price is left out of its tax field.
  std::string remark = pos::MakeShotLine(line, 4, {5, 0.3f, 5.3f}, false, 2);
  EXPECT_EQ(remark, "A Very Long Beer N R");
  EXPECT_EQ(line.Text(CheckLineRecord::kRemark), "A Very Long Beer N R");
  EXPECT_EQ(line.Text(CheckLineRecord::kTax), " .18    ") << "untaxed: the tax stays";
  EXPECT_EQ(line.Text(CheckLineRecord::kSent), "SHOT  ");
  EXPECT_EQ(line.Text(CheckLineRecord::kLineCode), "07");
  EXPECT_EQ(line.Int(CheckLineRecord::kQuantity), 2);
}

TEST(PosEntryModifiers, ClassesAndCategories) {
  EXPECT_EQ(pos::ModifierCategory("B"), 1);
  EXPECT_EQ(pos::ModifierCategory("d"), 2);
  EXPECT_EQ(pos::ModifierCategory("F"), 3);
  EXPECT_EQ(pos::ModifierCategory("m"), 4);
  EXPECT_EQ(pos::ModifierCategory("S"), 0);
  EXPECT_EQ(pos::ModifierCategory("Z"), 0);
  EXPECT_EQ(pos::ModifierCategory(""), 0);
  // Letter case must not matter, because a tab writes the class of its lines in lower case and a
  // direct sale in upper case.
  EXPECT_TRUE(pos::ModifierMatches("f", "F"));
  EXPECT_TRUE(pos::ModifierMatches("F", "f"));
  EXPECT_FALSE(pos::ModifierMatches("D", "f"));
  EXPECT_FALSE(pos::ModifierMatches("T", "F")) << "a text row is no modifier";
  EXPECT_FALSE(pos::ModifierMatches(" ", "f"));
}

// Record 1 is the header, so the next free record runs from 2 to one past the last record. In a
// file of 2 records, 3 appends, 4 would leave a gap, and 1 would overwrite the header. A value
// well inside the file is sound, as after a void.
TEST(PosEntryTabHeader, NextFreeRecordWithinTheFile) {
  struct Row {
    int next_free;
    long records;
    bool sound;
  };
  const Row rows[] = {{2, 1, true},  {3, 2, true},   {2, 5, true},  {1, 1, false},
                      {0, 1, false}, {-4, 3, false}, {4, 2, false}, {3, 1, false}};
  for (const Row& row : rows) {
    CheckLineRecord header = CheckLineRecord::EmptyTabHeader();
    // In a tab header the product page field holds the number of the next free record.
    header.SetInt(CheckLineRecord::kProductPage, row.next_free);
    EXPECT_EQ(pos::TabHeaderSound(header, row.records), row.sound)
        << row.next_free << " in " << row.records;
  }
}

}  // namespace
}  // namespace velp::pos_test
