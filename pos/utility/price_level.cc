#include "pos/utility/price_level.h"

#include <string>

#include "pos/core/journal_events.h"
#include "shared/base/numtext.h"
#include "shared/screen/colors.h"
#include "shared/screen/keys.h"
#include "shared/screen/question.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

// The levels 1 to 5.
constexpr QuestionForm kLevel{.first_digit = '1', .last_digit = '5'};

}  // namespace

Outcome PriceLevel(Station& st) {
  Console& c = st.console;
  c.Send(ShowWindowCommand(window::kPriceLevel));
  // The level in use, where the new one is typed, so the window says what it changes.
  c.Color(color::kBright);
  c.WriteAt(22, 71, FormatPicture("#", static_cast<float>(st.loop.price_level + 1)));
  c.Color(color::kNormal);
  c.Locate(22, 71);
  const Answer level = Ask(c, kLevel);
  if (level.key != kEsc && level.key - '1' != st.loop.price_level) {
    const int chosen = level.key - '1';
    // The levels as the window shows them, 1 to 5.
    st.tape.AppendJournal({StationEvent(st, JournalKind::kPriceLevel)
                               .Quantity(st.loop.price_level + 1)
                               .NewQuantity(chosen + 1)});
    st.loop.price_level = chosen;
  }
  return Outcome::kLeave;
}

}  // namespace velp::pos
