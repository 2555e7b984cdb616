#include "terminal/terminal_renderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "image/cp437.h"
#include "terminal/terminal_colours.h"
#include "terminal/terminfo.h"

namespace selfview {
namespace {

// The sequences of an xterm-like terminal with 256 colours. (Literals are not assigned to the
// strings here: GCC 12 at -O3 takes that for an overlapping copy.)
TerminalCapabilities xterm() {
  return {
      .cup = "\x1b[%i%p1%d;%p2%dH",
      .csr = "\x1b[%i%p1%d;%p2%dr",
      .clear = "\x1b[H\x1b[2J",
      .el = "\x1b[K",
      .ech = "\x1b[%p1%dX",
      .rep = "%p1%c\x1b[%p2%{1}%-%db",
      .ind = "\n",
      .ri = "\x1bM",
      .cr = "\r",
      .cuu1 = "\x1b[A",
      .cud1 = "\n",
      .cuf1 = "\x1b[C",
      .cuf = "\x1b[%p1%dC",
      .cub1 = "\b",
      .cub = "\x1b[%p1%dD",
      .hpa = "\x1b[%i%p1%dG",
      .vpa = "\x1b[%i%p1%dd",
      .ht = "\t",
      .sgr0 = "\x1b(B\x1b[m",
      .setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
      .setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m",
      .bold = "\x1b[1m",
      .blink = "\x1b[5m",
      .rev = "\x1b[7m",
      .smacs = "\x1b(0",
      .rmacs = "\x1b(B",
      .smcup = "\x1b[?1049h",
      .rmcup = "\x1b[?1049l",
      .cnorm = "\x1b[?25h",
      .rmam = "\x1b[?7l",
      .smam = "\x1b[?7h",
      .colors = 256,
      .it = 8,
      .bce = true,
      .am = true,
      .xenl = true,
  };
}

// Like tmux: erasing gives the default background, and the margin cannot be turned off.
TerminalCapabilities without_colour_erase() {
  TerminalCapabilities c = xterm();
  c.bce = false;
  c.rmam.clear();
  c.smam.clear();
  return c;
}

// Like the linux console: 8 colours, so bright ones are bold.
TerminalCapabilities eight_colours() {
  TerminalCapabilities c = xterm();
  c.colors = 8;
  c.setaf = std::string("\x1b[3%p1%dm");
  c.setab = std::string("\x1b[4%p1%dm");
  return c;
}

TerminalCapabilities monochrome() {
  TerminalCapabilities c = xterm();
  c.colors = 0;
  c.setaf.clear();
  c.setab.clear();
  return c;
}

// Only what a full-screen terminal must have: every move absolute, no scrolls, no erases.
TerminalCapabilities bare() {
  TerminalCapabilities c;
  c.cup = std::string("\x1b[%i%p1%d;%p2%dH");
  c.clear = std::string("\x1b[H\x1b[2J");
  c.sgr0 = std::string("\x1b[m");
  c.bold = std::string("\x1b[1m");
  c.blink = std::string("\x1b[5m");
  c.rev = std::string("\x1b[7m");
  c.am = true;
  return c;
}

std::array<Glyph, 256> utf8_glyphs() {
  std::array<Glyph, 256> table{};
  for (int b = 0; b < 256; ++b)
    table[static_cast<std::size_t>(b)].bytes = cp437::glyph_utf8(static_cast<std::uint8_t>(b));
  return table;
}

// ASCII glyphs, "?" for the rest, and, with line drawing, two box-drawing bytes as the
// alternate character set's "q" and "x".
std::array<Glyph, 256> ascii_glyphs(bool line_drawing) {
  std::array<Glyph, 256> table{};  // every glyph "?" to begin with
  for (std::size_t b = 0x20; b < 0x7F; ++b)
    table[b].bytes.assign(1, static_cast<char>(b));
  table[0].bytes.assign(1, ' ');
  if (line_drawing) {
    table[0xC4] = Glyph{"q", true};
    table[0xB3] = Glyph{"x", true};
  }
  return table;
}

// A terminal that acts on the sequences the capabilities above name, and keeps what each cell
// shows: the glyph and the renditions in force when it was written or erased.
class FakeTerminal {
 public:
  struct Rendition {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Rendition&) const = default;
  };
  struct Shown {
    std::string glyph = " ";
    Rendition rendition;
    bool erased = true;  // a blank left by an erase: only its background shows
  };

