// Turns what ncursesw's get_wch() delivers (with keypad on) into keys in PC form (keys.h).
//
// Terminals differ in the sequences they send and in what their terminfo entry names, so the
// decoding is one table of curses key codes, plus a list of the xterm-style sequences that tmux
// and xterm send. RegisterExtraKeySequences() binds those sequences, where the terminal's own
// entry binds nothing to them, to codes of ours that the table also knows.
#ifndef VELP_SHARED_SCREEN_KEY_DECODER_H_
#define VELP_SHARED_SCREEN_KEY_DECODER_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velp {

// How a terminal numbers its shifted function keys. xterm-like entries name Shift+F1..F10 as
// kf13-kf22; the Linux console's keymap sends them as F11-F20.
enum class KeyProfile { kXterm, kLinuxConsole };

KeyProfile KeyProfileForTerm(std::string_view term);

// The key codes we bind our own sequences to: kExtraKeyBase + the PC scan code.
inline constexpr int kExtraKeyBase = 0x1000;

// A curses key code and the PC scan code it stands for.
struct CursesKeyMapping {
  int code;
  uint8_t scan;
};

// An escape sequence some terminal sends and the PC scan code it means.
struct KeySequence {
  const char* sequence;
  uint8_t scan;
};
std::span<const KeySequence> ExtraKeySequences();

// The key in PC form for one get_wch() result: `is_key_code` when get_wch returned
// KEY_CODE_YES, then `value` is the key code; otherwise `value` is the character. Enter arrives
// as 13 whether the terminal sends '\n', '\r' or KEY_ENTER; Backspace and DEL as 8. A
// character outside code page 437 and a key the system does not know give "".
std::string DecodeCursesKey(bool is_key_code, uint32_t value, KeyProfile profile);

// Binds each of ExtraKeySequences() that the current terminal leaves unbound (key_defined() is
// 0) to kExtraKeyBase + its scan code. Needs an initialised curses screen. Returns how many
// sequences it bound.
int RegisterExtraKeySequences();

}  // namespace velp

#endif  // VELP_SHARED_SCREEN_KEY_DECODER_H_
