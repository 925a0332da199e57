// Item entry's rooms in the two forms a sale takes: a direct sale, whose lines go to the register
// tape at once, and a sale onto table 1, whose lines go to its tab file. Each test runs in both
// forms; what one form alone does (the tape's count and the totals panel of a direct sale, the
// header of a tab) is checked beside what both do. Records compared byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shared/screen/keys.h"
#include "shared/screen/screen.h"
#include "tests/pos_entry_fixture.h"
#include "tests/support/line_record.h"

namespace velp::pos_test {
namespace {

struct SaleForm {
  const char* name;
  bool direct;
};

void PrintTo(const SaleForm& form, std::ostream* os) { *os << form.name; }

class PosEntryFormTest : public PosEntryFixture, public ::testing::WithParamInterface<SaleForm> {
 protected:
  bool direct() const { return GetParam().direct; }

  // The keys that begin the sale: none for a direct sale, table 1 for a tab.
  std::vector<std::string> Open() const { return direct() ? std::vector<std::string>{} : kTable1; }

  // Record n of the file the sale's lines go to: record 1 is the tape's opening record or the
  // tab's header.
  std::string SaleRecord(long n) { return direct() ? TapeRecord(n) : RecordAt(Tab(1), n); }

  // Product `key`'s line rung once, and a line as this form writes it.
  ProductLine Product(char key) const { return Rung(key, direct()); }
  std::string Written(const ProductLine& line) const {
    return direct() ? ProductLineBytes(line) : TabLineBytes(line);
  }

  // The site's sales begun anew (a new tape, no tab for table 1) and the station started again.
  void Afresh(const SetupBlock& block) {
    EndStation();
    site.WriteNewTape();
    site.RemoveFile("PROD/tab1.chk");
    Restart(block);
  }
  void Afresh() { Afresh(site.setup()); }

  // `text` on a row of the line list, blank to its 39 columns.
  static std::string ListRow(const std::string& text) {
    return text + std::string(39 - text.size(), ' ');
  }