  FakeTerminal(int rows, int columns, bool colour_erase)
      : rows_(rows),
        columns_(columns),
        colour_erase_(colour_erase),
        cells_(static_cast<std::size_t>(rows * columns)),
        bottom_(rows - 1) {}

  const Shown& cell(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  int row() const { return row_; }
  int column() const { return column_; }
  bool alternate_screen() const { return alternate_screen_; }
  void reset_margins() {
    top_ = 0;
    bottom_ = rows_ - 1;
  }

  void feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const char c = bytes[i];
      if (c == '\x1b') {
        i = escape(bytes, i + 1);
      } else if (c == '\r') {
        column_ = 0;
        pending_ = false;
        ++i;
      } else if (c == '\n') {
        line_feed();
        ++i;
      } else if (c == '\b') {
        column_ = std::max(0, column_ - 1);
        pending_ = false;
        ++i;
      } else if (c == '\t') {
        column_ = std::min((column_ / 8 + 1) * 8, columns_ - 1);
        pending_ = false;
        ++i;
      } else if (c == '\x0e' || c == '\x0f') {
        alternate_charset_ = c == '\x0e';
        ++i;
      } else {
        std::size_t length = 1;
        while (i + length < bytes.size() && (bytes[i + length] & 0xC0) == 0x80)
          ++length;
        put(bytes.substr(i, length));
        i += length;
      }
    }
  }

 private:
  Shown& at(int row, int column) {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }

  Shown blank() const {
    Shown s;
    if (colour_erase_) s.rendition.background = rendition_.background;
    return s;
  }

  void line_feed() {
    pending_ = false;
    if (row_ == bottom_) {
      scroll(top_, bottom_, true);
    } else if (row_ < rows_ - 1) {
      ++row_;
    }
  }

  void scroll(int top, int bottom, bool up) {
    for (int r = up ? top : bottom; up ? r < bottom : r > top; r += up ? 1 : -1) {
      for (int c = 0; c < columns_; ++c)
        at(r, c) = at(up ? r + 1 : r - 1, c);
    }
    for (int c = 0; c < columns_; ++c)
      at(up ? bottom : top, c) = blank();
  }

  void put(const std::string& glyph) {
    last_glyph_ = glyph;
    if (pending_) {
      column_ = 0;
      line_feed();
    }
    Shown& s = at(row_, column_);
    s.glyph = alternate_charset_ ? "acs:" + glyph : glyph;
    s.rendition = rendition_;
    s.erased = false;
    if (column_ + 1 < columns_) {
      ++column_;
    } else if (wrap_) {
      pending_ = true;
    }
  }

