// Product pages and the key index from CSV tables, and the tables from the files.
#include "sitetools/products.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "shared/base/cp437.h"
#include "shared/base/numtext.h"
#include "shared/base/text.h"
#include "shared/records/keyindex_record.h"
#include "shared/records/product_record.h"
#include "sitetools/csv.h"

namespace velp::sitetools {
namespace {

// Turns two CSV tables into the bytes of the product file and key index, and such bytes back into
// tables. BuildProducts reads the page rows first, gathering records by page and key in `book`,
// because a category row may name just the pages found there; the bytes are laid out once both
// tables have passed. DumpProducts walks the bytes in the same record order, then feeds its own
// tables to BuildProducts and warns where the result differs from its input. It fills a row by
// position, so that order must match kPageColumns.
const std::vector<std::string> kPageColumns = {
    "page",   "key",     "name",      "class",  "price1",    "price2",  "price3",  "price4",
    "price5", "taxable", "modifiers", "refnum", "condiment", "refflag", "refcodes"};
const std::vector<std::string> kCategoryColumns = {"category", "page", "product_page"};

// Letter keys on a page. Key index 0 is the title and 1 to 26 are a to z, so arrays by key index
// need kKeys + 1 places.
constexpr int kKeys = 26;
constexpr size_t kRecordSize = ProductRecord::kSize;

// Ties a CSV column to its field, for building and dumping alike. kTextColumns must keep the order
// of the last six columns in kPageColumns, since DumpProducts appends these cells by position.
struct TextColumn {
  const char* column;
  Field field;
};
// Text fields other than the name, class and prices, as the CSV names them.
const TextColumn kTextColumns[] = {
    {"taxable", ProductRecord::kTaxable},        {"modifiers", ProductRecord::kModifiers},
    {"refnum", ProductRecord::kReferenceNumber}, {"condiment", ProductRecord::kCondiment},
    {"refflag", ProductRecord::kReferenceFlag},  {"refcodes", ProductRecord::kReferenceCodes},
};

// Drops the padding at the end but keeps leading blanks, which FillRecord stores as part of the
// text.
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Reads an unsigned decimal cell, with blanks around it allowed. A sign, a point or an empty cell
// gives nullopt, so callers need no check for negatives. Leading zeros are fine: "007" is 7.
std::optional<int> WholeNumber(std::string_view cell) {
  std::string s = Trim(cell);
  // Six digits reach at most 999999, so the sum below cannot overflow an int.
  if (s.empty() || s.size() > 6) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// A whole cell that is a number as a person writes one: sign, digits, point, exponent.
bool IsNumber(std::string_view s) {
  // strtof would also take "inf", "nan", hexadecimal and a number followed by other text, so the
  // form is checked here before FillRecord calls it.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == s.size();
}

std::string KeyName(int key_index) {
  return key_index == 0 ? std::string("title")
                        : std::string(1, static_cast<char>('a' + key_index - 1));
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Fills `record` from row `r` of the pages table; returns a reason on refusal.
std::optional<std::string> FillRecord(const CsvTable& t, size_t r, ProductRecord* record) {
  // Fields that no cell sets, the reserved bytes among them, stay blank in the file.
  record->bytes.fill(' ');
  auto text_field = [&](const char* column, Field f,
                        const char* what) -> std::optional<std::string> {
    const std::string& cell = t.Get(r, column);
    if (auto control = ControlCharacter(cell)) return std::string(what) + " holds " + *control;
    auto bytes = Utf8ToCp437(cell);
    if (!bytes)
      return std::string(what) + " " + Quoted(cell) +
             " has a character with no code page 437 glyph";
    // Measured after conversion, when each character is one byte. The UTF-8 cell can be longer:
    // "é" takes two bytes there and one here.
    if (bytes->size() > f.width) {
      return std::string(what) + " " + Quoted(cell) + " has " + std::to_string(bytes->size()) +
             " characters; " + std::to_string(f.width) + " fit";
    }
    record->SetText(f, *bytes);
    return std::nullopt;
  };
  if (auto e = text_field("name", ProductRecord::kName, "name")) return e;

  std::string cls = Trim(t.Get(r, "class"));
  if (!(cls.empty() || cls == "T" ||
        (cls.size() == 1 && std::string_view("bdfmBDFM").find(cls[0]) != std::string_view::npos))) {
    return "class " + Quoted(cls) + " is not b, d, f, m (either case), T or blank";
  }
  record->SetText(ProductRecord::kClass, cls);

  for (int n = 1; n <= 5; ++n) {
    std::string column = "price" + std::to_string(n);
    std::string cell = Trim(t.Get(r, column));
    // A blank price leaves its field blank, which is not the same as a stored 0.
    if (cell.empty()) continue;
    if (!IsNumber(cell)) return "price " + std::to_string(n) + " " + Quoted(cell) + " is no number";
    float value = std::strtof(cell.c_str(), nullptr);
    if (!std::isfinite(value))
      return "price " + std::to_string(n) + " " + Quoted(cell) + " is too large";
    // The file holds the float written back as text, not the cell as typed, so the width test has
    // to look at `stored`.
    std::string stored = NumberToText(value);
    if (stored.size() > ProductRecord::Price(n).width) {
      return "price " + std::to_string(n) + " " + Quoted(cell) + " is written " + Quoted(stored) +
             ", longer than 8 characters";
    }
    record->SetText(ProductRecord::Price(n), stored);
  }

  for (const char* column : {"taxable", "modifiers"}) {
    std::string cell = Trim(t.Get(r, column));
    if (!(cell.empty() || cell == "Y" || cell == "y" || cell == "N" || cell == "n")) {
      return std::string(column) + " " + Quoted(cell) + " is not Y, N or blank";
    }
  }
  for (const TextColumn& c : kTextColumns) {
    if (auto e = text_field(c.column, c.field, c.column)) return e;
  }
  return std::nullopt;
}

struct FieldName {
  const char* name;
  Field field;
};
// The fields DumpProducts compares after its trial rebuild, in the order it reports them. A
// difference in a field left out of this list would go unreported. No CSV column carries the
// reserved bytes, so a rebuild writes them as blanks.
const FieldName kAllFields[] = {
    {"name", ProductRecord::kName},
    {"reserved bytes 20-21", ProductRecord::kReserved1},
    {"reserved bytes 22-25", ProductRecord::kReserved2},
    {"class", ProductRecord::kClass},
    {"price 1", ProductRecord::Price(1)},
    {"price 2", ProductRecord::Price(2)},
    {"price 3", ProductRecord::Price(3)},
    {"price 4", ProductRecord::Price(4)},
    {"price 5", ProductRecord::Price(5)},
    {"taxable", ProductRecord::kTaxable},
    {"reference number", ProductRecord::kReferenceNumber},
    {"condiment", ProductRecord::kCondiment},
    {"reference flag", ProductRecord::kReferenceFlag},
    {"reference codes", ProductRecord::kReferenceCodes},
    {"modifiers", ProductRecord::kModifiers},
    {"reserved bytes 84-95", ProductRecord::kReserved3},
};

}  // namespace

// `*out` is assigned at the very end, so a refused table leaves it as it was.
bool BuildProducts(CsvSource pages, CsvSource categories, ProductFiles* out, std::string* error) {
  CsvTable pt;
  if (!pt.Load(pages.text, pages.name, kPageColumns, {"page", "key", "name"}, error)) return false;
  CsvTable ct;
  if (!ct.Load(categories.text, categories.name, kCategoryColumns, kCategoryColumns, error)) {
    return false;
  }
  auto fail = [&](CsvSource src, int line, const std::string& reason) {
    *error = std::string(src.name) + ":" + std::to_string(line) + ": " + reason;
    return false;
  };

  // page -> key index -> record, and the line each key came from.
  std::map<int, std::array<std::optional<ProductRecord>, kKeys + 1>> book;
  std::map<std::pair<int, int>, int> key_line;
  std::map<int, int> last_key;  // last letter key given on each page
  for (size_t r = 0; r < pt.size(); ++r) {
    const int line = pt.line(r);
    if (pt.HasExtraFields(r)) return fail(pages, line, "more fields than the header has columns");
    const std::string page_cell = Trim(pt.Get(r, "page"));
    auto page = WholeNumber(page_cell);
    if (!page || *page > kMaxProductPage) {
      return fail(pages, line,
                  "page " + Quoted(page_cell) + " is not a number from 0 to " +
                      std::to_string(kMaxProductPage));
    }
    std::string key = Trim(pt.Get(r, "key"));
    int key_index;
    if (key == "title" || key == "TITLE" || key == "Title") {
      key_index = 0;
    } else if (key.empty()) {
      // Example: on a new page the keys title, blank, blank, f, blank become 0, 1, 2, 6, 7. The
      // count goes on from the last letter given, not the highest: after f and then b, a blank key
      // is c.
      key_index = last_key.count(*page) ? last_key[*page] + 1 : 1;
      if (key_index > kKeys) {
        return fail(pages, line,
                    "page " + std::to_string(*page) + " has a 27th key; keys are a to z");
      }
    } else if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') {
      key_index = key[0] - 'a' + 1;
    } else {
      return fail(pages, line, "key " + Quoted(key) + " is not \"title\" or a letter a to z");
    }
    // A title row leaves the count alone, so it may stand between the keys of its page.
    if (key_index > 0) last_key[*page] = key_index;
    // emplace keeps an entry that is already there, so on a duplicate `it->second` is the line of
    // the first row.
    auto [it, fresh] = key_line.emplace(std::make_pair(*page, key_index), line);
    if (!fresh) {
      return fail(pages, line,
                  "page " + std::to_string(*page) + " key " + KeyName(key_index) +
                      " is given twice (first on line " + std::to_string(it->second) + ")");
    }
    ProductRecord record;
    if (auto reason = FillRecord(pt, r, &record)) return fail(pages, line, *reason);
    book[*page][key_index] = record;
  }
  // Must come before book.rbegin() below, which needs at least one page.
  if (book.empty()) return fail(pages, 1, "no product page is defined");

  std::array<std::array<int16_t, KeyIndexRecord::kPages>, KeyIndexRecord::kCategories> index;
  for (auto& c : index) c.fill(KeyIndexRecord::kEndOfList);
  std::map<std::pair<int, int>, int> place_line;
  for (size_t r = 0; r < ct.size(); ++r) {
    const int line = ct.line(r);
    if (ct.HasExtraFields(r))
      return fail(categories, line, "more fields than the header has columns");
    std::string c_cell = Trim(ct.Get(r, "category"));
    std::string p_cell = Trim(ct.Get(r, "page"));
    std::string k_cell = Trim(ct.Get(r, "product_page"));
    auto c = WholeNumber(c_cell);
    if (!c || *c < 1 || *c > KeyIndexRecord::kCategories) {
      return fail(categories, line, "category " + Quoted(c_cell) + " is not a number from 1 to 5");
    }
    auto p = WholeNumber(p_cell);
    if (!p || *p < 1 || *p > KeyIndexRecord::kPages) {
      return fail(categories, line, "page " + Quoted(p_cell) + " is not a number from 1 to 15");
    }
    auto k = WholeNumber(k_cell);
    // Requiring a defined page also keeps the value at 98 or below, so a bound place cannot be
    // mistaken for the end mark.
    if (!k || !book.count(*k)) {
      return fail(
          categories, line,
          "product page " + Quoted(k_cell) + " is not defined in " + std::string(pages.name));
    }
    auto [it, fresh] = place_line.emplace(std::make_pair(*c, *p), line);
    if (!fresh) {
      return fail(categories, line,
                  "category " + std::to_string(*c) + " page " + std::to_string(*p) +
                      " is given twice (first on line " + std::to_string(it->second) + ")");
    }
    index[*c - 1][*p - 1] = static_cast<int16_t>(*k);
  }

  ProductFiles files;
  if (index[4][0] == KeyIndexRecord::kEndOfList) {
    files.warnings.push_back(std::string(categories.name) +
                             ": category 5 page 1, where a station starts, is not listed");
  }
  // The highest page sets the file size, and gaps below it are written as blank pages: with page 2
  // alone there are 3 pages, or 81 records.
  const int page_count = book.rbegin()->first + 1;
  files.prod_db.assign(static_cast<size_t>(page_count) * ProductRecord::kPageRecords * kRecordSize,
                       ' ');
  for (const auto& [page, records] : book) {
    for (int i = 0; i <= kKeys; ++i) {
      if (!records[i]) continue;
      // RecordOf counts records from 1, hence the - 1. The replaced stretch and the record are
      // equally long, so nothing after it moves.
      size_t at = static_cast<size_t>(ProductRecord::RecordOf(page, i) - 1) * kRecordSize;
      files.prod_db.replace(at, kRecordSize,
                            reinterpret_cast<const char*>(records[i]->bytes.data()), kRecordSize);
    }
  }
  for (int c = 0; c < KeyIndexRecord::kCategories; ++c) {
    KeyIndexRecord rec;
    for (int p = 1; p <= KeyIndexRecord::kPages; ++p)
      rec.SetInt(KeyIndexRecord::Page(p), index[c][p - 1]);
    files.index.append(reinterpret_cast<const char*>(rec.bytes.data()), rec.bytes.size());
  }
  *out = std::move(files);
  return true;
}

ProductCsv DumpProducts(std::string_view prod_db, std::string_view index,
                        std::string_view prod_name, std::string_view index_name) {
  ProductCsv out;
  // Both divisions round up, so a cut-off record and a part-filled page count as whole: 28 records
  // make 2 pages.
  const size_t records = (prod_db.size() + kRecordSize - 1) / kRecordSize;
  const size_t pages = (records + ProductRecord::kPageRecords - 1) / ProductRecord::kPageRecords;
  auto record_at = [&](size_t n) {  // record n from 1; a short last record is zero-padded
    ProductRecord r;
    size_t at = (n - 1) * kRecordSize;
    if (at >= prod_db.size()) {
      r.bytes.fill(' ');
    } else {
      for (size_t b = 0; b < kRecordSize; ++b) {
        // The zeros keep a cut-off record from passing for a blank one below.
        r.bytes[b] = at + b < prod_db.size() ? static_cast<uint8_t>(prod_db[at + b]) : 0;
      }
    }
    return r;
  };

  out.pages = CsvLine(kPageColumns);
  for (size_t k = 0; k < pages; ++k) {
    for (int i = 0; i <= kKeys; ++i) {
      ProductRecord r =
          record_at(static_cast<size_t>(ProductRecord::RecordOf(static_cast<long>(k), i)));
      bool blank = true;
      for (uint8_t b : r.bytes) blank = blank && b == ' ';
      // A blank letter key gets no row. The title gets one even when blank, so that the page stays
      // defined and is not lost from a rebuild.
      if (blank && i > 0) continue;
      std::vector<std::string> row = {std::to_string(k), KeyName(i),
                                      Cp437ToUtf8(TrimRight(r.Text(ProductRecord::kName))),
                                      Trim(r.Text(ProductRecord::kClass))};
      for (int n = 1; n <= 5; ++n) row.push_back(Trim(r.Text(ProductRecord::Price(n))));
      for (const TextColumn& c : kTextColumns)
        row.push_back(Cp437ToUtf8(TrimRight(r.Text(c.field))));
      out.pages += CsvLine(row);
    }
  }

  out.categories = CsvLine(kCategoryColumns);
  // Rounds down, unlike the product file: the bytes of an incomplete index record are not read.
  const size_t index_records = index.size() / KeyIndexRecord::kSize;
  for (int c = 1; c <= KeyIndexRecord::kCategories; ++c) {
    if (static_cast<size_t>(c) > index_records) continue;
    KeyIndexRecord rec;
    for (size_t b = 0; b < rec.bytes.size(); ++b) {
      rec.bytes[b] = static_cast<uint8_t>(index[(c - 1) * KeyIndexRecord::kSize + b]);
    }
    for (int p = 1; p <= KeyIndexRecord::kPages; ++p) {
      int v = rec.Int(KeyIndexRecord::Page(p));
      if (v == KeyIndexRecord::kEndOfList) continue;
      // A place that names a page missing from the product file is written as it stands; the trial
      // rebuild then refuses the tables and a warning says so.
      out.categories += CsvLine({std::to_string(c), std::to_string(p), std::to_string(v)});
    }
  }

  // Say what a rebuild from these tables would not give back.
  ProductFiles rebuilt;
  std::string error;
  // Line numbers in the error refer to the tables just made, which are returned even so. An empty
  // product file ends here, as it defines no page.
  if (!BuildProducts({out.pages, "PAGES"}, {out.categories, "CATEGORIES"}, &rebuilt, &error)) {
    out.warnings.push_back("the tables do not build again: " + error);
    return out;
  }
  if (rebuilt.prod_db.size() != prod_db.size()) {
    out.warnings.push_back(std::string(prod_name) + " holds " + std::to_string(prod_db.size()) +
                           " bytes; a rebuild writes " + std::to_string(rebuilt.prod_db.size()) +
                           " (whole pages of 27 records)");
  }
  // Counted in whole records, so a cut-off last record is compared too, with the zeros record_at
  // gave it.
  const size_t common = std::min(rebuilt.prod_db.size(), records * kRecordSize);
  int reported = 0;
  for (size_t n = 1; n * kRecordSize <= common; ++n) {
    ProductRecord before = record_at(n);
    ProductRecord after;
    for (size_t b = 0; b < kRecordSize; ++b)
      after.bytes[b] = static_cast<uint8_t>(rebuilt.prod_db[(n - 1) * kRecordSize + b]);
    if (before == after) continue;
    for (const FieldName& f : kAllFields) {
      if (before.Text(f.field) == after.Text(f.field)) continue;
      // Leaves just the loop over fields. Later records can still raise the count, but nothing
      // past the twentieth difference is listed.
      if (++reported > 20) break;
      long page = static_cast<long>((n - 1) / ProductRecord::kPageRecords);
      int key = static_cast<int>((n - 1) % ProductRecord::kPageRecords);
      out.warnings.push_back(std::string(prod_name) + ": record " + std::to_string(n) + " (page " +
                             std::to_string(page) + ", " + KeyName(key) + "): " + f.name + " " +
                             Quoted(Cp437ToUtf8(before.Text(f.field))) + " is rebuilt as " +
                             Quoted(Cp437ToUtf8(after.Text(f.field))));
    }
  }
  if (reported > 20)
    out.warnings.push_back(std::string(prod_name) + ": more differences not listed");
  // Five categories of 15 two-byte places make the 150 bytes, so a longer or shorter file is
  // reported here.
  if (rebuilt.index != index) {
    out.warnings.push_back(std::string(index_name) + " is not rebuilt byte for byte (" +
                           std::to_string(index.size()) +
                           " bytes; a rebuild writes 150 with 99 in every place not listed)");
  }
  return out;
}

}  // namespace velp::sitetools
