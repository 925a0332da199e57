// The key table, and the sequences each terminal type decodes once our extra ones are bound.
#include "shared/screen/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>

#include <cstdio>
#include <string>

#include "shared/screen/keys.h"

namespace velp {
namespace {

// When is_code is true, value is a curses KEY_ code; otherwise it is a character, so the two
// number ranges never have to be told apart by size. An empty expected means the input decodes to
// nothing.
struct DecodeCase {
  const char* name;
  bool is_code;
  uint32_t value;
  KeyProfile profile;
  std::string expected;
};

// Function keys depend on the profile because terminals number the shifted ones differently.
// KEY_F(11) gives nothing under kXterm but scan 84, Shift+F1, under kLinuxConsole. Under kXterm
// the shifted keys start at 13, so KEY_F(22) is the tenth of them: 84 + 9 = 93.
TEST(KeyDecoder, TurnsCursesKeysIntoPcKeys) {
  const KeyProfile x = KeyProfile::kXterm;
  const KeyProfile lx = KeyProfile::kLinuxConsole;
  const DecodeCase cases[] = {
      {"letter", false, 'a', x, "a"},
      {"digit", false, '7', x, "7"},
      {"blank", false, ' ', x, " "},
      {"grave", false, '`', x, "`"},
      {"enter as newline", false, '\n', x, "\r"},
      {"enter as return", false, '\r', x, "\r"},
      {"enter as KEY_ENTER", true, KEY_ENTER, x, "\r"},
      {"esc", false, 27, x, "\x1b"},
      {"backspace as DEL", false, 0x7F, x, "\b"},
      {"backspace as BS", false, '\b', x, "\b"},
      {"backspace as KEY_BACKSPACE", true, KEY_BACKSPACE, x, "\b"},
      {"tab", false, '\t', x, "\t"},
      {"lone NUL", false, 0, x, ""},
      {"accented letter in code page 437", false, U'é', x, "\x82"},
      {"character without a code page 437 glyph", false, U'€', x, ""},
      {"F1", true, KEY_F(1), x, ExtendedKey(59)},
      {"F10", true, KEY_F(10), x, ExtendedKey(68)},
      {"F1 on the console", true, KEY_F(1), lx, ExtendedKey(59)},
      {"xterm Shift+F1 is kf13", true, KEY_F(13), x, ExtendedKey(84)},
      {"xterm Shift+F10 is kf22", true, KEY_F(22), x, ExtendedKey(93)},
      {"xterm F11 is unknown", true, KEY_F(11), x, ""},
      {"xterm F12 is unknown", true, KEY_F(12), x, ""},
      {"console Shift+F1 is kf11", true, KEY_F(11), lx, ExtendedKey(84)},
      {"console Shift+F10 is kf20", true, KEY_F(20), lx, ExtendedKey(93)},
      {"console kf21 is unknown", true, KEY_F(21), lx, ""},
      {"home", true, KEY_HOME, x, ExtendedKey(71)},
      {"keypad home", true, KEY_A1, x, ExtendedKey(71)},
      {"up", true, KEY_UP, x, ExtendedKey(72)},
      {"page up", true, KEY_PPAGE, x, ExtendedKey(73)},
      {"left", true, KEY_LEFT, x, ExtendedKey(75)},
      {"right", true, KEY_RIGHT, x, ExtendedKey(77)},
      {"end", true, KEY_END, x, ExtendedKey(79)},
      {"down", true, KEY_DOWN, x, ExtendedKey(80)},
      {"page down", true, KEY_NPAGE, x, ExtendedKey(81)},
      {"insert", true, KEY_IC, x, ExtendedKey(82)},
      {"delete", true, KEY_DC, x, ExtendedKey(83)},
      {"one of our codes", true, kExtraKeyBase + 86, x, ExtendedKey(86)},
      {"shifted arrow is unknown", true, KEY_SR, x, ""},
      {"resize is not a key", true, KEY_RESIZE, x, ""},
      {"mouse is not a key", true, KEY_MOUSE, x, ""},
  };
  for (const DecodeCase& c : cases) {
    // EXPECT_EQ carries on after a mismatch, so the trace is what ties each failure to its row.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeCursesKey(c.is_code, c.value, c.profile), c.expected);
  }
}

// The console profile needs "linux" alone or followed by a hyphen. A bare prefix test would
// wrongly accept "linuxish". Other names, such as "screen", get the xterm profile.
TEST(KeyDecoder, ProfileFollowsTerm) {
  EXPECT_EQ(KeyProfileForTerm("linux"), KeyProfile::kLinuxConsole);
  EXPECT_EQ(KeyProfileForTerm("linux-16color"), KeyProfile::kLinuxConsole);
  EXPECT_EQ(KeyProfileForTerm("xterm-256color"), KeyProfile::kXterm);
  EXPECT_EQ(KeyProfileForTerm("screen"), KeyProfile::kXterm);
  EXPECT_EQ(KeyProfileForTerm("linuxish"), KeyProfile::kXterm);
}

// A sequence can hold just one binding, so two entries sharing one could not both take effect.
// Each pair is compared once, by text and not by pointer.
TEST(KeyDecoder, SequencesAreDistinct) {
  auto seqs = ExtraKeySequences();
  for (size_t i = 0; i < seqs.size(); ++i) {
    for (size_t j = i + 1; j < seqs.size(); ++j) {
      EXPECT_STRNE(seqs[i].sequence, seqs[j].sequence);
    }
  }
}

// A curses screen on /dev/null for one terminal type: enough for its key bindings.
class CursesOnNull {
 public:
  explicit CursesOnNull(const char* term)
      : out_(fopen("/dev/null", "w")), in_(fopen("/dev/null", "r")) {
    // newterm returns null when it cannot set up the terminal type, for instance when terminfo has
    // no entry for it. screen_ then stays null and ok() reports the failure.
    if (out_ != nullptr && in_ != nullptr) screen_ = newterm(term, out_, in_);
    if (screen_ != nullptr) {
      set_term(screen_);
      // ncurses loads the terminal's own key sequences from terminfo when keypad mode is first
      // turned on. Without this step key_defined would not find them.
      keypad(stdscr, TRUE);
    }
  }
  // The screen goes first, because endwin still writes to out_; the streams it was given are
  // closed only afterwards.
  ~CursesOnNull() {
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    if (out_ != nullptr) fclose(out_);
    if (in_ != nullptr) fclose(in_);
  }
  bool ok() const { return screen_ != nullptr; }

