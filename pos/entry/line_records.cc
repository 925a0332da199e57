/*
 * Fills check line records for products, special prices and coupons, modifiers and shots, in a
 * tape form for a direct sale and a tab form otherwise. The fillers stamp the origin and the
 * product key first, then write the fields of their kind of line into the caller's buffer, so what
 * that buffer held beforehand shows through wherever a field is not set. MakeShotLine differs in
 * that it alters a record already holding a product's line, and the quantity it is given can come
 * from ShotQuantityField. Nothing here reads or writes a file; storing the record is left to the
 * caller.
 */
#include "pos/entry/line_records.h"

#include "shared/base/text.h"

namespace velp::pos {
namespace {

using R = CheckLineRecord;

void SetOrigin(CheckLineRecord& r, const LineOrigin& origin) {
  r.SetText(R::kTimeStamp, origin.stamp.stamp);
  r.SetText(R::kAmPm, std::string(1, origin.stamp.am_pm));
  r.SetInt(R::kOperator, origin.operator_number);
}

void SetProductKey(CheckLineRecord& r, const ProductKey& key) {
  r.SetInt(R::kProductPage, key.product_page);
  r.SetSingle(R::kKeyIndex, static_cast<float>(key.key_index));
}

}  // namespace

bool IsItemClass(std::string_view line_class) {
  // The length test comes first so that an empty class is refused before its first character is
  // read.
  return line_class.size() == 1 &&
         std::string_view("fbdmFBDM").find(line_class[0]) != std::string_view::npos;
}

void FillProductLine(CheckLineRecord& r, const ProductRecord& product, const ProductKey& key,
                     const PricedLine& price, const QuantityFields& quantity,
                     const LineOrigin& origin, bool direct_sale) {
  const std::string cls = product.Text(ProductRecord::kClass);
  SetOrigin(r, origin);
  r.SetText(R::kLineClass, direct_sale ? ToUpper(cls) : cls);
  SetProductKey(r, key);
  r.SetInt(R::kQuantity, quantity.quantity);
  price.StoreIn(r);
  r.SetText(R::kRemark, "");
  r.SetText(R::kDescription, product.Text(ProductRecord::kName));
  r.SetText(R::kReferenceNumber, product.Text(ProductRecord::kReferenceNumber));
  r.SetText(R::kReferenceFlag, product.Text(ProductRecord::kReferenceFlag));
  r.SetText(R::kCondiment, product.Text(ProductRecord::kCondiment));
  r.SetText(R::kSent, "");
  r.SetText(R::kLineCode, quantity.line_code);
  if (direct_sale) {
    r.SetText(R::kPatron, " ");
    r.SetText(R::kTable, "");
    r.SetText(R::kReferenceCodes, product.Text(ProductRecord::kReferenceCodes));
  } else {
    r.SetText(R::kPatron, "1");
  }
}

void FillSpecialLine(CheckLineRecord& r, bool coupon, float value, const LineOrigin& origin,
                     bool direct_sale, int table) {
  // The sign is applied once, so price and amount agree: 5.00 typed for a coupon gives -5.00 in
  // both.
  const float amount = coupon ? -value : value;
  SetOrigin(r, origin);
  r.SetText(R::kLineClass, coupon ? "U" : "S");
  SetProductKey(r, ProductKey{});
  r.SetInt(R::kQuantity, 1);
  r.SetDecimal(R::kPrice, amount);
  if (direct_sale) {
    r.SetText(R::kTax, "0");
  } else {
    r.SetDecimal(R::kTax, 0.0f);
  }
  r.SetDecimal(R::kAmount, amount);
  r.SetText(R::kRemark, coupon ? kCouponText : kSpecialPriceText);
  r.SetText(R::kDescription, coupon ? kCouponText : kSpecialPriceText);
  r.SetText(R::kReferenceNumber, "");
  r.SetText(R::kReferenceFlag, "");
  r.SetText(R::kCondiment, "");
  r.SetText(R::kSent, "");
  r.SetText(R::kLineCode, coupon ? "09" : "08");
  r.SetText(R::kPatron, "1");
  if (direct_sale) {
    r.SetText(R::kTable, "");
  } else {
    r.SetInt(R::kTable, table);
  }
}

void FillModifierLine(CheckLineRecord& r, const ProductRecord& modifier, const ProductKey& key,
                      const LineOrigin& origin, bool direct_sale) {
  SetOrigin(r, origin);
  r.SetText(R::kLineClass, modifier.Text(ProductRecord::kClass));
  SetProductKey(r, key);
  r.SetInt(R::kQuantity, 1);
  r.SetDecimal(R::kPrice, 0.0f);
  r.SetDecimal(R::kTax, 0.0f);
  r.SetDecimal(R::kAmount, 0.0f);
  r.SetText(R::kRemark, "");
  r.SetText(R::kDescription, modifier.Text(ProductRecord::kName));
  r.SetText(R::kReferenceNumber, modifier.Text(ProductRecord::kReferenceNumber));
  r.SetText(R::kReferenceFlag, modifier.Text(ProductRecord::kReferenceFlag));
  MarkModifierLine(r);
  r.SetText(R::kSent, "");
  if (direct_sale) {
    r.SetText(R::kTable, "");
  } else {
    r.SetText(R::kPatron, "1");
  }
  r.SetText(R::kReferenceCodes, modifier.Text(ProductRecord::kReferenceCodes));
}

// The tab form tests the next quantity without the level 4 addition, while the direct form tests
// the sum. With a next quantity of 9 at level 4, a direct sale gets 10 and so writes 1, but a tab
// keeps `stored`; with 0.5 at level 3 both write 1.
float ShotQuantityField(float next_quantity, int level, bool direct_sale, float stored) {
  if (!direct_sale) return next_quantity < 1 || next_quantity > 9 ? 1 : stored;
  const float q = next_quantity + (level == 4 ? 1.0f : 0.0f);
  return q < 1 || q > 9 ? 1 : q;
}

std::string MakeShotLine(CheckLineRecord& r, int level, const PricedLine& shot, bool taxable,
                         float quantity_field) {
  r.SetInt(R::kQuantity, quantity_field);
  r.SetDecimal(R::kPrice, shot.price);
  // An untaxed shot keeps whatever tax the record already holds.
  if (taxable) r.SetDecimal(R::kTax, shot.tax);
  r.SetDecimal(R::kAmount, shot.amount);
  // The description must already be in the record, since the remark is built from it; a shorter
  // one is taken whole, and the result has at most 20 characters.
  const std::string remark = r.Text(R::kDescription).substr(0, 18) + (level == 3 ? " S" : " R");
  r.SetText(R::kRemark, remark);
  r.SetText(R::kSent, "SHOT");
  r.SetText(R::kLineCode, level == 3 ? "06" : "07");
  return remark;
}

}  // namespace velp::pos
