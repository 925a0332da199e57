// The SetupBlock as one line of text for the environment: "SB1" then the 28 fields in the
// block's order, each preceded by ';'. A single is its 32-bit pattern as 8 hex digits, so
// -0.0 and NaN payloads cross unchanged; a text is its bytes, except that bytes an environment
// value or a single line cannot hold (control bytes, DEL), the separator ';' and the escape
// '%' itself are written as '%' and two hex digits.
#include "shared/base/setup_block.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <variant>
#include <vector>

namespace velp {
namespace {

constexpr std::string_view kPrefix = "SB1";
constexpr char kSeparator = ';';
constexpr char kEscape = '%';
constexpr char kHex[] = "0123456789ABCDEF";

// One field of the block, in the block's declared order.
using FieldRef = std::variant<float SetupBlock::*, std::string SetupBlock::*>;

// This order is the text format itself: the encoder and the decoder both walk the table, and the
// text carries no field names. Moving, adding or removing an entry changes the format, so the
// program that writes the text and the one that reads it must agree on the table. The type of each
// member pointer selects the hex or the text form.
const std::vector<FieldRef>& Fields() {
  static const std::vector<FieldRef> fields = {
      &SetupBlock::tax_rate,          &SetupBlock::starting_drawer_amount,
      &SetupBlock::bar_name,          &SetupBlock::tape_suffix,
      &SetupBlock::waitress_mode,     &SetupBlock::check_memo,
      &SetupBlock::time_stamp_option, &SetupBlock::station_name,
      &SetupBlock::check_printer,     &SetupBlock::kitchen_printer,
      &SetupBlock::drawer_device,     &SetupBlock::order_printer,
      &SetupBlock::number_of_tables,  &SetupBlock::reserved_text1,
      &SetupBlock::drawer_open_code,  &SetupBlock::address1,
      &SetupBlock::address2,          &SetupBlock::address3,
      &SetupBlock::tape_path,         &SetupBlock::network_tables,
      &SetupBlock::reserved_text2,    &SetupBlock::display_line1,
      &SetupBlock::display_line2,     &SetupBlock::display_line3,
      &SetupBlock::display_line4,     &SetupBlock::minus_quantity,
      &SetupBlock::rounding_unit,     &SetupBlock::special_price_limit,
  };
  return fields;
}

// The byte is taken unsigned so that 0x80 and above do not compare as negative and fall under
// 0x20; they are written bare.
bool NeedsEscape(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == kSeparator || c == kEscape;
}

// Only upper-case digits count, as kHex writes them; "3f" is refused. -1 marks any other
// character.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Highest four bits first and leading zeros kept, so the width is always 8: 1.0 becomes "3F800000"
// and 0.0 "00000000".
void AppendSingle(std::string& out, float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(bits >> shift) & 0xF];
}

// "A;B" becomes "A%3BB". With the separator escaped, a bare ';' in the finished text can only be a
// field boundary, which lets the decoder split before it unescapes.
void AppendText(std::string& out, std::string_view text) {
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (NeedsEscape(c)) {
      out += kEscape;
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
}

std::optional<float> ParseSingle(std::string_view field) {
  // Exactly 8 digits fill the 32 bits, so the shifts below lose nothing.
  if (field.size() != 8) return std::nullopt;
  uint32_t bits = 0;
  for (char c : field) {
    const int v = HexValue(c);
    if (v < 0) return std::nullopt;
    bits = (bits << 4) | static_cast<uint32_t>(v);
  }
  return std::bit_cast<float>(bits);
}

std::optional<std::string> ParseText(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    if (c == kEscape) {
      // Both digits must lie inside this field: "%4" has size 2 and fails at i = 0, while "%41"
      // has size 3 and passes.
      if (i + 2 >= field.size()) return std::nullopt;
      const int hi = HexValue(field[i + 1]);
      const int lo = HexValue(field[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      text += static_cast<char>(hi << 4 | lo);
      // Together with the loop's own step this passes the '%' and both digits.
      i += 2;
    } else if (NeedsEscape(c)) {
      return std::nullopt;  // the encoder never leaves such a byte bare
    } else {
      text += field[i];
    }
  }
  return text;
}

}  // namespace

// An empty text still gets its separator, so the count of ';' stays the same whatever the block
// holds.
std::string EncodeSetupBlock(const SetupBlock& block) {
  std::string out(kPrefix);
  for (const FieldRef& field : Fields()) {
    out += kSeparator;
    if (const auto* single = std::get_if<float SetupBlock::*>(&field)) {
      // `single` points at the member pointer held in the variant: the inner * fetches it, and .*
      // applies it to the block.
      AppendSingle(out, block.**single);
    } else {
      AppendText(out, block.*std::get<std::string SetupBlock::*>(field));
    }
  }
  return out;
}

// Consumes `text` from the front, one separator and one value per table entry, and gives a block
// only when every field parses; a partly filled one is dropped on return.
std::optional<SetupBlock> DecodeSetupBlock(std::string_view text) {
  if (!text.starts_with(kPrefix)) return std::nullopt;
  text.remove_prefix(kPrefix.size());
  SetupBlock block;
  for (const FieldRef& field : Fields()) {
    if (text.empty() || text.front() != kSeparator) return std::nullopt;
    text.remove_prefix(1);
    // The last field has no separator after it; find then gives npos, which is capped to the rest
    // of the text.
    const size_t end = std::min(text.find(kSeparator), text.size());
    const std::string_view value = text.substr(0, end);
    text.remove_prefix(end);
    if (const auto* single = std::get_if<float SetupBlock::*>(&field)) {
      const std::optional<float> number = ParseSingle(value);
      if (!number) return std::nullopt;
      block.** single = *number;
    } else {
      std::optional<std::string> parsed = ParseText(value);
      if (!parsed) return std::nullopt;
      block.*std::get<std::string SetupBlock::*>(field) = std::move(*parsed);
    }
  }
  // Text left over here means more fields than the table has.
  if (!text.empty()) return std::nullopt;
  return block;
}

// On either problem `block` keeps its initial state, so a caller must look at `problem` before
// using it. A variable that is set but empty counts as unreadable, not missing, because the prefix
// is absent.
HandedBlock HandedSetupBlock() {
  HandedBlock handed;
  const char* value = std::getenv(kSetupBlockVariable);
  if (value == nullptr) {
    handed.problem = HandedBlock::Problem::kMissing;
  } else if (std::optional<SetupBlock> block = DecodeSetupBlock(value)) {
    handed.block = std::move(*block);
  } else {
    handed.problem = HandedBlock::Problem::kUnreadable;
  }
  return handed;
}

}  // namespace velp
