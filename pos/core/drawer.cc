#include "pos/core/drawer.h"

#include <cmath>
#include <string>

#include "shared/base/errors.h"
#include "shared/io/device.h"

namespace velp::pos {
namespace {

// The character whose code is the Drawer Open Code, rounded half to even; a code that is no
// character is an illegal function call (5), as CHR$ makes it.
char DrawerCharacter(float code) {
  double rounded = std::nearbyint(static_cast<double>(code));
  if (!(rounded >= 0 && rounded <= 255)) throw Error(5, "Drawer Open Code");
  return static_cast<char>(static_cast<unsigned char>(rounded));
}

}  // namespace

void OpenDrawer(Station& st) {
  if (st.setup.waitress_mode == "Y") return;
  st.handlers.Install(Handler::kDrawer);
  Device drawer = st.handlers.Run([&] { return Device::Open(st.setup.drawer_device); });
  st.handlers.Run([&] {
    char ch = DrawerCharacter(st.setup.drawer_open_code);
    drawer.Write(std::string{ch, ch, '\r', '\n'});
  });
  st.handlers.Install(Handler::kGeneral);
  st.handlers.Run([&] { drawer.Close(); });
}

}  // namespace velp::pos
