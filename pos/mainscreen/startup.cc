// Start-up in the order the station has always done it: library, screen, handler, key index,
// status, file names, tape, main screen. A restart after "DOIT" goes again from the status on.
#include "pos/mainscreen/startup.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "pos/core/station_files.h"
#include "pos/core/ticket_jobs.h"
#include "pos/day/day_records.h"
#include "pos/day/network_switch.h"
#include "pos/display/item_window.h"
#include "pos/display/key_panel.h"
#include "pos/display/main_rows.h"
#include "pos/operators/signon.h"
#include "shared/base/numtext.h"
#include "shared/base/text.h"
#include "shared/io/dospath.h"
#include "shared/io/file_shape.h"
#include "shared/records/payment_redo.h"
#include "shared/records/tab_file.h"
#include "shared/records/tab_redo.h"
#include "shared/records/ticket_redo.h"
#include "shared/screen/colors.h"
#include "shared/screen/prompt_line.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

using R = CheckLineRecord;

// An operator file nobody can sign on with would leave the station asking for an operator
// number for ever: one that is not whole operator records (62) or holds no operator who can
// sign on (75, an empty file too) ends the station with the general error, naming the file,
// before anything is written by it.
void RefuseUnusableOperatorFile(Station& st) {
  RecordFile file = st.handlers.Run(
      [] { return RecordFile::Open(kOperatorFileName, OperatorRecord::kSize, {}); });
  std::optional<Error> refused;
  try {
    RequireWholeRecords(file);
  } catch (const FileShapeError& e) {
    refused.emplace(kErrPastEnd, file.path() + " (" + e.what() + ")");
  }
  if (!refused) {
    std::vector<uint8_t> bytes(kLastOperatorNumber * OperatorRecord::kSize);
    const long records = st.handlers.Run([&] { return file.Count(); });
    const long read = st.handlers.Run([&] { return file.ReadRecords(1, bytes); });
    bool usable = false;
    for (long n = 1; n <= read && !usable; ++n) {
      OperatorRecord rec;
      std::copy_n(bytes.begin() + (n - 1) * static_cast<long>(OperatorRecord::kSize),
                  OperatorRecord::kSize, rec.bytes.begin());
      usable = CanSignOn(rec, n);
    }
    if (!usable) {
      refused.emplace(kErrAccess, file.path() + " (" + std::to_string(records) +
                                      (records == 1 ? " record" : " records") +
                                      ", no operator who can sign on)");
    }
  }
  st.handlers.Run([&] { file.Close(); });
  if (refused) st.handlers.Handle(refused->number(), refused->what());
}

// The tab directories this station sends and pays from: the local one, and the shared one
// when the setup allows the network tables and its drive is mapped.
std::vector<std::string> PaymentDirectories(const Station& st) {
  std::vector<std::string> dos_dirs = {kLocalTabDirectory};
  if (st.config.setup.network_tables != "N") dos_dirs.push_back(kNetworkTabDirectory);
  std::vector<std::string> dirs;
  for (const std::string& dir : dos_dirs) {
    try {
      dirs.push_back(TranslatePath(dir));
    } catch (const Error&) {
      // a drive that is not mapped holds no tab of ours
    }
  }
  return dirs;
}

// Settles the sends and completes the payments this station (or another) left stopped: a
// stopped send's jobs are printed again under the repeat heading and its lines marked, and a
// payment's lines are on the tape before anything else is written.
void CompleteStoppedSteps(Station& st) {
  st.tape.Close();  // the replay opens the tape a payment names
  for (const std::string& dir : PaymentDirectories(st)) {
    for (const std::string& path : TabsWithTickets(dir)) {
      RecordFile tab =
          st.handlers.Run([&] { return OpenTabFile(path, false, StationReprint(st)); });
      st.handlers.Run([&] { tab.Close(); });
    }
    for (const std::string& path : TabsWithPayments(dir)) {
      // Another station's payment on a shared tab is for that station to complete.
      if (PaymentOfAnotherStation(path)) continue;
      RecordFile tab = st.handlers.Run(
          [&] { return RecordFile::Open(path, R::kSize, {.write = true, .durable = true}); });
      st.handlers.Run([&] { ReplayTabRedo(tab); });
      st.handlers.Run([&] { ReplayPayment(tab); });
      st.handlers.Run([&] { tab.Close(); });
    }
  }
}

