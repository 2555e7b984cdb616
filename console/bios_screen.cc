#include "console/bios_screen.h"

#include <algorithm>
#include <cstdio>

#include "image/cp437.h"

namespace selfview {
namespace {
constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kBlank = ' ';
constexpr Window kWholeScreen{0, 0, kScreenRows - 1, kScreenColumns - 1};
}  // namespace

void BiosScreen::scroll_up(std::uint8_t count, std::uint8_t fill, Window window) {
  scroll(count, fill, window, true);
}

void BiosScreen::scroll_down(std::uint8_t count, std::uint8_t fill, Window window) {
  scroll(count, fill, window, false);
}

void BiosScreen::scroll(int count, std::uint8_t fill, Window window, bool up) {
  const int top = window.top;
  const int bottom = std::min<int>(window.bottom, kScreenRows - 1);
  const int left = window.left;
  const int right = std::min<int>(window.right, kScreenColumns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (count == 0 || count > height) count = height;
  const auto width = static_cast<std::size_t>(right - left + 1);
  const auto row_at = [&](int row) {
    return cells_.begin() + static_cast<std::ptrdiff_t>(index(row, left));
  };
  // The kept rows move as runs of cells, in the direction of the move since the rows overlap,
  // and the freed rows are then blanked. Rows of the whole screen width lie back to back, so
  // their move is a single run.
  const int kept = height - count;
  if (width == kScreenColumns) {
    const std::ptrdiff_t run = static_cast<std::ptrdiff_t>(kept) * kScreenColumns;
    if (up) {
      std::copy(row_at(top + count), row_at(top + count) + run, row_at(top));
    } else {
      std::copy_backward(row_at(top), row_at(top) + run, row_at(top + count) + run);
    }
  } else {
    for (int i = 0; i < kept; ++i) {
      const int row = up ? top + i : bottom - i;
      std::copy_n(row_at(up ? row + count : row - count), width, row_at(row));
    }
  }
  // The freed cells are blanked from one blank cell by block copies, each doubling the blanked
  // run, as a few block copies are cheaper than a fill of two-byte cells. Freed rows of the
  // whole screen width lie back to back and are one run; of a narrower window, the first freed
  // row is blanked so and then copied into the others.
  const int first_freed = up ? top + kept : top;
  const auto freed = row_at(first_freed);
  const std::size_t run = width == kScreenColumns ? width * static_cast<std::size_t>(count) : width;
  *freed = Cell{kBlank, fill};
  for (std::size_t blanked = 1; blanked < run; blanked *= 2)
    std::copy_n(freed, std::min(blanked, run - blanked),
                freed + static_cast<std::ptrdiff_t>(blanked));
  if (width == kScreenColumns) return;
  for (int row = first_freed + 1; row < first_freed + count; ++row)
    std::copy_n(freed, width, row_at(row));
}

void BiosScreen::write_char_attr(std::uint8_t character, std::uint8_t attribute,
                                 std::uint16_t count) {
  if (cursor_.row >= kScreenRows || cursor_.column >= kScreenColumns) return;
  const std::size_t start = index(cursor_.row, cursor_.column);
  const std::size_t n = std::min<std::size_t>(count, cells_.size() - start);
  std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(start), n, Cell{character, attribute});
}

void BiosScreen::write_cells(Cursor at, std::span<const Cell> cells) {
  if (at.row >= kScreenRows || at.column >= kScreenColumns || cells.empty()) return;
  const std::size_t n = std::min<std::size_t>(cells.size(), kScreenColumns - at.column);
  cursor_ = {at.row, static_cast<std::uint8_t>(at.column + n - 1)};
  // The copy comes last, so that the routine ends in it (a drawn page makes one call a row).
  std::copy_n(cells.begin(), n,
              cells_.begin() + static_cast<std::ptrdiff_t>(index(at.row, at.column)));
}

void BiosScreen::teletype(std::uint8_t character) {
  int row = cursor_.row;
  int column = cursor_.column;
  switch (character) {
    case kBell:
      return;
    case kBackspace:
      if (column > 0) --column;
      break;
    case kCarriageReturn:
      column = 0;
      break;
    case kLineFeed:
      ++row;
      break;
    default:
      if (row < kScreenRows && column < kScreenColumns) {
        cells_[index(row, column)].character = character;
      }
      if (++column >= kScreenColumns) {
        column = 0;
        ++row;
      }
      break;
  }
  if (row >= kScreenRows) {
    // The BIOS fills the new bottom row with the attribute of the cell the cursor stands on.
    row = kScreenRows - 1;
    const std::uint8_t fill = cells_[index(row, std::min(column, kScreenColumns - 1))].attribute;
    scroll(1, fill, kWholeScreen, true);
  }
  cursor_ = {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)};
}

std::string screen_text(const BiosScreen& screen) {
  std::string out;
  for (int row = 0; row < kScreenRows; ++row) {
    std::string line;
    for (int column = 0; column < kScreenColumns; ++column) {
      line += cp437::glyph_utf8(screen.cell(row, column).character);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

std::string screen_attributes(const BiosScreen& screen) {
  std::string out;
  char run[16];
  for (int row = 0; row < kScreenRows; ++row) {
    int column = 0;
    while (column < kScreenColumns) {
      const std::uint8_t attribute = screen.cell(row, column).attribute;
      int end = column;
      while (end < kScreenColumns && screen.cell(row, end).attribute == attribute)
        ++end;
      std::snprintf(run, sizeof run, "%s%02X*%d", column == 0 ? "" : " ", attribute, end - column);
      out += run;
      column = end;
    }
    out += '\n';
  }
  return out;
}

std::string describe_screen(const BiosScreen& screen) {
  char cursor[48];
  std::snprintf(cursor, sizeof cursor, "cursor: row %d, column %d\n", screen.cursor().row,
                screen.cursor().column);
  return screen_text(screen) + "attributes:\n" + screen_attributes(screen) + cursor;
}

}  // namespace selfview
