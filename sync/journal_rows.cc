/*
 * Decodes the fixed-width fields of journal records and headers into database values, and words
 * the differences between two of them for messages. Small helpers each turn one field into a
 * db::Value, and JournalRecordRow and JournalHeaderValues string these together in column order.
 * The comparison is driven by tables of named fields: Differences walks a table, compares the raw
 * bytes of each field and has Shown print both sides. JournalDigest works on raw bytes alone.
 * Nothing here calls the database, and the only thing kept between calls is the constant list of
 * column names.
 */
#include "sync/journal_rows.h"

#include <cstdio>

#include "shared/base/cp437.h"
#include "shared/base/sha256.h"
#include "shared/base/text.h"

namespace velp::sync {
namespace {

using H = JournalHeader;
using R = JournalRecord;

// Decides only how Shown prints a field; whether two fields differ is settled on their bytes,
// whatever the kind.
enum class Kind { kUnsigned, kSigned, kText, kCents, kHex };

struct NamedField {
  const char* name;
  Field field;
  Kind kind;
};

// Every field of a record and of the header, in their order, by the names messages give them.
constexpr NamedField kRecordFields[] = {
    {"sequence", R::kSequence, Kind::kUnsigned},   {"kind", R::kKind, Kind::kUnsigned},
    {"detail", R::kDetail, Kind::kUnsigned},       {"time", R::kTime, Kind::kText},
    {"station", R::kStation, Kind::kText},         {"operator", R::kOperator, Kind::kUnsigned},
    {"check", R::kCheck, Kind::kSigned},           {"table", R::kTable, Kind::kSigned},
    {"subject", R::kSubject, Kind::kUnsigned},     {"step", R::kStepId, Kind::kUnsigned},
    {"part", R::kPart, Kind::kUnsigned},           {"parts", R::kParts, Kind::kUnsigned},
    {"quantity", R::kQuantity, Kind::kSigned},     {"new quantity", R::kNewQuantity, Kind::kSigned},
    {"reserved bytes", R::kReserved1, Kind::kHex}, {"amount", R::kAmount, Kind::kCents},
    {"tendered", R::kTendered, Kind::kCents},      {"tip", R::kTip, Kind::kCents},
    {"change", R::kChange, Kind::kCents},          {"text", R::kText, Kind::kText},
    {"reserved bytes", R::kReserved2, Kind::kHex}, {"chain value", R::kChain, Kind::kHex},
};

constexpr NamedField kHeaderFields[] = {
    {"format", H::kMagic, Kind::kText},
    {"version", H::kVersion, Kind::kUnsigned},
    {"record size", H::kRecordSize, Kind::kUnsigned},
    {"created", H::kCreated, Kind::kText},
    {"station", H::kStation, Kind::kText},
    {"tape", H::kTapeName, Kind::kText},
    {"previous journal", H::kPreviousJournal, Kind::kText},
    {"previous sequence", H::kPreviousSequence, Kind::kUnsigned},
    {"reserved bytes", H::kReserved, Kind::kHex},
    {"previous chain value", H::kPreviousChain, Kind::kHex},
    {"chain value", H::kChain, Kind::kHex},
};

std::string Hex(std::span<const uint8_t> bytes) { return HexText(bytes); }

// Signed cents as money: "7.42", "-0.05".
std::string Money(int64_t cents) {
  // The negative is raised by one before it is negated and the one is added back unsigned, so the
  // smallest int64_t does not overflow. For -5: -(-5 + 1) is 4, plus 1 is 5, printed as "-0.05".
  const uint64_t magnitude =
      cents < 0 ? static_cast<uint64_t>(-(cents + 1)) + 1 : static_cast<uint64_t>(cents);
  char text[32];
  std::snprintf(text, sizeof text, "%s%llu.%02llu", cents < 0 ? "-" : "",
                static_cast<unsigned long long>(magnitude / 100),
                static_cast<unsigned long long>(magnitude % 100));
  return text;
}

template <size_t N>
std::string Shown(const FixedRecord<N>& r, const NamedField& f) {
  switch (f.kind) {
    case Kind::kUnsigned: return std::to_string(r.Unsigned(f.field));
    case Kind::kSigned: return std::to_string(r.Signed(f.field));
    case Kind::kCents: return Money(r.Signed(f.field));
    // Sixteen digits are the field's first eight bytes; a shorter field is shown whole, since
    // substr stops at the end of the text.
    case Kind::kHex: return Hex(r.Raw(f.field)).substr(0, 16);
    // Text leaves the switch for the return below. With no default case, a compiler can still warn
    // when a Kind is added and not handled here.
    case Kind::kText: break;
  }
  return "\"" + Cp437ToUtf8(r.Text(f.field)) + "\"";
}

template <size_t N, size_t F>
std::vector<std::string> Differences(const FixedRecord<N>& here, const FixedRecord<N>& there,
                                     const NamedField (&fields)[F]) {
  std::vector<std::string> out;
  for (const NamedField& f : fields) {
    const std::span<const uint8_t> a = here.Raw(f.field);
    const std::span<const uint8_t> b = there.Raw(f.field);
    // Equal fields add nothing, so two records that agree in every field of the table give an
    // empty list.
    if (std::equal(a.begin(), a.end(), b.begin(), b.end())) continue;
    out.push_back(std::string(f.name) + " " + Shown(here, f) + " here, " + Shown(there, f) +
                  " in the database");
  }
  return out;
}

// A 64-bit value with its top bit set is stored as a negative number: 2^64 - 1 becomes -1. The
// bits are unchanged, so a cast back to unsigned gives the field's value again.
db::Value Unsigned(const R& r, Field f) { return static_cast<int64_t>(r.Unsigned(f)); }
db::Value Signed(const R& r, Field f) { return r.Signed(f); }
// Takes the base that records and headers share, so both can be passed. A field with nothing left
// after the trim gives an empty text and not NULL; JournalHeaderValues tests for that itself where
// it wants NULL.
db::Value Text(const FixedRecord<kJournalRecordSize>& r, Field f) {
  return Cp437ToUtf8(Trim(r.Text(f)));
}

// "2026-12-23T19:45:03" from the journal's "20261223194503"; NULL for text that is no time.
db::Value Time(const FixedRecord<kJournalRecordSize>& r, Field f) {
  const std::optional<LocalTime> t = ParseJournalTime(r.Text(f));
  if (!t) return std::monostate{};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t->year, t->month, t->day,
                t->hour, t->minute, t->second);
  return std::string(text);
}

db::Bytes Raw(const FixedRecord<kJournalRecordSize>& r) {
  // The length is passed with the pointer, so a zero byte inside the record does not end the
  // string early.
  return {std::string(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size())};
}

}  // namespace

