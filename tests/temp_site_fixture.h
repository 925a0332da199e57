// A test of the record files in a fresh site directory of its own: the directory is drive C and
// the current directory, holds PROD/ for tab files, and the installed site finds stat.dat in it.
// The directory is removed with the fixture.
#ifndef VELP_TESTS_TEMP_SITE_FIXTURE_H_
#define VELP_TESTS_TEMP_SITE_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "shared/io/site.h"
#include "tests/support/site_records.h"
#include "tests/test_util.h"

namespace velp::testing {

class TempSiteFixture : public ::testing::Test {
 protected:
  TempSiteFixture() { std::filesystem::create_directory(dir_ + "/PROD"); }

  // The site's stat.dat: `tape` counted to record `count`, check `check` in progress.
  void WriteSiteStatus(std::string_view tape, long count, int check) const {
    WriteStatus(dir_ + "/stat.dat", tape, count, check);
  }

  TempDir tmp_{"velp-site"};
  const std::string dir_ = tmp_.path();
  ScopedCwd cwd_{dir_};
  Site site_ = [this] {
    Site site;
    site.directory = dir_;
    return site;
  }();
  ScopedSite installed_{site_};
};

}  // namespace velp::testing

#endif  // VELP_TESTS_TEMP_SITE_FIXTURE_H_
