// What every room of item entry shares: reading a product, stamping a line, the 100-line
// limit, and the register tape through the tape record buffer.
#ifndef VELP_POS_ENTRY_LINE_STORE_H_
#define VELP_POS_ENTRY_LINE_STORE_H_

#include <string>

#include "pos/core/station.h"
#include "pos/entry/line_records.h"
#include "shared/records/product_record.h"

namespace velp::pos {

// The product of `key_index` (0 = the page title) on `product_page`, read under the handler in
// force. A page or key that names no record of ProdDB.DAT (below 1 or past its end) reads as a
// record of blanks: a blank product, which rings nothing.
ProductRecord ReadProduct(Station& st, long product_page, int key_index);

// The price field of the station's price level (0-4; anything else counts as 0).
Field PriceFieldOfLevel(const Station& st);

// True when the product's "Y"/"y" flag in `field` is set.
bool FlagSet(const ProductRecord& product, Field field);

// The time stamp of a line rung now, and the current operator.
LineOrigin OriginNow(const Station& st);

// True when the entry already holds its 100 lines: the key is refused with a beep.
bool RefuseWhenFull(Station& st);

// The register tape record count from stat.dat.
long TapeRecordCount(Station& st);

// Appends the tape record buffer to the register tape (on disk before this returns) and sets
// the quantity for the next item to 1. Returns the record number.
long AppendTapeRecord(Station& st);

// Reads record r of the register tape into the tape record buffer.
void ReadTapeRecord(Station& st, long r);

// Writes the tape record buffer back as record r, on disk before this returns.
void RewriteTapeRecord(Station& st, long r);

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_LINE_STORE_H_
