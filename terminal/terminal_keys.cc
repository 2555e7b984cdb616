#include "terminal/terminal_keys.h"

#include <optional>
#include <string_view>

#include "console/keyboard.h"
#include "image/cp437.h"

namespace selfview {
namespace {

constexpr char kEscape = 0x1B;
constexpr char kBackspaceCode = 0x08;
constexpr char kTabCode = 0x09;
constexpr char kCarriageReturn = 0x0D;
constexpr char kDeleteCode = 0x7F;
constexpr char kCtrlA = 0x01;
constexpr char kCtrlZ = 0x1A;

// A control sequence longer than this is garbage, not a key; it is dropped.
constexpr std::size_t kMaxSequence = 32;

// What a look at the held bytes found: nothing yet (more bytes needed), or a sequence of
// `length` bytes that is a key or nothing.
struct Match {
  bool complete = false;
  std::size_t length = 0;
  std::optional<Keystroke> key;
  bool overlong = false;  // a control sequence past kMaxSequence: drop the rest of it as it comes
};

constexpr Match kNeedMore{};

Match key_of(std::size_t length, std::optional<Keystroke> key) {
  return {true, length, key};
}

// The PC pair for a key name behind a modifier prefix ("" "Shift+" "Ctrl+" "Alt+"), when a PC
// keyboard has one; one table (keyboard.h) holds every pair.
std::optional<Keystroke> named(std::string_view modifier, std::string_view name) {
  std::string full(modifier);
  full += name;
  return keyboard::key_by_name(full);
}

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8). Only one of Shift, Alt or
// Ctrl alone has a PC pair; other combinations are no key.
std::optional<std::string_view> modifier_prefix(int parameter) {
  switch (parameter) {
    case 1:
      return "";
    case 2:
      return "Shift+";
    case 3:
      return "Alt+";
    case 5:
      return "Ctrl+";
    default:
      return std::nullopt;
  }
}

// The key of a final byte used alone (ESC [ A, ESC O P, ESC [ 1 ; 5 A).
std::optional<std::string_view> letter_final(char final_byte) {
  switch (final_byte) {
    case 'A':
      return "Up";
    case 'B':
      return "Down";
    case 'C':
      return "Right";
    case 'D':
      return "Left";
    case 'H':
      return "Home";
    case 'F':
      return "End";
    case 'P':
      return "F1";
    case 'Q':
      return "F2";
    case 'R':
      return "F3";
    case 'S':
      return "F4";
    default:
      return std::nullopt;
  }
}

// The key of a numbered sequence ESC [ n ~ (vt220 style, as xterm, rxvt and the linux console
// send them).
std::optional<std::string_view> tilde_number(int n) {
  switch (n) {
    case 1:
    case 7:
      return "Home";
    case 2:
      return "Ins";
    case 3:
      return "Del";
    case 4:
    case 8:
      return "End";
    case 5:
      return "PgUp";
    case 6:
      return "PgDn";
    case 11:
      return "F1";
    case 12:
      return "F2";
    case 13:
      return "F3";
    case 14:
      return "F4";
    case 15:
      return "F5";
    case 17:
      return "F6";
    case 18:
      return "F7";
    case 19:
      return "F8";
    case 20:
      return "F9";
    case 21:
      return "F10";
    default:
      return std::nullopt;
  }
}

// Decodes the parameters and final byte of ESC [ params final.
std::optional<Keystroke> csi_key(std::string_view params, char final_byte) {
  int numbers[2] = {0, 0};
  int count = 0;
  for (const char c : params) {
    if (c == ';') {
      if (++count == 2) return std::nullopt;
    } else if (c >= '0' && c <= '9') {
      numbers[count] = numbers[count] * 10 + (c - '0');
      if (numbers[count] > 999) return std::nullopt;
    } else {
      return std::nullopt;  // private markers: mouse reports, replies to queries
    }
  }
  const int first = numbers[0] == 0 ? 1 : numbers[0];
  const auto prefix = modifier_prefix(numbers[1] == 0 ? 1 : numbers[1]);
  if (!prefix) return std::nullopt;
  if (final_byte == 'Z') return params.empty() ? named("Shift+", "Tab") : std::nullopt;
  if (final_byte == '~' || final_byte == '^' || final_byte == '$') {
    const auto name = tilde_number(first);
    if (!name) return std::nullopt;
    // rxvt marks Ctrl with "^" and Shift with "$" in place of the modifier parameter.
    if (final_byte == '^') return count == 0 ? named("Ctrl+", *name) : std::nullopt;
    if (final_byte == '$') return count == 0 ? named("Shift+", *name) : std::nullopt;
    return named(*prefix, *name);
  }
  const auto name = letter_final(final_byte);
  if (!name || first != 1) return std::nullopt;
  return named(*prefix, *name);
}

// ESC [ ...: parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, one final byte
// 0x40-0x7E. rxvt's "$" ends a sequence as a final byte would.
Match match_csi(std::string_view s) {
  if (s.size() < 3) return kNeedMore;
  if (s[2] == '[') {  // the linux console's F1 to F5: ESC [ [ A to E
    if (s.size() < 4) return kNeedMore;
    if (s[3] >= 'A' && s[3] <= 'E') {
      const char name[3] = {'F', static_cast<char>('1' + (s[3] - 'A')), 0};
      return key_of(4, named("", name));
    }
    return key_of(4, std::nullopt);
  }
  for (std::size_t i = 2; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const bool after_digit = s[i - 1] >= '0' && s[i - 1] <= '9';
    if ((c >= 0x40 && c <= 0x7E) || (c == '$' && after_digit)) {
      return key_of(i + 1, csi_key(s.substr(2, i - 2), s[i]));
    }
    if (c < 0x20 || c > 0x3F) return key_of(i, std::nullopt);  // broken off; read c anew
  }
  if (s.size() < kMaxSequence) return kNeedMore;
  Match m = key_of(s.size(), std::nullopt);
  m.overlong = true;
  return m;
}

// ESC O x: the cursor and F1 to F4 keys in application mode, and the keypad's Enter; older
// xterms put a modifier digit before x.
Match match_ss3(std::string_view s) {
  if (s.size() < 3) return kNeedMore;
  if (s[2] == 'M') return key_of(3, named("", "Enter"));
  if (s[2] >= '1' && s[2] <= '9') {
    if (s.size() < 4) return kNeedMore;
    const auto prefix = modifier_prefix(s[2] - '0');
    const auto name = letter_final(s[3]);
    return key_of(4, prefix && name ? named(*prefix, *name) : std::nullopt);
  }
  const auto name = letter_final(s[2]);
  return key_of(3, name ? named("", *name) : std::nullopt);
}

// ESC then one more byte that starts no sequence: the terminal's way of sending Alt with it.
Match match_alt(std::string_view s) {
  if (s[1] == kEscape) return key_of(1, keyboard::kEsc);  // Esc pressed twice
  const char c = s[1];
  if (c > ' ' && c < kDeleteCode) return key_of(2, named("Alt+", std::string_view(&c, 1)));
  return key_of(2, std::nullopt);
}

// A UTF-8 character: the PC gives a character without a key of its own as scan code 0 with its
// code page 437 byte, as when typed on the keypad with Alt.
Match match_utf8(std::string_view s) {
  const cp437::Utf8Char c =
      cp437::decode_utf8(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
  if (c.status == cp437::Utf8Status::cut_short) return kNeedMore;
  if (c.status != cp437::Utf8Status::ok) return key_of(c.length, std::nullopt);
  return key_of(c.length, keyboard::key_for_glyph(c.code_point));
}

Match match(std::string_view s) {
  const char c = s[0];
  if (c == kEscape) {
    if (s.size() < 2) return kNeedMore;
    if (s[1] == '[') return match_csi(s);
    if (s[1] == 'O') return match_ss3(s);
    return match_alt(s);
  }
  switch (c) {
    case kCarriageReturn:
      return key_of(1, keyboard::kEnter);
    case kTabCode:
      return key_of(1, keyboard::kTab);
    case kBackspaceCode:  // terminals send either code for Backspace
    case kDeleteCode:
      return key_of(1, keyboard::kBackspace);
    default:
      break;
  }
  if (c >= kCtrlA && c <= kCtrlZ) {
    const char letter = static_cast<char>('A' + (c - kCtrlA));
    return key_of(1, named("Ctrl+", std::string_view(&letter, 1)));
  }
  if (c >= ' ' && c < kDeleteCode) return key_of(1, keyboard::key_for_char(c));
  if (static_cast<unsigned char>(c) >= 0x80) return match_utf8(s);
  return key_of(1, std::nullopt);  // NUL and Ctrl with \ ] ^ _
}

}  // namespace

void TerminalKeyParser::add(std::uint8_t byte, std::vector<Keystroke>& keys) {
  if (discarding_) {
    if (byte >= 0x20 && byte <= 0x3F) return;  // still inside the overlong sequence
    discarding_ = false;
    if (byte >= 0x40 && byte <= 0x7E) return;  // its final byte
  }
  held_.push_back(static_cast<char>(byte));
  while (!held_.empty()) {
    const Match m = match(held_);
    if (!m.complete) return;
    if (m.key) keys.push_back(*m.key);
    held_.erase(0, m.length);
    discarding_ = m.overlong;
  }
}

void TerminalKeyParser::flush(std::vector<Keystroke>& keys) {
  if (held_ == std::string_view("\x1b")) {
    keys.push_back(keyboard::kEsc);
  } else if (held_ == std::string_view("\x1b[") || held_ == std::string_view("\x1bO")) {
    if (const auto key = named("Alt+", held_.substr(1))) keys.push_back(*key);
  }
  held_.clear();
  discarding_ = false;
}

}  // namespace selfview
