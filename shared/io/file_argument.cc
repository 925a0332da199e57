#include "shared/io/file_argument.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "shared/base/errors.h"
#include "shared/io/dospath.h"

namespace velp {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string FileArgument(std::string_view typed) {
  std::string name(typed);
  struct stat as_typed;
  if (name.empty() || stat(name.c_str(), &as_typed) != 0) return name;
  try {
    struct stat by_dos;
    if (stat(TranslatePath(name).c_str(), &by_dos) == 0 && SameFile(as_typed, by_dos)) return name;
  } catch (const Error&) {
    // The DOS rules find nothing (or two names alike); the file as typed is the one meant.
  }
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(name.c_str(), nullptr),
                                                         &std::free);
  return real ? std::string(real.get()) : name;
}

}  // namespace velp
