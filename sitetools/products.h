// The product file (ProdDB.DAT) and key index (Index.dat) from two CSV tables, and back.
//
// PAGES.csv holds one row per product page title and per product key:
//   page,key,name,class,price1,price2,price3,price4,price5,taxable,modifiers,refnum,condiment,
//   refflag,refcodes
// key is "title" or a letter a-z (blank: the letter after the previous key of that page).
// CATEGORIES.csv binds the pages of the ITEM window to product pages:
//   category,page,product_page
// with category 1-5 and page 1-15; every place not listed holds 99, the end of the list.
#ifndef VELP_SITETOOLS_PRODUCTS_H_
#define VELP_SITETOOLS_PRODUCTS_H_

#include <string>
#include <string_view>
#include <vector>

namespace velp::sitetools {

// Highest product page number; 99 is the key index's end-of-list mark.
inline constexpr int kMaxProductPage = 98;

struct ProductFiles {
  std::string prod_db;                // bytes of ProdDB.DAT
  std::string index;                  // bytes of Index.dat
  std::vector<std::string> warnings;  // sound but probably unintended, e.g. no start page
};

struct CsvSource {
  std::string_view text;
  std::string_view name;  // file name for messages
};

// Builds both files in memory. Returns false with *error "FILE:LINE: reason" for the first row
// that does not fit.
bool BuildProducts(CsvSource pages, CsvSource categories, ProductFiles* out, std::string* error);

struct ProductCsv {
  std::string pages;
  std::string categories;
  // What a rebuild from these tables would not give back byte for byte (reserved bytes, prices
  // not written by the number-to-text rule, a short file ...).
  std::vector<std::string> warnings;
};

// The CSV tables of existing files. `prod_name` and `index_name` name the files in warnings.
ProductCsv DumpProducts(std::string_view prod_db, std::string_view index,
                        std::string_view prod_name, std::string_view index_name);

}  // namespace velp::sitetools

#endif  // VELP_SITETOOLS_PRODUCTS_H_
