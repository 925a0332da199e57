// Small text helpers every layer uses: trimming, comparing without regard to case (ASCII
// letters only, as DOS names compare) and joining a directory and a name.
#ifndef VELP_SHARED_BASE_TEXT_H_
#define VELP_SHARED_BASE_TEXT_H_

#include <string>
#include <string_view>

namespace velp {

// `s` without leading and trailing blanks and tabs.
std::string Trim(std::string_view s);

// `s` with ASCII letters made lower case, or upper case.
std::string ToLower(std::string_view s);
std::string ToUpper(std::string_view s);

// Equal when ASCII letters are compared without regard to case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix);
bool EndsWithIgnoringCase(std::string_view s, std::string_view suffix);

// `dir` + "/" + `name`, without doubling a "/" that ends `dir`; `name` alone when `dir` is
// empty (the current directory).
std::string JoinPath(std::string_view dir, std::string_view name);

// The directory part of the Linux path `path`: "." for a bare name, "/" for a name in the root.
std::string DirectoryOf(std::string_view path);

}  // namespace velp

#endif  // VELP_SHARED_BASE_TEXT_H_