  const std::string unused_ = testing::RecordBytes(CheckLineRecord::Initial());
};

TEST_P(PosEntryFormTest, AProductRingsItsLine) {
  Ring(Join({Open(), {"3", "a"}}));
  ProductLine pint = Product('a');
  pint.quantity = 3;
  pint.price = " 4.5";
  pint.tax = " .27";
  pint.amount = " 4.77";
  EXPECT_EQ(SaleRecord(2), Written(pint));
  EXPECT_EQ(Shown(8, 6, 39), "  3 Pint" + std::string(23, ' ') + "   4.50 ");
  EXPECT_EQ(st().entry.quantity, 1) << "the quantity goes back to 1";
  if (direct()) {
    EXPECT_EQ(TapeCount(), 2);
    EXPECT_EQ(Shown(4, 67, 7), "   4.50");
    EXPECT_EQ(Shown(5, 67, 7), "   0.27");
    EXPECT_EQ(Shown(6, 67, 7), "   4.77");
    EXPECT_EQ(Shown(8, 66, 8), "    4.77");
    EXPECT_EQ(TapeRecord(3), unused_) << "nothing else written";
  } else {
    EXPECT_EQ(Tab(1), TabHeaderBytes(3, 3) + Written(pint)) << "the first line makes the tab";
    EXPECT_EQ(TapeCount(), 1) << "nothing went to the tape";
    EXPECT_EQ(Shown(8, 66, 8), std::string(8, ' ')) << "a tab shows no running total";
  }
}

TEST_P(PosEntryFormTest, FractionalQuantitiesAndQuantityZero) {
  struct Row {
    const char* name;
    float rounding_unit;
    std::vector<std::string> keys;
    ProductLine line;
    std::string shown;  // the line list's last row, where the test looks at it
  };
  auto chips = [&](const char* price, const char* amount, const char* code, int16_t q) {
    return ProductLine{.line_class = direct() ? "F" : "f",
                       .key_index = 3,
                       .quantity = q,
                       .price = price,
                       .tax = q == 0 ? " 0" : " .0645",
                       .amount = amount,
                       .description = "Chips",
                       .reference_number = "201",
                       .line_code = code,
                       .reference_codes = "030600"};
  };
  ProductLine free_pint = Product('a');
  free_pint.quantity = 0;
  free_pint.price = free_pint.tax = free_pint.amount = " 0";
  const std::string insert = ExtendedKey(scan::kInsert);
  const Row rows[] = {
      {"minus quantity rounded up", 0.25f, {"-", "c"}, chips(" 1.25", " 1.3145", "02", 1), ""},
      {"rounding unit 0 leaves it", 0, {"-", "c"}, chips(" 1.075", " 1.1395", "02", 1), ""},
      {"Insert rings a line of price 0",
       0.25f,
       {insert, "c"},
       chips(" 0", " 0", "00", 0),
       ListRow("    Chips")},
      {"Insert on a product with a reference flag",
       0.25f,
       {insert, "a"},
       free_pint,
       ListRow("    Pint")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetupBlock block = site.setup();
    block.rounding_unit = row.rounding_unit;
    Afresh(block);
    Ring(Join({Open(), row.keys}));
    EXPECT_EQ(SaleRecord(2), Written(row.line));
    if (direct()) {
      EXPECT_EQ(TapeCount(), 2);
    } else {
      EXPECT_EQ(Tab(1), TabHeaderBytes(3, 3) + Written(row.line));
    }
    if (!row.shown.empty()) {
      EXPECT_EQ(Shown(8, 6, 39), row.shown) << "price 0: the name alone";
    }
  }
}

TEST_P(PosEntryFormTest, SpecialPriceAndCoupon) {
  Ring(Join({Open(), {F(7)}, Type("12.5\r"), {ShiftF(7)}, Type("2\r")}));
  const std::optional<int> table = direct() ? std::nullopt : std::optional<int>(1);
  const std::string special = SpecialLineBytes("S", " 12.5", table);
  const std::string coupon = SpecialLineBytes("U", "-2", table);
  EXPECT_EQ(SaleRecord(2), special);
  EXPECT_EQ(SaleRecord(3), coupon);
  EXPECT_EQ(Shown(8, 52, 5), "TOTAL");
  if (direct()) {
    EXPECT_EQ(TapeCount(), 3);
    EXPECT_EQ(Shown(8, 66, 8), "   10.50");
  } else {
    EXPECT_EQ(Tab(1), TabHeaderBytes(3, 4) + special + coupon);
    EXPECT_EQ(Shown(8, 66, 8), std::string(8, ' ')) << "the amount typed goes once its line is";
  }
}

// F8 cancels the entry's last line where it stands; a second F8 cancels nothing more.
TEST_P(PosEntryFormTest, CancelMarksTheLastLine) {
  Ring(Join({Open(), {"a", F(8), F(8)}}));
  EXPECT_EQ(SaleRecord(2), Cancelled(Written(Product('a'))));
  EXPECT_EQ(SaleRecord(3), direct() ? unused_ : "") << "nothing else written";
  EXPECT_EQ(st().entry.line_count(), 1);
  EXPECT_EQ(Shown(8, 10, 14), "CANCELLED ITEM");
  if (direct()) {
    EXPECT_EQ(TapeCount(), 2);
    EXPECT_EQ(Shown(8, 66, 8), "    0.00");
    EXPECT_EQ(Shown(6, 67, 7), "   0.00");
  } else {
    EXPECT_EQ(SaleRecord(1), TabHeaderBytes(3, 3));
  }

  Afresh();
  Ring(Join({Open(), {"a", "g", F(8)}}));
  EXPECT_EQ(SaleRecord(2), Written(Product('a'))) << "the line before stays";
  EXPECT_EQ(SaleRecord(3), Cancelled(Written(Product('g'))));
  if (direct()) {
    EXPECT_EQ(Shown(4, 67, 7), "   1.50") << "the last line standing";
    EXPECT_EQ(Shown(6, 67, 7), "   1.59");
    EXPECT_EQ(Shown(8, 66, 8), "    1.59");
  }
}

// Esc voids the entry: its lines become unused records and the next line is written over the
// first of them; a tab's next free record moves back and its table is let go.
TEST_P(PosEntryFormTest, VoidDropsTheEntrysLines) {
  Ring(Join({Open(), {"a", "b", "c", kEscKey}}));
  EXPECT_EQ(st().entry.line_count(), 0);
  EXPECT_EQ(SaleRecord(2) + SaleRecord(3) + SaleRecord(4), unused_ + unused_ + unused_)
      << "a voided line never reads as a sale";
  if (direct()) {
    EXPECT_EQ(TapeCount(), 1);
  } else {
    EXPECT_EQ(SaleRecord(1), TabHeaderBytes(3, 2));
    EXPECT_EQ(st().entry.table(), 0);
    EXPECT_EQ(Shown(2, 7, 20), std::string(14, ' ') + "THE TE") << "the banner is gone";
  }
  More(Join({Open(), {"a"}}));
  EXPECT_EQ(SaleRecord(2), Written(Product('a'))) << "written over the first voided";
  if (direct()) {
    EXPECT_EQ(TapeCount(), 2);
  } else {
    EXPECT_EQ(SaleRecord(1), TabHeaderBytes(3, 3));
  }
}

// A shot (`) or a double (=) raises the last line's price in place, once. A direct sale's line
// takes the quantity of the double; a tab line keeps its own.
TEST_P(PosEntryFormTest, AShotRaisesTheLastLineOnce) {
  struct Row {
    const char* name;
    std::string key;
    const char* suffix;
    const char* price;
    const char* tax;
    const char* amount;
    const char* code;
    int16_t direct_quantity;
    const char* price_shown;
    const char* tax_shown;
    const char* total_shown;
  };
  const Row rows[] = {
      {"a shot", "`", " S", " 4.5", " .27", " 4.77", "06", 1, "   4.50", "   0.27", "   4.77"},
      {"a double", "=", " R", " 5", " .3", " 5.3", "07", 2, "   5.00", "   0.30", "   5.30"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Afresh();
    Ring(Join({Open(), {"b", row.key}}));
    ProductLine shot = Product('b');
    shot.quantity = direct() ? row.direct_quantity : 1;
    shot.price = row.price;
    shot.tax = row.tax;
    shot.amount = row.amount;
    shot.remark = "Beer" + std::string(14, ' ') + row.suffix;
    shot.sent = "SHOT";
    shot.line_code = row.code;
    EXPECT_EQ(SaleRecord(2), Written(shot));
    EXPECT_EQ(Shown(8, 10, 20), shot.remark);
    EXPECT_EQ(Shown(8, 37, 7), row.price_shown);
    EXPECT_EQ(backend().presented().at(8, 43).attr, MakeAttribute(4, 0));
    if (direct()) {
      EXPECT_EQ(TapeCount(), 2);
      EXPECT_EQ(Shown(4, 67, 7), row.price_shown);
      EXPECT_EQ(Shown(5, 67, 7), row.tax_shown);
      EXPECT_EQ(Shown(6, 67, 7), row.total_shown);
      EXPECT_EQ(Shown(8, 66, 8), std::string(" ") + row.total_shown);
    }
    More({"`", "="});
    EXPECT_EQ(SaleRecord(2), Written(shot)) << "a line becomes a shot once";
    if (direct()) {
      EXPECT_EQ(Shown(8, 66, 8), std::string(" ") + row.total_shown);
    }
  }
  Afresh();
  Ring(Join({Open(), {"b", "3", "`", "a"}}));
  EXPECT_EQ(SaleRecord(3).substr(14, 2), std::string("\x01\x00", 2))
      << "after the shot the next item rings at quantity 1";
}

// F8 on a modifier line takes the modifier's price and tax back off the line it raised, once.
TEST_P(PosEntryFormTest, ACancelledModifierGivesItsPriceBack) {
  struct Row {
    const char* name;
    std::vector<std::string> keys;
    const char* price;
    const char* tax;
    const char* amount;
    long modifier;  // the record of the cancelled modifier line
    int burger_row;
    const char* burger_shown;
    const char* total_shown;
  };
  const Row rows[] = {
      {"the second of two modifiers",
       {"d", "a", "b", "+", F(8)},
       " 5.5",
       " .33",
       " 5.83",
       4,
       6,
       "   5.50 ",
       "    5.83"},
      {"the only modifier",
       {"d", "a", "+", F(8)},
       " 5",
       " .3",
       " 5.3",
       3,
       7,
       "   5.00 ",
       "    5.30"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Afresh();
    Ring(Join({Open(), row.keys}));
    ProductLine burger = Product('d');
    burger.price = row.price;
    burger.tax = row.tax;
    burger.amount = row.amount;
    EXPECT_EQ(SaleRecord(2), Written(burger)) << "the modifier's price is taken back";
    EXPECT_EQ(SaleRecord(row.modifier).substr(7, 1), "Z");
    EXPECT_EQ(Shown(row.burger_row, 6, 39), "  1 Burger" + std::string(21, ' ') + row.burger_shown);
    if (direct()) {
      EXPECT_EQ(Shown(8, 66, 8), row.total_shown);
    }
    More({F(8)});
    EXPECT_EQ(SaleRecord(2), Written(burger)) << "cancelled once, given back once";
    if (direct()) {
      EXPECT_EQ(Shown(8, 66, 8), row.total_shown);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, PosEntryFormTest,
                         ::testing::Values(SaleForm{"DirectSale", true},
                                           SaleForm{"OnATable", false}),
                         [](const ::testing::TestParamInfo<SaleForm>& form) {
                           return std::string(form.param.name);
                         });

}  // namespace
}  // namespace velp::pos_test
