// The sequential reader: every record of a file once, in order, whatever the block size, with
// a short last record padded as a single read pads it, and the bounds first and last kept.
#include "shared/io/record_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_util.h"

namespace velp {
namespace {

// Records of 4 bytes: "r1r1", "r2r2", ...; the last one cut to 2 bytes when `cut`.
std::string FileOf(int records, bool cut) {
  std::string bytes;
  for (int n = 1; n <= records; ++n)
    bytes += "r" + std::to_string(n % 10) + "r" + std::to_string(n % 10);
  if (cut) bytes.resize(bytes.size() - 2);
  return bytes;
}

TEST(RecordReaderTest, ReadsWhatSingleReadsReadInEveryBlockSize) {
  struct Row {
    const char* name;
    int records;
    bool cut;
    long first, last;
    size_t block;
  };
  const Row rows[] = {
      {"empty file", 0, false, 1, 0, 64},
      {"one block", 5, false, 1, 0, 64},
      {"a record a block", 5, false, 1, 0, 4},
      {"blocks not a multiple of the record", 7, false, 1, 0, 10},
      {"short last record", 5, true, 1, 0, 8},
      {"from record 2", 6, false, 2, 0, 8},
      {"up to a bound inside the file", 9, false, 2, 4, 8},
      {"a bound past the end", 3, false, 1, 10, 8},
      {"starting past the end", 3, false, 5, 0, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::TempDir dir;
    const std::string path = dir.path() + "/f.dat";
    testing::WriteFileBytes(path, FileOf(row.records, row.cut));
    RecordFile file = RecordFile::Open(path, 4, {});
    std::vector<std::string> expected;
    const long end = row.last > 0 ? row.last : file.Count();
    for (long n = row.first; n <= end; ++n) {
      std::vector<uint8_t> one(4);
      if (!file.Read(n, one)) break;
      expected.emplace_back(one.begin(), one.end());
    }
    RecordReader reader(file, row.first, row.last, row.block);
    std::vector<std::string> got;
    for (auto rec = reader.Next(); !rec.empty(); rec = reader.Next()) {
      EXPECT_EQ(reader.record(), row.first + static_cast<long>(got.size()));
      got.emplace_back(rec.begin(), rec.end());
    }
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(reader.Next().empty()) << "the end stays the end";
  }
}

}  // namespace
}  // namespace velp
