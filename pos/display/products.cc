/*
 * Reads product records by page and key index, and gives a record of blanks where none can be
 * read.
 */
#include "pos/display/products.h"

namespace velp::pos {
namespace {

ProductRecord Blank() {
  ProductRecord product;
  product.bytes.fill(' ');
  return product;
}

bool NamesNoRecord(long product_page, int key_index) {
  return product_page < 0 || ProductRecord::RecordOf(product_page, key_index) < 1;
}

}  // namespace

ProductFile::ProductFile(Station& st) : st_(st) {
  file_ =
      st.handlers.Run([] { return RecordFile::Open(kProductFileName, ProductRecord::kSize, {}); });
}

ProductRecord ProductFile::Read(long product_page, int key_index) {
  if (NamesNoRecord(product_page, key_index)) return Blank();
  ProductRecord product;
  const long record = ProductRecord::RecordOf(product_page, key_index);
  // A failed read gives a fresh blank record, not whatever the buffer holds by then.
  if (!st_.handlers.Run([&] { return file_->Read(record, product.span()); })) return Blank();
  return product;
}

ProductRecord ReadProduct(Station& st, long product_page, int key_index) {
  // Tested here as well as in Read, because constructing a ProductFile already opens the file.
  if (NamesNoRecord(product_page, key_index)) return Blank();
  return ProductFile(st).Read(product_page, key_index);
}

}  // namespace velp::pos
