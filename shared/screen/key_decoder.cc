// The key table: curses key codes and terminal sequences to PC scan codes.
#include "shared/screen/key_decoder.h"

#include <array>

#include "shared/base/cp437.h"
#include "shared/screen/keys.h"

// curses.h last: it defines macros with common names.
#include <curses.h>

namespace velp {
namespace {

constexpr std::array kCommonKeys = {
    CursesKeyMapping{KEY_F(1), scan::F(1)},    CursesKeyMapping{KEY_F(2), scan::F(2)},
    CursesKeyMapping{KEY_F(3), scan::F(3)},    CursesKeyMapping{KEY_F(4), scan::F(4)},
    CursesKeyMapping{KEY_F(5), scan::F(5)},    CursesKeyMapping{KEY_F(6), scan::F(6)},
    CursesKeyMapping{KEY_F(7), scan::F(7)},    CursesKeyMapping{KEY_F(8), scan::F(8)},
    CursesKeyMapping{KEY_F(9), scan::F(9)},    CursesKeyMapping{KEY_F(10), scan::F(10)},
    CursesKeyMapping{KEY_HOME, scan::kHome},   CursesKeyMapping{KEY_A1, scan::kHome},  // keypad 7
    CursesKeyMapping{KEY_UP, scan::kUp},       CursesKeyMapping{KEY_PPAGE, scan::kPageUp},
    CursesKeyMapping{KEY_A3, scan::kPageUp},  // keypad 9
    CursesKeyMapping{KEY_LEFT, scan::kLeft},   CursesKeyMapping{KEY_RIGHT, scan::kRight},
    CursesKeyMapping{KEY_END, scan::kEnd},     CursesKeyMapping{KEY_C1, scan::kEnd},  // keypad 1
    CursesKeyMapping{KEY_DOWN, scan::kDown},   CursesKeyMapping{KEY_NPAGE, scan::kPageDown},
    CursesKeyMapping{KEY_C3, scan::kPageDown},  // keypad 3
    CursesKeyMapping{KEY_IC, scan::kInsert},   CursesKeyMapping{KEY_DC, scan::kDelete},
};

// Each curses code stands for one key only.
constexpr bool CodesDistinct() {
  for (size_t i = 0; i < kCommonKeys.size(); ++i) {
    for (size_t j = i + 1; j < kCommonKeys.size(); ++j) {
      if (kCommonKeys[i].code == kCommonKeys[j].code) return false;
    }
  }
  return true;
}
static_assert(CodesDistinct(), "a curses key code stands twice in the key table");

// The shifted function keys by curses number: xterm-like entries (kf13-kf22) and the Linux
// console (kf11-kf20, where Shift+F1/F2 are the same keys as F11/F12).
constexpr int kXtermShiftF1 = 13;
constexpr int kLinuxShiftF1 = 11;

// What tmux and xterm send whatever TERM says, in their usual modes. Sequences a terminfo
// entry already binds keep that entry's meaning.
constexpr std::array kExtraSequences = {
    KeySequence{"\033[1;2P", scan::ShiftF(1)},  KeySequence{"\033[1;2Q", scan::ShiftF(2)},
    KeySequence{"\033[1;2R", scan::ShiftF(3)},  KeySequence{"\033[1;2S", scan::ShiftF(4)},
    KeySequence{"\033[15;2~", scan::ShiftF(5)}, KeySequence{"\033[17;2~", scan::ShiftF(6)},
    KeySequence{"\033[18;2~", scan::ShiftF(7)}, KeySequence{"\033[19;2~", scan::ShiftF(8)},
    KeySequence{"\033[20;2~", scan::ShiftF(9)}, KeySequence{"\033[21;2~", scan::ShiftF(10)},
    KeySequence{"\033OP", scan::F(1)},          KeySequence{"\033OQ", scan::F(2)},
    KeySequence{"\033OR", scan::F(3)},          KeySequence{"\033OS", scan::F(4)},
    KeySequence{"\033[11~", scan::F(1)},        KeySequence{"\033[12~", scan::F(2)},
    KeySequence{"\033[13~", scan::F(3)},        KeySequence{"\033[14~", scan::F(4)},
    KeySequence{"\033[15~", scan::F(5)},        KeySequence{"\033[17~", scan::F(6)},
    KeySequence{"\033[18~", scan::F(7)},        KeySequence{"\033[19~", scan::F(8)},
    KeySequence{"\033[20~", scan::F(9)},        KeySequence{"\033[21~", scan::F(10)},
    KeySequence{"\033[1~", scan::kHome},        KeySequence{"\033[7~", scan::kHome},
    KeySequence{"\033OH", scan::kHome},         KeySequence{"\033[H", scan::kHome},
    KeySequence{"\033[4~", scan::kEnd},         KeySequence{"\033[8~", scan::kEnd},
    KeySequence{"\033OF", scan::kEnd},          KeySequence{"\033[F", scan::kEnd},
    KeySequence{"\033OA", scan::kUp},           KeySequence{"\033[A", scan::kUp},
    KeySequence{"\033OB", scan::kDown},         KeySequence{"\033[B", scan::kDown},
    KeySequence{"\033OD", scan::kLeft},         KeySequence{"\033[D", scan::kLeft},
    KeySequence{"\033OC", scan::kRight},        KeySequence{"\033[C", scan::kRight},
    KeySequence{"\033[2~", scan::kInsert},      KeySequence{"\033[3~", scan::kDelete},
    KeySequence{"\033[5~", scan::kPageUp},      KeySequence{"\033[6~", scan::kPageDown},
};

std::string ScanFromCode(int code, KeyProfile profile) {
  for (const CursesKeyMapping& m : kCommonKeys) {
    if (m.code == code) return ExtendedKey(m.scan);
  }
  int shift_f1 = profile == KeyProfile::kLinuxConsole ? kLinuxShiftF1 : kXtermShiftF1;
  if (code >= KEY_F(shift_f1) && code < KEY_F(shift_f1 + 10)) {
    return ExtendedKey(scan::ShiftF(code - KEY_F(shift_f1) + 1));
  }
  if (code > kExtraKeyBase && code <= kExtraKeyBase + 0xFF) {
    return ExtendedKey(static_cast<uint8_t>(code - kExtraKeyBase));
  }
  if (code == KEY_ENTER) return std::string(1, kEnter);
  if (code == KEY_BACKSPACE) return std::string(1, '\b');
  return "";
}

}  // namespace

KeyProfile KeyProfileForTerm(std::string_view term) {
  // "linux", "linux-16color", "linux-m", ...
  if (term == "linux" || term.starts_with("linux-")) return KeyProfile::kLinuxConsole;
  return KeyProfile::kXterm;
}

std::span<const KeySequence> ExtraKeySequences() { return kExtraSequences; }

std::string DecodeCursesKey(bool is_key_code, uint32_t value, KeyProfile profile) {
  if (is_key_code) return ScanFromCode(static_cast<int>(value), profile);
  if (value == '\n' || value == '\r') return std::string(1, kEnter);
  if (value == 0x7F || value == '\b') return std::string(1, '\b');
  if (value == 0) return "";  // a lone NUL would read as the start of an extended key
  if (value < 0x80) return std::string(1, static_cast<char>(value));
  std::optional<uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(value));
  // Below 0x20 the code page glyphs are control characters as keys, not typed symbols.
  if (!byte || *byte < 0x80) return "";
  return std::string(1, static_cast<char>(*byte));
}

int RegisterExtraKeySequences() {
  int bound = 0;
  for (const KeySequence& k : kExtraSequences) {
    if (key_defined(k.sequence) == 0) {
      if (define_key(k.sequence, kExtraKeyBase + k.scan) == OK) ++bound;
    }
  }
  return bound;
}

}  // namespace velp
