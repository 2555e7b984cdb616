// Joins the web page: page.html with the glyphs of code page 437 from GNU Unifont and the PC's
// colours, the core
// module that emscripten made and the page's script put inline, so that one file holds it all.
// Writes the page and a C++ source that hands it to `selfview html` (web/page_template.h).
//
//   make_page UNIFONT.HEX PAGE.HTML PAGE.JS MODULE.JS OUT.HTML OUT.CC

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "image/attribute.h"
#include "image/cp437.h"
#include "web/base64.h"

namespace {

constexpr int kGlyphCount = 256;
constexpr int kGlyphRows = 16;  // rows of 8 pixels, one byte each, leftmost pixel in bit 7
constexpr std::size_t kNarrowHexDigits = 2 * kGlyphRows;
// Where page.html takes the inline scripts.
constexpr std::string_view kFontMark = "/*selfview-font*/";
constexpr std::string_view kModuleMark = "/*selfview-module*/";
constexpr std::string_view kScriptMark = "/*selfview-page*/";
// Where the page's Content-Security-Policy takes the hashes of the scripts it may run.
constexpr std::string_view kHashesMark = "/*selfview-script-hashes*/";

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The 256 glyphs, 16 bytes each in byte order, and the text that each byte shows as (NUL as a
// blank) as a JavaScript string of \u escapes: the page's `font` object. The glyphs are
// Unifont's own, unaltered; every one of them must be 8 pixels wide.
std::optional<std::string> font_script(const std::string& hex_path, std::string& error) {
  std::ifstream in(hex_path);
  if (!in) {
    error = hex_path + ": cannot read";
    return std::nullopt;
  }
  std::map<char32_t, std::string> wanted;
  for (int b = 1; b < kGlyphCount; ++b)
    wanted[selfview::cp437::to_unicode(static_cast<std::uint8_t>(b))];
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const auto code = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    const auto it = wanted.find(code);
    if (it == wanted.end()) continue;
    it->second = line.substr(colon + 1);
    if (it->second.size() != kNarrowHexDigits) {
      error = hex_path + ":" + std::to_string(number) + ": the glyph is not 8 x 16 pixels";
      return std::nullopt;
    }
  }
  std::string glyphs(kGlyphRows, '\0');  // byte 0 shows as a blank cell
  std::string text = "\\u0020";
  char escape[8];
  for (int b = 1; b < kGlyphCount; ++b) {
    const char32_t code = selfview::cp437::to_unicode(static_cast<std::uint8_t>(b));
    const std::string& hex = wanted[code];
    if (hex.empty()) {
      std::snprintf(escape, sizeof escape, "%04X", static_cast<unsigned>(code));
      error = hex_path + ": no glyph for U+" + escape;
      return std::nullopt;
    }
    for (int row = 0; row < kGlyphRows; ++row) {
      glyphs += static_cast<char>(
          std::stoul(hex.substr(2 * static_cast<std::size_t>(row), 2), nullptr, 16));
    }
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
    text += escape;
  }
  return "const font = {glyphs: \"" +
         selfview::web::base64(
             {reinterpret_cast<const std::uint8_t*>(glyphs.data()), glyphs.size()}) +
         "\", text: \"" + text + "\"};";
}

// SHA-256 of bytes, as the Content-Security-Policy names a script by it.
std::array<std::uint8_t, 32> sha256(std::string_view bytes) {
  static constexpr std::uint32_t kRounds[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
      0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
      0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
      0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
      0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
      0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
      0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
      0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
      0xc67178f2};
  std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  // The message, a 1 bit, zeros, and its length in bits as 64 bits: a whole number of blocks.
  std::string message(bytes);
  message += static_cast<char>(0x80);
  while (message.size() % 64 != 56)
    message += '\0';
  const std::uint64_t bits = 8 * static_cast<std::uint64_t>(bytes.size());
  for (int i = 7; i >= 0; --i)
    message += static_cast<char>(bits >> (8 * i));
  const auto rotate = [](std::uint32_t x, int n) { return x >> n | x << (32 - n); };
  for (std::size_t block = 0; block < message.size(); block += 64) {
    std::uint32_t w[64];
    for (std::size_t i = 0; i < 16; ++i) {
      w[i] = 0;
      for (std::size_t k = 0; k < 4; ++k)
        w[i] = w[i] << 8 | static_cast<std::uint8_t>(message[block + 4 * i + k]);
    }
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 = rotate(w[i - 15], 7) ^ rotate(w[i - 15], 18) ^ w[i - 15] >> 3;
      const std::uint32_t s1 = rotate(w[i - 2], 17) ^ rotate(w[i - 2], 19) ^ w[i - 2] >> 10;
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t v[8];
    std::copy(h, h + 8, v);
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t s1 = rotate(v[4], 6) ^ rotate(v[4], 11) ^ rotate(v[4], 25);
      const std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
      const std::uint32_t t1 = v[7] + s1 + choice + kRounds[i] + w[i];
      const std::uint32_t s0 = rotate(v[0], 2) ^ rotate(v[0], 13) ^ rotate(v[0], 22);
      const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
      std::copy_backward(v, v + 7, v + 8);
      v[4] += t1;
      v[0] = t1 + s0 + majority;
    }
    for (int i = 0; i < 8; ++i)
      h[i] += v[i];
  }
  std::array<std::uint8_t, 32> digest;
  for (int i = 0; i < 32; ++i)
    digest[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

// The policy's sources of the scripts that the page runs, each of its <script> elements without
// attributes (the data blocks have theirs): 'sha256-' and the base64 of the hash of each one's
// text, as the page finally holds it.
std::string script_sources(std::string_view page) {
  constexpr std::string_view kOpen = "<script>";
  constexpr std::string_view kClose = "</script>";
  std::string sources;
  for (std::size_t at = page.find(kOpen); at != std::string_view::npos; at = page.find(kOpen, at)) {
    at += kOpen.size();
    const std::size_t end = page.find(kClose, at);
    if (end == std::string_view::npos) break;
    if (!sources.empty()) sources += ' ';
    sources += "'sha256-" + selfview::web::base64(sha256(page.substr(at, end - at))) + "'";
    at = end;
  }
  return sources;
}

// The 16 colours, 0xRRGGBB in PC order, and the attribute's blink bit, from image/attribute.h:
// the page's `pcAttribute` object, so that the page draws in the colours of every other picture.
std::string attribute_script() {
  std::string palette;
  for (const selfview::Rgb& c : selfview::kPcPalette) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "%s0x%02x%02x%02x", palette.empty() ? "" : ", ", c.red,
                  c.green, c.blue);
    palette += colour;
  }
  return "const pcAttribute = {palette: [" + palette +
         "], blinkBit: " + std::to_string(selfview::kBlinkBit) + "};";
}

