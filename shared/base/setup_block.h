// The SetupBlock: the 28 setup values the setup parser reads from Setup.Var and hands to the
// program it starts, in the order both programs declare them. A program started without a
// hand-over sees every number as 0 and every text as empty.
#ifndef VELP_SHARED_BASE_SETUP_BLOCK_H_
#define VELP_SHARED_BASE_SETUP_BLOCK_H_

#include <optional>
#include <string>
#include <string_view>

namespace velp {

struct SetupBlock {
  float tax_rate = 0;
  float starting_drawer_amount = 0;
  std::string bar_name;
  std::string tape_suffix;
  std::string waitress_mode;
  std::string check_memo;
  std::string time_stamp_option;
  std::string station_name;
  std::string check_printer;
  std::string kitchen_printer;
  std::string drawer_device;
  std::string order_printer;
  float number_of_tables = 0;
  std::string reserved_text1;
  float drawer_open_code = 0;
  std::string address1;
  std::string address2;
  std::string address3;
  std::string tape_path;
  std::string network_tables;
  std::string reserved_text2;
  std::string display_line1;
  std::string display_line2;
  std::string display_line3;
  std::string display_line4;
  float minus_quantity = 0;
  float rounding_unit = 0;
  float special_price_limit = 0;

  bool operator==(const SetupBlock&) const = default;
};

// The environment variable that carries the block across the hand-over.
inline constexpr char kSetupBlockVariable[] = "VELP_SETUP_BLOCK";

// Encodes the block as one line of text that survives an environment variable exactly
// (singles bit for bit, texts byte for byte).
std::string EncodeSetupBlock(const SetupBlock& block);
// Decodes what EncodeSetupBlock made; nullopt for anything else.
std::optional<SetupBlock> DecodeSetupBlock(std::string_view text);

// What the hand-over left in the environment: the block, or the empty block (zeros and empty
// texts) with the reason there is none to use. The variable is read here and nowhere else.
struct HandedBlock {
  enum class Problem { kNone, kMissing, kUnreadable };
  SetupBlock block;
  Problem problem = Problem::kNone;
};
HandedBlock HandedSetupBlock();

}  // namespace velp

#endif  // VELP_SHARED_BASE_SETUP_BLOCK_H_
