// Screen image text form: parsing, formatting and the .scr encoding.
#include "sitetools/screen_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>

#include "shared/base/cp437.h"
#include "shared/base/utf8.h"

namespace velp::sitetools {
namespace {

// Converts an 80 by 25 character screen between a text form people can edit and the bytes of a
// .scr file, with ScreenImageFile as the step between. ParseScreenText then EncodeScreenFile leads
// from text to file; DecodeScreenFile then FormatScreenText leads back. A cell is two bytes, the
// character in code page 437 and then its attribute, and the text form splits these into a chars
// and a colors section, tied by a legend of one character per attribute. The parser and the
// decoder fill a local image and assign `*out` last, so a failure leaves it untouched.
constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr char kMagic[] = "velp-screen";

std::string CodePoint(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

std::string Shown(char32_t c) {
  if (c < 0x20 || c == 0x7F) return CodePoint(c);
  std::string s = "'";
  AppendUtf8(s, c);
  return s + "'";
}

// The views point into `text`, which has to outlive them. A newline at the end adds no empty line:
// "a\n" is one line, "a\n\n" is two.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = nl + 1;
  }
  if (!lines.empty() && !lines.back().empty() && lines.back().back() == '\r') {
    lines.back().remove_suffix(1);
  }
  return lines;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

// Takes decimal or 0x hexadecimal, and the whole text must be used up: "0xB800" is 47104, while
// "12a" and a bare "0x" are refused. A minus sign gets through, so callers check for values below
// 0.
std::optional<long> ParseNumber(std::string_view s) {
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

bool ParsePair(std::string_view s, int* fg, int* bg) {
  size_t comma = s.find(',');
  if (comma == std::string_view::npos) return false;
  auto f = ParseNumber(s.substr(0, comma));
  auto b = ParseNumber(s.substr(comma + 1));
  // Foregrounds 16 to 31 are the 16 colours again, flashing. The outputs are set only when both
  // halves pass.
  if (!f || !b || *f < 0 || *f > 31 || *b < 0 || *b > 15) return false;
  *fg = static_cast<int>(*f);
  *bg = static_cast<int>(*b);
  return true;
}

bool IsBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Characters the dump gives to colour pairs after "." (the most common one). Pairs on black
// that do not flash prefer the hex digit of their foreground.
std::u32string LegendPool() {
  // The order is the order of preference. Digits and A to F come late because FormatScreenText
  // gives them out first for black backgrounds. The full stop is left out because the most common
  // pair takes it, and the blank because Words would split a legend line at it. With 268
  // characters for at most 255 other attributes, the pool cannot run out.
  std::u32string pool;
  for (char c = 'a'; c <= 'z'; ++c) pool.push_back(c);
  for (char c = 'G'; c <= 'Z'; ++c) pool.push_back(c);
  for (char c : std::string_view("#*+=%@&$!?:;,<>^~_|/\\\"'()[]{}`-")) pool.push_back(c);
  for (char c = '0'; c <= '9'; ++c) pool.push_back(c);
  for (char c = 'A'; c <= 'F'; ++c) pool.push_back(c);
  for (char32_t c = 0xC0; c <= 0xFF; ++c) {
    if (c != 0xD7 && c != 0xF7) pool.push_back(c);
  }
  for (char32_t c = 0x391; c <= 0x3A9; ++c) {
    if (c != 0x3A2) pool.push_back(c);
  }
  for (char32_t c = 0x3B1; c <= 0x3C9; ++c) pool.push_back(c);
  for (char32_t c = 0x410; c <= 0x44F; ++c) pool.push_back(c);
  return pool;
}

}  // namespace

uint8_t PairAttribute(int fg, int bg) {
  // Bits 0-3 hold the foreground, 4-6 the background and bit 7 the flash: 30,1 gives 0x9E. The
  // background has three bits, so 8 to 15 fold onto 0 to 7.
  int a = (fg & 0x0F) | ((bg & 0x07) << 4);
  if (fg >= 16) a |= 0x80;
  return static_cast<uint8_t>(a);
}

bool ParseScreenText(std::string_view text, std::string_view file_name, ScreenImageFile* out,
                     std::string* error) {
  std::vector<std::string_view> lines = SplitLines(text);
  auto fail = [&](size_t line_index, const std::string& message) {
    *error = std::string(file_name) + ":" + std::to_string(line_index + 1) + ": " + message;
    return false;
  };
  ScreenImageFile image;
  if (lines.empty() || lines[0] != kMagic) {
    return fail(0, "the first line must be \"velp-screen\"");
  }
  std::map<char32_t, uint8_t> legend;
  // Remembered because short colors lines are filled with the first character the legend defines.
  char32_t first_legend = 0;
  bool have_header = false;
  size_t i = 1;
  for (; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (IsBlank(line)) continue;
    std::vector<std::string_view> w = Words(line);
    // Words and IsBlank treat the same two characters as blanks, so w[0] exists here. Comments
    // work up to the "chars" line; below it a # is screen content or a colour key.
    if (w[0][0] == '#') continue;
    if (w[0] == "chars" && w.size() == 1) break;
    if (w[0] == "header") {
      if (have_header) return fail(i, "a second header line");
      if (w.size() != 4) return fail(i, "header needs segment, offset and length");
      auto seg = ParseNumber(w[1]);
      auto off = ParseNumber(w[2]);
      auto len = ParseNumber(w[3]);
      if (!seg || *seg < 0 || *seg > 0xFFFF)
        return fail(i, "bad segment \"" + std::string(w[1]) + "\"");
      if (!off || *off < 0 || *off > 0xFFFF)
        return fail(i, "bad offset \"" + std::string(w[2]) + "\"");
      if (!len || *len < 0 || *len > 4000) {
        return fail(i, "bad length \"" + std::string(w[3]) + "\" (0 to 4000)");
      }
      image.segment = static_cast<uint16_t>(*seg);
      image.offset = static_cast<uint16_t>(*off);
      image.length = static_cast<uint16_t>(*len);
      have_header = true;
      continue;
    }
    if (w[0] == "legend") {
      if (w.size() != 3) return fail(i, "legend needs a character and a colour pair FG,BG");
      auto ch = DecodeUtf8(w[1]);
      if (!ch) return fail(i, "legend character is not valid UTF-8");
      if (ch->size() != 1)
        return fail(i, "legend \"" + std::string(w[1]) + "\" is not one character");
      int fg, bg;
      if (!ParsePair(w[2], &fg, &bg)) {
        return fail(i, "bad colour pair \"" + std::string(w[2]) + "\" (FG 0-31, BG 0-15)");
      }
      char32_t c = (*ch)[0];
      if (legend.count(c)) return fail(i, "legend " + Shown(c) + " given twice");
      // Has to run before the insertion below, while the map is still empty.
      if (legend.empty()) first_legend = c;
      legend[c] = PairAttribute(fg, bg);
      continue;
    }
    return fail(i, "unknown line \"" + std::string(line) + "\"");
  }
  if (i >= lines.size()) return fail(lines.size() - 1, "no \"chars\" line");
  // With no legend lines, colors lines of full stops, or empty ones, mean light grey on black.
  if (legend.empty()) {
    first_legend = '.';
    legend['.'] = PairAttribute(7, 0);
  }
  const size_t chars_start = i + 1;
  if (lines.size() < chars_start + kRows) {
    return fail(lines.size() - 1, "the chars section has " +
                                      std::to_string(lines.size() - chars_start) +
                                      " lines; 25 are needed");
  }
  for (int r = 0; r < kRows; ++r) {
    size_t li = chars_start + r;
    auto cps = DecodeUtf8(lines[li]);
    if (!cps) return fail(li, "chars line is not valid UTF-8");
    if (cps->size() > kCols) {
      return fail(li, "chars line has " + std::to_string(cps->size()) + " cells");
    }
    for (int c = 0; c < kCols; ++c) {
      uint8_t byte = ' ';
      // Cells past the end of a short line stay blank, which restores what FormatScreenText
      // trimmed.
      if (c < static_cast<int>(cps->size())) {
        auto b = UnicodeToCp437((*cps)[c]);
        if (!b) {
          return fail(li, "column " + std::to_string(c + 1) + ": " + Shown((*cps)[c]) +
                              " has no code page 437 glyph");
        }
        byte = *b;
      }
      // Character bytes are at even offsets: row 1, column 2, counted from 0, is at 164, and its
      // attribute follows at 165.
      image.cells[2 * (r * kCols + c)] = byte;
    }
  }
  const size_t colors_line = chars_start + kRows;
  if (colors_line >= lines.size() ||
      Words(lines[colors_line]) != std::vector<std::string_view>{"colors"}) {
    return fail(std::min(colors_line, lines.size() - 1),
                "\"colors\" must follow the 25 chars lines");
  }
  const size_t colors_start = colors_line + 1;
  if (lines.size() < colors_start + kRows) {
    return fail(lines.size() - 1, "the colors section has " +
                                      std::to_string(lines.size() - colors_start) +
                                      " lines; 25 are needed");
  }
  for (int r = 0; r < kRows; ++r) {
    size_t li = colors_start + r;
    auto cps = DecodeUtf8(lines[li]);
    if (!cps) return fail(li, "colors line is not valid UTF-8");
    if (cps->size() > kCols) {
      return fail(li, "colors line has " + std::to_string(cps->size()) + " cells");
    }
    for (int c = 0; c < kCols; ++c) {
      // A missing cell takes the first legend colour, but a typed blank is looked up like any key
      // and fails, since no legend line can define it.
      char32_t key = c < static_cast<int>(cps->size()) ? (*cps)[c] : first_legend;
      auto it = legend.find(key);
      if (it == legend.end()) {
        return fail(
            li, "column " + std::to_string(c + 1) + ": " + Shown(key) + " is not in the legend");
      }
      image.cells[2 * (r * kCols + c) + 1] = it->second;
    }
  }
  for (size_t li = colors_start + kRows; li < lines.size(); ++li) {
    if (!IsBlank(lines[li])) return fail(li, "text after the 25 colors lines");
  }
  *out = image;
  return true;
}

std::string FormatScreenText(const ScreenImageFile& image, const std::vector<std::string>& notes) {
  // Count the attributes of the cells the image holds.
  std::map<uint8_t, long> counts;
  // Attributes sit at odd offsets. Bytes past image.length are left out, so leftovers there
  // neither earn a legend line nor sway the order.
  for (size_t k = 1; k < image.length; k += 2) ++counts[image.cells[k]];
  std::vector<std::pair<uint8_t, long>> order(counts.begin(), counts.end());
  // The map hands over attributes in ascending order and the sort is stable, so equal counts keep
  // the lower attribute first and the same image gives the same text.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  // An image of 0 or 1 bytes holds no attribute, but the code below needs order[0], and the colors
  // section needs a legend for its full stops.
  if (order.empty()) order.push_back({PairAttribute(7, 0), 0});

  std::array<char32_t, 256> key_of{};  // 0: no key yet
  std::map<char32_t, bool> used;
  key_of[order[0].first] = '.';
  used['.'] = true;
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t n = 1; n < order.size(); ++n) {
    uint8_t a = order[n].first;
    // Black background and no flash: 0x0E gets E. This pass goes first so that the pool pass below
    // cannot hand these digits to other attributes.
    if ((a & 0xF0) == 0) {
      char32_t c = static_cast<unsigned char>(kHex[a & 0x0F]);
      key_of[a] = c;
      used[c] = true;
    }
  }
  const std::u32string pool = LegendPool();
  size_t next = 0;
  for (size_t n = 1; n < order.size(); ++n) {
    uint8_t a = order[n].first;
    if (key_of[a] != 0) continue;
    while (used.count(pool[next])) ++next;
    key_of[a] = pool[next];
    used[pool[next]] = true;
  }

