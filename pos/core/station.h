// Everything the station holds while it runs: the program-wide values fixed at start-up, the
// register tape kept open, the entry being rung, the signed-on operators and the key loop's
// own state. One Station is made by main and handed to every room of the program.
#ifndef VELP_POS_CORE_STATION_H_
#define VELP_POS_CORE_STATION_H_

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pos/core/handlers.h"
#include "pos/operators/operator_list.h"
#include "shared/base/setup_block.h"
#include "shared/io/programs.h"
#include "shared/io/recordfile.h"
#include "shared/screen/console.h"

namespace velp::pos {

// Product page per category (1-5) and page (1-15); 99 ends a category's list.
using KeyIndexTable = std::array<std::array<float, 15>, 5>;

struct EntryLine {
  float quantity = 0;
  std::string description;
  float amount = 0;
};

// The entry being rung; the entry reset clears it (the banner is cleared where a table is
// deselected).
struct Entry {
  static constexpr int kMaxLines = 100;

  int line_count = 0;
  float running_total = 0;
  float price = 0;
  float tax = 0;
  float amount = 0;
  float table = 0;     // 0 = no table (direct sale)
  std::string banner;  // tab banner text, empty without a table
  float quantity = 1;  // for the next item
  int category = 5;
  int page = 1;
  float product_page = 0;        // the product page the ITEM window shows
  std::vector<EntryLine> lines;  // lines[0] is line 1
};

inline constexpr char kLetterList[] = "abcdefghijklmnopqrstuvwxyz";
inline constexpr char kItemClassList[] = "fbdmFBDM";
inline constexpr std::array<float, 7> kQuickTenders = {5, 10, 20, 25, 40, 50, 100};
inline constexpr char kSpecialPriceLabel[] = "  Special Price  ";
inline constexpr char kCouponLabel[] = " Coupon/Comp/Pr  ";
inline constexpr char kLocalTabDirectory[] = "c:\\PROD\\";
inline constexpr char kLocalTableFile[] = "tables.dat";

struct Station {
  Station(Console& c, SetupBlock block) : console(c), setup(std::move(block)), handlers(c) {}

  Console& console;
  SetupBlock setup;
  Handlers handlers;

  // Fixed at start-up.
  KeyIndexTable key_index{};
  std::string function_keys;  // the scan codes of F1-F10 (characters 59-68)
  std::string tab_directory = kLocalTabDirectory;
  std::string table_file = kLocalTableFile;
  std::string tape_name;   // copy of the StatusRecord's tape name
  float check_number = 0;  // copy of the StatusRecord's check number
  std::optional<RecordFile> tape;

  Entry entry;

  // Signed-on operators; the current operator survives entry resets.
  OperatorList operators;
  float current_operator = 0;

  // Key loop state.
  std::string last_key;
  bool special_price_shift = false;  // set by Shift+F7, cleared on every key
  int panel_flag = 0;                // 0 posbar panel up, 1 altkey panel up
  int scroll_position = 0;
  bool modifier_pending = false;
  float price_level = 0;

  // How suite programs are found (velprcal for Shift+F8); tests put their own in.
  std::function<std::optional<std::string>(std::string_view)> find_program = FindProgram;
};

// The register tape's name: Tape Path followed by the tape name.
std::string TapeFileName(const Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_CORE_STATION_H_
