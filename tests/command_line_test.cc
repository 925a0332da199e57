// The option helpers every program's command line shares: an option alone or with "=", its
// value after "=" or in the next argument, and the arguments that only look like it.
#include "shared/base/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velp {
namespace {

TEST(CommandLineTest, AnOptionTakesItsValueAfterAnEqualsSignOrFromTheNextArgument) {
  struct Row {
    std::vector<std::string> args;  // the option at args[0]
    bool is_option;
    std::optional<std::string> value;
    size_t next;  // where the reading goes on from
  };
  const Row rows[] = {
      {{"--db", "sqlite:x.db", "push"}, true, "sqlite:x.db", 1},
      {{"--db=sqlite:x.db", "push"}, true, "sqlite:x.db", 0},
      {{"--db=", "push"}, true, "", 0},
      {{"--db==x"}, true, "=x", 0},
      {{"--db"}, true, std::nullopt, 0},
      {{"--dbx", "y"}, false, std::nullopt, 0},
      {{"--d", "y"}, false, std::nullopt, 0},
      {{"-db", "y"}, false, std::nullopt, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args[0]);
    EXPECT_EQ(IsOption(row.args[0], "--db"), row.is_option);
    size_t i = 0;
    EXPECT_EQ(OptionValue(row.args, &i, "--db"), row.value);
    EXPECT_EQ(i, row.next);
  }
}

}  // namespace
}  // namespace velp