  std::string out = std::string(kMagic) + "\n";
  for (const std::string& note : notes) out += "# " + note + "\n";
  if (image.segment != ScreenImageFile::kDefaultSegment || image.offset != 0 ||
      image.length != ScreenImageFile::kDefaultLength) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "header 0x%04X 0x%04X %u\n", image.segment, image.offset,
                  image.length);
    out += buf;
  }
  for (const auto& [attr, count] : order) {
    // Undoes PairAttribute: 0x9E is written as 30,1.
    int fg = (attr & 0x0F) + ((attr & 0x80) ? 16 : 0);
    int bg = (attr >> 4) & 0x07;
    out += "legend ";
    AppendUtf8(out, key_of[attr]);
    out += " " + std::to_string(fg) + "," + std::to_string(bg) + "\n";
  }
  out += "chars\n";
  for (int r = 0; r < kRows; ++r) {
    std::string row;
    for (int c = 0; c < kCols; ++c) {
      size_t k = 2 * (r * kCols + c);
      row += k < image.length ? static_cast<char>(image.cells[k]) : ' ';
    }
    std::string utf8 = Cp437ToUtf8(row);
    while (!utf8.empty() && utf8.back() == ' ') utf8.pop_back();
    out += utf8 + "\n";
  }
  out += "colors\n";
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      size_t k = 2 * (r * kCols + c) + 1;
      // With an odd length the last character has no attribute byte: at length 3 the second cell
      // shows its character but takes the full stop.
      AppendUtf8(out, k < image.length ? key_of[image.cells[k]] : char32_t{'.'});
    }
    out += "\n";
  }
  return out;
}

