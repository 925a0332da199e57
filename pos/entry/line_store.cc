/*
 * Reads products and moves register tape records through one shared buffer, st.files.tape_record.
 * Reading a record replaces what the buffer held, and appending or rewriting stores what it holds
 * at that moment, so a change to a line must read, edit and rewrite without another tape read in
 * between.
 */
#include "pos/entry/line_store.h"

#include <cmath>

#include "pos/core/station_files.h"
#include "shared/records/status_record.h"
#include "shared/records/tape.h"

namespace velp::pos {

ProductRecord ReadProduct(Station& st, long product_page, int key_index) {
  ProductRecord product;
  product.bytes.fill(' ');
  const long record = ProductRecord::RecordOf(product_page, key_index);
  // Tested before the file is opened, so a key that names no record costs no file access.
  if (product_page < 0 || record < 1) return product;
  RecordFile f =
      st.handlers.Run([] { return RecordFile::Open(kProductFileName, ProductRecord::kSize, {}); });
  // Blanked again on a failed read, so nothing left in the buffer passes for a product.
  if (!st.handlers.Run([&] { return f.Read(record, product.span()); })) product.bytes.fill(' ');
  return product;
}

Field PriceFieldOfLevel(const Station& st) {
  const float level = st.loop.price_level;
  // The range is tested before rounding: 2.6 becomes 3 and picks Price(4), while 4.2 falls back to
  // Price(1).
  const int n = level >= 0 && level <= 4 ? static_cast<int>(std::lround(level)) : 0;
  return ProductRecord::Price(n + 1);
}

bool FlagSet(const ProductRecord& product, Field field) {
  const std::string flag = product.Text(field);
  return flag == "Y" || flag == "y";
}

LineOrigin OriginNow(const Station& st) {
  return LineOrigin{MakeTimeStamp(st.site.Now(), st.config.setup.time_stamp_option),
                    st.signed_on.current};
}

bool RefuseWhenFull(Station& st) {
  if (st.entry.line_count() < Entry::kMaxLines) return false;
  st.console.Beep();
  return true;
}

long TapeRecordCount(Station& st) { return ReadStatusRecord(st).Int(StatusRecord::kRecordCount); }

long AppendTapeRecord(Station& st) {
  // The append is one operation: it can only fail with a held file (70) at its first step,
  // opening stat.dat, before anything is written, so a repeat never writes twice.
  const long r = st.handlers.Run([&] {
    return AppendToTape(st.site, *st.files.tape, st.files.tape_record, st.files.check_number);
  });
  st.entry.quantity = 1;
  return r;
}

void ReadTapeRecord(Station& st, long r) {
  st.handlers.Run([&] { st.files.tape->ReadRequired(r, st.files.tape_record.span()); });
}

void RewriteTapeRecord(Station& st, long r) {
  st.handlers.Run([&] { st.files.tape->Write(r, st.files.tape_record.span()); });
}

}  // namespace velp::pos
