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
  for (int i = 0; i < height; ++i) {
    const int row = up ? top + i : bottom - i;
    const int source = up ? row + count : row - count;
    const bool from_window = up ? source <= bottom : source >= top;
    for (int column = left; column <= right; ++column) {
      cells_[index(row, column)] = from_window ? cells_[index(source, column)] : Cell{kBlank, fill};
    }
  }
}

void BiosScreen::write_char_attr(std::uint8_t character, std::uint8_t attribute,
                                 std::uint16_t count) {
  if (cursor_.row >= kScreenRows || cursor_.column >= kScreenColumns) return;
  const std::size_t start = index(cursor_.row, cursor_.column);
  const std::size_t n = std::min<std::size_t>(count, cells_.size() - start);
  std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(start), n, Cell{character, attribute});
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
