// Test support for the viewer core: a viewer over an image built from a text, on the in-memory
// console and DOS services; key scripts; field records; and the screens a page view is expected
// to show.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "console/memory_console.h"
#include "console/memory_dos_services.h"
#include "core/memory_viewer.h"
#include "core/viewer.h"
#include "image/document_image.h"
#include "image/program_segment.h"
#include "viewer/line_scan.h"

namespace selfview::testing {

/// A test of many lines for search_lines made of a test of one line (Address from ->
/// std::optional<Address>), run on each line in turn: the order read literally.
template <typename LineTest>
auto line_by_line(const ProgramSegment& segment, LineTest test) {
  return [&segment, test](Address from, int first, int last) -> std::optional<LineMatch> {
    for (int line = first; line <= last; ++line) {
      if (const auto at = test(line == first ? from : segment.line_start(line))) {
        return LineMatch{line, *at};
      }
    }
    return std::nullopt;
  };
}

/// The title every test document carries, at byte 16 of title_row.
inline constexpr std::string_view kTitle = "Viewer test";

/// A title_row holding `title` from byte 16 on, NUL bytes around it.
std::array<std::uint8_t, kTitleRowSize> title_row(std::string_view title = kTitle);

/// A viewer whose segment holds the image of `text` (lines ended by CR LF) with a blank code
/// region, on a MemoryConsole that records the screen at every key wait and MemoryDosServices.
class TestViewer {
 public:
  explicit TestViewer(std::string_view text,
                      std::span<const std::uint8_t, kTitleRowSize> title = title_row());

  ProgramSegment& segment() { return *world_.segment; }
  MemoryConsole& console() { return world_.console; }
  MemoryDosServices& dos() { return world_.dos; }
  Viewer& viewer() { return world_.viewer; }

  /// Runs viewer_loop on the keys named by `script` (see keyboard::parse_key_script), which
  /// must end with Esc. A viewer that waits for one key more throws NoKeyLeft, failing the test.
  void run(std::string_view script);
  /// As above, on these keys.
  void run(const std::vector<Keystroke>& keys);
  /// The screen at each key wait, in order: screens()[0] is the first screen shown.
  const std::vector<BiosScreen>& screens() const { return world_.console.snapshots(); }

 private:
  MemoryViewer world_;
};

inline std::vector<std::uint8_t> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

/// The image of `text` (lines ended by CR LF) with a blank code region and `title`. A text
/// that check_text refuses throws, failing the test.
std::vector<std::uint8_t> test_image(std::string_view text,
                                     std::span<const std::uint8_t, kTitleRowSize> title);

/// A program segment holding the image of `text`, as DOS would load it, with the title of
/// every test document.
std::unique_ptr<ProgramSegment> load_document(std::string_view text);

/// Keys by name ("a b Right Enter"); a bad name throws, so a typo fails the test.
inline std::vector<Keystroke> keys(std::string_view script) {
  std::string error;
  const auto k = keyboard::parse_key_script(script, &error);
  if (!k) throw std::invalid_argument(error);
  return *k;
}

/// The keys that type `text` character by character.
inline std::vector<Keystroke> typing(std::string_view text) {
  std::vector<Keystroke> k;
  for (const char c : text)
    k.push_back(*keyboard::key_for_char(c));
  return k;
}

inline std::vector<Keystroke> operator+(std::vector<Keystroke> a, const std::vector<Keystroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

/// Writes `text` into a field's content from byte 0, zeros after it.
inline void fill_field(InputField field, std::string_view text) {
  for (int i = 0; i < field.max(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    field.set_content(i, k < text.size() ? static_cast<std::uint8_t>(text[k]) : 0);
  }
}

/// A field's whole record: the max byte, every content byte and the terminator.
inline std::string field_record(const ProgramSegment& segment, Address field) {
  const auto all = segment.bytes();
  const std::size_t size = all[field] + 2u;
  return {all.begin() + field, all.begin() + field + static_cast<std::ptrdiff_t>(size)};
}

/// The record a field of `max` bytes holding exactly `content` (zeros after it) has.
inline std::string record_of(std::uint8_t max, std::string_view content) {
  std::string r(max + 2u, '\0');
  r[0] = static_cast<char>(max);
  r.replace(1, content.size(), content);
  return r;
}

/// A document of `count` lines, "Line 0000" to "Line <count - 1>" (four digits, the index),
/// except those given in `lines` by index. Every line ends with CR LF.
inline std::string numbered_document(int count, const std::map<int, std::string>& lines = {}) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const auto it = lines.find(i);
    if (it != lines.end()) {
      text += it->second;
    } else {
      char line[16];
      std::snprintf(line, sizeof line, "Line %04d", i);
      text += line;
    }
    text += "\r\n";
  }
  return text;
}

/// A document of `count` lines: `line(k)` for k from 0, each ended by CR LF.
std::string lines(int count, std::string (*line)(int));

/// A document of these lines, each ended by CR LF.
std::string document_of(const std::vector<std::string>& lines);

/// The page rows of a view of these lines: up to 23 from `top`, each shifted by `shift` bytes.
std::vector<std::string> page_rows(const std::vector<std::string>& lines, int top, int shift = 0);

/// The status row as the screen text shows it, with these Row and Col digits.
std::string status_text(std::string_view row, std::string_view col);

/// What a page view is expected to show. Text rows from row 1 on, the rest blank; attribute
/// runs ("1F*3 07*77") from row 1 on, the rest `clear`*80.
struct Page {
  std::vector<std::string> rows = {};
  std::vector<std::string> attributes = {};
  std::uint8_t clear = 0x07;
  std::string row = "0001";
  std::string col = "001";
};

/// Compares a whole screen with a page view: title row, text area and status row, text and
/// attributes, and the cursor at row 24, column 79 where the status row leaves it.
void expect_page(const BiosScreen& actual, const Page& expected);

/// Compares a whole screen: its text, its attributes and the cursor.
void expect_screen(const BiosScreen& actual, std::string_view text, std::string_view attributes,
                   Cursor cursor);

}  // namespace selfview::testing
