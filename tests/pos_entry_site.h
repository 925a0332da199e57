// The products, key index and expected records of the item entry tests, written over a
// TestSite.
//
// Product page 0 (category 5 page 1, and category 1 page 1): a Pint b 1.50 taxed, b Beer b
// 3.00 taxed with shot prices 1.50 and 2.00, c Chips f 2.15 taxed, d Burger f 5.00 taxed with
// modifiers, e a text row, f a price "2.5abc", g Water m 1.00 untaxed, h Ketchup f marked
// "COND"; i-z blank. Product page 1 (category 3 page 14): a Cheese f 0.50, b Bacon F 0.50,
// c Mixer d 0.50, d Lemon m 0.20 taxed, e No Salt f 1.00 untaxed. Product page 2 (category 3
// page 15): a Side Salad f 1.00. Category 4 has only page 15 (product page 1). Pages 3 and up
// are past the end of ProdDB.DAT.
#ifndef VELP_TESTS_POS_ENTRY_SITE_H_
#define VELP_TESTS_POS_ENTRY_SITE_H_

#include <cstdint>
#include <optional>
#include <string>

#include "shared/records/checkline_record.h"
#include "tests/pos_test_site.h"

namespace velp::pos_test {

void WriteEntryProducts(TestSite& site);

// Record n (from 1) of a file of 108-byte records, as bytes ("" past the end).
std::string RecordAt(const std::string& file_bytes, long n);

// A product line as item entry writes it at 14:05 by operator 3 in a direct sale.
struct ProductLine {
  std::string line_class = "";
  int16_t product_page = 0;
  float key_index = 0;
  int16_t quantity = 1;
  std::string price = "", tax = "", amount = "";
  std::string description = "";
  std::string reference_number = "", reference_flag = "", condiment = "", line_code = "00";
  int16_t check_number = 1;
  std::string reference_codes = "";
  std::string remark = "", sent = "";
  std::string patron = " ";
  std::string table = "";  // two blanks, or the bytes of an Integer
};

std::string ProductLineBytes(const ProductLine& line);

// The line of product `key` of page 0 (a Pint, b Beer, d Burger, g Water) rung once at its first
// price: the class upper-cased as a direct sale writes it, or as the product file stores it, as a
// tab line has it.
ProductLine Rung(char key, bool direct_sale = true);

// `line` as a tab holds it: patron "1"; fields 18, 20 and 21 are the header's (check number two
// blanks, table 0, reference codes "000000").
std::string TabLineBytes(ProductLine line);

// The header of a tab as item entry leaves it: a never-used tab's fields, with the operator who
// last added a line and the next free record.
std::string TabHeaderBytes(int op, int next_free);

// A special price (class "S", line code "08") or coupon ("U", "09") of `amount` as item entry
// writes it at 14:05 by operator 3. In a direct sale (no `table`) the tax is "0", the check
// number 1 and field 21 what the tape buffer last held; on a table the tax is " 0", field 20 the
// table's number and fields 18 and 21 the header's.
std::string SpecialLineBytes(const std::string& cls, const std::string& amount,
                             std::optional<int> table, const std::string& reference_codes = "");

// The record `line` cancelled where it stands: class "Z", line code "05".
std::string Cancelled(std::string line);

}  // namespace velp::pos_test

#endif  // VELP_TESTS_POS_ENTRY_SITE_H_
