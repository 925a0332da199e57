// The SetupBlock's environment form: encode, decode, encode again; awkward texts and float
// bit patterns cross unchanged; anything that is not an encoded block decodes to nothing, and
// a program handed nothing usable sees the empty block.
#include "shared/base/setup_block.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <bit>
#include <cstdint>
#include <string>

namespace velp {
namespace {

// Sends SetupBlocks through EncodeSetupBlock and DecodeSetupBlock, and through the environment
// variable that HandedSetupBlock reads. The block built here gathers texts and numbers that are
// hard to carry in one line, and several tests share it as their good input. Damaged lines are
// made by cutting or editing its encoding. The variable belongs to the whole process, so the tests
// that set it also unset it at the end.
SetupBlock AwkwardBlock() {
  SetupBlock b;
  b.tax_rate = 0.06f;
  b.starting_drawer_amount = -0.0f;
  b.bar_name = "              THE BAR";  // centred: leading blanks matter
  b.tape_suffix = ".TAP";
  b.waitress_mode = "";
  // Text that looks like an escape must come back as typed: %41 stays three characters and does
  // not turn into A.
  b.check_memo = "A=B;C=D %41 %%";
  b.time_stamp_option = "Y";
  b.station_name = std::string("\xE9\xFF\x80 caf\x82", 8);
  b.check_printer = "LPT1";
  b.kitchen_printer = std::string("tab\there\r\nnext", 15);
  // The count keeps the zero byte and what follows it; a plain literal would end after nul.
  b.drawer_device = std::string("nul\0byte", 8);
  b.order_printer = "tcp://printer:9100";
  b.number_of_tables = 40;
  // Semicolons also separate the fields of the encoded line, so unescaped ones would add fields.
  b.reserved_text1 = ";;;";
  b.drawer_open_code = 7;
  b.address1 = "   ";
  b.address2 = "=";
  b.address3 = "'quoted' \"double\"";
  b.tape_path = "C:\\TAPES\\";
  b.network_tables = "N";
  b.reserved_text2 = "\x7F";
  b.display_line1 = "$HOME `cmd` $(x)";
  b.display_line2 = "trailing blanks   ";
  b.display_line3 = "SB1;";
  b.display_line4 = "~x:s=#1/";
  b.minus_quantity = -1;
  b.rounding_unit = 0.25f;
  b.special_price_limit = 1e30f;
  return b;
}

TEST(SetupBlockTest, RoundTripKeepsEveryByteAndBit) {
  const SetupBlock block = AwkwardBlock();
  const std::string line = EncodeSetupBlock(block);
  // An environment value ends at its first zero byte, so one left in the line would lose the rest
  // of the block.
  EXPECT_EQ(line.find('\0'), std::string::npos);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.find('\r'), std::string::npos);

  const std::optional<SetupBlock> decoded = DecodeSetupBlock(line);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, block);
  // Encoding the decoded block must give the identical line, not just an equivalent one.
  EXPECT_EQ(EncodeSetupBlock(*decoded), line);
  // == on floats would let -0.0 and 0.0 pass as equal; compare the patterns.
  EXPECT_EQ(std::bit_cast<uint32_t>(decoded->starting_drawer_amount), 0x80000000u);
  EXPECT_EQ(std::bit_cast<uint32_t>(decoded->tax_rate), std::bit_cast<uint32_t>(0.06f));
}

TEST(SetupBlockTest, SinglesCrossAsBitPatterns) {
  struct Row {
    const char* name;
    uint32_t bits;
  } rows[] = {
      {"zero", 0x00000000u},
      {"negative zero", 0x80000000u},
      {"0.06", std::bit_cast<uint32_t>(0.06f)},
      {"quiet NaN", 0x7FC00000u},
      {"NaN with payload", 0x7FA5A5A5u},
      {"negative NaN", 0xFFC00001u},
      {"infinity", 0x7F800000u},
      {"smallest subnormal", 0x00000001u},
      {"largest", 0x7F7FFFFFu},
  };
  // Bits are compared because a NaN is not equal even to itself, so == on the floats would fail
  // for those rows.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetupBlock block;
    block.tax_rate = std::bit_cast<float>(row.bits);
    block.special_price_limit = std::bit_cast<float>(row.bits);
    const std::optional<SetupBlock> decoded = DecodeSetupBlock(EncodeSetupBlock(block));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(std::bit_cast<uint32_t>(decoded->tax_rate), row.bits);
    EXPECT_EQ(std::bit_cast<uint32_t>(decoded->special_price_limit), row.bits);
  }
}

