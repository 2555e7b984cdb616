#include "terminal/terminal_glyphs.h"

#include <langinfo.h>

#include <climits>
#include <cwchar>
#include <string>

#include "image/cp437.h"

namespace selfview {
namespace {

// The terminal's line-drawing characters (by their letter in the VT100 alternate character
// set) that stand in for code page 437 glyphs in a locale that cannot write the glyphs
// themselves (the C locale, say), and the ASCII character that stands in where the terminal has
// no line drawing. Double and mixed lines become single ones.
struct LineDrawing {
  char acs;
  char ascii;
  std::string_view bytes;
};
constexpr LineDrawing kLineDrawings[] = {
    {'x', '|', "\xB3\xBA"},          // vertical line
    {'q', '-', "\xC4\xCD"},          // horizontal line
    {'l', '+', "\xDA\xC9\xD5\xD6"},  // corners: upper left
    {'k', '+', "\xBF\xBB\xB8\xB7"},  // upper right
    {'m', '+', "\xC0\xC8\xD4\xD3"},  // lower left
    {'j', '+', "\xD9\xBC\xBE\xBD"},  // lower right
    {'t', '+', "\xC3\xCC\xC6\xC7"},  // tees: pointing right
    {'u', '+', "\xB4\xB9\xB5\xB6"},  // pointing left
    {'w', '+', "\xC2\xCB\xD1\xD2"},  // pointing down
    {'v', '+', "\xC1\xCA\xCF\xD0"},  // pointing up
    {'n', '+', "\xC5\xCE\xD7\xD8"},  // crossing
    {'a', ':', "\xB0\xB1\xB2"},      // shades
    {'0', '#', "\xDB"},              // full block
    {'-', '^', "\x18\x1E"},          // arrows: up
    {'.', 'v', "\x19\x1F"},          // down
    {'+', '>', "\x1A\x10"},          // right
    {',', '<', "\x1B\x11"},          // left
    {'~', 'o', "\x07\xF9\xFA"},      // bullet
    {'`', '+', "\x04"},              // diamond
    {'f', '\'', "\xF8"},             // degree
    {'g', '#', "\xF1"},              // plus-minus
    {'z', '>', "\xF2"},              // greater or equal
    {'y', '<', "\xF3"},              // less or equal
    {'{', '*', "\xE3"},              // pi
    {'}', 'f', "\x9C"},              // pound sterling
};

// The C1 control bytes: an 8-bit charset such as KOI8-R puts glyphs there, but a terminal that
// obeys 8-bit controls runs them (0x9B is CSI), so a glyph is never sent as one.
constexpr unsigned char kFirstC1 = 0x80;
constexpr unsigned char kLastC1 = 0x9F;

bool is_c1(const char* bytes, std::size_t n) {
  const auto b = static_cast<unsigned char>(bytes[0]);
  return n == 1 && b >= kFirstC1 && b <= kLastC1;
}

}  // namespace

std::array<Glyph, 256> glyph_table(std::string_view pairs, bool alternate_charset) {
  std::array<Glyph, 256> table{};
  // A UTF-8 locale, the usual one, writes every glyph, and none as a C1 byte: the table is
  // written as it is, without asking the locale 256 times.
  const bool utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    if (utf8) {
      table[byte].bytes = cp437::glyph_utf8(byte);
      continue;
    }
    const auto wide = byte == 0 ? L' ' : static_cast<wchar_t>(cp437::to_unicode(byte));
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    if (const std::size_t n = std::wcrtomb(bytes, wide, &state);
        n != static_cast<std::size_t>(-1) && !is_c1(bytes, n)) {
      table[byte].bytes.assign(bytes, n);
      continue;
    }
    for (const LineDrawing& d : kLineDrawings) {
      if (d.bytes.find(static_cast<char>(byte)) == std::string_view::npos) continue;
      table[byte].bytes = std::string(1, d.ascii);
      for (std::size_t i = 0; alternate_charset && i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == d.acs) {
          table[byte] = Glyph{std::string(1, pairs[i + 1]), true};
          break;
        }
      }
    }
  }
  return table;
}

}  // namespace selfview
