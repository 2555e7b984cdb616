#include "console/keyboard.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <utility>

#include "image/cp437.h"
#include "image/hex.h"

namespace selfview::keyboard {
namespace {

constexpr char32_t kFirstNonAscii = 0x80;

// US layout: for each printable ASCII character, its key's scan code and whether it needs Shift.
struct CharKey {
  char character;
  std::uint8_t scan_code;
};

// clang-format off
constexpr CharKey kCharKeys[] = {
    {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07}, {'7', 0x08},
    {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B}, {'-', 0x0C}, {'=', 0x0D},
    {'!', 0x02}, {'@', 0x03}, {'#', 0x04}, {'$', 0x05}, {'%', 0x06}, {'^', 0x07}, {'&', 0x08},
    {'*', 0x09}, {'(', 0x0A}, {')', 0x0B}, {'_', 0x0C}, {'+', 0x0D},
    {'q', 0x10}, {'w', 0x11}, {'e', 0x12}, {'r', 0x13}, {'t', 0x14}, {'y', 0x15}, {'u', 0x16},
    {'i', 0x17}, {'o', 0x18}, {'p', 0x19}, {'[', 0x1A}, {']', 0x1B}, {'{', 0x1A}, {'}', 0x1B},
    {'a', 0x1E}, {'s', 0x1F}, {'d', 0x20}, {'f', 0x21}, {'g', 0x22}, {'h', 0x23}, {'j', 0x24},
    {'k', 0x25}, {'l', 0x26}, {';', 0x27}, {'\'', 0x28}, {'`', 0x29}, {':', 0x27}, {'"', 0x28},
    {'~', 0x29}, {'\\', 0x2B}, {'|', 0x2B},
    {'z', 0x2C}, {'x', 0x2D}, {'c', 0x2E}, {'v', 0x2F}, {'b', 0x30}, {'n', 0x31}, {'m', 0x32},
    {',', 0x33}, {'.', 0x34}, {'/', 0x35}, {'<', 0x33}, {'>', 0x34}, {'?', 0x35}, {' ', kScanSpace},
};
// clang-format on

struct NamedKey {
  std::string_view name;
  Keystroke key;
};

constexpr NamedKey kNamedKeys[] = {
    {"Left", kLeft},
    {"Right", kRight},
    {"Up", kUp},
    {"Down", kDown},
    {"Home", kHome},
    {"End", kEnd},
    {"PgUp", kPgUp},
    {"PgDn", kPgDn},
    {"Ins", kIns},
    {"Del", kDel},
    {"Esc", kEsc},
    {"Enter", kEnter},
    {"Backspace", kBackspace},
    {"Tab", kTab},
    {"Space", kSpace},
};

// Scan codes that a PC keyboard gives for keys held with Ctrl.
constexpr std::pair<std::uint8_t, std::uint8_t> kCtrlScan[] = {
    {kScanLeft, 0x73}, {kScanRight, 0x74},         {kScanEnd, 0x75}, {kScanPgDn, kScanCtrlPgDn},
    {kScanHome, 0x77}, {kScanPgUp, kScanCtrlPgUp}, {kScanUp, 0x8D},  {kScanDown, 0x91},
    {kScanIns, 0x92},  {kScanDel, 0x93},
};

enum class Modifier { none, shift, ctrl, alt };

std::optional<Keystroke> plain_key(std::string_view name) {
  if (name.size() == 1) return key_for_char(name[0]);
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) return k.key;
  }
  // F and a number from 1 to 10 without a leading zero; from_chars refuses a number too large
  // for an int instead of letting it wrap round to a small one.
  if (name.size() >= 2 && name[0] == 'F' && name[1] != '0') {
    const std::string_view digits = name.substr(1);
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec == std::errc{} && end == digits.data() + digits.size() && n >= 1 && n <= 10) {
      return function_key(n);
    }
  }
  return std::nullopt;
}

bool is_function_key(Keystroke k) {
  return k.scan_code >= kScanF1 && k.scan_code <= kScanF10;
}

