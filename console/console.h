// The console: the seven PC BIOS screen and keyboard operations the viewer uses, and nothing
// else but one bulk form of two of them, a run of cells written along a row. The viewer core
// reaches the screen and keyboard only through this interface, so the same core runs on the
// in-memory console of the tests, on a terminal, and (through the emulator) is compared with the
// real 8086 program.
#pragma once

#include <cstdint>
#include <span>

#include "image/screen_layout.h"

namespace selfview {

struct Cursor {
  std::uint8_t row = 0;
  std::uint8_t column = 0;
  bool operator==(const Cursor&) const = default;
};

/// The scroll count that blanks the whole window.
inline constexpr std::uint8_t kClearWindow = 0;

/// A rectangle of the screen, corners included, as the BIOS scroll calls take it.
struct Window {
  std::uint8_t top;
  std::uint8_t left;
  std::uint8_t bottom;
  std::uint8_t right;
};

/// One screen cell: a character code and its attribute byte.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

/// One keystroke as the BIOS keyboard service reports it. Keys without a character (arrows,
/// function keys) come with character code 0.
struct Keystroke {
  std::uint8_t scan_code = 0;
  std::uint8_t char_code = 0;
  bool operator==(const Keystroke&) const = default;
};

class Console {
 public:
  virtual ~Console() = default;

  /// INT 10h/02h: the next write lands here; the visible cursor moves here.
  virtual void set_cursor(Cursor at) = 0;
  /// INT 10h/03h: where earlier output left the cursor.
  virtual Cursor read_cursor() = 0;
  /// INT 10h/06h: moves the window's rows up by count and blanks the rows freed at the bottom
  /// in fill; count 0 (or one at least the window's height) blanks the whole window.
  virtual void scroll_up(std::uint8_t count, std::uint8_t fill, Window window) = 0;
  /// INT 10h/07h: as scroll_up, downwards; the rows freed at the top are blanked.
  virtual void scroll_down(std::uint8_t count, std::uint8_t fill, Window window) = 0;
  /// INT 10h/09h: writes character and attribute into count cells from the cursor on; the
  /// cursor does not move and no code is acted on.
  virtual void write_char_attr(std::uint8_t character, std::uint8_t attribute,
                               std::uint16_t count) = 0;
  /// Writes cells[k] at row at.row, column at.column + k, all within that row: for each cell in
  /// turn the cursor to it, then write_char_attr with a count of 1, which is what this default
  /// does through the two BIOS operations. A screen kept in memory may copy the cells at once;
  /// either way the cursor ends on the last cell written (stays where it was when there is none).
  virtual void write_cells(Cursor at, std::span<const Cell> cells) {
    for (const Cell& cell : cells) {
      set_cursor(at);
      write_char_attr(cell.character, cell.attribute, 1);
      ++at.column;
    }
  }
  /// INT 10h/0Eh: writes at the cursor in the attribute already there and advances; acts on
  /// CR, LF, BS and BEL, and scrolls the whole screen past the bottom row.
  virtual void teletype(std::uint8_t character) = 0;
  /// INT 16h/00h: waits for a keystroke.
  virtual Keystroke read_key() = 0;
};

}  // namespace selfview
