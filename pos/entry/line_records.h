// The CheckLineRecords item entry writes, field by field. Each builder sets only the fields its
// kind of line sets; the others keep what the record buffer holds (on a tab, the tab header;
// on the tape, the record last written or read through the tape buffer).
#ifndef VELP_POS_ENTRY_LINE_RECORDS_H_
#define VELP_POS_ENTRY_LINE_RECORDS_H_

#include <string>
#include <string_view>

#include "pos/entry/pricing.h"
#include "shared/records/business_day.h"
#include "shared/records/checkline_record.h"
#include "shared/records/product_record.h"

namespace velp::pos {

// Who and when: the same on every kind of line.
struct LineOrigin {
  TimeStamp stamp;
  int operator_number = 0;
};

// Where a product came from: its product page and key index (1-26).
struct ProductKey {
  int product_page = 0;
  int key_index = 0;
};

// True for the classes that can be sold: b, d, f, m in either case.
bool IsItemClass(std::string_view line_class);

// The line of a rung product. A direct sale sets every field but 18 (the class upper-cased,
// patron " ", table two blanks); a tab line sets every field but 18, 20 and 21 (the class as
// stored, patron "1").
void FillProductLine(CheckLineRecord& r, const ProductRecord& product, const ProductKey& key,
                     const PricedLine& price, const QuantityFields& quantity,
                     const LineOrigin& origin, bool direct_sale);

inline constexpr char kSpecialPriceText[] = "Special Price    ";
inline constexpr char kCouponText[] = "Coupon/Comp/Promo";

// A special price ("S", "08", the amount typed) or coupon ("U", "09", minus the amount typed)
// line. Product page and key index are the numbers 0 in both forms. A direct sale writes the
// tax as the text "0" and the table number as two blanks, and leaves field 21; a tab line
// writes the tax as the decimal text of 0 and the table number, and leaves field 21.
void FillSpecialLine(CheckLineRecord& r, bool coupon, float value, const LineOrigin& origin,
                     bool direct_sale, int table);

// A modifier (condiment) line: price, tax and amount " 0", marked a modifier line. Line code is
// left as the buffer holds it (the modified line on the tape, the header on a tab); a direct sale
// leaves the patron and writes two blanks for the table number, a tab line writes patron "1" and
// leaves the table number.
void FillModifierLine(CheckLineRecord& r, const ProductRecord& modifier, const ProductKey& key,
                      const LineOrigin& origin, bool direct_sale);

// What field 7 of a shot line holds. A direct sale writes the quantity for the next item
// (plus 1 for level 4), a tab line keeps `stored`; both write 1 instead when the quantity for
// the next item is below 1 or above 9.
float ShotQuantityField(float next_quantity, int level, bool direct_sale, float stored);

// Marks `r` as a shot of `level` (3: " S", "06"; 4: " R", "07"): price, amount, quantity, the
// tax only for a taxed product, the remark (first 18 characters of the description and the
// suffix) and "SHOT". Returns the remark text.
std::string MakeShotLine(CheckLineRecord& r, int level, const PricedLine& shot, bool taxable,
                         float quantity_field);

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_LINE_RECORDS_H_
