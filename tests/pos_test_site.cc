/*
 * Lays out a whole small station site on disk for tests: screens, a window library, a price list,
 * operators, tables, a tape and a setup file. The constructor writes everything once, from fixed
 * values, so tests can name exact rows, records and prices. It keeps the same setup values in
 * setup_, which a test can copy, alter and pass on. The write methods can also be called
 * separately to put different tables, index pages or setup values in place. Paths all go through
 * Path(), and the folders have to exist before the files inside them are written.
 */
#include "tests/pos_test_site.h"

#include <filesystem>

#include "shared/base/numtext.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"
#include "shared/records/keyindex_record.h"
#include "shared/records/operator_record.h"
#include "shared/records/product_record.h"
#include "shared/records/table_record.h"
#include "shared/records/tape.h"
#include "shared/screen/screen.h"
#include "tests/support/screen_image.h"
#include "tests/support/site_records.h"

namespace velp::pos_test {
namespace {

using testing::Operator;
using testing::WriteFileBytes;
using testing::WriteRecords;

// A full screen in 7,0 with `lines` written from row 1, column 1 downwards.
std::string ScreenImage(const std::vector<std::string>& lines) {
  // The colour is set before the clear so that the blank cells are in 7,0 as well as the written
  // ones.
  Screen s;
  s.SetColor(7, 0);
  s.Clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    // Rows count from 1 and the vector from 0, so lines[0] lands on row 1. An empty string still
    // uses up its row, which is how callers space text downwards.
    s.Locate(static_cast<int>(i) + 1, 1);
    s.Write(lines[i]);
  }
  return EncodeScreenImage(s);
}

// Every byte is blanked first, so the fields not set here, including the prices other than the
// first, hold spaces rather than whatever a new record starts with.
ProductRecord Product(const std::string& name, const std::string& cls, float price) {
  ProductRecord r;
  for (auto& b : r.bytes) b = ' ';
  r.SetText(ProductRecord::kName, name);
  r.SetText(ProductRecord::kClass, cls);
  r.SetDecimal(ProductRecord::Price(1), price);
  return r;
}

// The ITEM window holds the 26 letters in two columns, a to m at column 1 and n to z at column 24,
// both on rows 2 to 14. The text is a raw string, so its quotes and line ends reach the file just
// as they stand here.
constexpr char kLibrary[] = R"(# Test site screen library
window ITEM
  fill 7,0
  text 2,1 7,0 "a"
  text 3,1 7,0 "b"
  text 4,1 7,0 "c"
  text 5,1 7,0 "d"
  text 6,1 7,0 "e"
  text 7,1 7,0 "f"
  text 8,1 7,0 "g"
  text 9,1 7,0 "h"
  text 10,1 7,0 "i"
  text 11,1 7,0 "j"
  text 12,1 7,0 "k"
  text 13,1 7,0 "l"
  text 14,1 7,0 "m"
  text 2,24 7,0 "n"
  text 3,24 7,0 "o"
  text 4,24 7,0 "p"
  text 5,24 7,0 "q"
  text 6,24 7,0 "r"
  text 7,24 7,0 "s"
  text 8,24 7,0 "t"
  text 9,24 7,0 "u"
  text 10,24 7,0 "v"
  text 11,24 7,0 "w"
  text 12,24 7,0 "x"
  text 13,24 7,0 "y"
  text 14,24 7,0 "z"
end
window posbar
  fill 7,0
  frame single 7,0
  text 1,3 7,0 "POSBAR KEYS"
end
window altkey
  fill 7,0
  frame double 7,0
  text 1,3 7,0 "ALTKEY KEYS"
  text 3,2 7,0 "SHIFT+F2 EXIT"
end
window pas1
  fill 7,1
  frame double 15,1
  text 3,2 15,1 "Operator:"
  text 8,2 15,1 "Enter your password:"
end
window pas2
  fill 7,2
  text 2,3 15,2 "PASSWORD ACCEPTED - press a key"
end
window pas3
  fill 7,4
  text 2,3 15,4 "PASSWORD REFUSED - press a key"
end
window OPER
  fill 7,0
  text 1,12 15,0 " OPERATOR MAINTENANCE "
end
)";

}  // namespace

