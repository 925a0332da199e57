/*
 * Converts a tape's fixed-width records into database rows and compares records byte by byte.
 * TapeRecordRow decodes one record into the columns TapeRecordColumns names, using small helpers
 * that turn blank or unusable fields into NULL. Digest condenses a run of records into one short
 * text, so two copies can be compared cheaply. Where they disagree, Differences walks the field
 * table and words each differing field for a person.
 */
#include "sync/tape_rows.h"

#include <cmath>
#include <cstdio>

#include "shared/base/cp437.h"
#include "shared/base/text.h"

namespace velp::sync {
namespace {

using R = CheckLineRecord;

// How Shown prints a field: as quoted text, as an integer or as a single-precision number.
enum class Kind { kText, kInt, kSingle };

struct NamedField {
  const char* name;
  Field field;
  Kind kind;
};

// Every field of the record, in its order, by the names messages give them.
constexpr NamedField kFields[] = {
    {"time stamp", R::kTimeStamp, Kind::kText},
    {"am/pm", R::kAmPm, Kind::kText},
    {"operator", R::kOperator, Kind::kInt},
    {"line class", R::kLineClass, Kind::kText},
    {"product page", R::kProductPage, Kind::kInt},
    {"key index", R::kKeyIndex, Kind::kSingle},
    {"quantity", R::kQuantity, Kind::kInt},
    {"price", R::kPrice, Kind::kText},
    {"tax", R::kTax, Kind::kText},
    {"amount", R::kAmount, Kind::kText},
    {"remark", R::kRemark, Kind::kText},
    {"description", R::kDescription, Kind::kText},
    {"reference number", R::kReferenceNumber, Kind::kText},
    {"reference flag", R::kReferenceFlag, Kind::kText},
    {"condiment marker", R::kCondiment, Kind::kText},
    {"sent marker", R::kSent, Kind::kText},
    {"line code", R::kLineCode, Kind::kText},
    {"check number", R::kCheckNumber, Kind::kInt},
    {"patron", R::kPatron, Kind::kText},
    {"table number", R::kTable, Kind::kInt},
    {"reference codes", R::kReferenceCodes, Kind::kText},
};

// True only when the field is spaces over its full width; a zero is not blank.
bool Blank(const R& r, Field f) { return r.Text(f) == std::string(f.width, ' '); }

db::Value Text(const R& r, Field f) { return Cp437ToUtf8(r.Text(f)); }

// The blank test comes first so that an unused field is stored as NULL and its spaces are not read
// as a number.
db::Value BlankOrInt(const R& r, Field f) {
  if (Blank(r, f)) return std::monostate{};
  return int64_t{r.Int(f)};
}

db::Value Cents(const R& r, Field f) {
  const double cents = r.Decimal(f) * 100;
  // The limit lies just below the largest 64-bit integer, about 9.22e18, so the rounding that
  // follows cannot overflow.
  if (!std::isfinite(cents) || std::fabs(cents) > 9e18) return std::monostate{};
  // Rounding matters because a decimal price is rarely exact in binary: 4.35 * 100 comes out just
  // under 435, and cutting it off would store 434.
  return int64_t{std::llround(cents)};
}

db::Value TimeStamp(const R& r) {
  const std::string t = r.Text(R::kTimeStamp);
  // Blank is handled before the digit test, which spaces would fail and so be stored as text.
  if (Blank(r, R::kTimeStamp)) return std::monostate{};
  for (char c : t) {
    // A stamp with anything but digits is kept as it stands; only an all-digit one such as "1930"
    // gets its colon, "19:30".
    if (c < '0' || c > '9') return Cp437ToUtf8(t);
  }
  return t.substr(0, 2) + ":" + t.substr(2);
}

std::string Shown(const R& r, const NamedField& f) {
  switch (f.kind) {
    case Kind::kInt: return std::to_string(r.Int(f.field));
    case Kind::kSingle: {
      char text[32];
      std::snprintf(text, sizeof text, "%g", static_cast<double>(r.Single(f.field)));
      return text;
    }
    case Kind::kText: break;
  }
  // The quotes make leading and trailing blanks visible, which may be the whole difference.
  return "\"" + Cp437ToUtf8(r.Text(f.field)) + "\"";
}

}  // namespace

// The order here must match the values in TapeRecordRow; a column added or moved in one has to
// change in the other.
const std::vector<std::string_view>& TapeRecordColumns() {
  static const std::vector<std::string_view> kColumns = {
      "tape_id",     "record",    "time_stamp",   "operator_number", "line_class",   "quantity",
      "price_cents", "tax_cents", "amount_cents", "description",     "check_number", "table_number",
      "line_code",   "raw"};
  return kColumns;
}

// The raw bytes keep what the decoded columns lose: the blanks trimmed from the description, an
// amount stored as NULL, and fields without a column, such as the remark.
std::vector<db::Value> TapeRecordRow(int64_t tape_id, long record, const CheckLineRecord& r) {
  return {tape_id,
          int64_t{record},
          TimeStamp(r),
          int64_t{r.Int(R::kOperator)},
          Text(r, R::kLineClass),
          int64_t{r.Int(R::kQuantity)},
          Cents(r, R::kPrice),
          Cents(r, R::kTax),
          Cents(r, R::kAmount),
          Cp437ToUtf8(Trim(r.Text(R::kDescription))),
          BlankOrInt(r, R::kCheckNumber),
          BlankOrInt(r, R::kTable),
          Text(r, R::kLineCode),
          db::Bytes{std::string(reinterpret_cast<const char*>(r.bytes.data()), R::kSize)}};
}

// A `count` beyond the end stops at the last record, so the result then covers fewer records than
// asked for. The order of the records affects the digest.
std::string Digest(const std::vector<CheckLineRecord>& records, size_t count) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < count && i < records.size(); ++i) {
    for (uint8_t b : records[i].bytes) {
      h ^= b;
      h *= 1099511628211ull;
    }
  }
  // Sixteen digits and the closing zero; padding with zeros keeps each digest the same length.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// Bytes are compared, not decoded values, so two prices that read the same but are padded
// differently are still reported. The texts follow the order of kFields.
std::vector<std::string> Differences(const CheckLineRecord& here, const CheckLineRecord& there) {
  std::vector<std::string> out;
  for (const NamedField& f : kFields) {
    bool same = true;
    for (size_t i = f.field.offset; i < f.field.offset + f.field.width; ++i) {
      same = same && here.bytes[i] == there.bytes[i];
    }
    if (!same) {
      out.push_back(std::string(f.name) + " " + Shown(here, f) + " here, " + Shown(there, f) +
                    " in the database");
    }
  }
  return out;
}

}  // namespace velp::sync
