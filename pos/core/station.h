// Everything the station holds while it runs, in the parts that change for different reasons:
// the configuration fixed at start-up, the register tape and stat.dat (through their one
// owner), the names of the other files, the signed-on operators, the entry being rung and the
// main key loop's own state. One Station is made by main and handed to every room of the
// program.
#ifndef VELP_POS_CORE_STATION_H_
#define VELP_POS_CORE_STATION_H_

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pos/core/entry.h"
#include "pos/core/handlers.h"
#include "pos/core/operator_list.h"
#include "shared/base/setup_block.h"
#include "shared/io/programs.h"
#include "shared/io/site.h"
#include "shared/records/register_tape.h"
#include "shared/records/table_record.h"
#include "shared/screen/console.h"

namespace velp::pos {

// Product page per category (1-5) and page (1-15); 99 ends a category's list.
using KeyIndexTable = std::array<std::array<int, 15>, 5>;

inline constexpr std::array<float, 7> kQuickTenders = {5, 10, 20, 25, 40, 50, 100};
inline constexpr char kSpecialPriceLabel[] = "  Special Price  ";
inline constexpr char kCouponLabel[] = " Coupon/Comp/Pr  ";
inline constexpr char kLocalTabDirectory[] = "c:\\PROD\\";
// The scan codes of F1-F10 (characters 59-68), by position 1-10.
inline constexpr char kFunctionKeyList[] = "\x3b\x3c\x3d\x3e\x3f\x40\x41\x42\x43\x44";

// The Waitress Mode of the setup: "Y" never opens the drawer, "N" allows the network tables
// switch. A station started without a setup block has neither.
enum class WaitressMode { kYes, kNo, kUnset };
WaitressMode WaitressModeOf(std::string_view text);

// What start-up fixes: the setup block (the utility menu may still change its check memo), the
// Waitress Mode read from it once, and the key index table read from Index.dat.
struct StationConfig {
  explicit StationConfig(SetupBlock block)
      : setup(std::move(block)), waitress(WaitressModeOf(setup.waitress_mode)) {}

  SetupBlock setup;
  WaitressMode waitress;
  KeyIndexTable key_index{};
  std::string function_keys = kFunctionKeyList;
};

// Where tab files and the table file are found (the network tables switch changes both), and
// the number of the last guest check printed. The register tape is the Station's `tape`.
struct StationFiles {
  std::string tab_directory = kLocalTabDirectory;
  std::string table_file = kTableFileName;
  // The number the last guest check was printed with: 0 at start, 1 to 9999 after; kept for
  // the run only.
  int printed_check_number = 0;
};

// The operators signed on at this station; the current one survives entry resets.
struct SignedOn {
  OperatorList list;
  int current = 0;  // 0: nobody signed on
};

// Which function key panel is up.
enum class Panel { kPosbar, kAltkey };

// The main key loop's own state.
struct KeyLoopState {
  Panel panel = Panel::kPosbar;
  int scroll_position = 0;
  bool modifier_pending = false;
  int price_level = 0;  // which of a product's five prices items are rung at: 0 to 4
};

struct Station {
  Station(Console& c, const Site& s, SetupBlock block)
      : console(c),
        site(s),
        handlers(c, s.support_phone),
        config(std::move(block)),
        tape(
            config.setup.tape_path, [this](const std::function<void()>& op) { handlers.Run(op); },
            config.setup.station_name, *s.clock) {}

  Console& console;
  const Site& site;  // drives, devices, support phone, stat.dat and the clock
  Handlers handlers;
  StationConfig config;
  // The register tape, open while the program runs, stat.dat and the tape's journal beside
  // it: every room reads and writes them through it, each file operation under the handler in
  // force.
  RegisterTape tape;
  StationFiles files;
  SignedOn signed_on;
  Entry entry;
  KeyLoopState loop;
  // The check the last start-up found left unfinished on the tape, if any; row 25 says it once
  // an operator is signed on (`unfinished_said`).
  std::optional<UnfinishedCheck> unfinished_check;
  bool unfinished_said = false;

  // How suite programs are found (velprcal for Shift+F8); tests put their own in.
  std::function<std::optional<std::string>(std::string_view)> find_program = FindProgram;
};

// The local tab directory and table file back in use (the network tables switch changes them).
void UseLocalTables(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_CORE_STATION_H_