  std::size_t escape(const std::string& b, std::size_t i) {
    if (b[i] == 'M') {
      pending_ = false;
      if (row_ == top_) {
        scroll(top_, bottom_, false);
      } else if (row_ > 0) {
        --row_;
      }
      return i + 1;
    }
    if (b[i] == '(') {
      alternate_charset_ = b[i + 1] == '0';
      return i + 2;
    }
    EXPECT_EQ(b[i], '[') << "an escape sequence the renderer was not given";
    ++i;
    const bool private_mode = b[i] == '?';
    if (private_mode) ++i;
    std::vector<int> p;
    std::string number;
    bool any = false;
    for (; (b[i] >= '0' && b[i] <= '9') || b[i] == ';'; ++i) {
      if (b[i] == ';') {
        p.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else {
        number += b[i];
      }
      any = true;
    }
    if (any || !number.empty()) p.push_back(number.empty() ? 0 : std::stoi(number));
    const auto param = [&](std::size_t k, int otherwise) {
      return k < p.size() && p[k] != 0 ? p[k] : otherwise;
    };
    const char final = b[i];
    if (final != 'm') pending_ = false;
    if (private_mode) {
      if (param(0, 0) == 7) wrap_ = final == 'h';
      if (param(0, 0) == 1049) alternate_screen_ = final == 'h';
      return i + 1;
    }
    switch (final) {
      case 'H':
        row_ = param(0, 1) - 1;
        column_ = param(1, 1) - 1;
        break;
      case 'd':
        row_ = param(0, 1) - 1;
        break;
      case 'G':
        column_ = param(0, 1) - 1;
        break;
      case 'C':
        column_ = std::min(columns_ - 1, column_ + param(0, 1));
        break;
      case 'D':
        column_ = std::max(0, column_ - param(0, 1));
        break;
      case 'A':
        row_ = std::max(row_ < top_ ? 0 : top_, row_ - param(0, 1));  // stops at the top margin
        break;
      case 'K':
        for (int c = column_; c < columns_; ++c)
          at(row_, c) = blank();
        break;
      case 'X':  // erase characters, the cursor kept
        for (int c = column_; c < std::min(columns_, column_ + param(0, 1)); ++c)
          at(row_, c) = blank();
        break;
      case 'b': {  // repeat the last character, where that is one byte (as tmux, not xterm)
        const std::string glyph = last_glyph_;
        for (int k = 0; glyph.size() == 1 && k < param(0, 1); ++k)
          put(glyph);
        break;
      }
      case 'J':
        EXPECT_EQ(param(0, 0), 2);
        for (int r = 0; r < rows_; ++r) {
          for (int c = 0; c < columns_; ++c)
            at(r, c) = blank();
        }
        break;
      case 'r':
        top_ = param(0, 1) - 1;
        bottom_ = param(1, rows_) - 1;
        row_ = 0;
        column_ = 0;
        break;
      case 'm':
        sgr(p.empty() ? std::vector<int>{0} : p);
        break;
      default:
        ADD_FAILURE() << "unexpected CSI " << final;
    }
    return i + 1;
  }

  void sgr(const std::vector<int>& codes) {
    for (std::size_t k = 0; k < codes.size(); ++k) {
      const int code = codes[k];
      if (code == 0) rendition_ = {};
      if (code == 1) rendition_.bold = true;
      if (code == 5) rendition_.blink = true;
      if (code == 7) rendition_.reverse = true;
      if (code >= 30 && code <= 37) rendition_.foreground = code - 30;
      if (code >= 40 && code <= 47) rendition_.background = code - 40;
      if (code >= 90 && code <= 97) rendition_.foreground = code - 90 + 8;
      if (code >= 100 && code <= 107) rendition_.background = code - 100 + 8;
    }
  }

  int rows_;
  int columns_;
  bool colour_erase_;
  std::vector<Shown> cells_;
  int row_ = 0;
  int column_ = 0;
  int top_ = 0;
  int bottom_;
  bool pending_ = false;
  bool wrap_ = true;
  bool alternate_charset_ = false;
  bool alternate_screen_ = false;
  Rendition rendition_;
  std::string last_glyph_ = " ";
};

// What each cell must show for attribute a on a terminal of this palette.
FakeTerminal::Rendition expected_rendition(Palette palette, std::uint8_t a) {
  const PcColours pc = pc_colours(a);
  FakeTerminal::Rendition r;
  r.blink = pc.blink;
  if (palette == Palette::monochrome) {
    r.reverse = pc.background != 0;
    r.bold = pc.foreground >= 8;
    return r;
  }
  r.foreground = ansi_colour(pc.foreground & 7);
  r.background = ansi_colour(pc.background);
  if (palette == Palette::sixteen) {
    r.foreground += pc.foreground & 8;
  } else {
    r.bold = pc.foreground >= 8;
  }
  return r;
}

// The cells that differ between the model and the terminal, "row,column: ..." each. A terminal
// whose last cell, once written, scrolls the screen is never sent that cell.
std::string differences(const BiosScreen& model, const FakeTerminal& terminal, Palette palette,
                        const std::array<Glyph, 256>& glyphs, bool last_cell_scrolls) {
  std::string out;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      if (last_cell_scrolls && row == kScreenRows - 1 && column == kScreenColumns - 1) continue;
      const Cell& want = model.cell(row, column);
      const Glyph& glyph = glyphs[want.character == 0 ? ' ' : want.character];
      const std::string glyph_text = glyph.line_drawing ? "acs:" + glyph.bytes : glyph.bytes;
      const FakeTerminal::Shown& got = terminal.cell(row, column);
      const FakeTerminal::Rendition r = expected_rendition(palette, want.attribute);
      const bool same =
          got.glyph == glyph_text && (got.erased ? glyph_text == " " && !r.reverse &&
                                                       (palette == Palette::monochrome ||
                                                        got.rendition.background == r.background)
                                                 : got.rendition == r);
      if (!same) {
        out += std::to_string(row) + "," + std::to_string(column) + ": want '" + glyph_text +
               "' in " + std::to_string(want.attribute) + ", got '" + got.glyph + "' in " +
               std::to_string(got.rendition.foreground) + "/" +
               std::to_string(got.rendition.background) + (got.rendition.bold ? " bold" : "") +
               (got.rendition.blink ? " blink" : "") + (got.rendition.reverse ? " reverse" : "") +
               (got.erased ? " (erased)" : "") + "\n";
      }
    }
  }
  return out;
}

