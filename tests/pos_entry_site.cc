/*
 * Writes the product file and key index that the item entry tests run against, and builds the
 * byte-exact records they expect on the tape and in tab files. Expected records start from field
 * values, which the shared line-record helpers turn into bytes; tab lines and cancelled lines are
 * then patched at fixed byte offsets. Those offsets count from 0 and each patch keeps the record's
 * length, so records can be joined into a whole file and compared. The products written here and
 * the lines returned for them repeat the same prices and numbers by hand, so change both together.
 */
#include "tests/pos_entry_site.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <vector>

#include "shared/records/product_record.h"
#include "tests/support/line_record.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

// Filled by position, so the order of the fields matters; a row may stop early and the rest stay
// empty.
struct P {
  std::string name, cls = "", price1 = "", price4 = "", price5 = "", taxable = "", modifiers = "",
                    refnum = "", condiment = "", refflag = "", refcodes = "";
};

ProductRecord Make(const P& p) {
  ProductRecord r;
  // Blanks go in first, so bytes that no field below covers are blanks.
  r.bytes.fill(' ');
  r.SetText(ProductRecord::kName, p.name);
  r.SetText(ProductRecord::kClass, p.cls);
  r.SetText(ProductRecord::Price(1), p.price1);
  r.SetText(ProductRecord::Price(4), p.price4);
  r.SetText(ProductRecord::Price(5), p.price5);
  r.SetText(ProductRecord::kTaxable, p.taxable);
  r.SetText(ProductRecord::kModifiers, p.modifiers);
  r.SetText(ProductRecord::kReferenceNumber, p.refnum);
  r.SetText(ProductRecord::kCondiment, p.condiment);
  r.SetText(ProductRecord::kReferenceFlag, p.refflag);
  r.SetText(ProductRecord::kReferenceCodes, p.refcodes);
  return r;
}

// Appends one product page of 27 records: the title, then one record for each letter a to z. A
// product's place in the list is therefore its key: on the first page Burger is fourth, key d, key
// index 4. Page n starts n * 27 records into the file.
void Page(std::vector<ProductRecord>& out, const std::string& title, std::vector<P> products) {
  out.push_back(Make({title}));
  // Pads a short list with empty products; without this the next page would start too early.
  products.resize(26);
  for (const P& p : products) out.push_back(Make(p));
}

}  // namespace

void WriteEntryProducts(TestSite& site) {
  std::vector<ProductRecord> products;
  // The order of the three calls gives the product page numbers 0, 1 and 2.
  Page(products, "HOME PAGE",
       {{"Pint", "b", " 1.5", "", "", "Y", "", "101", "", "R", "010100"},
        {"Beer", "b", " 3", " 1.5", " 2", "y", "", "102", "", "", "010200"},
        {"Chips", "f", " 2.15", "", "", "Y", "", "201", "", "", "030600"},
        {"Burger", "f", " 5", "", "", "Y", "Y", "226", "", "", "030700"},
        {"-- TEXT --", "T"},
        {"Odd Price", "b", "2.5abc", "", "", "N"},
        {"Water", "m", " 1", "", "", "N", "", "270"},
        {"Ketchup", "f", " 0", "", "", "Y", "", "300", "COND", "", "030800"}});
  Page(products, "FOOD MODS",
       {{"Cheese", "f", " .5", "", "", "Y", "", "362", "", "", "031600"},
        {"Bacon", "F", " .5", "", "", "Y", "", "363", "", "", "031601"},
        {"Mixer", "d", " .5", "", "", "Y", "", "331", "", "", "021300"},
        {"Lemon", "m", " .2", "", "", "Y", "", "372", "", "", "041000"},
        {"No Salt", "f", " 1", "", "", "N", "", "373", "", "", "031700"}});
  Page(products, "FOOD MODS TWO", {{"Side Salad", "f", " 1", "", "", "Y", "", "371"}});
  testing::WriteRecords(site.Path("ProdDB.DAT"), products);

  // Slot i stands for page i + 1 of the category and holds a product page number, so food[13] = 1
  // puts FOOD MODS on page 14; 99 fills the slots that have no product page.
  std::vector<int> food(15, 99);
  food[0] = 0;
  food[13] = 1;
  food[14] = 2;
  std::vector<int> soft(15, 99);
  soft[0] = 0;
  soft[14] = 1;
  // One list for each category, from 1. Page 2 of category 5 names product page 3, which lies past
  // the three pages written above.
  site.WriteIndex({{0, 99}, {99}, food, soft, {0, 3, 99}});
}

std::string RecordAt(const std::string& file_bytes, long n) {
  // Record 1 is at byte 0 and record 2 at byte 108. A last record cut short comes back short.
  const size_t at = static_cast<size_t>(n - 1) * CheckLineRecord::kSize;
  if (at >= file_bytes.size()) return "";
  return file_bytes.substr(at, CheckLineRecord::kSize);
}