std::string EncodeScreenFile(const ScreenImageFile& image) {
  std::string out;
  out += static_cast<char>(0xFD);
  // Low byte first, whatever the machine: 0xB800 goes out as 00 B8.
  for (uint16_t w : {image.segment, image.offset, image.length}) {
    out += static_cast<char>(w & 0xFF);
    out += static_cast<char>(w >> 8);
  }
  // image.length must not exceed the cell array; the parser limits it to 4000 and the decoder to
  // kCellBytes.
  out.append(reinterpret_cast<const char*>(image.cells.data()), image.length);
  return out;
}

bool DecodeScreenFile(std::string_view bytes, std::string_view file_name, ScreenImageFile* out,
                      std::vector<std::string>* notes, std::string* error) {
  if (bytes.size() < 7) {
    *error = std::string(file_name) + ": " + std::to_string(bytes.size()) +
             " bytes, shorter than the 7-byte screen image header";
    return false;
  }
  if (static_cast<unsigned char>(bytes[0]) != 0xFD) {
    char buf[96];
    std::snprintf(buf, sizeof buf, " bytes, not a screen image (first byte 0x%02X, not 0xFD)",
                  static_cast<unsigned char>(bytes[0]));
    *error = std::string(file_name) + ": " + std::to_string(bytes.size()) + buf;
    return false;
  }
  auto word = [&](size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  ScreenImageFile image;
  image.segment = word(1);
  image.offset = word(3);
  const size_t claimed = word(5);
  const size_t held = bytes.size() - 7;
  // Takes the smallest of what the header says, what the file holds and what the screen can hold:
  // a claim of 4000 in a file of 2007 bytes keeps 2000.
  size_t length = std::min({claimed, held, ScreenImageFile::kCellBytes});
  if (length < claimed) {
    notes->push_back("the header claims " + std::to_string(claimed) + " bytes; " +
                     std::to_string(length) + " are kept");
  }
  if (held > claimed) {
    notes->push_back(std::to_string(held - claimed) + " bytes after the image data are not kept");
  }
  image.length = static_cast<uint16_t>(length);
  for (size_t k = 0; k < ScreenImageFile::kCellBytes; ++k) {
    // Cells the file does not reach become blanks with attribute 7, light grey on black. They lie
    // outside image.length, so EncodeScreenFile does not write them.
    image.cells[k] = k < length ? static_cast<uint8_t>(bytes[7 + k]) : ((k % 2) ? 7 : ' ');
  }
  *out = image;
  return true;
}

}  // namespace velp::sitetools