struct Terminal {
  const char* name;
  TerminalCapabilities capabilities;
  std::array<Glyph, 256> glyphs;
  int rows = kScreenRows;
  int columns = kScreenColumns;
};

// Random frames of what the viewer does to the screen (rows written in runs of one attribute,
// one-row scrolls of the text area, a cleared text area, the cursor put anywhere) must leave the
// terminal showing exactly the model, cell by cell, and the cursor where the model has it.
TEST(TerminalRenderer, LeavesTheTerminalShowingTheModelAfterEveryFrame) {
  const Terminal terminals[] = {
      {"xterm", xterm(), utf8_glyphs()},
      {"no colour erase, margin kept", without_colour_erase(), utf8_glyphs()},
      {"8 colours", eight_colours(), utf8_glyphs()},
      {"monochrome, line drawing", monochrome(), ascii_glyphs(true)},
      {"bare", bare(), ascii_glyphs(false)},
      {"larger than the screen", xterm(), utf8_glyphs(), 30, 100},
  };
  constexpr Window kTextArea{1, 0, 23, 79};
  const std::uint8_t attributes[] = {0x07, 0x0F, 0x1E, 0x70, 0x8C, 0x4F, 0x07};
  const std::uint8_t characters[] = {' ', 'a', 'Z', 0, 0xC4, 0xB3, 0x01, '~', ' '};
  for (const Terminal& t : terminals) {
    SCOPED_TRACE(t.name);
    std::mt19937 random(13);
    const auto pick = [&](auto& list) { return list[random() % std::size(list)]; };
    const Palette palette = palette_of(t.capabilities);
    const bool last_cell_scrolls = t.capabilities.am && !t.capabilities.xenl &&
                                   t.capabilities.rmam.empty() && t.columns == kScreenColumns;
    TerminalRenderer renderer(t.capabilities, t.glyphs);
    renderer.resize(t.rows, t.columns);
    FakeTerminal terminal(t.rows, t.columns, t.capabilities.bce);
    terminal.feed(renderer.enter());
    BiosScreen model;
    for (int frame = 0; frame < 300; ++frame) {
      std::vector<RowScroll> scrolls;
      for (int change = static_cast<int>(random() % 4); change > 0; --change) {
        const auto kind = random() % 6;
        const std::uint8_t fill = pick(attributes);
        if (kind == 0) {
          model.scroll_up(1, fill, kTextArea);
          scrolls.push_back({true, fill, kTextArea.top, kTextArea.bottom});
        } else if (kind == 1) {
          model.scroll_down(1, fill, kTextArea);
          scrolls.push_back({false, fill, kTextArea.top, kTextArea.bottom});
        } else if (kind == 2) {
          model.scroll_down(0, fill, kTextArea);
        } else {
          const auto row = static_cast<std::uint8_t>(random() % kScreenRows);
          for (int column = 0; column < kScreenColumns;) {
            const int length = 1 + static_cast<int>(random() % 30);
            model.set_cursor({row, static_cast<std::uint8_t>(column)});
            model.write_char_attr(
                pick(characters), pick(attributes),
                static_cast<std::uint16_t>(std::min(length, kScreenColumns - column)));
            column += length;
          }
        }
      }
      // Half the time on the rows beside the scroll region's margins, where moves are tricky.
      const std::uint8_t margin_rows[] = {0, 1, 23, 24};
      model.set_cursor(
          {random() % 2 ? pick(margin_rows) : static_cast<std::uint8_t>(random() % kScreenRows),
           static_cast<std::uint8_t>(random() % kScreenColumns)});
      if (frame == 150) {  // a resize to the same size, which resets the scroll region
        renderer.resize(t.rows, t.columns);
        terminal.reset_margins();
      }
      terminal.feed(renderer.frame(model, scrolls));
      ASSERT_EQ(differences(model, terminal, palette, t.glyphs, last_cell_scrolls), "")
          << "frame " << frame;
      ASSERT_EQ(terminal.row(), model.cursor().row) << "frame " << frame;
      ASSERT_EQ(terminal.column(), model.cursor().column) << "frame " << frame;
    }
    terminal.feed(renderer.leave(t.rows));
    EXPECT_EQ(terminal.row(), t.rows - 1);
    EXPECT_EQ(terminal.column(), 0);
    EXPECT_FALSE(terminal.alternate_screen());
  }
}

