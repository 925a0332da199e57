/*
 * Matches the waitress setting exactly, so "y" or an empty text gives kUnset, and restores the
 * local table locations.
 */
#include "pos/core/station.h"

namespace velp::pos {

WaitressMode WaitressModeOf(std::string_view text) {
  if (text == "Y") return WaitressMode::kYes;
  if (text == "N") return WaitressMode::kNo;
  return WaitressMode::kUnset;
}

void UseLocalTables(Station& st) {
  st.files.tab_directory = kLocalTabDirectory;
  st.files.table_file = kTableFileName;
}

}  // namespace velp::pos
