// ProdDB.DAT as the station reads it: product pages of 27 records (the page title, then the
// products of key index 1-26), the file opened for each use. The ITEM window reads a whole
// page; ringing a key reads one product.
#ifndef VELP_POS_DISPLAY_PRODUCTS_H_
#define VELP_POS_DISPLAY_PRODUCTS_H_

#include <optional>

#include "pos/core/station.h"
#include "shared/io/recordfile.h"
#include "shared/records/product_record.h"

namespace velp::pos {

// ProdDB.DAT, open for reading (under the handler in force) for the life of the object.
class ProductFile {
 public:
  explicit ProductFile(Station& st);

  // The product of `key_index` (0 = the page title) on `product_page`, read under the handler
  // in force. A page or key that names no record of the file (below 1 or past its end) reads
  // as a record of blanks: a blank product, which rings nothing.
  ProductRecord Read(long product_page, int key_index);

 private:
  Station& st_;
  std::optional<RecordFile> file_;
};

// One product read as ProductFile::Read reads it; a page below 0 or a key that names no record
// gives blanks without the file being opened.
ProductRecord ReadProduct(Station& st, long product_page, int key_index);

}  // namespace velp::pos

#endif  // VELP_POS_DISPLAY_PRODUCTS_H_
