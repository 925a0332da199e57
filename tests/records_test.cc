// The fixed-length records: field encodings byte by byte, field offsets against hand-made
// byte images, and encode/decode/encode round trips for every record type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shared/base/errors.h"
#include "shared/records/checkline_record.h"
#include "shared/records/journal_record.h"
#include "shared/records/keyindex_record.h"
#include "shared/records/operator_record.h"
#include "shared/records/product_record.h"
#include "shared/records/status_record.h"
#include "shared/records/table_record.h"

namespace velp {
namespace {

// The length N is passed explicitly because records hold zero bytes; a plain C-string conversion
// would stop at the first one. The result can then be compared and sliced with substr by file
// offset.
template <size_t N>
std::string Bytes(const FixedRecord<N>& r) {
  return std::string(reinterpret_cast<const char*>(r.bytes.data()), N);
}

// Little-endian 2-byte integer as bytes.
std::string Le16(int v) {
  // The cast wraps a negative value modulo 65536, so -1 becomes 0xffff and -2 becomes 0xfffe, the
  // two's complement form that a signed field stores.
  auto u = static_cast<uint16_t>(v);
  return std::string{static_cast<char>(u & 0xff), static_cast<char>(u >> 8)};
}

// Low byte first as in Le16, but for a raw 32-bit pattern: the tests pass the bits of a float, so
// 0x41400000 comes out as 00 00 40 41.
std::string Le32(uint32_t u) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((u >> (8 * i)) & 0xff);
  return s;
}

// Every field of a record, read back, then written again into a record that starts from
// different bytes: the second encoding must equal the first.
enum class Kind { kText, kInt, kSingle, kUnsigned, kSigned, kRaw };
// Pairs a field with the accessor that Reencode must use for it. The kind follows how the bytes
// are stored, not what the value means, so number fields kept as characters are listed as kText.
struct FieldSpec {
  Field field;
  Kind kind;
};

// Copies only through the accessors. A byte that no listed field covers, or that a setter skips,
// keeps `fill` and shows up as a difference when the caller compares the two records.
template <size_t N>
FixedRecord<N> Reencode(const FixedRecord<N>& source, const std::vector<FieldSpec>& fields,
                        uint8_t fill) {
  FixedRecord<N> copy;
  copy.bytes.fill(fill);
  for (const FieldSpec& s : fields) {
    switch (s.kind) {
      // Text returns the whole field width with its trailing blanks, so writing it back reproduces
      // the field exactly instead of padding it anew.
      case Kind::kText: copy.SetText(s.field, source.Text(s.field)); break;
      case Kind::kInt: copy.SetInt(s.field, source.Int(s.field)); break;
      case Kind::kSingle: copy.SetSingle(s.field, source.Single(s.field)); break;
      case Kind::kUnsigned: copy.SetUnsigned(s.field, source.Unsigned(s.field)); break;
      case Kind::kSigned: copy.SetSigned(s.field, source.Signed(s.field)); break;
      case Kind::kRaw: copy.SetRaw(s.field, source.Raw(s.field)); break;
    }
  }
  return copy;
}

// The fields must cover the record exactly once, in order.
template <size_t N>
void ExpectCovers(const std::vector<FieldSpec>& fields) {
  // `next` is the offset where the coming field must start, so a gap and an overlap both fail at
  // the field that causes them. The last check catches a missing tail. For the status record the
  // steps are 0, 11, 13, and 15 = N.
  size_t next = 0;
  for (const FieldSpec& s : fields) {
    EXPECT_EQ(s.field.offset, next);
    next = s.field.offset + s.field.width;
  }
  EXPECT_EQ(next, N);
}

using C = CheckLineRecord;
// Listed by offset, because ExpectCovers walks the list in order. Price, tax and amount are kText
// although SampleLine writes them with SetDecimal: a pass through a number would turn the "0" in
// the first column of an initial record into " 0", and the round trip would no longer match.
const std::vector<FieldSpec> kCheckLineFields = {
    {C::kTimeStamp, Kind::kText},
    {C::kAmPm, Kind::kText},
    {C::kOperator, Kind::kInt},
    {C::kLineClass, Kind::kText},
    {C::kProductPage, Kind::kInt},
    {C::kKeyIndex, Kind::kSingle},
    {C::kQuantity, Kind::kInt},
    {C::kPrice, Kind::kText},
    {C::kTax, Kind::kText},
    {C::kAmount, Kind::kText},
    {C::kRemark, Kind::kText},
    {C::kDescription, Kind::kText},
    {C::kReferenceNumber, Kind::kText},
    {C::kReferenceFlag, Kind::kText},
    {C::kCondiment, Kind::kText},
    {C::kSent, Kind::kText},
    {C::kLineCode, Kind::kText},
    {C::kCheckNumber, Kind::kInt},
    {C::kPatron, Kind::kText},
    {C::kTable, Kind::kInt},
    {C::kReferenceCodes, Kind::kText},
};

// Sets every field of the layout, so the expected image does not depend on what a newly made
// record holds. A field added to the record needs a value here and a line in the hand-made image.
CheckLineRecord SampleLine() {
  CheckLineRecord r;
  r.SetText(C::kTimeStamp, "1047");
  r.SetText(C::kAmPm, "a");
  r.SetInt(C::kOperator, 7);
  r.SetText(C::kLineClass, "d");
  r.SetInt(C::kProductPage, 3);
  r.SetSingle(C::kKeyIndex, 12);
  r.SetInt(C::kQuantity, -2);
  r.SetDecimal(C::kPrice, 2.0f);
  r.SetDecimal(C::kTax, 0.12f);
  r.SetDecimal(C::kAmount, 2.12f);
  r.SetText(C::kRemark, "");
  r.SetText(C::kDescription, "Draft Beer");
  r.SetText(C::kReferenceNumber, "12");
  r.SetText(C::kReferenceFlag, "R");
  r.SetText(C::kCondiment, "COND");
  r.SetText(C::kSent, "P");
  r.SetText(C::kLineCode, "00");
  // 515 is 0x0203: its two bytes differ, so a swapped byte order would change the image.
  r.SetInt(C::kCheckNumber, 515);
  r.SetText(C::kPatron, "1");
  r.SetInt(C::kTable, 12);
  r.SetText(C::kReferenceCodes, "A1B2C3");
  return r;
}

TEST(RecordsTest, CheckLineMatchesHandMadeImage) {
  // The image is spelled out in literals instead of being built with the record's own accessors. A
  // round trip reads and writes through the same code, so a wrong byte order would cancel itself
  // out there; here it fails.
  std::string image;
  image += "1047";                      // 0  time stamp
  image += "a";                         // 4  am/pm
  image += Le16(7);                     // 5  operator
  image += "d";                         // 7  line class
  image += Le16(3);                     // 8  product page
  // 12.0f is 1.5 times 2^3, with exponent bits 130, which gives the pattern 0x41400000.
  image += Le32(0x41400000);            // 10 key index 12.0f
  image += std::string("\xfe\xff", 2);  // 14 quantity -2
  // Decimal text keeps its first column for the sign, blank when the number is not negative, then
  // pads with blanks to eight characters. A value below one has no zero before the point, hence "
  // .12" in the next field.
  image += " 2      ";                  // 16 price
  image += " .12    ";                  // 24 tax
  image += " 2.12   ";                  // 32 amount
  image += std::string(20, ' ');        // 40 remark
  image += "Draft Beer          ";      // 60 description
  image += "12  ";                      // 80 reference number
  image += "R";                         // 84 reference flag
  image += "COND";                      // 85 condiment
  image += "P     ";                    // 89 sent
  image += "00";                        // 95 line code
  image += std::string("\x03\x02", 2);  // 97 check number 515
  image += "1";                         // 99 patron
  image += Le16(12);                    // 100 table
  image += "A1B2C3";                    // 102 reference codes
  // Checks the hand-made image itself first, so a miscounted blank stops the test here and is not
  // reported as a fault of the record.
  ASSERT_EQ(image.size(), 108u);
  CheckLineRecord r = SampleLine();
  EXPECT_EQ(Bytes(r), image);

  EXPECT_EQ(r.Text(C::kDescription), "Draft Beer          ");
  EXPECT_EQ(r.Int(C::kQuantity), -2);
  EXPECT_EQ(r.Int(C::kCheckNumber), 515);
  EXPECT_EQ(r.Single(C::kKeyIndex), 12.0f);
  EXPECT_DOUBLE_EQ(r.Decimal(C::kPrice), 2.0);
  // Decimal parses the characters, so it yields the double 0.12. The float 0.12f widened to double
  // would be about 0.1199999973 and fail this comparison.
  EXPECT_DOUBLE_EQ(r.Decimal(C::kTax), 0.12);
  EXPECT_DOUBLE_EQ(r.Decimal(C::kReferenceNumber), 12.0);
}

TEST(RecordsTest, CheckLineRoundTrip) {
  ExpectCovers<108>(kCheckLineFields);
  const CheckLineRecord samples[] = {SampleLine(), CheckLineRecord::Initial(),
                                     CheckLineRecord::EmptyTabHeader()};
  for (const CheckLineRecord& first : samples) {
    // Two fills are needed because one can match by luck: a byte the copy never writes would pass
    // with fill 0x00 wherever the source holds zero, but then fails with 0xff.
    for (uint8_t fill : {0x00, 0xff}) {
      SCOPED_TRACE(fill);
      FixedRecord<108> second = Reencode(first, kCheckLineFields, fill);
      EXPECT_EQ(Bytes(second), Bytes(first));
    }
  }
}

TEST(RecordsTest, InitialRecordBytes) {
  std::string image;
  image += "    ";                      // time stamp
  image += " ";                         // am/pm
  image += std::string(2, '\0');        // operator 0
  image += " ";                         // line class
  image += std::string(2, '\0');        // product page 0
  image += std::string(4, '\0');        // key index 0.0f
  image += std::string(2, '\0');        // quantity 0
  image += "0       0       0       ";  // price, tax, amount: "0" without sign position
  image += "INIT" + std::string(16, ' ');
  image += "INIT" + std::string(16, ' ');
  // Reference number, reference flag, condiment and sent: 4 + 1 + 4 + 6 = 15 blanks.
  image += std::string(4 + 1 + 4 + 6, ' ');
  image += "00";
  // This is a whole-number field filled with blanks, so its bytes are 0x20 0x20 and Int would read
  // 8224 from it, not zero. Code that needs the check number must not take an initial record's
  // value for "none" by testing for 0.
  image += "  ";                  // check number: two blanks
  image += " ";                   // patron
  image += std::string(2, '\0');  // table 0
  image += "000000";
  ASSERT_EQ(image.size(), 108u);
  EXPECT_EQ(Bytes(CheckLineRecord::Initial()), image);
  // Readers see the initial amounts as zero.
  EXPECT_EQ(CheckLineRecord::Initial().Decimal(C::kAmount), 0);
}

TEST(RecordsTest, EmptyTabHeader) {
  CheckLineRecord header = CheckLineRecord::EmptyTabHeader();
  EXPECT_EQ(header.Int(C::kOperator), 0);
  EXPECT_EQ(header.Int(C::kProductPage), 2);
  CheckLineRecord expected = CheckLineRecord::Initial();
  // Byte 8 is the low byte of the product page. Its high byte is already zero, so this one change
  // makes the field read 2 and proves that the header differs from an initial record nowhere else.
  expected.bytes[8] = 2;
  EXPECT_EQ(Bytes(header), Bytes(expected));
}

// What a line's fields mean: each mark sets only its own fields, and each test reads only them.
TEST(RecordsTest, LineVocabulary) {
  const CheckLineRecord initial = CheckLineRecord::Initial();
  CheckLineRecord cancelled = initial;
  MarkCancelled(cancelled);
  std::string expected = Bytes(initial);
  // The offsets are written as numbers on purpose: 7 is the line class and 95 the line code.
  // Comparing the whole record afterwards shows that no other byte was touched.
  expected.replace(7, 1, "Z");
  expected.replace(95, 2, "05");
  EXPECT_EQ(Bytes(cancelled), expected);
  CheckLineRecord modifier = initial;
  MarkModifierLine(modifier);
  expected = Bytes(initial);
  expected.replace(85, 4, "COND");
  EXPECT_EQ(Bytes(modifier), expected);

  // The near misses fix the exact rules: cancelled looks at the class alone and needs a capital Z,
  // a modifier needs "COND" in capitals whatever the class, and the tape opening needs both class
  // P and line code 98.
  struct Row {
    const char* name;
    std::string line_class, line_code, condiment;
    bool cancelled, modifier, opening;
  } rows[] = {
      {"a sale line", "B", "00", "", false, false, false},
      {"cancelled", "Z", "05", "", true, false, false},
      {"a cancelled line by its class alone", "Z", "00", "", true, false, false},
      {"a lower-case z", "z", "05", "", false, false, false},
      {"a modifier line", "f", "00", "COND", false, true, false},
      {"a cancelled modifier line", "Z", "05", "COND", true, true, false},
      {"no modifier in lower case", "f", "00", "cond", false, false, false},
      {"the tape-opening record", "P", "98", "", false, false, true},
      {"another P line", "P", "00", "", false, false, false},
      {"line code 98 of another class", "B", "98", "", false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CheckLineRecord line = initial;
    // Each row starts from a fresh copy of the initial record and changes just these three fields,
    // so no mark is carried over from the row before.
    line.SetText(C::kLineClass, row.line_class);
    line.SetText(C::kLineCode, row.line_code);
    line.SetText(C::kCondiment, row.condiment);
    EXPECT_EQ(IsCancelled(line), row.cancelled);
    EXPECT_EQ(IsModifierLine(line), row.modifier);
    // The overload for raw bytes must give the same answer as the one for a record.
    EXPECT_EQ(IsModifierLine(std::span<const uint8_t>(line.bytes)), row.modifier);
    EXPECT_EQ(IsTapeOpening(line), row.opening);
  }
}

// True only if all four calls compile for the type. It is evaluated at compile time in the
// static_asserts below, so losing or gaining a setter on either view breaks the build and not a
// test run.
template <class Header>
concept ChangesTheHeader = requires(Header h) {
  h.SetNextFree(2);
  h.SetOperator(1);
  h.SetGuests(1);
  h.NextGeneration();
};

// The tab header's fields are where the file holds them; a view of a const record only reads.
TEST(RecordsTest, TabHeaderFields) {
  CheckLineRecord record = CheckLineRecord::EmptyTabHeader();
  // The header is a view: it stores nothing of its own, and its setters write straight into
  // `record`, which is why the bytes of `record` are compared below. The record must outlive it.
  TabHeader header(record);
  EXPECT_EQ(header.NextFree(), 2);
  EXPECT_EQ(header.Generation(), 0);
  header.SetNextFree(300);
  header.SetOperator(7);
  header.SetGuests(4);
  header.NextGeneration();
  // The tab header reuses the fields of a check line: operator at 5, next free record in the
  // product page at 8, generation in the quantity at 14, and guests as decimal text in the amount
  // at 32. 300 is 0x012c, stored as 2c 01.
  std::string expected = Bytes(CheckLineRecord::EmptyTabHeader());
  expected.replace(5, 2, Le16(7));
  expected.replace(8, 2, Le16(300));
  expected.replace(14, 2, Le16(1));
  expected.replace(32, 8, " 4      ");
  EXPECT_EQ(Bytes(record), expected);
  // Going through a const reference makes the template argument deduce as const CheckLineRecord,
  // which selects the read-only view.
  const CheckLineRecord& read_only = record;
  const TabHeader view(read_only);
  EXPECT_EQ(view.NextFree(), 300);
  EXPECT_EQ(view.Operator(), 7);
  EXPECT_EQ(view.Guests(), 4);
  EXPECT_EQ(view.Generation(), 1);
  static_assert(ChangesTheHeader<TabHeader<CheckLineRecord>>);
  static_assert(!ChangesTheHeader<TabHeader<const CheckLineRecord>>);

  // The generation counts to 32767 and starts again at 0; a damaged one starts again too.
  for (const auto& [from, to] : {std::pair{0, 1}, {32766, 32767}, {32767, 0}, {-5, 0}}) {
    SCOPED_TRACE(from);
    // Written straight into the quantity field, where the generation lives, so that the count can
    // start from any value, even a negative one. 32767 is the largest number the field holds;
    // counting on to 32768 would overflow it.
    record.SetInt(C::kQuantity, from);
    header.NextGeneration();
    EXPECT_EQ(header.Generation(), to);
  }
}

TEST(RecordsTest, StatusRoundTrip) {
  const std::vector<FieldSpec> fields = {{StatusRecord::kTapeName, Kind::kText},
                                         {StatusRecord::kRecordCount, Kind::kInt},
                                         {StatusRecord::kCheckNumber, Kind::kInt}};
  ExpectCovers<15>(fields);
  StatusRecord r;
  r.SetText(StatusRecord::kTapeName, "a122326.TAP");
  r.SetInt(StatusRecord::kRecordCount, 300);
  r.SetInt(StatusRecord::kCheckNumber, 1001);
  EXPECT_EQ(Bytes(r), "a122326.TAP" + Le16(300) + Le16(1001));
  EXPECT_EQ(Bytes(Reencode(r, fields, 0xaa)), Bytes(r));
}

TEST(RecordsTest, KeyIndexRoundTrip) {
  std::vector<FieldSpec> fields;
  // Pages are numbered from 1, not 0. Fifteen pages of two bytes each make the 30 bytes checked
  // below.
  for (int p = 1; p <= KeyIndexRecord::kPages; ++p) {
    fields.push_back({KeyIndexRecord::Page(p), Kind::kInt});
  }
  ExpectCovers<30>(fields);
  KeyIndexRecord r;
  r.SetInt(KeyIndexRecord::Page(1), 4);
  r.SetInt(KeyIndexRecord::Page(2), 9);
  r.SetInt(KeyIndexRecord::Page(3), KeyIndexRecord::kEndOfList);
  r.SetInt(KeyIndexRecord::Page(15), 258);
  // Pages 4 to 14 are never set, and the image expects 11 x 2 = 22 zero bytes for them, so a new
  // key index record must start out zeroed. The end-of-list mark is stored as the number 99.
  std::string image = Le16(4) + Le16(9) + Le16(99) + std::string(22, '\0') + Le16(258);
  EXPECT_EQ(Bytes(r), image);
  EXPECT_EQ(Bytes(Reencode(r, fields, 0x55)), Bytes(r));
}

TEST(RecordsTest, OperatorRoundTrip) {
  using O = OperatorRecord;
  const std::vector<FieldSpec> fields = {{O::kPassword, Kind::kText},
                                         {O::kAccessLevel, Kind::kInt},
                                         {O::kName, Kind::kText},
                                         {O::kReserved, Kind::kText}};
  ExpectCovers<48>(fields);
  O r;
  r.SetText(O::kPassword, "1234");
  r.SetInt(O::kAccessLevel, 2);
  // 36 characters go into a field of 30: the text is cut at the right without an error, leaving "A
  // name longer than thirty char".
  r.SetText(O::kName, "A name longer than thirty characters");
  r.SetText(O::kReserved, "");
  EXPECT_EQ(Bytes(r),
            "1234    " + Le16(2) + "A name longer than thirty char" + std::string(8, ' '));
  EXPECT_FALSE(r.IsFree());
  EXPECT_EQ(Bytes(Reencode(r, fields, 0x00)), Bytes(r));

  // A free slot is an ordinary record with fixed contents, password "99999999", level 0 and the
  // name "AVAILABLE", not a blank or zeroed one.
  O free_record = O::Free();
  EXPECT_EQ(Bytes(free_record),
            "99999999" + Le16(0) + "AVAILABLE" + std::string(21, ' ') + std::string(8, ' '));
  EXPECT_TRUE(free_record.IsFree());
  EXPECT_EQ(Bytes(Reencode(free_record, fields, 0xff)), Bytes(free_record));
}

TEST(RecordsTest, ProductRoundTrip) {
  using P = ProductRecord;
  std::vector<FieldSpec> fields = {{P::kName, Kind::kText},
                                   {P::kReserved1, Kind::kText},
                                   {P::kReserved2, Kind::kText},
                                   {P::kClass, Kind::kText}};
  for (int n = 1; n <= 5; ++n) fields.push_back({P::Price(n), Kind::kText});
  for (Field f : {P::kTaxable, P::kReferenceNumber, P::kCondiment, P::kReferenceFlag,
                  P::kReferenceCodes, P::kModifiers, P::kReserved3}) {
    fields.push_back({f, Kind::kText});
  }
  // The sum is 20 for the name, 6 reserved, 1 for the class, 5 x 8 for the prices and 29 for the
  // rest, 96 in all.
  ExpectCovers<96>(fields);
  P r;
  // Zeroed first so that every blank in the image has to come from a setter's padding.
  r.bytes.fill(0);
  r.SetText(P::kName, "Draft Beer");
  r.SetText(P::kReserved1, "");
  r.SetText(P::kReserved2, "");
  r.SetText(P::kClass, "d");
  r.SetDecimal(P::Price(1), 3.5f);
  r.SetDecimal(P::Price(2), 2.75f);
  r.SetDecimal(P::Price(3), 0.0f);
  r.SetDecimal(P::Price(4), 12345.67f);  // needs 9 characters: the last digit is lost
  r.SetDecimal(P::Price(5), -1.0f);
  r.SetText(P::kTaxable, "Y");
  r.SetText(P::kReferenceNumber, "101");
  r.SetText(P::kCondiment, "");
  r.SetText(P::kReferenceFlag, "");
  r.SetText(P::kReferenceCodes, "010203");
  r.SetText(P::kModifiers, "y");
  r.SetText(P::kReserved3, "");
  std::string image = "Draft Beer" + std::string(10, ' ') + std::string(6, ' ') + "d" + " 3.5    " +
                      " 2.75   " + " 0      " + " 12345.6" + "-1      " + "Y" + "101 " + "    " +
                      " " + "010203" + "y" + std::string(12, ' ');
  ASSERT_EQ(image.size(), 96u);
  EXPECT_EQ(Bytes(r), image);
  // The stored text is cut, not rounded: 12345.67 keeps " 12345.6", where rounding would have
  // given 12345.7. What is read back is what the text says, not the price that was set.
  EXPECT_FLOAT_EQ(static_cast<float>(r.Decimal(P::Price(4))), 12345.6f);
  EXPECT_EQ(Bytes(Reencode(r, fields, 0x00)), Bytes(r));
}

TEST(RecordsTest, TableRoundTrip) {
  const std::vector<FieldSpec> fields = {{TableRecord::kRow, Kind::kInt},
                                         {TableRecord::kColumn, Kind::kInt},
                                         {TableRecord::kStatus, Kind::kText}};
  ExpectCovers<5>(fields);
  TableRecord r;
  r.SetInt(TableRecord::kRow, 14);
  r.SetInt(TableRecord::kColumn, 70);
  r.SetText(TableRecord::kStatus, "a");
  EXPECT_EQ(Bytes(r), Le16(14) + Le16(70) + "a");
  EXPECT_EQ(Bytes(Reencode(r, fields, 0x20)), Bytes(r));
}

using JH = JournalHeader;
using JR = JournalRecord;

// Reserved and chain fields are kRaw, copied byte for byte with no padding or number conversion,
// since their bytes need not be text.
const std::vector<FieldSpec> kJournalHeaderFields = {
    {JH::kMagic, Kind::kText},
    {JH::kVersion, Kind::kUnsigned},
    {JH::kRecordSize, Kind::kUnsigned},
    {JH::kCreated, Kind::kText},
    {JH::kStation, Kind::kText},
    {JH::kTapeName, Kind::kText},
    {JH::kPreviousJournal, Kind::kText},
    {JH::kPreviousSequence, Kind::kUnsigned},
    {JH::kReserved, Kind::kRaw},
    {JH::kPreviousChain, Kind::kRaw},
    {JH::kChain, Kind::kRaw},
};

// Amounts here are signed whole numbers, unlike the decimal text of a check line. Fields that may
// be negative, such as table, quantity and change, must be kSigned, because an unsigned setter
// refuses a negative value.
const std::vector<FieldSpec> kJournalRecordFields = {
    {JR::kSequence, Kind::kUnsigned}, {JR::kKind, Kind::kUnsigned},
    {JR::kDetail, Kind::kUnsigned},   {JR::kTime, Kind::kText},
    {JR::kStation, Kind::kText},      {JR::kOperator, Kind::kUnsigned},
    {JR::kCheck, Kind::kSigned},      {JR::kTable, Kind::kSigned},
    {JR::kSubject, Kind::kUnsigned},  {JR::kStepId, Kind::kUnsigned},
    {JR::kPart, Kind::kUnsigned},     {JR::kParts, Kind::kUnsigned},
    {JR::kQuantity, Kind::kSigned},   {JR::kNewQuantity, Kind::kSigned},
    {JR::kReserved1, Kind::kRaw},     {JR::kAmount, Kind::kSigned},
    {JR::kTendered, Kind::kSigned},   {JR::kTip, Kind::kSigned},
    {JR::kChange, Kind::kSigned},     {JR::kText, Kind::kText},
    {JR::kReserved2, Kind::kRaw},     {JR::kChain, Kind::kRaw},
};

// Writes the lowest `bytes` bytes of v, low byte first: 70000 is 0x11170, so four bytes give 70 11
// 01 00. A negative number is passed as its two's complement pattern.
std::string Le(uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}

TEST(RecordsTest, JournalRecordMatchesHandMadeImage) {
  // Detail and both reserved fields are never set, yet the image expects zeros there, so a new
  // journal record must start out zeroed.
  JR r;
  r.SetUnsigned(JR::kSequence, 70000);
  r.SetUnsigned(JR::kKind, static_cast<uint16_t>(JournalKind::kTabPayment));
  // The parts are run together as fourteen digits with leading zeros, so second 3 becomes "03".
  r.SetText(JR::kTime, JournalTime({2026, 12, 23, 19, 45, 3}));
  r.SetText(JR::kStation, "BAR 1");
  r.SetUnsigned(JR::kOperator, 7);
  r.SetSigned(JR::kCheck, 32766);
  r.SetSigned(JR::kTable, -1);
  r.SetUnsigned(JR::kSubject, 12);
  // All eight bytes differ, so any slip in their order shows in the image.
  r.SetUnsigned(JR::kStepId, 0x0123456789abcdefull);
  r.SetUnsigned(JR::kPart, 2);
  r.SetUnsigned(JR::kParts, 3);
  r.SetSigned(JR::kQuantity, -2);
  r.SetSigned(JR::kNewQuantity, 5);
  r.SetSigned(JR::kAmount, 2550);
  r.SetSigned(JR::kTendered, 3000);
  r.SetSigned(JR::kTip, 300);
  r.SetSigned(JR::kChange, -150);
  r.SetText(JR::kText, "VISA");
  std::vector<uint8_t> chain(32);
  // The bytes run from a0 to bf without a repeat, so a shifted or shortened copy cannot match.
  for (size_t i = 0; i < chain.size(); ++i) chain[i] = static_cast<uint8_t>(0xa0 + i);
  r.SetRaw(JR::kChain, chain);

  std::string image;
  image += Le(70000, 4);                             // 0 sequence
  // The literal 3 ties kTabPayment to the number kept in the file. Renumbering the enum would
  // change the meaning of journals already written, and fails here.
  image += Le(3, 2);                                 // 4 kind
  image += Le(0, 2);                                 // 6 detail
  image += "20261223194503";                         // 8 time
  image += "BAR 1" + std::string(19, ' ');           // 22 station
  image += Le(7, 2);                                 // 46 operator
  image += Le(32766, 4);                             // 48 check
  image += "\xff\xff";                               // 52 table -1
  image += Le(12, 2);                                // 54 subject
  image += Le(0x0123456789abcdefull, 8);             // 56 step id
  image += Le(2, 2) + Le(3, 2);                      // 64 part, parts
  image += Le(static_cast<uint32_t>(-2), 4);         // 68 quantity
  image += Le(5, 4);                                 // 72 new quantity
  image += std::string(4, '\0');                     // 76 reserved
  image += Le(2550, 8) + Le(3000, 8) + Le(300, 8);   // 80 amount, tendered, tip
  image += Le(static_cast<uint64_t>(-150), 8);       // 104 change
  image += "VISA" + std::string(28, ' ');            // 112 text
  image += std::string(80, '\0');                    // 144 reserved
  image += std::string(chain.begin(), chain.end());  // 224 chain
  ASSERT_EQ(image.size(), 256u);
  EXPECT_EQ(Bytes(r), image);
  EXPECT_EQ(r.Kind(), JournalKind::kTabPayment);
  EXPECT_EQ(r.Signed(JR::kTable), -1);
  EXPECT_EQ(r.Signed(JR::kChange), -150);
  EXPECT_EQ(r.Unsigned(JR::kStepId), 0x0123456789abcdefull);
  // The two names share the same bytes, so setting one overwrites the other. That is also why
  // kNewAmount is absent from the field list: ExpectCovers would report an overlap.
  EXPECT_EQ(JR::kNewAmount.offset, JR::kTendered.offset);
}

TEST(RecordsTest, JournalRoundTrip) {
  ExpectCovers<256>(kJournalHeaderFields);
  ExpectCovers<256>(kJournalRecordFields);
  JH h;
  h.SetText(JH::kMagic, JH::kMagicText);
  h.SetUnsigned(JH::kVersion, kJournalVersion);
  h.SetUnsigned(JH::kRecordSize, kJournalRecordSize);
  h.SetText(JH::kCreated, "20261223051200");
  h.SetText(JH::kStation, "A station name longer than its field");
  h.SetText(JH::kTapeName, "a122326.TAP");
  h.SetText(JH::kPreviousJournal, "a122226.JNL");
  // Above 2147483647, so it survives only if the field is written and read as unsigned.
  h.SetUnsigned(JH::kPreviousSequence, 4000000000u);
  h.bytes[200] = 0x5a;  // in the previous chain
  h.bytes[255] = 0xa5;  // in its own
  EXPECT_EQ(Bytes(h).substr(0, 12), "VELPJNL " + Le(1, 2) + Le(256, 2));
  EXPECT_EQ(h.Text(JH::kStation), "A station name longer th");
  for (uint8_t fill : {0x00, 0xff}) {
    SCOPED_TRACE(fill);
    EXPECT_EQ(Bytes(Reencode(h, kJournalHeaderFields, fill)), Bytes(h));
  }
  JR r;
  // Since 7 is odd, i * 7 + 1 modulo 256 takes each byte value once over the 256 bytes. Text
  // fields therefore hold zeros and unprintable bytes too, and must carry them through unchanged.
  for (size_t i = 0; i < r.bytes.size(); ++i) r.bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  for (uint8_t fill : {0x00, 0xff}) {
    SCOPED_TRACE(fill);
    EXPECT_EQ(Bytes(Reencode(r, kJournalRecordFields, fill)), Bytes(r));
  }
}

TEST(RecordsTest, WholeNumberFieldEncoding) {
  // Values with a zero byte need the string constructor that takes a length. Without it
  // "\x00\x28\x6b\xee" would become an empty string, which in this table means that an error is
  // expected.
  struct Row {
    const char* name;
    Field field;
    bool is_signed;
    int64_t value;
    std::string bytes;  // empty: Error 6, the field kept
  } rows[] = {
      {"one byte", {0, 1}, false, 255, "\xff"},
      {"one byte too large", {0, 1}, false, 256, ""},
      {"two bytes", {0, 2}, false, 0x1234, "\x34\x12"},
      {"four bytes", {0, 4}, false, 4000000000, std::string("\x00\x28\x6b\xee", 4)},
      {"four bytes too large", {0, 4}, false, 4294967296, ""},
      {"unsigned never negative", {0, 4}, false, -1, ""},
      {"signed minus one", {0, 2}, true, -1, "\xff\xff"},
      {"signed smallest", {0, 2}, true, -32768, std::string("\x00\x80", 2)},
      {"signed past smallest", {0, 2}, true, -32769, ""},
      {"signed past largest", {0, 4}, true, 2147483648, ""},
      {"eight bytes", {0, 8}, true, -2, "\xfe\xff\xff\xff\xff\xff\xff\xff"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FixedRecord<8> r;
    // The 0x77 filler marks bytes that a setter should not touch: those behind a narrower field,
    // and the whole record when the value is refused.
    r.bytes.fill(0x77);
    const std::string before = Bytes(r);
    try {
      if (row.is_signed) {
        r.SetSigned(row.field, row.value);
      } else {
        // -1 turns into 18446744073709551615 here, so the row "unsigned never negative" is refused
        // as too large for four bytes.
        r.SetUnsigned(row.field, static_cast<uint64_t>(row.value));
      }
      // Reached only when the setter did not throw, so a row that expects an error fails at this
      // point.
      ASSERT_FALSE(row.bytes.empty()) << "no error";
      EXPECT_EQ(Bytes(r).substr(0, row.field.width), row.bytes);
      // For the eight-byte field both sides are empty strings, as substr may start exactly at the
      // end.
      EXPECT_EQ(Bytes(r).substr(row.field.width), before.substr(row.field.width));
      if (row.is_signed) {
        EXPECT_EQ(r.Signed(row.field), row.value);
      } else {
        EXPECT_EQ(r.Unsigned(row.field), static_cast<uint64_t>(row.value));
      }
    } catch (const Error& e) {
      EXPECT_TRUE(row.bytes.empty()) << e.what();
      EXPECT_EQ(e.number(), kErrOverflow);
      EXPECT_EQ(Bytes(r), before);
    }
  }
}

// SetInt takes a double and rounds a half to the even neighbour: 2.5 becomes 2 and -3.5 becomes
// -4, stored as 0xfffc.
TEST(RecordsTest, IntegerFieldEncoding) {
  struct Row {
    const char* name;
    double value;
    const char* bytes;
    int16_t read_back;
  } rows[] = {
      {"zero", 0, "\x00\x00", 0},
      {"one", 1, "\x01\x00", 1},
      {"high byte", 256, "\x00\x01", 256},
      {"minus one", -1, "\xff\xff", -1},
      {"largest", 32767, "\xff\x7f", 32767},
      {"smallest", -32768, "\x00\x80", -32768},
      {"half to even", 2.5, "\x02\x00", 2},
      {"negative half to even", -3.5, "\xfc\xff", -4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TableRecord r;
    r.SetInt(TableRecord::kRow, row.value);
    // The length is given because most of these byte pairs contain a zero, which would otherwise
    // end the string early.
    EXPECT_EQ(Bytes(r).substr(0, 2), std::string(row.bytes, 2));
    EXPECT_EQ(r.Int(TableRecord::kRow), row.read_back);
  }
}

TEST(RecordsTest, IntegerOverflowLeavesFieldUnchanged) {
  TableRecord r;
  r.SetInt(TableRecord::kRow, 5);
  try {
    // One more than the field can hold. The range is checked before anything is stored, so the 5
    // set above is still there after the error.
    r.SetInt(TableRecord::kRow, 32768);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrOverflow);
  }
  EXPECT_EQ(r.Int(TableRecord::kRow), 5);
}

TEST(RecordsTest, SingleFieldEncoding) {
  CheckLineRecord r;
  // The edge cases are negative zero, whose only set bit is the sign, a number close to the
  // largest float, and 1e-45f, the smallest denormal, whose bit pattern is 1.
  const float values[] = {0.0f, -0.0f, 1.0f, 26.0f, -1.5f, 3.4e38f, 1e-45f};
  for (float v : values) {
    SCOPED_TRACE(v);
    r.SetSingle(C::kKeyIndex, v);
    uint32_t u;
    std::memcpy(&u, &v, 4);
    EXPECT_EQ(Bytes(r).substr(10, 4), Le32(u));
    float back = r.Single(C::kKeyIndex);
    // Compared as bytes because 0.0f == -0.0f is true, and a lost sign would go unnoticed.
    EXPECT_EQ(std::memcmp(&back, &v, 4), 0);
  }
}

// The text is made first and then cut or padded to eight characters. 10000.25 needs nine with its
// sign column and loses the 5; for 1.234567e-8 the exponent is in the part cut off, so the field
// reads back as 1.23456.
TEST(RecordsTest, DecimalFieldEncoding) {
  struct Row {
    const char* name;
    float value;
    const char* text;
    double read_back;
  } rows[] = {
      {"price", 2, " 2      ", 2},
      {"tax", 0.12f, " .12    ", 0.12},
      {"negative", -3.1f, "-3.1    ", -3.1},
      {"ten thousand with cents loses a digit", 10000.25f, " 10000.2", 10000.2},
      {"exponent form is cut", 1.234567e-8f, " 1.23456", 1.23456},
      {"large whole", 1e7f, " 1E+07  ", 1e7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CheckLineRecord r;
    r.SetDecimal(C::kPrice, row.value);
    EXPECT_EQ(r.Text(C::kPrice), row.text);
    EXPECT_NEAR(r.Decimal(C::kPrice), row.read_back, 1e-9);
  }
}

TEST(RecordsTest, TextFieldKeepsNeighbours) {
  CheckLineRecord r;
  r.bytes.fill('x');
  r.SetText(C::kAmPm, "pm");  // cut to one character
  // Byte 4 is the one-character field; the x on either side shows that cutting "pm" did not spill
  // into the operator.
  EXPECT_EQ(Bytes(r).substr(3, 3), "xpx");
  r.SetText(C::kLineCode, "5");
  // The field covers bytes 95 and 96. Short text is set to the left and padded, so "5" overwrites
  // the old second character with a blank.
  EXPECT_EQ(Bytes(r).substr(94, 4), "x5 x");
}

}  // namespace
}  // namespace velp
