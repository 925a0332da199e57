#include "pos/day/drawer_opening.h"

#include <cstdio>
#include <optional>
#include <span>

#include "pos/core/journal_events.h"
#include "pos/day/day_records.h"
#include "pos/day/tape_naming.h"
#include "pos/entry/amount_entry.h"
#include "shared/base/numtext.h"
#include "shared/screen/colors.h"
#include "shared/screen/keys.h"
#include "shared/screen/prompt_line.h"
#include "shared/screen/question.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

constexpr prompt::Stretch kInitMessage{3, 70};
// "Y" starts the new tape, "A" changes the starting cash.
constexpr QuestionForm kOpenOrChangeCash{.letters = "YA"};
// The starting cash at column 67 reaches the window's border at column 75.
constexpr int kCashRoom = 8;

// The window's figures; the new tape name is `name`.
void DrawWindow(Station& st, const std::string& name, const LocalTime& now) {
  Console& c = st.console;
  c.WriteAt(14, 63, st.tape.name());
  c.WriteAt(15, 63, name);
  c.WriteAt(18, 50, FormatPicture("##", static_cast<float>(st.signed_on.current)));
  c.WriteField(18, 67, kCashRoom, FormatPicture("####.##", st.config.setup.starting_drawer_amount));
  c.WriteAt(17, 47, OpeningWindowTime(now));
  c.WriteAt(17, 64, DateText(now));
}

// "A": the starting cash typed anew. False on Esc.
bool ChangeStartingCash(Station& st, float& starting_cash) {
  Console& c = st.console;
  c.Color(color::kFlashRed);
  c.WriteAt(18, 56, "Cash");
  c.Color(color::kNormal);
  std::optional<std::string> text =
      ReadAmountText(c, 18, 67, kCashAmountWidth, [&] { c.WriteField(18, 67, kCashRoom, ""); });
  if (!text) return false;
  starting_cash = AmountOf(*text);
  c.WriteField(18, 67, kCashRoom, FormatPicture("####.##", starting_cash));
  return true;
}

}  // namespace

std::string OpeningWindowTime(const LocalTime& now) {
  int hour = now.hour > 12 ? now.hour - 12 : now.hour;
  std::string text = NumberToText(static_cast<float>(hour));
  if (hour < 10) text[0] = '0';
  char minute[8];
  std::snprintf(minute, sizeof minute, ":%02d", now.minute);
  return text + minute;
}

void StartNewTape(Station& st, const std::string& name, float starting_cash) {
  Console& c = st.console;
  prompt::Show(c, "Initializing Tape - Please Wait", color::kFlashRed);
  c.Present();  // on the terminal for as long as the tape takes to make
  // The opening record is written with the tape's initial records, in one write and one sync.
  const CheckLineRecord opening =
      TapeOpeningRecord(MakeTimeStamp(st.site.Now(), st.config.setup.time_stamp_option),
                        st.signed_on.current, starting_cash);
  // The new tape's journal opens with the day's opening: who opened it, with what cash.
  const JournalEntry opened =
      StationEvent(st, JournalKind::kTapeOpened).Check(0).Amount(CentsOf(starting_cash)).Text(name);
  st.tape.StartNew(
      name, opening,
      [&] {
        c.Color(color::kNormal);
        prompt::Clear(c, kInitMessage);
      },
      std::span<const JournalEntry>(&opened, 1));
}

Opening DrawerOpening(Station& st) {
  Console& c = st.console;
  const SetupBlock& setup = st.config.setup;
  const LocalTime now = st.site.Now();
  std::optional<std::string> name = FreeTapeName(
      st.tape.name(), now, setup.tape_suffix,
      [&](const std::string& n) { return TapeTaken(setup.tape_path, n, st.tape.name()); });
  if (!name) return Opening::kRefused;
  c.Send(ShowWindowCommand(window::kDrawerOpening));
  float starting_cash = setup.starting_drawer_amount;
  DrawWindow(st, *name, now);
  // The question is asked afresh when the window shows and after the starting cash is typed:
  // a "Y" typed ahead never starts a tape.
  for (;;) {
    const Answer answer = Ask(c, kOpenOrChangeCash, {}, [&] {
      c.Color(color::kRed);
      c.WriteAt(18, 56, "Cash");
      c.Color(color::kNormal);
      c.Locate(11, 33);
    });
    if (answer.key == kEsc) return Opening::kDone;
    if (answer.key == 'A') {
      if (!ChangeStartingCash(st, starting_cash)) return Opening::kDone;
      continue;
    }
    // "Y": another station may have made a tape of this name while the window was up.
    if (TapeTaken(setup.tape_path, *name, st.tape.name())) return Opening::kRefused;
    StartNewTape(st, *name, starting_cash);
    return Opening::kDone;
  }
}

}  // namespace velp::pos