TestSite::TestSite() {
  // These come first because WriteNewTape() below puts its tape in the tapes folder.
  std::filesystem::create_directory(Path("tapes"));
  std::filesystem::create_directory(Path("PROD"));

  WriteFileBytes(Path("VELPTITL.SCR"), ScreenImage({"VELP TITLE SCREEN", "", "Press any key"}));
  // The 22 empty strings between the first and last entries put the footer on row 24, leaving row
  // 25 blank.
  WriteFileBytes(Path("posbar.scr"), ScreenImage({"VELP STATION",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "MAIN SCREEN FOOTER"}));
  WriteFileBytes(Path("layout.scr"), ScreenImage({"FLOOR PLAN"}));
  WriteFileBytes(Path("help1.scr"), ScreenImage({"HELP SCREEN ONE", "Press ESC to return"}));
  WriteFileBytes(Path("posbar.lib"), kLibrary);

  // Five index pages. WriteIndex() fills the rest of each with 99, so {99} gives a page of nothing
  // but 99.
  WriteIndex({{1, 99}, {99}, {99}, {99}, {0, 1, 99}});

  // Two runs of 27 records, each a heading with no class and a zero price followed by 26 entries.
  // The drinks take records 1 to 27 and the food 28 to 54, so Beer is record 2 and Burger record
  // 29. Adding or removing an entry shifts all those after it.
  std::vector<ProductRecord> products;
  products.push_back(Product("DRINKS PAGE", "", 0));
  products.push_back(Product("Beer", "b", 3.5f));
  products.push_back(Product("Wine", "b", 5));
  products.push_back(Product("-- SPECIALS --", "T", 0));
  for (int i = 4; i <= 26; ++i) products.push_back(Product("Drink " + std::to_string(i), "b", 1));
  products.push_back(Product("FOOD PAGE", "", 0));
  products.push_back(Product("Burger", "f", 8));
  for (int i = 2; i <= 26; ++i) products.push_back(Product("Food " + std::to_string(i), "f", 2));
  WriteRecords(Path("ProdDB.DAT"), products);

  WriteNewTape();

  // Position matters: ALICE is in the third record, BOB in the fifth and CAROL in the seventh,
  // with free records between them. ALICE's tickets accordingly show operator 3.
  OperatorRecord free = OperatorRecord::Free();
  WriteRecords(Path("PASSWORD.DAT"),
               std::vector<OperatorRecord>{free, free, Operator("abc", 1, "ALICE"), free,
                                           Operator("pass5678", 3, "BOB"), free,
                                           Operator("zzz", 2, "CAROL")});

  // Six tables, to agree with number_of_tables below; change the two together.
  WriteTables(
      {{5, 10, ' '}, {5, 20, 'a'}, {8, 10, 'P'}, {8, 20, 'X'}, {11, 10, ' '}, {11, 20, 'p'}});
  WriteFileBytes(Path(kDrawerSpool), "");

  setup_.tax_rate = 0.06f;
  setup_.starting_drawer_amount = 100;
  setup_.bar_name = std::string(14, ' ') + "THE TEST BAR";  // centred as velparse stores it
  setup_.address1 = "";
  setup_.address2 = "";
  setup_.address3 = "";
  setup_.tape_suffix = ".TAP";
  setup_.waitress_mode = "N";
  setup_.check_memo = "THANK YOU";
  setup_.time_stamp_option = "Y";
  setup_.station_name = "BAR1";
  setup_.check_printer = "CHECK.SPL";
  setup_.drawer_device = "DRAWER.SPL";
  setup_.order_printer = "ORDER.SPL";
  setup_.kitchen_printer = "KITCHEN.SPL";
  setup_.number_of_tables = 6;
  setup_.reserved_text1 = "";
  setup_.drawer_open_code = 7;
  setup_.tape_path = "C:\\TAPES\\";
  setup_.network_tables = "N";
  setup_.reserved_text2 = "";
  setup_.display_line1 = "DISPLAY ONE";
  setup_.display_line2 = "DISPLAY TWO";
  setup_.display_line3 = "DISPLAY THREE";
  setup_.display_line4 = "DISPLAY FOUR";
  setup_.minus_quantity = 0.5f;
  setup_.rounding_unit = 0.25f;
  setup_.special_price_limit = 50;
  // Comes after the last assignment, so that Setup.Var and setup_ start out with the same values.
  WriteSetup(setup_);
}