 private:
  FILE* out_;
  FILE* in_;
  SCREEN* screen_ = nullptr;
};

// Looks the sequence up in the current curses screen, so a CursesOnNull must be alive. The result
// "unbound" differs from "", which means the sequence is bound but its key decodes to nothing.
std::string Decode(const std::string& sequence, KeyProfile profile) {
  int code = key_defined(sequence.c_str());
  // key_defined returns 0 for a sequence with no binding and -1 for one that conflicts with longer
  // bound sequences; neither is a key code.
  if (code <= 0) return "unbound";
  return DecodeCursesKey(true, static_cast<uint32_t>(code), profile);
}

// What tmux and xterm send for each key the system uses.
struct SentKey {
  const char* name;
  const char* sequence;
  uint8_t scan;
};
// Some keys appear twice because terminals send different forms, and both must give the same scan
// code. A shifted key carries the modifier 2: F5 is "\033[15~" and Shift+F5 is "\033[15;2~".
constexpr SentKey kSentKeys[] = {
    {"F1", "\033OP", 59},         {"F2", "\033OQ", 60},
    {"F3", "\033OR", 61},         {"F4", "\033OS", 62},
    {"F5", "\033[15~", 63},       {"F6", "\033[17~", 64},
    {"F7", "\033[18~", 65},       {"F8", "\033[19~", 66},
    {"F9", "\033[20~", 67},       {"F10", "\033[21~", 68},
    {"S-F1", "\033[1;2P", 84},    {"S-F2", "\033[1;2Q", 85},
    {"S-F3", "\033[1;2R", 86},    {"S-F4", "\033[1;2S", 87},
    {"S-F5", "\033[15;2~", 88},   {"S-F6", "\033[17;2~", 89},
    {"S-F7", "\033[18;2~", 90},   {"S-F8", "\033[19;2~", 91},
    {"S-F9", "\033[20;2~", 92},   {"S-F10", "\033[21;2~", 93},
    {"Home tmux", "\033[1~", 71}, {"Home xterm", "\033OH", 71},
    {"End tmux", "\033[4~", 79},  {"End xterm", "\033OF", 79},
    {"Up", "\033OA", 72},         {"Up normal mode", "\033[A", 72},
    {"Down", "\033OB", 80},       {"Left", "\033OD", 75},
    {"Right", "\033OC", 77},      {"PgUp", "\033[5~", 73},
    {"PgDn", "\033[6~", 81},      {"Insert", "\033[2~", 82},
    {"Delete", "\033[3~", 83},
};

TEST(KeyDecoder, XtermSequencesDecodeUnderEveryTerm) {
  for (const char* term :
       {"xterm", "xterm-256color", "screen", "screen-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    CursesOnNull curses(term);
    ASSERT_TRUE(curses.ok());
    // Bindings belong to the current screen, so registration has to follow the constructor and be
    // repeated for each terminal type.
    RegisterExtraKeySequences();
    for (const SentKey& k : kSentKeys) {
      SCOPED_TRACE(k.name);
      EXPECT_EQ(Decode(k.sequence, KeyProfile::kXterm), ExtendedKey(k.scan));
    }
  }
}

TEST(KeyDecoder, TerminfoKeysDecodeUnderEveryTerm) {
  struct TermCase {
    const char* term;
    int shift_f1;  // terminfo kf number of Shift+F1
  };
  for (TermCase t : {TermCase{"xterm", 13}, TermCase{"xterm-256color", 13},
                     TermCase{"tmux-256color", 13}, TermCase{"linux", 11}}) {
    SCOPED_TRACE(t.term);
    CursesOnNull curses(t.term);
    ASSERT_TRUE(curses.ok());
    RegisterExtraKeySequences();
    KeyProfile profile = KeyProfileForTerm(t.term);
    for (int n = 1; n <= 10; ++n) {
      SCOPED_TRACE(n);
      std::string f = "kf" + std::to_string(n);
      // The shifted keys follow on from the terminal's own first number: for n = 3 this is kf15 on
      // xterm and kf13 on linux.
      std::string sf = "kf" + std::to_string(t.shift_f1 + n - 1);
      char* fseq = tigetstr(f.c_str());
      char* sfseq = tigetstr(sf.c_str());
      // tigetstr returns null for a capability the terminal lacks and -1 for a name that is not a
      // string capability. Both must be ruled out before Decode builds a std::string from the
      // pointer.
      ASSERT_TRUE(fseq != nullptr && fseq != reinterpret_cast<char*>(-1));
      ASSERT_TRUE(sfseq != nullptr && sfseq != reinterpret_cast<char*>(-1));
      EXPECT_EQ(Decode(fseq, profile), ExtendedKey(scan::F(n)));
      EXPECT_EQ(Decode(sfseq, profile), ExtendedKey(scan::ShiftF(n)));
    }
    for (auto [cap, scan_code] :
         {std::pair{"khome", scan::kHome}, std::pair{"kend", scan::kEnd},
          std::pair{"kcuu1", scan::kUp}, std::pair{"kcub1", scan::kLeft},
          std::pair{"kpp", scan::kPageUp}, std::pair{"knp", scan::kPageDown},
          std::pair{"kich1", scan::kInsert}}) {
      SCOPED_TRACE(cap);
      char* seq = tigetstr(cap);
      ASSERT_TRUE(seq != nullptr && seq != reinterpret_cast<char*>(-1));
      EXPECT_EQ(Decode(seq, profile), ExtendedKey(scan_code));
    }
  }
}

TEST(KeyDecoder, RegistrationLeavesTheTerminalsOwnBindings) {
  // On the console \E[23~ is kf11, Shift+F1; on xterm it is F11, which the system ignores.
  {
    CursesOnNull curses("linux");
    ASSERT_TRUE(curses.ok());
    RegisterExtraKeySequences();
    // The sequence is bound to KEY_F(11), which the console profile turns into scan 84.
    EXPECT_EQ(Decode("\033[23~", KeyProfile::kLinuxConsole), ExtendedKey(84));
    EXPECT_EQ(Decode("\033[[A", KeyProfile::kLinuxConsole), ExtendedKey(59));
  }
  {
    CursesOnNull curses("xterm");
    ASSERT_TRUE(curses.ok());
    // The return value counts the sequences newly bound, so a fresh xterm screen must give more
    // than zero.
    EXPECT_GT(RegisterExtraKeySequences(), 0);
    // Getting "" and not "unbound" shows that the sequence still has its binding, to a key that
    // decodes to nothing.
    EXPECT_EQ(Decode("\033[23~", KeyProfile::kXterm), "");
    EXPECT_EQ(RegisterExtraKeySequences(), 0);  // a second call finds everything bound
  }
}

}  // namespace
}  // namespace velp
