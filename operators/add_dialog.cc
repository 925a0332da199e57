// Adding an operator. The number is the first free record, or the one after the last; the
// name and password are kept as the field input returns them (an Esc there ends only that
// field), and the level is asked until it is 1 to 3.
#include <array>
#include <utility>

#include "operators/dialog_parts.h"
#include "operators/dialogs.h"
#include "shared/base/numtext.h"
#include "shared/screen/colors.h"
#include "shared/screen/key_table.h"
#include "shared/screen/keys.h"
#include "shared/screen/windows.h"

namespace velp::operators {
namespace {

enum class AddStep {
  kWait,   // the key changes nothing; wait for the next
  kAgain,  // type the operator again (same number)
  kSaved,
  kLeft,
};

struct AddState {
  Console& console;
  OperatorFile& file;
  long number;
  OperatorRecord record;
};

const std::array<KeyRule<AddState, AddStep>, 3> kSaveKeys = {{
    {"save", OnLetter('Y'),
     [](AddState& st, const std::string&) -> std::optional<AddStep> {
       st.file.Write(st.number, st.record);
       return AddStep::kSaved;
     }},
    {"type again", OnLetter('N'),
     [](AddState&, const std::string&) -> std::optional<AddStep> { return AddStep::kAgain; }},
    {"leave", OnChar(kEsc),
     [](AddState&, const std::string&) -> std::optional<AddStep> { return AddStep::kLeft; }},
}};

// Frame, number, name, password and level of the operator to be added.
void TypeOperator(AddState& st) {
  Console& c = st.console;
  c.Send(ShowWindowCommand(window::kAddOperator));
  ShowNumber(c, st.number);
  c.Send(ShowWindowCommand(window::kAddOperator1));
  c.Color(color::kNormal);
  st.record.SetText(OperatorRecord::kName,
                    c.FieldInput(kNameField.row, kNameField.col, kNameField.width, true));
  c.Send(ShowWindowCommand(window::kAddOperator2));
  st.record.SetText(OperatorRecord::kPassword, c.FieldInput(kPasswordField.row, kPasswordField.col,
                                                            kPasswordField.width, false));
  c.Send(ShowWindowCommand(window::kAddOperator3));
  double level = 0;
  do {
    BlankField(c, kLevelField);
    level = LeadingNumber(c.FieldInput(kLevelField.row, kLevelField.col, kLevelField.width, true));
  } while (level < 1 || level > 3);
  st.record.SetInt(OperatorRecord::kAccessLevel, level);
}

}  // namespace

void AddOperator(Console& console) {
  OperatorFile file = OperatorFile::Open();
  AddState st{console, file, file.FirstFree(), {}};
  const ReadResult read = file.Read(st.number);
  st.record = read.record;
  RecordNote note(console);
  note.After(read, st.number);
  RunMode(AddStep::kAgain, [&] {
    TypeOperator(st);
    console.Send(ShowWindowCommand(window::kAddOperator4));
    // The save question takes only keys typed once it shows.
    bool asked = false;
    return RunRules<NoConditions, AddState, AddStep>(kSaveKeys, st, AddStep::kWait, [&] {
      return std::exchange(asked, true) ? console.WaitKey() : console.AskKey();
    });
  });
  file.Close();
}

}  // namespace velp::operators
