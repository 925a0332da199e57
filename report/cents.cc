#include "report/cents.h"

#include "shared/base/numtext.h"

namespace velp::report {

std::string Cents(double amount) {
  std::string text = FormatPicture("################.##", amount);
  text.erase(0, text.find_first_not_of(' '));
  if (text.starts_with('.')) text.insert(0, "0");
  if (text.starts_with("-.")) text.insert(1, "0");
  if (text == "-0.00") text = "0.00";
  return text;
}

}  // namespace velp::report
