#include "pos/entry/line_store.h"

#include <cmath>

#include "shared/records/status_record.h"
#include "shared/records/tape.h"

namespace velp::pos {

ProductRecord ReadProduct(Station& st, float product_page, int key_index) {
  ProductRecord product;
  product.bytes.fill(' ');
  const double record = 27.0 * std::floor(product_page) + 1 + key_index;
  if (!(record >= 1 && record <= 2147483647.0)) return product;
  st.handlers.Run([&] {
    RecordFile f = RecordFile::Open(kProductFileName, ProductRecord::kSize, {});
    if (!f.Read(static_cast<long>(record), product.span())) product.bytes.fill(' ');
  });
  return product;
}

Field PriceFieldOfLevel(const Station& st) {
  const float level = st.price_level;
  const int n = level >= 0 && level <= 4 ? static_cast<int>(std::lround(level)) : 0;
  return ProductRecord::Price(n + 1);
}

bool FlagSet(const ProductRecord& product, Field field) {
  const std::string flag = product.Text(field);
  return flag == "Y" || flag == "y";
}

LineOrigin OriginNow(const Station& st) {
  const std::tm now = st.local_time();
  return LineOrigin{MakeTimeStamp(now.tm_hour, now.tm_min, st.setup.time_stamp_option),
                    st.current_operator};
}

bool RefuseWhenFull(Station& st) {
  if (st.entry.line_count < Entry::kMaxLines) return false;
  st.console.Beep();
  return true;
}

EntryLine& AddEntryLine(Entry& entry, float quantity, const std::string& description,
                        float amount) {
  entry.line_count += 1;
  entry.lines.resize(static_cast<size_t>(entry.line_count));
  EntryLine& line = entry.lines.back();
  line = EntryLine{quantity, description, amount};
  return line;
}

EntryLine& EntryLineAt(Entry& entry, int n) {
  if (entry.lines.size() < static_cast<size_t>(entry.line_count)) {
    entry.lines.resize(static_cast<size_t>(entry.line_count));
  }
  return entry.lines[static_cast<size_t>(n - 1)];
}

long TapeRecordCount(Station& st) {
  return st.handlers.Run(
      [] { return ReadStatus(/*for_update=*/true).Int(StatusRecord::kRecordCount); });
}

long AppendTapeRecord(Station& st) {
  const long r = st.handlers.Run(
      [&] { return AppendToTape(*st.tape, st.tape_record, static_cast<int>(st.check_number)); });
  st.entry.quantity = 1;
  return r;
}

void ReadTapeRecord(Station& st, long r) {
  st.handlers.Run([&] { st.tape->ReadRequired(r, st.tape_record.span()); });
}

void RewriteTapeRecord(Station& st, long r) {
  st.handlers.Run([&] { st.tape->Write(r, st.tape_record.span()); });
}

}  // namespace velp::pos
