#include "pos/core/drawer.h"

#include <cmath>
#include <optional>
#include <string>

#include "pos/core/journal_events.h"
#include "shared/base/errors.h"
#include "shared/io/device.h"

namespace velp::pos {
namespace {

// The character whose code is the Drawer Open Code, rounded half to even; a code that is no
// character is an illegal function call (5), as CHR$ makes it.
char DrawerCharacter(float code) {
  double rounded = std::nearbyint(static_cast<double>(code));
  if (!(rounded >= 0 && rounded <= 255)) throw Error(kErrIllegalFunctionCall, "Drawer Open Code");
  return static_cast<char>(static_cast<unsigned char>(rounded));
}

}  // namespace

void OpenDrawer(Station& st) {
  if (st.config.waitress == WaitressMode::kYes) return;
  std::optional<Device> drawer;
  {
    HandlerScope scope(st.handlers, Handler::kDrawer);
    drawer = st.handlers.Run([&] { return Device::Open(st.config.setup.drawer_device); });
    char ch = st.handlers.Run([&] { return DrawerCharacter(st.config.setup.drawer_open_code); });
    st.handlers.Run([&] { drawer->Write(std::string{ch, ch, '\r', '\n'}); });
  }
  st.handlers.Run([&] { drawer->Close(); });
}

std::optional<JournalEntry> DrawerKickRecord(const Station& st, DrawerReason reason) {
  if (st.config.waitress == WaitressMode::kYes) return std::nullopt;
  return StationEvent(st, JournalKind::kDrawerKick).Reason(reason);
}

void OpenDrawerFor(Station& st, DrawerReason reason, std::vector<JournalEntry> with) {
  if (std::optional<JournalEntry> kick = DrawerKickRecord(st, reason)) with.push_back(*kick);
  st.tape.AppendJournal(with);
  OpenDrawer(st);
}

}  // namespace velp::pos
