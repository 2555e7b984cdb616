// The PC keyboard as the BIOS reports it: the (scan code, character code) pair of each key, and
// key scripts written by name ("Down PgDn F1 t Ctrl+T Shift+F1").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "image/key_codes.h"

namespace selfview::keyboard {

inline constexpr Keystroke kEsc{kScanEsc, kCharEsc};
inline constexpr Keystroke kEnter{kScanEnter, kCharEnter};
inline constexpr Keystroke kBackspace{kScanBackspace, kCharBackspace};
inline constexpr Keystroke kTab{kScanTab, 0x09};
inline constexpr Keystroke kSpace{kScanSpace, ' '};
inline constexpr Keystroke kHome{kScanHome, 0};
inline constexpr Keystroke kUp{kScanUp, 0};
inline constexpr Keystroke kPgUp{kScanPgUp, 0};
inline constexpr Keystroke kLeft{kScanLeft, 0};
inline constexpr Keystroke kRight{kScanRight, 0};
inline constexpr Keystroke kEnd{kScanEnd, 0};
inline constexpr Keystroke kDown{kScanDown, 0};
inline constexpr Keystroke kPgDn{kScanPgDn, 0};
inline constexpr Keystroke kIns{kScanIns, 0};
inline constexpr Keystroke kDel{kScanDel, 0};

/// F1 to F10, n from 1 to 10.
constexpr Keystroke function_key(int n) {
  return {static_cast<std::uint8_t>(kScanF1 + n - 1), 0};
}

/// The key that types printable ASCII character c on a US keyboard (with Shift where needed),
/// or nothing for other bytes.
std::optional<Keystroke> key_for_char(char c);

/// The key that types code point c: key_for_char's for printable ASCII; for a code page 437
/// glyph above 0x7F, scan code 0 with its byte, as the PC gives a character without a key of its
/// own (typed on the keypad with Alt); nothing for any other.
std::optional<Keystroke> key_for_glyph(char32_t c);

/// One key by name: a single printable character; Left Right Up Down Home End PgUp PgDn Ins
/// Del Esc Enter Backspace Tab Space F1 ... F10; each optionally behind Shift+, Ctrl+ or Alt+.
std::optional<Keystroke> key_by_name(std::string_view name);

/// The name of a key as key_by_name reads it ("Down", "F3"), a character key's character in
/// quotes ("'a'"), or the two codes in hex ("{0x1E,0x01}") for a key without a name.
std::string key_name(Keystroke key);

/// A script of key names separated by blanks. On an unknown name, returns nothing and says
/// which in error.
std::optional<std::vector<Keystroke>> parse_key_script(std::string_view script, std::string* error);

}  // namespace selfview::keyboard
