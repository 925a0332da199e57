// The places operator maintenance writes in its windows (shared/screen/windows.h names the
// windows): the large ones frame a dialog at (11,32)-(23,75) and hold these fields, the small
// ones at (19,33)-(22,74) hold the prompt of the current step.
#ifndef VELP_OPERATORS_FIELDS_H_
#define VELP_OPERATORS_FIELDS_H_

namespace velp::operators {

// A field of a dialog: where it starts and how many characters it takes.
struct Place {
  int row;
  int col;
  int width;
};

inline constexpr Place kNameField{16, 45, 30};
inline constexpr Place kPasswordField{17, 45, 8};
inline constexpr Place kLevelField{18, 45, 2};   // printed with "##"
inline constexpr Place kNumberField{18, 71, 2};  // printed and typed with "##"
inline constexpr char kTwoDigits[] = "##";

}  // namespace velp::operators

#endif  // VELP_OPERATORS_FIELDS_H_