void TestSite::WriteNewTape() {
  // The tape and stat.dat are written as a pair, both using kTapeName, so the status file names a
  // tape that exists.
  InitialiseTape(Path("tapes/") + kTapeName);
  testing::WriteStatus(Path("stat.dat"), kTapeName, 1, 1);
}

void TestSite::WriteSetup(const SetupBlock& b) {
  auto num = [](float v) { return NumberToText(v); };
  // A vector of pairs keeps the lines in this order and allows the label "Reserved" to appear
  // twice, which a map would not. The bar name is fixed text without the 14 leading blanks of
  // setup_.bar_name, so a changed b.bar_name does not reach the file.
  std::vector<std::pair<std::string, std::string>> lines = {
      {"01 Tax Rate", num(b.tax_rate)},
      {"02 Starting Drawer Amount", num(b.starting_drawer_amount)},
      {"03 Bar Name", "THE TEST BAR"},
      {"04 Address1", b.address1},
      {"05 Address2", b.address2},
      {"06 Address3", b.address3},
      {"07 Tape Suffix", b.tape_suffix},
      {"08 Waitress Mode", b.waitress_mode},
      {"09 Check Memo", b.check_memo},
      {"10 Time Stamp Option", b.time_stamp_option},
      {"Station Name", b.station_name},
      {"Check Printer", b.check_printer},
      {"Drawer Device", b.drawer_device},
      {"Order Printer", b.order_printer},
      {"Kitchen Printer", b.kitchen_printer},
      {"Number of Tables", num(b.number_of_tables)},
      {"Reserved", b.reserved_text1},
      {"Drawer Open Code", num(b.drawer_open_code)},
      {"Tape Path", b.tape_path},
      {"Network Tables", b.network_tables},
      {"Reserved", b.reserved_text2},
      {"Display Line 1", b.display_line1},
      {"Display Line 2", b.display_line2},
      {"Display Line 3", b.display_line3},
      {"Display Line 4", b.display_line4},
      {"Minus Quantity", num(b.minus_quantity)},
      {"Rounding Unit", num(b.rounding_unit)},
      {"Special Price Limit", num(b.special_price_limit)},
  };
  std::string text = "' Test site setup\r\n";
  // Each value stands between asterisks, as in "Station Name *BAR1*"; an empty one gives "**", so
  // its line is still there.
  for (const auto& [label, value] : lines) text += label + " *" + value + "*\r\n";
  WriteFileBytes(Path("Setup.Var"), text);
}

// Records follow the order of the vector, so the first entry becomes the first record in
// Tables.dat. Only the row, column and status are set.
void TestSite::WriteTables(const std::vector<SiteTable>& tables) {
  std::vector<TableRecord> records;
  for (const SiteTable& t : tables) {
    TableRecord r;
    r.SetInt(TableRecord::kRow, t.row);
    r.SetInt(TableRecord::kColumn, t.col);
    r.SetText(TableRecord::kStatus, std::string(1, t.status));
    records.push_back(r);
  }
  WriteRecords(Path("Tables.dat"), records);
}

void TestSite::WriteIndex(const std::vector<std::vector<int>>& pages) {
  std::vector<KeyIndexRecord> records;
  for (const auto& list : pages) {
    KeyIndexRecord r;
    for (int p = 1; p <= KeyIndexRecord::kPages; ++p) {
      // Positions past the end of the list get 99: {0, 1, 99} gives 0, 1, then 99 up to kPages.
      // The size test also keeps list[p - 1] within the list, and entries beyond kPages are
      // dropped.
      r.SetInt(KeyIndexRecord::Page(p), p <= static_cast<int>(list.size()) ? list[p - 1] : 99);
    }
    records.push_back(r);
  }
  WriteRecords(Path("Index.dat"), records);
}

std::string TestSite::ReadFile(const std::string& name) const {
  return testing::ReadFileBytes(Path(name));
}

// Removing a file that is not there does nothing, so a test need not check for it first.
void TestSite::RemoveFile(const std::string& name) const { std::filesystem::remove(Path(name)); }

}  // namespace velp::pos_test
