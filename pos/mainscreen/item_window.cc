// A product page is 27 records of ProdDB.DAT: the title, then the products of key index 1-26.
// Keys "a"-"m" fill the left column of the window, "n"-"z" the right one; a text row ("T")
// has its key letter blanked in cyan and its text shown in that colour.
#include "pos/mainscreen/item_window.h"

#include "shared/records/keyindex_record.h"
#include "shared/records/product_record.h"

namespace velp::pos {

float ProductPageOf(const Station& st, int category, int page) {
  if (category < 1 || category > KeyIndexRecord::kCategories || page < 1 ||
      page > KeyIndexRecord::kPages) {
    return KeyIndexRecord::kEndOfList;
  }
  return st.key_index[category - 1][page - 1];
}

void ShowItemWindow(Station& st) {
  Entry& e = st.entry;
  float product_page = ProductPageOf(st, e.category, e.page);
  if (product_page == KeyIndexRecord::kEndOfList) {
    e.page = 1;
    e.category = 5;
    product_page = ProductPageOf(st, 5, 1);
  }
  e.product_page = product_page;
  long base = static_cast<long>(product_page);
  Console& c = st.console;
  st.handlers.Run([&] {
    RecordFile f = RecordFile::Open(kProductFileName, ProductRecord::kSize, {});
    c.Send("~x:s=ITEM,(10,32),(23,76),(10,32)/");
    ProductRecord rec;
    f.Read(ProductRecord::RecordOf(base, 0), rec.span());
    c.Color(12, 8);
    c.WriteAt(10, 34, rec.Text(ProductRecord::kName));
    c.Color(7, 0);
    for (int i = 1; i <= 26; ++i) {
      int row = i <= 13 ? i + 10 : i - 3;
      int letter_col = i <= 13 ? 32 : 55;
      int name_col = i <= 13 ? 34 : 57;
      f.Read(ProductRecord::RecordOf(base, i), rec.span());
      if (rec.Text(ProductRecord::kClass) == "T") {
        c.Color(3, 0);
        c.WriteAt(row, letter_col, " ");
      }
      c.WriteAt(row, name_col, rec.Text(ProductRecord::kName));
      c.Color(7, 0);
    }
  });
}

}  // namespace velp::pos
