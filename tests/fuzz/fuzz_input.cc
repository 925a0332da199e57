/*
 * Write lists each file it creates in the one static directory, so the destructor can unlink them
 * before rmdir, which needs it empty.
 */
#include "tests/fuzz/fuzz_input.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace velp::fuzz {

FuzzDir& FuzzDir::Get() {
  static FuzzDir dir;
  return dir;
}

FuzzDir::FuzzDir() {
  char name[] = "/tmp/velp-fuzz-XXXXXX";
  if (mkdtemp(name) == nullptr) Broken("cannot make a directory under /tmp");
  path_ = name;
}

FuzzDir::~FuzzDir() {
  for (const std::string& f : files_) unlink(f.c_str());
  rmdir(path_.c_str());
}

std::string FuzzDir::Write(const std::string& name, std::string_view bytes) {
  const std::string file = path_ + "/" + name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check below also catches a late write failure.
  out.close();
  if (!out) Broken("cannot write a file under /tmp");
  // A name written again is listed once.
  if (std::find(files_.begin(), files_.end(), file) == files_.end()) files_.push_back(file);
  return file;
}

}  // namespace velp::fuzz