std::optional<Keystroke> modified(Keystroke k, Modifier m) {
  const int f = k.scan_code - kScanF1;
  const bool letter = std::isalpha(k.char_code) != 0;
  switch (m) {
    case Modifier::none:
      return k;
    case Modifier::shift:
      if (is_function_key(k)) return Keystroke{static_cast<std::uint8_t>(kScanShiftF1 + f), 0};
      if (letter)
        return Keystroke{k.scan_code, static_cast<std::uint8_t>(std::toupper(k.char_code))};
      if (k == kTab) return Keystroke{kScanTab, 0};
      if (k.char_code == 0) return k;  // Shift with a cursor key gives the cursor key.
      return std::nullopt;
    case Modifier::ctrl:
      if (is_function_key(k)) return Keystroke{static_cast<std::uint8_t>(kScanCtrlF1 + f), 0};
      if (letter) return Keystroke{k.scan_code, static_cast<std::uint8_t>(k.char_code & 0x1F)};
      if (k == kEnter) return Keystroke{kScanEnter, 0x0A};
      if (k == kBackspace) return Keystroke{kScanBackspace, 0x7F};
      for (const auto& [plain, ctrl] : kCtrlScan) {
        if (k.scan_code == plain && k.char_code == 0) return Keystroke{ctrl, 0};
      }
      return std::nullopt;
    case Modifier::alt:
      if (is_function_key(k)) return Keystroke{static_cast<std::uint8_t>(kScanAltF1 + f), 0};
      if (letter) return Keystroke{k.scan_code, 0};
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Keystroke> key_for_char(char c) {
  for (const CharKey& k : kCharKeys) {
    if (k.character == c) return Keystroke{k.scan_code, static_cast<std::uint8_t>(c)};
  }
  if (c >= 'A' && c <= 'Z') {
    const auto lower = key_for_char(static_cast<char>(c - 'A' + 'a'));
    return Keystroke{lower->scan_code, static_cast<std::uint8_t>(c)};
  }
  return std::nullopt;
}

std::optional<Keystroke> key_for_glyph(char32_t c) {
  if (c < kFirstNonAscii) return key_for_char(static_cast<char>(c));
  const auto byte = cp437::from_unicode(c);
  if (!byte || *byte < kFirstNonAscii) return std::nullopt;
  return Keystroke{0, *byte};
}

std::optional<Keystroke> key_by_name(std::string_view name) {
  Modifier m = Modifier::none;
  constexpr std::pair<std::string_view, Modifier> kPrefixes[] = {
      {"Shift+", Modifier::shift}, {"Ctrl+", Modifier::ctrl}, {"Alt+", Modifier::alt}};
  for (const auto& [prefix, modifier] : kPrefixes) {
    if (name.size() > prefix.size() && name.starts_with(prefix)) {
      m = modifier;
      name.remove_prefix(prefix.size());
      break;
    }
  }
  const auto key = plain_key(name);
  if (!key) return std::nullopt;
  return modified(*key, m);
}

std::optional<std::vector<Keystroke>> parse_key_script(std::string_view script,
                                                       std::string* error) {
  std::vector<Keystroke> keys;
  std::size_t i = 0;
  while (i < script.size()) {
    if (script[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t end = std::min(script.find(' ', i), script.size());
    const std::string_view name = script.substr(i, end - i);
    const auto key = key_by_name(name);
    if (!key) {
      *error = "unknown key \"" + std::string(name) + "\"";
      return std::nullopt;
    }
    keys.push_back(*key);
    i = end;
  }
  return keys;
}

std::string key_name(Keystroke key) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.key == key) return std::string(k.name);
  }
  for (int f = 1; f <= 10; ++f) {
    if (function_key(f) != key) continue;
    std::string name = "F";  // appended, not "F" + ...: GCC 12 at -O3 warns falsely of the latter
    name += std::to_string(f);
    return name;
  }
  if (key.char_code > 0x20 && key.char_code < 0x7F &&
      key_for_char(static_cast<char>(key.char_code)) == key) {
    return std::string("'") + static_cast<char>(key.char_code) + "'";
  }
  std::string pair = "{";  // appended, as above
  pair += hex(key.scan_code, 2);
  pair += ',';
  pair += hex(key.char_code, 2);
  pair += '}';
  return pair;
}

}  // namespace selfview::keyboard
