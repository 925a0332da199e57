// A small station site in a temporary directory, made from code: screen images, the screen
// library, Index.dat, ProdDB.DAT, stat.dat with its tape, PASSWORD.DAT, Tables.dat, Setup.Var
// and an empty drawer spool. The directory is removed with the object.
//
// Operators: 3 "ALICE" level 1, password "abc"; 5 "BOB" level 3, password "pass5678"; 7
// "CAROL" level 2, password "zzz"; 1, 2, 4 and 6 free; 8 and up beyond the file. Tables (6): 1
// free, 2 "a", 3 "P", 4 "X", 5 free, 6 "p".
#ifndef VELP_TESTS_POS_TEST_SITE_H_
#define VELP_TESTS_POS_TEST_SITE_H_

#include <string>
#include <vector>

#include "shared/base/setup_block.h"
#include "tests/test_util.h"

namespace velp::pos_test {

struct SiteTable {
  int row;
  int col;
  char status;
};

class TestSite {
 public:
  TestSite();
  TestSite(const TestSite&) = delete;
  TestSite& operator=(const TestSite&) = delete;

  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // The block velparse makes of this site's Setup.Var.
  const SetupBlock& setup() const { return setup_; }
  // A new tape of the site's tape name, and stat.dat naming it counted to its opening record
  // with check 1: the site's sales as it starts them.
  void WriteNewTape();
  // Rewrites Setup.Var from `block` (Setup.Var order, one value per line).
  void WriteSetup(const SetupBlock& block);

  void WriteTables(const std::vector<SiteTable>& tables);
  // Index.dat of `records` 30-byte records from `pages` (one vector of up to 15 per record).
  void WriteIndex(const std::vector<std::vector<int>>& pages);

  std::string ReadFile(const std::string& name) const;
  void RemoveFile(const std::string& name) const;

  static constexpr char kTapeName[] = "a122326.TAP";
  static constexpr char kDrawerSpool[] = "drawer.spl";

 private:
  testing::TempDir tmp_{"velp-pos"};
  std::string dir_ = tmp_.path();
  SetupBlock setup_;
};

}  // namespace velp::pos_test

#endif  // VELP_TESTS_POS_TEST_SITE_H_