TEST(SetupBlockTest, EachFieldLandsInItsOwnPlace) {
  // A distinct value per field: a swapped pair in the field order would show here.
  SetupBlock block;
  block.tax_rate = 1;
  block.starting_drawer_amount = 2;
  block.number_of_tables = 13;
  block.drawer_open_code = 15;
  block.minus_quantity = 26;
  block.rounding_unit = 27;
  block.special_price_limit = 28;
  // These 21 texts and the 7 numbers above make 28 fields. A field missing here keeps its default
  // on both sides, and a mix-up involving it could pass unseen.
  std::string* texts[] = {
      &block.bar_name,          &block.tape_suffix,   &block.waitress_mode,  &block.check_memo,
      &block.time_stamp_option, &block.station_name,  &block.check_printer,  &block.kitchen_printer,
      &block.drawer_device,     &block.order_printer, &block.reserved_text1, &block.address1,
      &block.address2,          &block.address3,      &block.tape_path,      &block.network_tables,
      &block.reserved_text2,    &block.display_line1, &block.display_line2,  &block.display_line3,
      &block.display_line4,
  };
  int n = 0;
  for (std::string* text : texts) *text = "text" + std::to_string(++n);
  const std::optional<SetupBlock> decoded = DecodeSetupBlock(EncodeSetupBlock(block));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, block);
}

TEST(SetupBlockTest, SurvivesTheEnvironment) {
  const SetupBlock block = AwkwardBlock();
  // The last argument, 1, replaces a value that is already set; with 0 the old one would stay.
  ASSERT_EQ(setenv(kSetupBlockVariable, EncodeSetupBlock(block).c_str(), 1), 0);
  EXPECT_EQ(HandedSetupBlock().block, block);
  EXPECT_EQ(HandedSetupBlock().problem, HandedBlock::Problem::kNone);
  unsetenv(kSetupBlockVariable);
}

TEST(SetupBlockTest, NothingUsableHandedGivesTheEmptyBlock) {
  const std::string good = EncodeSetupBlock(AwkwardBlock());
  struct Row {
    const char* name;
    bool set;
    std::string value;
  } rows[] = {
      {"absent", false, ""},
      {"empty", true, ""},
      {"other text", true, "hello"},
      {"wrong version", true, "SB2" + good.substr(3)},
      {"cut short", true, good.substr(0, good.size() / 2)},
      {"one field more", true, good + ";X"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.set) {
      ASSERT_EQ(setenv(kSetupBlockVariable, row.value.c_str(), 1), 0);
    } else {
      unsetenv(kSetupBlockVariable);
    }
    // Called anew for each row, so the variable must be read on every call; a remembered result
    // would fail here.
    const HandedBlock given = HandedSetupBlock();
    // Only an absent variable counts as missing. One that is set but empty is unreadable.
    EXPECT_EQ(given.problem,
              row.set ? HandedBlock::Problem::kUnreadable : HandedBlock::Problem::kMissing);
    const SetupBlock& handed = given.block;
    EXPECT_EQ(handed, SetupBlock{});
    // Checked as bits because == would also accept -0.0.
    EXPECT_EQ(std::bit_cast<uint32_t>(handed.tax_rate), 0u);
  }
  unsetenv(kSetupBlockVariable);
}

TEST(SetupBlockTest, DecodeRejectsDamagedLines) {
  const std::string good = EncodeSetupBlock(AwkwardBlock());
  // Without this check, a decoder that refused everything would pass the rest of the test.
  ASSERT_TRUE(DecodeSetupBlock(good).has_value());
  // Cut at every length: only the whole line decodes (the last field is a single, so even a
  // cut inside it shows).
  for (size_t len = 0; len < good.size(); ++len) {
    SCOPED_TRACE(len);
    EXPECT_FALSE(DecodeSetupBlock(good.substr(0, len)).has_value());
  }
  struct Row {
    const char* name;
    std::string text;
  } rows[] = {
      {"single not hex", "SB1;3D75C28G" + good.substr(12)},
      {"single lower-case hex", "SB1;3d75c28f" + good.substr(12)},
      {"single too short", "SB1;3D75C28" + good.substr(12)},
      {"bad escape", good + "%G1"},
      {"escape cut off", good + "%4"},
      {"bare control byte", good + "\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(DecodeSetupBlock(row.text).has_value());
  }
}

}  // namespace
}  // namespace velp
