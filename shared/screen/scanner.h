// A cursor over one line of a screen library or one argument of a ScreenCommand: blanks,
// single characters, runs, words and the small unsigned numbers both are made of.
#ifndef VELP_SHARED_SCREEN_SCANNER_H_
#define VELP_SHARED_SCREEN_SCANNER_H_

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace velp {

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  std::string_view Rest() const { return text_.substr(std::min(pos_, text_.size())); }

  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
  }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  // A run of characters for which `keep` holds.
  template <typename Pred>
  std::string_view Run(Pred keep) {
    const size_t start = pos_;
    while (!AtEnd() && keep(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  std::string_view Word() {
    SkipBlanks();
    return Run([](char c) { return !IsBlank(c); });
  }
  // An unsigned decimal number of at most four digits.
  std::optional<int> Number() {
    const std::string_view digits =
        Run([](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    int n = 0;
    for (const char d : digits) n = n * 10 + (d - '0');
    return n;
  }
  // "A,B"; with `blanks`, blanks allowed around the comma (library lines only).
  std::optional<std::pair<int, int>> Pair(bool blanks) {
    if (blanks) SkipBlanks();
    const auto a = Number();
    if (blanks) SkipBlanks();
    if (!a || !Take(',')) return std::nullopt;
    if (blanks) SkipBlanks();
    const auto b = Number();
    if (!b) return std::nullopt;
    return std::pair{*a, *b};
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace velp

#endif  // VELP_SHARED_SCREEN_SCANNER_H_
