// The keyboard and screen test a site runs on a new terminal: it shows the PC form of every key
// pressed ("0 + 59  F1", "13  Enter", "97  a") and samples of the colours, flashing text and
// line drawing characters, so that a person can see the terminal is set up right.
#ifndef VELP_SITETOOLS_KEYTEST_H_
#define VELP_SITETOOLS_KEYTEST_H_

#include <string>

namespace velp::sitetools {

// How the key test shows one key in PC form: the code (or "0 + " and the scan code), two blanks
// and the key's name; a printable key's name is the character itself (code page 437).
std::string DescribeKey(const std::string& key);

// Runs the test full-screen until Esc is pressed twice in a row. Returns the exit status (1 when
// the terminal cannot be used, with the reason on stderr).
int RunKeyTest();

}  // namespace velp::sitetools

#endif  // VELP_SITETOOLS_KEYTEST_H_
