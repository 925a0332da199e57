// What the fuzz targets share: the input as text, split into parts, and a directory of the
// target's own under /tmp for the readers that take a file, removed when the target ends.
#ifndef VELP_TESTS_FUZZ_FUZZ_INPUT_H_
#define VELP_TESTS_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace velp::fuzz {

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// `text` cut at each `separator`, at most `parts` parts (the last takes the rest).
inline std::vector<std::string_view> Split(std::string_view text, std::string_view separator,
                                           size_t parts) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < parts) {
    const size_t at = text.find(separator);
    if (at == std::string_view::npos) break;
    out.push_back(text.substr(0, at));
    text.remove_prefix(at + separator.size());
  }
  out.push_back(text);
  while (out.size() < parts) out.emplace_back();
  return out;
}

// Stops the target: a property of the code does not hold for this input.
[[noreturn]] inline void Broken(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

// A directory /tmp/velp-fuzz-XXXXXX made on first use and removed, with the files written
// into it, when the target ends.
class FuzzDir {
 public:
  static FuzzDir& Get();

  const std::string& path() const { return path_; }
  // Writes `bytes` to the file `name` in the directory and returns its path.
  std::string Write(const std::string& name, std::string_view bytes);

 private:
  FuzzDir();
  ~FuzzDir();

  std::string path_;
  std::vector<std::string> files_;
};

}  // namespace velp::fuzz

#endif  // VELP_TESTS_FUZZ_FUZZ_INPUT_H_
