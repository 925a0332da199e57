/*
 * Points the station at the shared table file and tab directory, then opens the tab screen unless
 * an entry is under way.
 */
#include "pos/day/network_switch.h"

#include <string>

#include "pos/tabscreen/tab_screen.h"

namespace velp::pos {

Outcome NetworkTablesSwitch(Station& st) {
  if (st.config.setup.network_tables == "N") {
    st.console.Beep();  // a site without shared tables
    return Outcome::kStay;
  }
  st.files.table_file = kNetworkTableFile;
  st.files.tab_directory = kNetworkTabDirectory;
  // The names stay switched even though the entry keeps the screen.
  if (!st.entry.empty()) return Outcome::kStay;
  st.console.WriteAt(25, 10, std::string(55, ' '));
  return TabScreen(st);
}

}  // namespace velp::pos
