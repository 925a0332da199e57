// A product page is 27 records of ProdDB.DAT: the title, then the products of key index 1-26.
// Keys "a"-"m" fill the left column of the window, "n"-"z" the right one; a text row ("T")
// has its key letter blanked in cyan and its text shown in that colour.
#include "pos/display/item_window.h"

#include <array>

#include "pos/display/products.h"
#include "shared/records/keyindex_record.h"
#include "shared/records/product_record.h"
#include "shared/screen/colors.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

using ProductPage = std::array<ProductRecord, 27>;

// The 27 records of product page `base`; records the file does not hold read as blanks.
ProductPage ReadProductPage(Station& st, long base) {
  ProductFile file(st);
  ProductPage page;
  for (int i = 0; i < static_cast<int>(page.size()); ++i) page[i] = file.Read(base, i);
  return page;
}

}  // namespace

int ProductPageOf(const Station& st, int category, int page) {
  if (category < 1 || category > KeyIndexRecord::kCategories || page < 1 ||
      page > KeyIndexRecord::kPages) {
    return KeyIndexRecord::kEndOfList;
  }
  return st.config.key_index[category - 1][page - 1];
}

void ShowItemWindow(Station& st) {
  Entry& e = st.entry;
  int product_page = ProductPageOf(st, e.category, e.page);
  if (product_page == KeyIndexRecord::kEndOfList) {
    e.page = 1;
    e.category = 5;
    product_page = ProductPageOf(st, 5, 1);
  }
  e.product_page = product_page;
  const ProductPage page = ReadProductPage(st, product_page);
  Console& c = st.console;
  c.Send(ShowWindowCommand(window::kItem));
  c.Color(color::kPageTitle);
  c.WriteAt(10, 34, page[0].Text(ProductRecord::kName));
  c.Color(color::kNormal);
  for (int i = 1; i <= 26; ++i) {
    int row = i <= 13 ? i + 10 : i - 3;
    int letter_col = i <= 13 ? 32 : 55;
    int name_col = i <= 13 ? 34 : 57;
    if (page[i].Text(ProductRecord::kClass) == "T") {
      c.Color(color::kCyan);
      c.WriteAt(row, letter_col, " ");
    }
    c.WriteAt(row, name_col, page[i].Text(ProductRecord::kName));
    c.Color(color::kNormal);
  }
}

}  // namespace velp::pos