// The keys of a plain text, each frame sent as the least that brings the terminal up to it: a
// Down or an Up as the terminal's own scroll in the region that stays set, then the new line
// and the status digit that changed, and the cursor back at the status row's end. Rows that
// start in the rendition the terminal is in go first (the status digit before the scroll, when
// the frame before ended in it), a move left from the cursor's place is cub1 or cub, and a move
// to a column 0 or a tab stop before the first change writes the unchanged cells between where
// that is shorter than moving to it.
TEST(TerminalRenderer, SendsEachKeysFrameInTheFewestBytes) {
  constexpr Window kTextArea{1, 0, 23, 79};
  constexpr std::uint8_t kText = 0x07;
  constexpr std::uint8_t kStatus = 0x0F;
  constexpr Cursor kParked{24, 79};
  const std::string kLineTo71 =
      "A line of seventy-one columns, so that its end stands two before the 1.";
  BiosScreen model;
  const auto write = [&](int row, int column, const std::string& text, std::uint8_t attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      model.set_cursor({static_cast<std::uint8_t>(row),
                        static_cast<std::uint8_t>(static_cast<std::size_t>(column) + i)});
      model.write_char_attr(static_cast<std::uint8_t>(text[i]), attribute, 1);
    }
  };
  write(24, 66, "Row 0001", kStatus);
  for (int row = 1; row <= 23; ++row)
    write(row, 0, "line " + std::to_string(row), kText);
  model.set_cursor(kParked);
  TerminalRenderer renderer(xterm(), utf8_glyphs());
  FakeTerminal terminal(kScreenRows, kScreenColumns, true);
  terminal.feed(renderer.enter());
  terminal.feed(renderer.frame(model, {}));  // drawn in row order: it ends in the status's colour

  struct Case {
    const char* key;
    int scroll;        // 1: the text area up a row (a Down), -1: down (an Up), 0: none
    std::string line;  // the line that comes into view
    int field;         // the status row's column where `status` goes
    const char* status;
    std::string sent;
  };
  const Case cases[] = {
      // The status digit first, in the colour the terminal is in; the region set once.
      {"Down", 1, "next", 70, "0002", "\x1b[6D2\x1b[2;24r\x1b[24;1H\n\x1b[37mnext\x1b[25;80H"},
      // The text first, in the colour the frame before ended in.
      {"Down", 1, "next", 70, "0003", "\x1b[A\n\rnext\x1b[25;74H\x1b[97m3\t"},
      {"Up", -1, "back", 70, "0002", "\x1b[6D2\x1b[2d\x1bM\r\x1b[37mback\x1b[25;80H"},
      // The indent's blanks, as shown on the row the scroll freed, written rather than moved over.
      {"Down", 1, "  indented", 70, "0003", "\x1b[A\n\r  indented\x1b[25;74H\x1b[97m3\t"},
      {"Down", 1, "x", 70, "0010", "\x1b[7D10\x1b[A\n\r\x1b[37mx\x1b[25;80H"},
      // From the line's end in column 71 to the changed digit in 73: the cursor's column kept
      // and the unchanged "01" written, rather than cup.
      {"Down", 1, kLineTo71, 70, "0011", "\x1b[A\n\r" + kLineTo71 + "\x1b[25d\x1b[97m011\t"},
      // Only the status row, two columns left of the cursor: by cub1.
      {"Right", 0, "", 77, "21", "\b\b21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + std::string(" to ") + c.status);
    std::vector<RowScroll> scrolls;
    if (c.scroll != 0) {
      const bool up = c.scroll > 0;
      if (up) {
        model.scroll_up(1, kText, kTextArea);
      } else {
        model.scroll_down(1, kText, kTextArea);
      }
      scrolls.push_back({up, kText, kTextArea.top, kTextArea.bottom});
      write(up ? kTextArea.bottom : kTextArea.top, 0, c.line, kText);
    }
    write(24, c.field, c.status, kStatus);
    model.set_cursor(kParked);
    const std::string sent = renderer.frame(model, scrolls);
    EXPECT_EQ(sent, c.sent);
    terminal.feed(sent);
    EXPECT_EQ(differences(model, terminal, Palette::sixteen, utf8_glyphs(), false), "");
    EXPECT_EQ(terminal.row(), kParked.row);
    EXPECT_EQ(terminal.column(), kParked.column);
  }
}

