// A fixed-length record laid over its bytes, as the stored files hold them.
//
// Fields are (offset, width) pairs written down once per record type. Accessors encode byte by
// byte: text left-justified, blank-padded and cut; 2-byte little-endian signed integers rounded
// half to even; 4-byte little-endian IEEE singles; decimal text by the number-to-text rule;
// whole numbers of 1 to 8 bytes, little-endian, unsigned or two's complement (the journal's
// fields); raw bytes. A field the writer does not set keeps the bytes it had, as the record
// buffer does.
#ifndef VELP_SHARED_RECORDS_FIXED_RECORD_H_
#define VELP_SHARED_RECORDS_FIXED_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velp {

struct Field {
  uint16_t offset;
  uint16_t width;
};

namespace record_codec {
std::string GetText(std::span<const uint8_t> bytes, Field f);
void SetText(std::span<uint8_t> bytes, Field f, std::string_view text);
int16_t GetInt(std::span<const uint8_t> bytes, Field f);
void SetInt(std::span<uint8_t> bytes, Field f, double value);  // Error 6 on overflow
float GetSingle(std::span<const uint8_t> bytes, Field f);
void SetSingle(std::span<uint8_t> bytes, Field f, float value);
double GetDecimal(std::span<const uint8_t> bytes, Field f);  // leading-number rule
void SetDecimal(std::span<uint8_t> bytes, Field f, float value);
// Whole numbers of the field's width (1 to 8 bytes), little-endian. A value the width cannot
// hold is Error 6 and leaves the field as it was.
uint64_t GetUnsigned(std::span<const uint8_t> bytes, Field f);
void SetUnsigned(std::span<uint8_t> bytes, Field f, uint64_t value);
int64_t GetSigned(std::span<const uint8_t> bytes, Field f);
void SetSigned(std::span<uint8_t> bytes, Field f, int64_t value);
// The field's bytes as they are; `value` must have the field's width.
std::span<const uint8_t> GetRaw(std::span<const uint8_t> bytes, Field f);
void SetRaw(std::span<uint8_t> bytes, Field f, std::span<const uint8_t> value);
}  // namespace record_codec

template <size_t N>
class FixedRecord {
 public:
  static constexpr size_t kSize = N;

  std::string Text(Field f) const { return record_codec::GetText(bytes, f); }
  void SetText(Field f, std::string_view t) { record_codec::SetText(bytes, f, t); }
  int16_t Int(Field f) const { return record_codec::GetInt(bytes, f); }
  void SetInt(Field f, double v) { record_codec::SetInt(bytes, f, v); }
  float Single(Field f) const { return record_codec::GetSingle(bytes, f); }
  void SetSingle(Field f, float v) { record_codec::SetSingle(bytes, f, v); }
  double Decimal(Field f) const { return record_codec::GetDecimal(bytes, f); }
  void SetDecimal(Field f, float v) { record_codec::SetDecimal(bytes, f, v); }
  uint64_t Unsigned(Field f) const { return record_codec::GetUnsigned(bytes, f); }
  void SetUnsigned(Field f, uint64_t v) { record_codec::SetUnsigned(bytes, f, v); }
  int64_t Signed(Field f) const { return record_codec::GetSigned(bytes, f); }
  void SetSigned(Field f, int64_t v) { record_codec::SetSigned(bytes, f, v); }
  std::span<const uint8_t> Raw(Field f) const { return record_codec::GetRaw(bytes, f); }
  void SetRaw(Field f, std::span<const uint8_t> v) { record_codec::SetRaw(bytes, f, v); }

  std::span<uint8_t> span() { return bytes; }
  std::span<const uint8_t> span() const { return bytes; }
  bool operator==(const FixedRecord&) const = default;

  std::array<uint8_t, N> bytes{};
};

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_FIXED_RECORD_H_