bool put_inline(std::string& page, std::string_view mark, const std::string& script,
                std::string& error) {
  const std::size_t at = page.find(mark);
  if (at == std::string::npos) {
    error = "page.html lacks " + std::string(mark);
    return false;
  }
  // Inline, a script ends at the first "</script"; none may hold one.
  if (script.find("</script") != std::string::npos) {
    error = "a script to be put inline holds \"</script\"";
    return false;
  }
  page.replace(at, mark.size(), script);
  return true;
}

std::string cc_source(std::string_view page) {
  std::string out =
      "// Generated by web/make_page.cc; do not edit.\n"
      "#include \"web/page_template.h\"\n\n"
      "namespace selfview::web {\n\n"
      "std::optional<std::string_view> page_template() {\n"
      "  static constexpr char kPage[] = {";
  char byte[8];
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (i % 16 == 0) out += "\n     ";
    std::snprintf(byte, sizeof byte, " %d,", static_cast<signed char>(page[i]));
    out += byte;
  }
  out +=
      "\n  };\n"
      "  return std::string_view(kPage, sizeof kPage);\n"
      "}\n\n"
      "std::string_view page_missing() {\n"
      "  return {};\n"
      "}\n\n"
      "}  // namespace selfview::web\n";
  return out;
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::cerr << "usage: make_page UNIFONT.HEX PAGE.HTML PAGE.JS MODULE.JS OUT.HTML OUT.CC\n";
    return 2;
  }
  std::string error;
  const auto font = font_script(argv[1], error);
  if (!font) {
    std::cerr << "make_page: " << error << "\n";
    return 1;
  }
  std::optional<std::string> inputs[3];
  for (int i = 0; i < 3; ++i) {
    inputs[i] = read_file(argv[2 + i]);
    if (!inputs[i]) {
      std::cerr << "make_page: " << argv[2 + i] << ": cannot read\n";
      return 1;
    }
  }
  auto& [page, script, module] = inputs;
  const std::string screen = *font + "\n" + attribute_script();
  if (!put_inline(*page, kFontMark, screen, error) ||
      !put_inline(*page, kModuleMark, *module, error) ||
      !put_inline(*page, kScriptMark, *script, error) ||
      !put_inline(*page, kHashesMark, script_sources(*page), error)) {
    std::cerr << "make_page: " << error << "\n";
    return 1;
  }
  if (!write_file(argv[5], *page) || !write_file(argv[6], cc_source(*page))) {
    std::cerr << "make_page: cannot write the page\n";
    return 1;
  }
  return 0;
}
