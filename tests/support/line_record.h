// One CheckLineRecord for a test, every field named and given as the record stores it: texts
// as written (blank-padded and cut to the field), the integers and the key index as numbers,
// the check number and the table number as a number or, without one, two blanks. A field left
// out keeps the unused record's value (the record a new tape is filled with), so MakeLine({})
// is that record. The tests' own builders give their kinds of line on top of it; TapeLine is
// the line of a tape as its readers (recall, the report) see it.
#ifndef VELP_TESTS_SUPPORT_LINE_RECORD_H_
#define VELP_TESTS_SUPPORT_LINE_RECORD_H_

#include <optional>
#include <string>

#include "shared/records/checkline_record.h"

namespace velp::testing {

struct LineFields {
  std::string time_stamp = "";                     // 1
  std::string am_pm = "";                          // 2
  int operator_number = 0;                         // 3
  std::string line_class = "";                     // 4
  int product_page = 0;                            // 5; a tab header: next free record
  float key_index = 0;                             // 6
  int quantity = 0;                                // 7; a tab header: generation
  std::string price = "0";                         // 8, decimal text as stored
  std::string tax = "0";                           // 9
  std::string amount = "0";                        // 10; a tab header: guests
  std::string remark = "INIT";                     // 11
  std::string description = "INIT";                // 12
  std::string reference_number = "";               // 13
  std::string reference_flag = "";                 // 14
  std::string condiment = "";                      // 15
  std::string sent = "";                           // 16
  std::string line_code = "00";                    // 17
  std::optional<int> check_number = std::nullopt;  // 18
  std::string patron = "";                         // 19
  std::optional<int> table = 0;                    // 20
  std::string reference_codes = "000000";          // 21
};

CheckLineRecord MakeLine(const LineFields& fields);

// A line of a register tape with the fields its readers show or count; the defaults are a pint
// rung at 19:30 by operator 3 in a direct sale, check 1. The other fields are the unused
// record's, the remark blank.
struct TapeLine {
  std::string cls = "B";
  int op = 3;
  int quantity = 1;
  std::string price = " 3.5";
  std::string tax = " .21";
  std::string amount = " 3.71";
  std::string description = "Pint Lager";
  std::string time = "1930";
  std::string code = "00";
  std::string condiment = "";
  std::optional<int> check = 1;             // nullopt: two blanks, as an unused record holds
  std::optional<int> table = std::nullopt;  // nullopt: two blanks, as a direct sale writes
};

// The record of `line`; a line of a table has patron "1", a direct sale's a blank.
CheckLineRecord MakeTapeLine(const TapeLine& line);

// The decimal text a number is stored as (the number-to-text rule): 4.5 gives " 4.5".
std::string Stored(float value);

}  // namespace velp::testing

#endif  // VELP_TESTS_SUPPORT_LINE_RECORD_H_
