// Keys in PC form: an empty string when no key is waiting, one character for an ordinary key,
// or character 0 followed by the scan code for an extended key.
#ifndef VELP_SHARED_SCREEN_KEYS_H_
#define VELP_SHARED_SCREEN_KEYS_H_

#include <cstdint>
#include <string>

namespace velp {

namespace scan {
inline constexpr uint8_t kF1 = 59;  // F1-F10: 59-68
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPageUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPageDown = 81;
inline constexpr uint8_t kInsert = 82;
inline constexpr uint8_t kDelete = 83;
inline constexpr uint8_t kShiftF1 = 84;  // Shift+F1-F10: 84-93
constexpr uint8_t F(int n) { return static_cast<uint8_t>(kF1 + n - 1); }
constexpr uint8_t ShiftF(int n) { return static_cast<uint8_t>(kShiftF1 + n - 1); }
}  // namespace scan

inline constexpr char kEnter = 13;
inline constexpr char kEsc = 27;
inline constexpr char kBackspace = 8;
inline constexpr char kDeleteChar = 127;  // what some terminals send for Backspace

inline std::string ExtendedKey(uint8_t scan_code) {
  return std::string(1, '\0') + static_cast<char>(scan_code);
}
inline bool IsExtended(const std::string& key, uint8_t scan_code) {
  return key.size() == 2 && key[0] == '\0' && static_cast<uint8_t>(key[1]) == scan_code;
}
inline bool IsChar(const std::string& key, char c) { return key.size() == 1 && key[0] == c; }
// The letter `upper` typed in either case.
inline bool IsLetter(const std::string& key, char upper) {
  return key.size() == 1 && (key[0] == upper || key[0] == upper - 'A' + 'a');
}
inline bool IsDigit(const std::string& key) {
  return key.size() == 1 && key[0] >= '0' && key[0] <= '9';
}

}  // namespace velp

#endif  // VELP_SHARED_SCREEN_KEYS_H_