// A run of blanks inside a row goes out as an erase of that many characters, and a run of one
// ASCII glyph as the glyph and its repetition, where those are shorter than the cells written
// out; a run of a glyph of several bytes is written out.
TEST(TerminalRenderer, ErasesAndRepeatsRunsWhereThatIsShorter) {
  TerminalRenderer renderer(xterm(), utf8_glyphs());
  BiosScreen model;
  const auto write = [&](int row, int column, std::uint8_t character, int count) {
    model.set_cursor({static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)});
    model.write_char_attr(character, 0x07, static_cast<std::uint16_t>(count));
  };
  for (int row = 0; row < kScreenRows; ++row)
    write(row, 0, 'a', kScreenColumns);
  model.set_cursor({24, 79});
  FakeTerminal terminal(kScreenRows, kScreenColumns, true);
  terminal.feed(renderer.enter());
  terminal.feed(renderer.frame(model, {}));
  write(3, 1, ' ', 30);
  write(5, 10, '=', 60);
  write(7, 10, 0xCD, 8);  // a double line
  write(9, 39, 'b', 1);
  write(9, 41, ' ', kScreenColumns - 41);
  model.set_cursor({24, 79});
  const std::string sent = renderer.frame(model, {});
  // (Each row's first change, and row 9's erased end, is reached by a move to a column before it
  // and the unchanged cells between written: no more bytes than cup, fewer than cuf.)
  EXPECT_EQ(
      sent,
      "\r\x1b[4da\x1b[30X\n\n\taa=\x1b[59b\r\n\n\taa\u2550\u2550\u2550\u2550\u2550\u2550\u2550"
      "\u2550\n\n\x1b[40Gba\x1b[K\x1b[25;80H");
  terminal.feed(sent);
  EXPECT_EQ(differences(model, terminal, Palette::sixteen, utf8_glyphs(), false), "");
}

// Every move, erase and scroll the renderer prices is read from the entry: xterm's, which has
// them all.
TEST(Terminfo, ReadsEveryMoveOfXtermsEntry) {
  const auto entry = load_terminfo(STDOUT_FILENO, "xterm-256color");
  if (!entry) GTEST_SKIP() << "no terminfo entry for xterm-256color";
  release_terminfo();
  const TerminalCapabilities& t = entry->capabilities;
  struct Case {
    const char* name;
    const std::string& read;
    const char* expected;
  };
  const Case cases[] = {
      {"cup", t.cup, "\x1b[%i%p1%d;%p2%dH"},
      {"csr", t.csr, "\x1b[%i%p1%d;%p2%dr"},
      {"clear", t.clear, "\x1b[H\x1b[2J"},
      {"el", t.el, "\x1b[K"},
      {"ech", t.ech, "\x1b[%p1%dX"},
      {"rep", t.rep, "%p1%c\x1b[%p2%{1}%-%db"},
      {"ind", t.ind, "\n"},
      {"ri", t.ri, "\x1bM"},
      {"cr", t.cr, "\r"},
      {"cuu1", t.cuu1, "\x1b[A"},
      {"cud1", t.cud1, "\n"},
      {"cuf1", t.cuf1, "\x1b[C"},
      {"cuf", t.cuf, "\x1b[%p1%dC"},
      {"cub1", t.cub1, "\b"},
      {"cub", t.cub, "\x1b[%p1%dD"},
      {"hpa", t.hpa, "\x1b[%i%p1%dG"},
      {"vpa", t.vpa, "\x1b[%i%p1%dd"},
      {"ht", t.ht, "\t"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.read, c.expected) << c.name;
}

// Old terminals' entries ask for delays ("$<5>") that a terminal today does not need and would
// show as text; every other "$" stays.
TEST(Terminfo, FillsInParametersAndDropsPadding) {
  struct Case {
    const char* capability;
    const char* sent;
  };
  const Case cases[] = {
      {"\x1b[%i%p1%d;%p2%dH$<5>", "\x1b[2;3H"},
      {"\x1b[1m$<2*/>", "\x1b[1m"},
      {"$<1.5>\x1b[K", "\x1b[K"},
      {"$5 $<x> $<>", "$5 $<x> $<>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminfo_parameters(c.capability, 1, 2), c.sent) << c.capability;
  }
}

}  // namespace
}  // namespace selfview