const std::vector<std::string_view>& JournalRecordColumns() {
  // Only position ties a name to its value: recorded_at is sixth here and Time is the sixth value
  // in JournalRecordRow. A column added, dropped or moved in one must be changed the same way in
  // the other.
  static const std::vector<std::string_view> kColumns = {
      "journal_id",   "sequence",       "kind",      "kind_name",
      "detail",       "recorded_at",    "station",   "operator_number",
      "check_number", "table_number",   "subject",   "step_id",
      "part",         "parts",          "quantity",  "new_quantity",
      "amount_cents", "tendered_cents", "tip_cents", "change_cents",
      "text",         "chain",          "raw"};
  return kColumns;
}

// The two reserved fields have no column of their own; they reach the database only within the raw
// bytes.
std::vector<db::Value> JournalRecordRow(int64_t journal_id, const JournalRecord& r) {
  const JournalKindRow* kind = FindJournalKind(static_cast<uint16_t>(r.Unsigned(R::kKind)));
  return {journal_id,
          Unsigned(r, R::kSequence),
          Unsigned(r, R::kKind),
          kind != nullptr ? db::Value(std::string(kind->name)) : db::Value(),
          Unsigned(r, R::kDetail),
          Time(r, R::kTime),
          Text(r, R::kStation),
          Unsigned(r, R::kOperator),
          Signed(r, R::kCheck),
          Signed(r, R::kTable),
          Unsigned(r, R::kSubject),
          Unsigned(r, R::kStepId),
          Unsigned(r, R::kPart),
          Unsigned(r, R::kParts),
          Signed(r, R::kQuantity),
          Signed(r, R::kNewQuantity),
          Signed(r, R::kAmount),
          Signed(r, R::kTendered),
          Signed(r, R::kTip),
          Signed(r, R::kChange),
          Text(r, R::kText),
          Hex(r.Raw(R::kChain)),
          Raw(r)};
}

std::vector<db::Value> JournalHeaderValues(const JournalHeader& h) {
  const std::string previous = Trim(h.Text(H::kPreviousJournal));
  return {Text(h, H::kTapeName),
          Time(h, H::kCreated),
          previous.empty() ? db::Value() : db::Value(Cp437ToUtf8(previous)),
          static_cast<int64_t>(h.Unsigned(H::kPreviousSequence)),
          Hex(h.Raw(H::kPreviousChain)),
          Raw(h)};
}

// No separator or count goes into the hash: the records all have one size, so their bytes alone
// fix where each begins. The order of the span matters, and an empty span gives the digest of no
// bytes, which is a valid value to compare with.
std::string JournalDigest(std::span<const JournalRecord> records) {
  Sha256 sha;
  for (const JournalRecord& r : records) sha.Update(r.bytes);
  return HexText(sha.Finish());
}

std::vector<std::string> JournalDifferences(const JournalRecord& here, const JournalRecord& there) {
  return Differences(here, there, kRecordFields);
}

std::vector<std::string> JournalHeaderDifferences(const JournalHeader& here,
                                                  const JournalHeader& there) {
  return Differences(here, there, kHeaderFields);
}

}  // namespace velp::sync
