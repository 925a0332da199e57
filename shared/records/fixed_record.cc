// Field encodings of the fixed-length records, byte by byte, independent of the host's byte
// order: integers and singles are little-endian on disk.
#include "shared/records/fixed_record.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "shared/base/errors.h"
#include "shared/base/numtext.h"

namespace velp::record_codec {
namespace {

// Throws before the caller touches a byte. In a 108-byte record a 4-byte field can start at 104 at
// the latest, as 105 + 4 is past the end.
void CheckField(size_t size, Field f, size_t width) {
  if (f.width != width || static_cast<size_t>(f.offset) + f.width > size) {
    throw std::out_of_range("record field " + std::to_string(f.offset) + "+" +
                            std::to_string(f.width) + " outside a record of " +
                            std::to_string(size) + " bytes");
  }
}

void CheckField(size_t size, Field f) { CheckField(size, f, f.width); }

void CheckWhole(size_t size, Field f) {
  CheckField(size, f);
  // Width 0 would make the sign shift 8 * width - 1 negative, and more than 8 bytes do not fit a
  // uint64_t.
  if (f.width < 1 || f.width > 8) {
    throw std::out_of_range("record field " + std::to_string(f.offset) + "+" +
                            std::to_string(f.width) + " is no whole number of 1 to 8 bytes");
  }
}

void PutLittleEndian(std::span<uint8_t> bytes, Field f, uint64_t u) {
  for (size_t i = 0; i < f.width; ++i) bytes[f.offset + i] = static_cast<uint8_t>(u >> (8 * i));
}

}  // namespace

std::string GetText(std::span<const uint8_t> bytes, Field f) {
  CheckField(bytes.size(), f);
  return std::string(reinterpret_cast<const char*>(bytes.data()) + f.offset, f.width);
}

void SetText(std::span<uint8_t> bytes, Field f, std::string_view text) {
  CheckField(bytes.size(), f);
  for (size_t i = 0; i < f.width; ++i) {
    bytes[f.offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{' '};
  }
}

int16_t GetInt(std::span<const uint8_t> bytes, Field f) {
  CheckField(bytes.size(), f, 2);
  uint16_t u = static_cast<uint16_t>(bytes[f.offset] | (bytes[f.offset + 1] << 8));
  return static_cast<int16_t>(u);
}

void SetInt(std::span<uint8_t> bytes, Field f, double value) {
  CheckField(bytes.size(), f, 2);
  // Rounding comes before the first store, so a value out of range throws with the field
  // unchanged.
  uint16_t u = static_cast<uint16_t>(RoundToInt16(value));
  bytes[f.offset] = static_cast<uint8_t>(u & 0xff);
  bytes[f.offset + 1] = static_cast<uint8_t>(u >> 8);
}

float GetSingle(std::span<const uint8_t> bytes, Field f) {
  CheckField(bytes.size(), f, 4);
  uint32_t u = 0;
  // Goes from the highest byte down, so the stored bytes 00 00 80 3F become 0x3F800000, which is
  // 1.0.
  for (int i = 3; i >= 0; --i) u = (u << 8) | bytes[f.offset + static_cast<size_t>(i)];
  return std::bit_cast<float>(u);
}

void SetSingle(std::span<uint8_t> bytes, Field f, float value) {
  CheckField(bytes.size(), f, 4);
  uint32_t u = std::bit_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) bytes[f.offset + i] = static_cast<uint8_t>(u >> (8 * i));
}

double GetDecimal(std::span<const uint8_t> bytes, Field f) {
  CheckField(bytes.size(), f);
  // The view ends at the field's edge, so digits of the next field are not read as part of this
  // number.
  return LeadingNumber(
      std::string_view(reinterpret_cast<const char*>(bytes.data()) + f.offset, f.width));
}

void SetDecimal(std::span<uint8_t> bytes, Field f, float value) {
  SetText(bytes, f, FitText(NumberToText(value), f.width));
}

uint64_t GetUnsigned(std::span<const uint8_t> bytes, Field f) {
  CheckWhole(bytes.size(), f);
  uint64_t u = 0;
  for (size_t i = f.width; i-- > 0;) u = (u << 8) | bytes[f.offset + i];
  return u;
}

void SetUnsigned(std::span<uint8_t> bytes, Field f, uint64_t value) {
  CheckWhole(bytes.size(), f);
  // Two bytes take 65535, but 65536 >> 16 leaves 1 and throws. The width test goes first because
  // shifting a 64-bit value by 64 is undefined.
  if (f.width < 8 && value >> (8 * f.width) != 0) throw Error(kErrOverflow, "record field");
  PutLittleEndian(bytes, f, value);
}

int64_t GetSigned(std::span<const uint8_t> bytes, Field f) {
  const uint64_t u = GetUnsigned(bytes, f);
  // At full width the bits are already the number, and sign << 1 below would drop out of 64 bits.
  if (f.width == 8) return std::bit_cast<int64_t>(u);
  const uint64_t sign = uint64_t{1} << (8 * f.width - 1);
  // Two bytes holding 0xFFFE are 65534 with the sign bit 0x8000 set, so 65534 - 65536 gives -2.
  return u & sign ? static_cast<int64_t>(u) - static_cast<int64_t>(sign << 1)
                  : static_cast<int64_t>(u);
}

void SetSigned(std::span<uint8_t> bytes, Field f, int64_t value) {
  CheckWhole(bytes.size(), f);
  if (f.width < 8) {
    // One byte has a limit of 128 and takes -128 to 127.
    const int64_t limit = int64_t{1} << (8 * f.width - 1);
    if (value < -limit || value >= limit) throw Error(kErrOverflow, "record field");
  }
  PutLittleEndian(bytes, f, std::bit_cast<uint64_t>(value));
}

// The result points into the record itself: it shows later writes to the field and must not
// outlive the bytes.
std::span<const uint8_t> GetRaw(std::span<const uint8_t> bytes, Field f) {
  CheckField(bytes.size(), f);
  return bytes.subspan(f.offset, f.width);
}

void SetRaw(std::span<uint8_t> bytes, Field f, std::span<const uint8_t> value) {
  // Unlike text, raw bytes are neither padded nor cut; a value of another length throws
  // out_of_range.
  CheckField(bytes.size(), f, value.size());
  std::copy(value.begin(), value.end(), bytes.begin() + f.offset);
}

}  // namespace velp::record_codec
