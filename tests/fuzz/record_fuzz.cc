// The record decoders and numeric text: the fields of a check line, a product, an operator
// and stat.dat read from any bytes by every accessor their readers use, the numbers written
// back by the number-to-text rule and through pictures, and any text read by the
// leading-number rule. Nothing may fail but the overflow error a 2-byte field gives.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "shared/base/errors.h"
#include "shared/base/numtext.h"
#include "shared/records/checkline_record.h"
#include "shared/records/operator_record.h"
#include "shared/records/product_record.h"
#include "shared/records/status_record.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using namespace velp;

// Every accessor on every field of `fields`, then each number written back into the field.
template <class Record, size_t N>
void ReadEveryWay(std::string_view bytes, const Field (&fields)[N]) {
  Record r;
  std::memcpy(r.bytes.data(), bytes.data(), std::min(bytes.size(), r.bytes.size()));
  for (const Field f : fields) {
    const std::string text = r.Text(f);
    if (text.size() != f.width) fuzz::Broken("a text field read at another width");
    const double decimal = r.Decimal(f);
    Record copy = r;
    copy.SetText(f, text);
    if (copy.Text(f) != text) fuzz::Broken("a text field does not keep its bytes");
    copy.SetDecimal(f, static_cast<float>(decimal));
    (void)StoredDecimalText(decimal);
    if (f.width == 2) {
      const int16_t whole = r.Int(f);
      copy.SetInt(f, whole);
      if (copy.Int(f) != whole) fuzz::Broken("an integer field does not keep its value");
    }
    if (f.width == 4) {
      const float single = r.Single(f);
      copy.SetSingle(f, single);
      if (std::memcmp(copy.bytes.data() + f.offset, r.bytes.data() + f.offset, 4) != 0) {
        fuzz::Broken("a single field does not keep its bytes");
      }
      (void)NumberToText(single);
      (void)PrintForm(single);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using R = CheckLineRecord;
  const std::string_view bytes = fuzz::AsText(data, size);
  static constexpr Field kLine[] = {
      R::kTimeStamp,     R::kAmPm,        R::kOperator,        R::kLineClass,     R::kProductPage,
      R::kKeyIndex,      R::kQuantity,    R::kPrice,           R::kTax,           R::kAmount,
      R::kRemark,        R::kDescription, R::kReferenceNumber, R::kReferenceFlag, R::kCondiment,
      R::kSent,          R::kLineCode,    R::kCheckNumber,     R::kPatron,        R::kTable,
      R::kReferenceCodes};
  static constexpr Field kProduct[] = {
      ProductRecord::kName,      ProductRecord::kClass,          ProductRecord::Price(1),
      ProductRecord::Price(5),   ProductRecord::kTaxable,        ProductRecord::kReferenceNumber,
      ProductRecord::kCondiment, ProductRecord::kReferenceCodes, ProductRecord::kModifiers};
  static constexpr Field kOperator[] = {OperatorRecord::kPassword, OperatorRecord::kAccessLevel,
                                        OperatorRecord::kName};
  static constexpr Field kStatus[] = {StatusRecord::kTapeName, StatusRecord::kRecordCount,
                                      StatusRecord::kCheckNumber};
  try {
    ReadEveryWay<R>(bytes, kLine);
    ReadEveryWay<ProductRecord>(bytes, kProduct);
    ReadEveryWay<OperatorRecord>(bytes, kOperator);
    ReadEveryWay<StatusRecord>(bytes, kStatus);
  } catch (const Error& e) {
    if (e.number() != kErrOverflow) throw;
  }

  // Numeric text: the input read as a number, the number written back every way.
  // A stored decimal text (15 digits, which a double always keeps) reads back to itself.
  const double value = LeadingNumber(bytes);
  const std::string stored = StoredDecimalText(value);
  if (std::isfinite(value) && StoredDecimalText(LeadingNumber(stored)) != stored) {
    fuzz::Broken("a stored decimal text does not read back to itself");
  }
  (void)NumberToText(value);
  (void)NumberToText(static_cast<float>(value));
  const std::string_view picture = bytes.substr(0, std::min<size_t>(bytes.size(), 24));
  (void)FormatPicture(picture, value);
  (void)FormatPicture(picture, static_cast<float>(value));
  (void)FitText(bytes, 8);
  try {
    (void)RoundToInt16(value);
  } catch (const Error& e) {
    if (e.number() != kErrOverflow) throw;
  }
  return 0;
}
