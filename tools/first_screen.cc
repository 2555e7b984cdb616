// selfview_first_screen: packs a UTF-8 text in memory and prints the first screen that the
// viewer shows for it, as the in-memory console's dump (text, attributes, cursor).
//
//   selfview_first_screen FILE
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "image/cp437.h"
#include "image/document_image.h"
#include "image/program_segment.h"
#include "viewer/viewer_loop.h"

namespace selfview {
namespace {

constexpr std::size_t kTitleStart = 16;
constexpr std::size_t kTitleWidth = 47;

/// DOS services for a run that writes nothing: no key ever reaches a command that uses them.
class NoDos : public DosServices {
 public:
  void display_string(std::span<const std::uint8_t>) override {}
  std::optional<FileHandle> create_file(std::string_view) override { return std::nullopt; }
  std::optional<FileHandle> open_file(std::string_view, std::uint8_t) override {
    return std::nullopt;
  }
  std::uint16_t write_file(FileHandle, std::span<const std::uint8_t>) override { return 0; }
  void close_file(FileHandle) override {}
};

/// Decodes one UTF-8 sequence at `at` and advances past it; nothing for a malformed sequence.
std::optional<char32_t> next_code_point(const std::string& s, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  const int extra = lead < 0x80           ? 0
                    : (lead >> 5) == 0x6  ? 1
                    : (lead >> 4) == 0xE  ? 2
                    : (lead >> 3) == 0x1E ? 3
                                          : -1;
  if (extra < 0 || at + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;
  char32_t c = static_cast<char32_t>(extra == 0 ? lead : lead & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = byte(at + static_cast<std::size_t>(k));
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3F);
  }
  at += static_cast<std::size_t>(extra) + 1;
  return c;
}

/// The stored text of a UTF-8 file: code page 437 bytes, every line ended by CR LF. On a byte
/// or character that cannot be stored, says which line holds it and returns nothing.
std::optional<std::vector<std::uint8_t>> import_text(const std::string& utf8, std::string* error) {
  std::vector<std::uint8_t> text;
  int line = 1;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::optional<char32_t> c = next_code_point(utf8, at);
    if (!c) {
      *error = "line " + std::to_string(line) + " is not valid UTF-8";
      return std::nullopt;
    }
    if (*c == U'\r' && at < utf8.size() && utf8[at] == '\n') continue;  // CR LF: the LF ends it
    if (*c == U'\n') {
      text.insert(text.end(), {'\r', '\n'});
      ++line;
      continue;
    }
    const std::optional<std::uint8_t> b =
        *c >= 0x20 && *c < 0x7F ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*c))
                                : cp437::from_unicode(*c);
    // The glyphs of bytes 0x0D and 0x0A cannot be stored: those bytes end a line.
    if (!b || *b == '\r' || *b == '\n') {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*c));
      *error = "line " + std::to_string(line) + " holds " + code +
               ", which a packaged document cannot store; replace it";
      return std::nullopt;
    }
    text.push_back(*b);
  }
  if (!text.empty() && text.back() != '\n') text.insert(text.end(), {'\r', '\n'});
  return text;
}

/// A title row showing the file's base name, cut to the title's 47 bytes.
std::array<std::uint8_t, kTitleRowSize> title_for(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::array<std::uint8_t, kTitleRowSize> row{};
  for (std::size_t i = 0; i < name.size() && i < kTitleWidth; ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    row[kTitleStart + i] = c >= 0x20 && c < 0x7F ? c : '?';
  }
  return row;
}

int run(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << "usage: selfview_first_screen FILE\n"
                 "Packs the UTF-8 text FILE in memory and prints the first screen the viewer\n"
                 "shows for it: the 25 rows, their attributes and the cursor.\n";
    return 0;
  }
  if (argc != 2) {
    std::cerr << "selfview_first_screen: give one text file (see --help)\n";
    return 2;
  }
  const std::string path = argv[1];
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "selfview_first_screen: cannot open " << path << ": " << std::strerror(errno)
              << "\n";
    return 1;
  }
  const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  const auto text = import_text(utf8, &error);
  if (!text) {
    std::cerr << "selfview_first_screen: " << path << ": " << error << "\n";
    return 1;
  }
  if (const auto problem = check_text(*text)) {
    std::cerr << "selfview_first_screen: " << path << ": " << problem->message << "\n";
    return 1;
  }
  ProgramSegment segment;
  segment.load_image(build_image(*text, blank_code_region(), title_for(path)));
  MemoryConsole console;
  NoDos dos;
  Viewer viewer{segment, console, dos};
  try {
    viewer_loop(viewer);
  } catch (const NoKeyLeft&) {
    // The first screen is drawn and the viewer waits for its first key: that is the screen.
  }
  std::cout << describe_screen(console.screen());
  return 0;
}

}  // namespace
}  // namespace selfview

int main(int argc, char** argv) {
  return selfview::run(argc, argv);
}