std::string ProductLineBytes(const ProductLine& l) {
  std::optional<int> table;
  if (!l.table.empty()) {
    // The two bytes are an Integer, low byte first: "\x01\x00" gives 1. Going through uint8_t
    // keeps a byte of 0x80 or more from spreading its sign over the other one.
    table = static_cast<int16_t>(static_cast<uint8_t>(l.table[0]) | static_cast<uint8_t>(l.table[1])
                                                                        << 8);
  }
  return testing::RecordBytes(testing::MakeLine({.time_stamp = "1405",
                                                 .am_pm = "p",
                                                 .operator_number = 3,
                                                 .line_class = l.line_class,
                                                 .product_page = l.product_page,
                                                 .key_index = l.key_index,
                                                 .quantity = l.quantity,
                                                 .price = l.price,
                                                 .tax = l.tax,
                                                 .amount = l.amount,
                                                 .remark = l.remark,
                                                 .description = l.description,
                                                 .reference_number = l.reference_number,
                                                 .reference_flag = l.reference_flag,
                                                 .condiment = l.condiment,
                                                 .sent = l.sent,
                                                 .line_code = l.line_code,
                                                 .check_number = l.check_number,
                                                 .patron = l.patron,
                                                 .table = table,
                                                 .reference_codes = l.reference_codes}));
}

// Each taxed line carries 6 percent of its price: 1.5 gives .09, and the amount is 1.59.
ProductLine Rung(char key, bool direct_sale) {
  ProductLine line;
  switch (key) {
    case 'a':
      line = {.line_class = "b",
              .key_index = 1,
              .price = " 1.5",
              .tax = " .09",
              .amount = " 1.59",
              .description = "Pint",
              .reference_number = "101",
              .reference_flag = "R",
              .reference_codes = "010100"};
      break;
    case 'b':
      line = {.line_class = "b",
              .key_index = 2,
              .price = " 3",
              .tax = " .18",
              .amount = " 3.18",
              .description = "Beer",
              .reference_number = "102",
              .reference_codes = "010200"};
      break;
    case 'd':
      line = {.line_class = "f",
              .key_index = 4,
              .price = " 5",
              .tax = " .3",
              .amount = " 5.3",
              .description = "Burger",
              .reference_number = "226",
              .reference_codes = "030700"};
      break;
    case 'g':
      line = {.line_class = "m",
              .key_index = 7,
              .price = " 1",
              .tax = " 0",
              .amount = " 1",
              .description = "Water",
              .reference_number = "270"};
      break;
    // This failure does not stop the test; a line with default fields is still returned.
    default: ADD_FAILURE() << "no product line for key " << key;
  }
  if (direct_sale) line.line_class[0] = static_cast<char>(std::toupper(line.line_class[0]));
  return line;
}

// Bytes 97-98 are the check number, 100-101 the table and 102-107 the reference codes. Codes set
// in `line` are overwritten, so a test that expects others must patch them in afterwards.
std::string TabLineBytes(ProductLine line) {
  line.patron = "1";
  std::string bytes = ProductLineBytes(line);
  bytes.replace(97, 2, "  ");
  // A literal "\0\0" would count as empty here and shorten the record by two bytes.
  bytes.replace(100, 2, std::string(2, '\0'));
  bytes.replace(102, 6, "000000");
  return bytes;
}

// The header has the layout of a line, with the next free record in the product page field (bytes
// 8-9). The header is record 1, so a tab with one line has 3 there.
std::string TabHeaderBytes(int op, int next_free) {
  return testing::RecordBytes(
      testing::MakeLine({.operator_number = op, .product_page = next_free}));
}

// Having a `table` at all, even 0, selects the tab form.
std::string SpecialLineBytes(const std::string& cls, const std::string& amount,
                             std::optional<int> table, const std::string& reference_codes) {
  const std::string text = cls == "U" ? "Coupon/Comp/Promo" : "Special Price";
  testing::LineFields fields{.time_stamp = "1405",
                             .am_pm = "p",
                             .operator_number = 3,
                             .line_class = cls,
                             .quantity = 1,
                             .price = amount,
                             .tax = table ? " 0" : "0",
                             .amount = amount,
                             .remark = text,
                             .description = text,
                             .line_code = cls == "U" ? "09" : "08",
                             .check_number = 1,
                             .patron = "1",
                             .table = table,
                             .reference_codes = reference_codes};
  // On a table the caller's `reference_codes` are ignored.
  if (table) {
    fields.check_number = std::nullopt;
    fields.reference_codes = "000000";
  }
  return testing::RecordBytes(testing::MakeLine(fields));
}

// Expects a whole record; price, tax, amount and the rest stay as they were.
std::string Cancelled(std::string line) {
  line[7] = 'Z';
  line.replace(95, 2, "05");
  return line;
}

}  // namespace velp::pos_test
