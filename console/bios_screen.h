// The PC text screen as the BIOS keeps it: 80 x 25 cells of character and attribute, and the
// cursor, with the BIOS's own rules for writing, teletype output and scrolling.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"

namespace selfview {

class BiosScreen {
 public:
  /// A cleared screen: blanks in 0x07, the cursor at the top left.
  BiosScreen() = default;

  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  Cursor cursor() const { return cursor_; }
  bool operator==(const BiosScreen&) const = default;

  void set_cursor(Cursor at) { cursor_ = at; }
  void scroll_up(std::uint8_t count, std::uint8_t fill, Window window);
  void scroll_down(std::uint8_t count, std::uint8_t fill, Window window);
  /// Fills count cells from the cursor on, row after row, stopping at the end of the screen.
  void write_char_attr(std::uint8_t character, std::uint8_t attribute, std::uint16_t count);
  /// Copies cells into the row from `at` on, as Console::write_cells promises; cells that would
  /// lie past the row's end are dropped.
  void write_cells(Cursor at, std::span<const Cell> cells);
  void teletype(std::uint8_t character);

 private:
  static std::size_t index(int row, int column) {
    return static_cast<std::size_t>(row * kScreenColumns + column);
  }
  void scroll(int count, std::uint8_t fill, Window window, bool up);

  std::array<Cell, kScreenRows * kScreenColumns> cells_{};
  Cursor cursor_{};
};

/// The 25 rows as text, one line each, every byte as its code page 437 glyph in UTF-8 (NUL as a
/// blank), trailing blanks dropped: a whole screen that a test compares at a glance.
std::string screen_text(const BiosScreen& screen);

/// The attributes, one line per row, as runs "AA*n" of hexadecimal attribute and cell count,
/// e.g. "0F*80" or "1B*10 07*70".
std::string screen_attributes(const BiosScreen& screen);

/// Text, attributes and cursor together, for failure messages and --dump.
std::string describe_screen(const BiosScreen& screen);

}  // namespace selfview
