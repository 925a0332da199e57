// The windows of operator maintenance and the places its dialogs write on screen.
//
// The large windows frame a dialog at (11,32)-(23,75); the small ones hold the prompt of the
// current step at (19,33)-(22,74). Their texts come from the screen library "posbar".
#ifndef VELP_OPERATORS_WINDOWS_H_
#define VELP_OPERATORS_WINDOWS_H_

namespace velp::operators {

inline constexpr char kLoadLibrary[] = "~X:L=posbar/";

inline constexpr char kMenuWindow[] = "~x:s=OPER,(11,32),(23,75),(11,32)/";
inline constexpr char kAddWindow[] = "~x:s=addop,(11,32),(23,75),(11,32)/";
inline constexpr char kChangeWindow[] = "~x:s=chgop,(11,32),(23,75),(11,32)/";
inline constexpr char kDeleteWindow[] = "~x:s=delop,(11,32),(23,75),(11,32)/";
inline constexpr char kDisplayWindow[] = "~x:s=dspop,(11,32),(23,75),(11,32)/";

inline constexpr char kNamePrompt[] = "~x:s=addop1,(19,33),(22,74),(19,33)/";
inline constexpr char kPasswordPrompt[] = "~x:s=addop2,(19,33),(22,74),(19,33)/";
inline constexpr char kLevelPrompt[] = "~x:s=addop3,(19,33),(22,74),(19,33)/";
inline constexpr char kSavePrompt[] = "~x:s=addop4,(19,33),(22,74),(19,33)/";
inline constexpr char kNumberPrompt[] = "~x:s=chgop1,(19,33),(22,74),(19,33)/";
inline constexpr char kFieldChoicePrompt[] = "~x:s=chgopx,(19,33),(22,74),(19,33)/";
inline constexpr char kDeletePrompt[] = "~x:s=delop1,(19,33),(22,74),(19,33)/";
inline constexpr char kDisplayPrompt[] = "~x:s=dspop1,(19,33),(22,74),(19,33)/";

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

#endif  // VELP_OPERATORS_WINDOWS_H_