bool IsCashTransaction(const CheckLineRecord& line) {
  const std::string description = line.Text(R::kDescription);
  for (const CashKind& kind : {kCashOut, kOverring}) {
    if (description.starts_with(kind.description) &&
        description.find_first_not_of(' ', kind.description.size()) == std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

Outcome Startup(Station& st) {
  Console& c = st.console;
  c.Send(LoadLibraryCommand("posbar"));
  c.Color(color::kBright);
  c.screen().Clear();
  st.entry.Deselect();
  st.handlers.Install(Handler::kGeneral);
  // Without its library the station would run with no windows: it ends as without an image.
  if (const auto& failed = c.manager().read_failure()) {
    st.handlers.Handle(failed->number(), failed->what());
  }
  st.config.key_index = LoadKeyIndex(st);
  st.loop.modifier_pending = false;
  return StartFromStatus(st);
}

Outcome StartFromStatus(Station& st) {
  UseLocalTables(st);
  // A stat.dat whose count or check number the tape cannot hold ends the station with the
  // general error, naming stat.dat, before anything is written by it.
  if (const std::optional<Error> damaged = st.tape.LoadStatus()) {
    st.handlers.Handle(damaged->number(), damaged->what());
  }
  RefuseUnusableOperatorFile(st);
  // Before the tape is opened: its opening takes the count from the lines the tape holds,
  // and a payment stopped after its lines were written must find stat.dat as it left it.
  CompleteStoppedSteps(st);
  OpenRegisterTape(st);
  // A sale left unfinished (the station ended before its check number moved on) has lines at
  // the end of the tape carrying the current check number; cash transactions carry it too but
  // are no sale. Such a number is moved on, so the next sale never shares it, and the check
  // is journaled as left unfinished (RegisterTape::TakeUpCheckNumber).
  st.unfinished_check = st.tape.TakeUpCheckNumber(
      [](const CheckLineRecord& line) { return !IsCashTransaction(line); });
  st.unfinished_said = false;
  return Outcome::kRedraw;
}

std::string UnfinishedCheckNote(const UnfinishedCheck& check) {
  // The single-precision total the cash sale window shows, rounded by its picture.
  const float total = static_cast<float>(check.amount);
  return "Check " + std::to_string(check.check_number) + " left unfinished - " +
         Trim(FormatPicture("#######.##", total)) + " on the tape";
}

Outcome MainScreenRedraw(Station& st) {
  Console& c = st.console;
  c.Color(color::kNormal);
  prompt::Clear(c, prompt::kWholeLine);
  st.handlers.Run([&] { c.LoadImage("posbar.scr"); });
  c.WriteAt(2, 7, st.config.setup.bar_name);
  if (st.loop.price_level != 0) ShowPriceLevel(st);
  // posbar.scr is drawn with the posbar panel; its display lines and the panel flag go with it.
  ShowPosbarPanel(st);
  c.Color(color::kBright);
  return Outcome::kFreshEntry;
}

Outcome EntryReset(Station& st) {
  Console& c = st.console;
  Entry& e = st.entry;
  e.Reset();
  c.Color(color::kBright);
  ShowCheckNumber(st);
  while (st.signed_on.current <= 0) {
    if (!SignOnRequest(st)) return Outcome::kRedraw;
  }
  c.Color(color::kBright);
  c.WriteAt(2, 71, FormatPicture("##", static_cast<float>(st.signed_on.current)));
  c.Color(color::kNormal);
  c.WriteAt(10, 6, "Press SHIFT+F1 for help");
  c.Color(color::kBright);
  e.page = 1;
  e.category = 5;
  ShowItemWindow(st);
  e.quantity = 1;
  if (st.unfinished_check && !st.unfinished_said) {
    prompt::Show(c, UnfinishedCheckNote(*st.unfinished_check), color::kRed);
    c.Color(color::kBright);
    st.unfinished_said = true;
  }
  return Outcome::kStay;
}

}  // namespace velp::pos
