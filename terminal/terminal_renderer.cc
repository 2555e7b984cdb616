#include "terminal/terminal_renderer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "terminal/terminal_colours.h"
#include "terminal/terminfo.h"

namespace selfview {
namespace {

constexpr int kPcColours = 8;
constexpr int kBrightColours = 16;
constexpr std::uint8_t kBlank = ' ';
// Steps taken one line at a time (cuu1, cud1) before an absolute move is sure to be shorter.
constexpr int kMostSingleSteps = 4;
// A row's tail of blanks goes out as an erase of the rest of the line where at least this many
// of its cells changed.
constexpr int kShortestErase = 4;
// A gap of unchanged cells is written over rather than moved across when it costs no more;
// past this many cells a move always wins.
constexpr int kLongestBridge = 8;
// No move costs less than a byte.
constexpr std::size_t kCheapestMove = 1;
// What an attribute change costs, about, when deciding whether to write over unchanged cells.
constexpr std::size_t kAttributeChangeCost = 8;

std::string with(const std::string& capability, int a, int b = 0) {
  return terminfo_parameters(capability, a, b);
}

std::string repeated(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += s;
  return out;
}

// A select-graphic-rendition sequence that is only CSI, parameters and "m", such as "\e[1m":
// several in a row make one, "\e[1;37m".
bool plain_sgr(std::string_view s) {
  if (s.size() < 3 || s.substr(0, 2) != "\x1b[" || s.back() != 'm') return false;
  return std::all_of(s.begin() + 2, s.end() - 1,
                     [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

void append_merged(std::string& out, const std::vector<std::string>& sequences) {
  std::vector<std::string_view> run;  // plain ones not yet written
  const auto end_run = [&] {
    if (run.size() == 1) out += run.front();
    if (run.size() > 1) {
      out += "\x1b[";
      for (std::size_t i = 0; i < run.size(); ++i) {
        const std::string_view parameters = run[i].substr(2, run[i].size() - 3);
        if (i > 0) out += ';';
        out += parameters.empty() ? "0" : parameters;  // an empty list means 0
      }
      out += 'm';
    }
    run.clear();
  };
  for (const std::string& s : sequences) {
    if (plain_sgr(s)) {
      run.push_back(s);
    } else {
      end_run();
      out += s;
    }
  }
  end_run();
}

// What rep sends after the character when it sends that character first ("%p1%c" and then
// only its count, as xterm's "%p1%c\E[%p2%{1}%-%db" does): the glyph, whatever its bytes, can
// then go in the character's place. Empty where rep is missing or of another form.
std::string repeat_after_character(const std::string& rep) {
  constexpr std::string_view kCharacterFirst = "%p1%c";
  if (!rep.starts_with(kCharacterFirst)) return {};
  std::string tail = rep.substr(kCharacterFirst.size());
  if (tail.find("%p1") != std::string::npos) return {};
  return tail;
}

constexpr unsigned char kFirstNonAscii = 0x80;

bool one_ascii_byte(const Glyph& glyph) {
  return glyph.bytes.size() == 1 && static_cast<unsigned char>(glyph.bytes[0]) < kFirstNonAscii;
}

Cell visible(Cell cell) {
  if (cell.character == 0) cell.character = kBlank;  // NUL shows as a blank
  return cell;
}

}  // namespace

Palette palette_of(const TerminalCapabilities& caps) {
  if (caps.setaf.empty() || caps.setab.empty()) return Palette::monochrome;
  if (caps.colors >= kBrightColours) return Palette::sixteen;
  if (caps.colors >= kPcColours) return Palette::eight_and_bold;
  return Palette::monochrome;
}

TerminalRenderer::TerminalRenderer(TerminalCapabilities capabilities,
                                   const std::array<Glyph, 256>& glyphs)
    : caps_(std::move(capabilities)),
      palette_(palette_of(caps_)),
      glyphs_(glyphs),
      rep_tail_(repeat_after_character(caps_.rep)),
      costs_{CapabilityCost(caps_.cup), CapabilityCost(caps_.hpa), CapabilityCost(caps_.vpa),
             CapabilityCost(caps_.cuf), CapabilityCost(caps_.cub), CapabilityCost(caps_.ech),
             CapabilityCost(rep_tail_)},
      margin_wraps_(caps_.am && caps_.rmam.empty()) {}

void TerminalRenderer::resize(int height, int width) {
  rows_ = height;
  columns_ = width;
  known_ = false;
  region_known_ = false;
}

// Sets the scroll region back to the whole screen where it may be anything else.
void TerminalRenderer::reset_region(std::string& out) {
  if (region_known_ && region_top_ == 0 && region_bottom_ < 0) return;
  out += with(caps_.csr, 0, rows_ - 1);
  region_top_ = 0;
  region_bottom_ = -1;
  region_known_ = true;
  cursor_known_ = false;  // setting the region homes the cursor
}

TerminalRenderer::Rendition TerminalRenderer::rendition_of(std::uint8_t attribute) const {
  const PcColours pc = pc_colours(attribute);
  const bool bright = (pc.foreground & kBright) != 0;
  Rendition r;
  r.blink = pc.blink;
  switch (palette_) {
    case Palette::sixteen:
      r.foreground = ansi_colour(pc.foreground % kPcColours) + (bright ? kPcColours : 0);
      r.background = ansi_colour(pc.background);
      break;
    case Palette::eight_and_bold:
      r.foreground = ansi_colour(pc.foreground % kPcColours);
      r.background = ansi_colour(pc.background);
      r.bold = bright;
      break;
    case Palette::monochrome:
      r.reverse = pc.background != 0;
      r.bold = bright;
      break;
  }
  return r;
}

// Whether erasing (clear, el, a scroll's new row) in the rendition of `attribute` leaves cells
// that show as blanks in that attribute: with colours, only where erasing takes the current
// background; without, where the attribute is not shown in reverse, which erasing drops.
bool TerminalRenderer::erases_to(std::uint8_t attribute) const {
  if (palette_ == Palette::monochrome) return !rendition_of(attribute).reverse;
  return caps_.bce;
}

std::string TerminalRenderer::colour_sequence(ColourSequences& formatted,
                                              const std::string& capability, int colour) {
  if (colour < 0 || colour >= kColours) return with(capability, colour);
  std::optional<std::string>& sequence = formatted[static_cast<std::size_t>(colour)];
  if (!sequence) sequence = with(capability, colour);
  return *sequence;
}

void TerminalRenderer::set_rendition(std::string& out, const Rendition& target) {
  if (rendition_known_ && rendition_ == target) return;
  std::vector<std::string> sequences;
  // What cannot be turned off on its own goes through a reset of every rendition.
  const bool dropped = (rendition_.bold && !target.bold) || (rendition_.blink && !target.blink) ||
                       (rendition_.reverse && !target.reverse) ||
                       (rendition_.foreground >= 0 && target.foreground < 0) ||
                       (rendition_.background >= 0 && target.background < 0);
  if (!rendition_known_ || dropped) {
    std::string reset = caps_.sgr0;
    const std::size_t charset = caps_.rmacs.empty() ? std::string::npos : reset.find(caps_.rmacs);
    if (charset != std::string::npos) {
      // Its return to the normal character set is not needed where the terminal is known to be
      // in it already.
      if (rendition_known_ && !alternate_charset_) reset.erase(charset, caps_.rmacs.size());
      alternate_charset_ = false;
    }
    // A reset that ends in a plain sequence merges with the settings that follow it.
    const std::size_t last = reset.rfind("\x1b[");
    if (last != std::string::npos && plain_sgr(std::string_view(reset).substr(last))) {
      out.append(reset, 0, last);
      sequences.push_back(reset.substr(last));
    } else {
      out += reset;
    }
    rendition_ = Rendition{};
    rendition_known_ = true;
  }
  if (target.bold && !rendition_.bold) sequences.push_back(caps_.bold);
  if (target.blink && !rendition_.blink) sequences.push_back(caps_.blink);
  if (target.reverse && !rendition_.reverse) sequences.push_back(caps_.rev);
  if (target.foreground != rendition_.foreground) {
    sequences.push_back(colour_sequence(foregrounds_, caps_.setaf, target.foreground));
  }
  if (target.background != rendition_.background) {
    sequences.push_back(colour_sequence(backgrounds_, caps_.setab, target.background));
  }
  append_merged(out, sequences);
  rendition_ = target;
}

// Readies an erase whose cells are to show as blanks in `attribute`: an erased blank shows only
// its background (a foreground, bold or blink is not seen on a blank), so only the background is
// set where it differs; without colours, only reverse video, which erasing drops, is turned off.
void TerminalRenderer::prepare_erase(std::string& out, std::uint8_t attribute) {
  const Rendition target = rendition_of(attribute);
  if (!rendition_known_ || (palette_ == Palette::monochrome && rendition_.reverse)) {
    set_rendition(out, target);
  } else if (rendition_.background != target.background) {
    out += colour_sequence(backgrounds_, caps_.setab, target.background);
    rendition_.background = target.background;
  }
}

// Whether cud1 may take the cursor from from_row down to to_row: it scrolls when it leaves the
// scroll region's bottom row, and cannot leave the screen's.
bool TerminalRenderer::steps_down_safely(int from_row, int to_row) const {
  for (int row = from_row; row < to_row; ++row) {
    if (row == region_bottom() || row + 1 >= rows_) return false;
  }
  return true;
}

// The cheapest way along the row from column `from` to `column` with the row kept, or nothing
// where the terminal has none: as it stands, by hpa, left by cub1 a few times or cub, right by
// cuf1 or cuf, or by tabs as far as they go without passing the column (a tab stops at the last
// column) and then cuf1 or cuf. Of equal
// costs, the first of these.
std::optional<TerminalRenderer::Step> TerminalRenderer::horizontal(int from, int column) const {
  if (from == column) return Step{};
  // Right to the column from from_column, or nothing where the terminal cannot.
  const auto right = [&](int from_column) -> std::optional<Step> {
    if (column == from_column) return Step{};
    if (column == from_column + 1 && !caps_.cuf1.empty()) {
      return Step{Step::Kind::cuf1, 0, from_column, caps_.cuf1.size()};
    }
    if (caps_.cuf.empty()) return std::nullopt;
    return Step{Step::Kind::cuf, 0, from_column, costs_.cuf(column - from_column)};
  };
  std::optional<Step> best;
  const auto consider = [&](const std::optional<Step>& step) {
    if (step && (!best || step->cost < best->cost)) best = step;
  };
  if (!caps_.hpa.empty()) consider(Step{Step::Kind::hpa, 0, from, costs_.hpa(column)});
  if (column < from) {
    const int steps = from - column;
    if (steps <= kMostSingleSteps && !caps_.cub1.empty()) {
      consider(
          Step{Step::Kind::cub1, 0, from, static_cast<std::size_t>(steps) * caps_.cub1.size()});
    }
    if (!caps_.cub.empty()) consider(Step{Step::Kind::cub, 0, from, costs_.cub(steps)});
  }
  if (column > from) {
    consider(right(from));
    if (!caps_.ht.empty() && caps_.it > 0) {
      const auto next_stop = [&](int at) {
        return std::min((at / caps_.it + 1) * caps_.it, columns_ - 1);
      };
      int tabs = 0;
      int at = from;
      while (at < columns_ - 1 && next_stop(at) <= column) {
        ++tabs;
        at = next_stop(at);
      }
      if (std::optional<Step> r = right(at); r && tabs > 0) {
        r->tabs = tabs;
        r->cost += static_cast<std::size_t>(tabs) * caps_.ht.size();
        consider(r);
      }
    }
  }
  return best;
}

// The cheapest move to row and column from where the cursor is: cup, or up or down with the
// column kept (vpa, or cuu1 or cud1 a few times) and then along the row, from the cursor's
// column or from column 0 after cr. Costs are compared as numbers; nothing is formatted.
TerminalRenderer::Move TerminalRenderer::plan_move(int row, int column) const {
  Move best{Move::Way::cup, false, Move::Vertical::none, 0, {}, costs_.cup(row, column)};
  if (!cursor_known_) return best;
  if (row == row_ && column == column_) return Move{Move::Way::stay, false, {}, 0, {}, 0};
  // Up or down with the column kept: the first of the cheapest.
  std::optional<std::pair<Move::Vertical, std::size_t>> vertical;
  const auto consider = [&](Move::Vertical v, std::size_t cost) {
    if (!vertical || cost < vertical->second) vertical = {v, cost};
  };
  const int steps = std::abs(row - row_);
  if (row == row_) {
    consider(Move::Vertical::none, 0);
  } else {
    if (!caps_.vpa.empty()) consider(Move::Vertical::vpa, costs_.vpa(row));
    if (steps <= kMostSingleSteps) {
      if (row > row_ && !caps_.cud1.empty() && steps_down_safely(row_, row)) {
        consider(Move::Vertical::down, static_cast<std::size_t>(steps) * caps_.cud1.size());
      }
      // cuu1 stops at the scroll region's top row.
      if (row < row_ && !caps_.cuu1.empty() && (row >= region_top_ || row_ < region_top_)) {
        consider(Move::Vertical::up, static_cast<std::size_t>(steps) * caps_.cuu1.size());
      }
    }
  }
  if (!vertical) return best;
  const auto offer = [&](bool cr, const std::optional<Step>& h) {
    if (!h) return;
    const std::size_t cost = (cr ? caps_.cr.size() : 0) + vertical->second + h->cost;
    if (cost < best.cost) best = Move{Move::Way::relative, cr, vertical->first, steps, *h, cost};
  };
  offer(false, horizontal(column_, column));
  if (!caps_.cr.empty()) offer(true, horizontal(0, column));
  return best;
}

// Sends the move that plan_move chose to row and column.
void TerminalRenderer::write_move(std::string& out, const Move& m, int row, int column) const {
  if (m.way == Move::Way::stay) return;
  if (m.way == Move::Way::cup) {
    out += with(caps_.cup, row, column);
    return;
  }
  if (m.cr) out += caps_.cr;
  switch (m.vertical) {
    case Move::Vertical::none:
      break;
    case Move::Vertical::vpa:
      out += with(caps_.vpa, row);
      break;
    case Move::Vertical::down:
      out += repeated(caps_.cud1, m.steps);
      break;
    case Move::Vertical::up:
      out += repeated(caps_.cuu1, m.steps);
      break;
  }
  out += repeated(caps_.ht, m.horizontal.tabs);
  switch (m.horizontal.kind) {
    case Step::Kind::none:
      break;
    case Step::Kind::hpa:
      out += with(caps_.hpa, column);
      break;
    case Step::Kind::cuf1:
      out += caps_.cuf1;
      break;
    case Step::Kind::cuf:
      out += with(caps_.cuf, column - m.horizontal.from);
      break;
    case Step::Kind::cub1:
      out += repeated(caps_.cub1, m.horizontal.from - column);
      break;
    case Step::Kind::cub:
      out += with(caps_.cub, m.horizontal.from - column);
      break;
  }
}

void TerminalRenderer::move(std::string& out, int row, int column) {
  write_move(out, plan_move(row, column), row, column);
  row_ = row;
  column_ = column;
  cursor_known_ = true;
}

// Brings the cursor to `column` of `row`, whose cells are to show `want`: by the cheapest move
// there, or, where that costs no more, by a move to a column a little before it and the cells
// between written as they are to show (the same as shown, most often blanks or the same text).
// Only the columns that a move reaches cheaply are tried as that earlier column: the cursor's
// own, column 0 and the tab stops.
void TerminalRenderer::reach(std::string& out, const std::array<Cell, kScreenColumns>& want,
                             int row, int column) {
  // Most gaps in a line are one blank between words: no move costs less than writing it.
  if (cursor_known_ && row_ == row && column == column_ + 1) {
    const Cell& cell = want[static_cast<std::size_t>(column_)];
    const Glyph& glyph = glyphs_[cell.character];
    if (glyph.bytes.size() <= kCheapestMove && !glyph.line_drawing &&
        cell.attribute == want[static_cast<std::size_t>(column)].attribute) {
      put_glyph(out, cell);
      return;
    }
  }
  Move best = plan_move(row, column);
  int best_start = column;
  const auto changes_to = [&](std::uint8_t attribute) -> std::size_t {
    return !rendition_known_ || rendition_of(attribute) != rendition_ ? 1 : 0;
  };
  // Attribute changes that the written cells add to what the move there needs.
  const std::size_t moved_changes = changes_to(want[static_cast<std::size_t>(column)].attribute);
  std::size_t written = 0;
  std::size_t changes_between = 0;
  for (int start = column - 1; start >= std::max(0, column - kLongestBridge); --start) {
    const Cell& cell = want[static_cast<std::size_t>(start)];
    const Glyph& glyph = glyphs_[cell.character];
    if (glyph.line_drawing) break;  // its character set switches are not priced here
    written += glyph.bytes.size();
    if (written > best.cost) break;  // nor can any column further back
    changes_between += cell.attribute != want[static_cast<std::size_t>(start + 1)].attribute;
    if (start != 0 && !(cursor_known_ && start == column_) &&
        !(caps_.it > 0 && start % caps_.it == 0)) {
      continue;
    }
    const std::size_t cost =
        written +
        kAttributeChangeCost * (changes_between + changes_to(cell.attribute) - moved_changes);
    const Move m = plan_move(row, start);
    if (m.cost + cost <= best.cost) {
      best = m;
      best.cost += cost;
      best_start = start;
    }
  }
  write_move(out, best, row, best_start);
  row_ = row;
  column_ = best_start;
  cursor_known_ = true;
  for (int c = best_start; c < column; ++c)
    put_glyph(out, want[static_cast<std::size_t>(c)]);
}

void TerminalRenderer::put_glyph(std::string& out, const Cell& cell) {
  const Glyph& glyph = glyphs_[cell.character];
  set_attribute(out, cell.attribute);
  if (glyph.line_drawing != alternate_charset_) {
    out += glyph.line_drawing ? caps_.smacs : caps_.rmacs;
    alternate_charset_ = glyph.line_drawing;
  }
  out += glyph.bytes;
  shown_.cells[static_cast<std::size_t>(row_ * kScreenColumns + column_)] = cell;
  if (column_ + 1 < columns_) {
    ++column_;
  } else if (margin_wraps_) {
    cursor_known_ = false;  // wrapped, or waiting to: either way a move sets it again
  }
}

void TerminalRenderer::clear(std::string& out, std::uint8_t attribute) {
  prepare_erase(out, attribute);
  out += caps_.clear;
  const bool blanks = erases_to(attribute);
  shown_.cells.fill(Cell{kBlank, attribute});
  shown_.row_known.fill(blanks);
  row_ = 0;
  column_ = 0;
  cursor_known_ = true;
}

void TerminalRenderer::scroll(std::string& out, const RowScroll& s) {
  const std::string& step = s.up ? caps_.ind : caps_.ri;
  if (caps_.csr.empty() || step.empty() || s.top >= s.bottom || s.bottom >= kScreenRows) {
    return;  // the rows are drawn as they are instead
  }
  if (region_top_ != s.top || region_bottom() != s.bottom) {
    out += with(caps_.csr, s.top, s.bottom);
    region_top_ = s.top;
    region_bottom_ = s.bottom;
    cursor_known_ = false;  // setting the region homes the cursor
  }
  const bool blanks = erases_to(s.fill);
  // Where the background must change, the whole attribute is set: the line that comes into view
  // most likely starts in it.
  if (blanks && (!rendition_known_ || rendition_.background != rendition_of(s.fill).background)) {
    set_attribute(out, s.fill);
  }
  move(out, s.up ? s.bottom : s.top, cursor_known_ ? column_ : 0);
  out += step;
  // The rows move in the model of the terminal as they moved on it.
  const auto row_at = [&](int row) {
    return shown_.cells.begin() + static_cast<std::ptrdiff_t>(row * kScreenColumns);
  };
  const int freed = s.up ? s.bottom : s.top;
  if (s.up) {
    std::copy(row_at(s.top + 1), row_at(s.bottom + 1), row_at(s.top));
    std::copy(shown_.row_known.begin() + s.top + 1, shown_.row_known.begin() + s.bottom + 1,
              shown_.row_known.begin() + s.top);
  } else {
    std::copy_backward(row_at(s.top), row_at(s.bottom), row_at(s.bottom + 1));
    std::copy_backward(shown_.row_known.begin() + s.top, shown_.row_known.begin() + s.bottom,
                       shown_.row_known.begin() + s.bottom + 1);
  }
  std::fill(row_at(freed), row_at(freed + 1), Cell{kBlank, s.fill});
  shown_.row_known[static_cast<std::size_t>(freed)] = blanks;
}

// Whether the row shows as the model has it, compared whole: most rows of most frames do. (A
// row holding NUL, which shows as a blank, never compares equal and takes the long way.)
bool TerminalRenderer::row_as_shown(const BiosScreen& model, int row) const {
  static_assert(sizeof(Cell) == 2, "a cell is its character and attribute bytes, no padding");
  return shown_.row_known[static_cast<std::size_t>(row)] &&
         std::memcmp(&shown_.cells[static_cast<std::size_t>(row * kScreenColumns)],
                     &model.cell(row, 0), kScreenColumns * sizeof(Cell)) == 0;
}

std::optional<Cell> TerminalRenderer::first_change(const BiosScreen& model, int row) const {
  if (row_as_shown(model, row)) return std::nullopt;
  const bool known = shown_.row_known[static_cast<std::size_t>(row)];
  for (int column = 0; column < kScreenColumns; ++column) {
    const Cell want = visible(model.cell(row, column));
    if (!known || want != shown_.cells[static_cast<std::size_t>(row * kScreenColumns + column)])
      return want;
  }
  return std::nullopt;
}

void TerminalRenderer::draw_row(std::string& out, const BiosScreen& model, int row) {
  if (row_as_shown(model, row)) return;
  const bool known = shown_.row_known[static_cast<std::size_t>(row)];
  std::array<Cell, kScreenColumns> want;
  std::array<bool, kScreenColumns> changed;
  bool any = false;
  for (int column = 0; column < kScreenColumns; ++column) {
    const auto c = static_cast<std::size_t>(column);
    want[c] = visible(model.cell(row, column));
    changed[c] =
        !known || want[c] != shown_.cells[static_cast<std::size_t>(row * kScreenColumns + column)];
    any = any || changed[c];
  }
  if (!any) return;
  // The tail of blanks in one attribute, which an erase to the end of the line may draw.
  const std::uint8_t tail_attribute = want.back().attribute;
  int tail = kScreenColumns;
  while (tail > 0 && want[static_cast<std::size_t>(tail - 1)] == Cell{kBlank, tail_attribute})
    --tail;
  const auto changed_in_tail = std::count(changed.begin() + tail, changed.end(), true);
  const bool erase =
      !caps_.el.empty() && erases_to(tail_attribute) && changed_in_tail >= kShortestErase;
  const int end = erase ? tail : kScreenColumns;
  // The terminal's last cell, written with automatic margins and no delayed wrap, would scroll.
  const bool last_cell_scrolls =
      margin_wraps_ && !caps_.xenl && row == rows_ - 1 && kScreenColumns == columns_;
  int column = 0;
  while (column < end) {
    if (!changed[static_cast<std::size_t>(column)]) {
      ++column;
      continue;
    }
    if (!cursor_known_ || row_ != row || column_ != column) reach(out, want, row, column);
    if (last_cell_scrolls && column == kScreenColumns - 1) {
      shown_.cells[static_cast<std::size_t>(row * kScreenColumns + column)] = want.back();
      ++column;
      continue;
    }
    // A run of one cell, as far as it goes before the end: erased where it is blanks, repeated
    // where it is anything else, when that costs less than writing it. Neither reaches the
    // terminal's last column, so that the cursor stays where the renderer knows it. Only a glyph
    // of one ASCII byte is repeated: terminals that take on xterm's entry (tmux among them)
    // repeat nothing after a character of several bytes, and the cursor would be lost.
    const Cell cell = want[static_cast<std::size_t>(column)];
    int run = 1;
    while (column + run < end && column + run < columns_ - 1 &&
           want[static_cast<std::size_t>(column + run)] == cell) {
      ++run;
    }
    // Unchanged cells at the run's end would not be written at all.
    while (run > 1 && !changed[static_cast<std::size_t>(column + run - 1)])
      --run;
    const Glyph& glyph = glyphs_[cell.character];
    const std::size_t written = static_cast<std::size_t>(run) * glyph.bytes.size();
    const auto remember = [&] {
      std::fill_n(shown_.cells.begin() + row * kScreenColumns + column, run, cell);
    };
    if (run > 1 && cell.character == kBlank && !caps_.ech.empty() && erases_to(cell.attribute)) {
      const std::optional<Step> past = horizontal(column, column + run);
      if (past && costs_.ech(run) + past->cost < written) {
        prepare_erase(out, cell.attribute);
        out += with(caps_.ech, run);
        remember();
        column += run;
        continue;
      }
    }
    if (run > 1 && !rep_tail_.empty() && one_ascii_byte(glyph) &&
        glyph.bytes.size() + costs_.rep(0, run) < written) {
      put_glyph(out, cell);
      out += with(rep_tail_, 0, run);
      remember();
      column_ = column + run;
      column += run;
      continue;
    }
    put_glyph(out, cell);
    ++column;
  }
  if (erase) {
    if (!cursor_known_ || row_ != row || column_ != tail) reach(out, want, row, tail);
    prepare_erase(out, tail_attribute);
    out += caps_.el;
    std::fill_n(shown_.cells.begin() + row * kScreenColumns + tail, kScreenColumns - tail,
                Cell{kBlank, tail_attribute});
  }
  shown_.row_known[static_cast<std::size_t>(row)] = true;
}

std::string TerminalRenderer::enter() {
  std::string out = caps_.smcup + caps_.cnorm;
  if (caps_.am) out += caps_.rmam;
  known_ = false;
  rendition_known_ = false;
  cursor_known_ = false;
  region_top_ = 0;
  region_bottom_ = -1;
  return out;
}

std::string TerminalRenderer::leave(int rows) {
  std::string out;
  reset_region(out);
  rendition_known_ = false;
  set_rendition(out, Rendition{});
  if (alternate_charset_) out += caps_.rmacs;
  alternate_charset_ = false;
  if (caps_.am) out += caps_.smam;
  move(out, rows - 1, 0);
  out += caps_.rmcup;
  return out;
}

std::string TerminalRenderer::leave_from_any_state(int rows) const {
  TerminalRenderer unknowing = *this;
  unknowing.region_known_ = false;
  unknowing.rendition_known_ = false;
  unknowing.alternate_charset_ = true;
  return unknowing.leave(rows);
}

std::string TerminalRenderer::frame(const BiosScreen& model,
                                    const std::vector<RowScroll>& scrolls) {
  std::string out;
  if (!known_) {
    reset_region(out);
    // Cleared in the attribute of the text area's last cell, most likely the one most of the
    // screen is blank in.
    clear(out, model.cell(kScreenRows - 2, kScreenColumns - 1).attribute);
    known_ = true;
  } else {
    // The frame goes out in one write, so the order in which its rows are drawn is not seen:
    // the rows that no scroll moves and whose first change is in the rendition the terminal is
    // in already (as a status row drawn last in the frame before) go first, before the scrolls,
    // and save an attribute change each way.
    std::array<bool, kScreenRows> scrolled{};
    for (const RowScroll& s : scrolls) {
      for (int row = s.top; row <= s.bottom && row < kScreenRows; ++row)
        scrolled[static_cast<std::size_t>(row)] = true;
    }
    for (int row = 0; row < kScreenRows && rendition_known_; ++row) {
      if (scrolled[static_cast<std::size_t>(row)]) continue;
      const std::optional<Cell> first = first_change(model, row);
      if (first && rendition_of(first->attribute) == rendition_) draw_row(out, model, row);
    }
    for (const RowScroll& s : scrolls)
      scroll(out, s);
  }
  for (int row = 0; row < kScreenRows; ++row)
    draw_row(out, model, row);
  const Cursor at = model.cursor();
  move(out, std::min<int>(at.row, kScreenRows - 1), std::min<int>(at.column, kScreenColumns - 1));
  return out;
}

std::string TerminalRenderer::plain_text(const std::vector<std::string>& text) {
  std::string out;
  set_rendition(out, Rendition{});
  if (alternate_charset_) out += caps_.rmacs;
  alternate_charset_ = false;
  out += caps_.clear;
  cursor_known_ = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    move(out, static_cast<int>(i), 0);
    out += text[i];
    cursor_known_ = false;
  }
  known_ = false;
  return out;
}

}  // namespace selfview
