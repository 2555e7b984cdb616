// Turns the BIOS screen model into the bytes that bring a terminal up to it: only the cells that
// differ from what the terminal shows, the cheapest cursor moves, one-line scrolls as scrolls,
// and an attribute change only where the attribute changes. The escape sequences come from the
// terminal's terminfo entry, handed in as TerminalCapabilities, so this part does no I/O at all.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/bios_screen.h"
#include "terminal/capability_cost.h"

namespace selfview {

/// The terminfo strings the renderer uses, by their terminfo names (empty where the terminal
/// lacks one), and its flags.
struct TerminalCapabilities {
  std::string cup;    // move the cursor to a row and column; required
  std::string csr;    // set the scroll region
  std::string clear;  // clear the screen, cursor home; required
  std::string el;     // erase to the end of the line
  std::string ech;    // erase some characters from the cursor on, the cursor kept
  std::string rep;    // a character, repeated some times
  std::string ind;    // scroll up, at the scroll region's bottom row
  std::string ri;     // scroll down, at its top row
  std::string cr;     // to column 0
  std::string cuu1;   // up one row
  std::string cud1;   // down one row (taken only where it cannot scroll)
  std::string cuf1;   // right one column
  std::string cuf;    // right some columns
  std::string cub1;   // left one column
  std::string cub;    // left some columns
  std::string hpa;    // to a column
  std::string vpa;    // to a row
  std::string ht;     // to the next tab stop
  std::string sgr0;   // every rendition off; required
  std::string setaf;  // foreground colour
  std::string setab;  // background colour
  std::string bold;
  std::string blink;
  std::string rev;    // reverse video
  std::string smacs;  // into the alternate (line-drawing) character set
  std::string rmacs;  // out of it
  std::string smcup;  // into the full-screen mode (the alternate screen)
  std::string rmcup;  // out of it
  std::string cnorm;  // the cursor visible as normal
  std::string rmam;   // automatic margins off
  std::string smam;   // on
  int colors = 0;
  int it = 0;         // tab stops every this many columns, as the terminal starts
  bool bce = false;   // erasing fills with the current background colour
  bool am = false;    // automatic margins: writing the last column moves to the next row
  bool xenl = false;  // with am, the move waits for the next character
};

/// How the terminal shows the 16 PC colours: as 16 colours of its own, as 8 colours with bold
/// for the bright ones, or, without colours, as reverse video for a coloured background.
enum class Palette { sixteen, eight_and_bold, monochrome };

Palette palette_of(const TerminalCapabilities& capabilities);

/// How a byte shows: the bytes of its glyph in the locale's encoding, or, when line_drawing,
/// the terminal's line-drawing character (in the alternate character set) that stands in.
struct Glyph {
  std::string bytes = "?";
  bool line_drawing = false;
};

/// One BIOS scroll by one row of a window as wide as the screen, as the console was asked for
/// it; the renderer sends it as a terminal scroll where that is right and cheaper.
struct RowScroll {
  bool up;
  std::uint8_t fill;
  std::uint8_t top;
  std::uint8_t bottom;
};

class TerminalRenderer {
 public:
  TerminalRenderer(TerminalCapabilities capabilities, const std::array<Glyph, 256>& glyphs);

  /// The terminal's size; the screen is drawn at its top left. Forgets what it shows, and the
  /// scroll region, which a terminal may reset when it is resized.
  void resize(int height, int width);

  /// Takes the screen over: the alternate screen, a visible cursor, no automatic wrap.
  std::string enter();
  /// Gives the screen back: the whole screen as scroll region, plain renditions, the cursor on
  /// the bottom row of a terminal of `rows` rows, the normal screen.
  std::string leave(int rows);
  /// What leave(rows) sends when nothing is known of the state the terminal is in: for a signal
  /// handler, which cannot know what the bytes sent last left set.
  std::string leave_from_any_state(int rows) const;
  /// The bytes that make the terminal show `model` (at its top left) and its cursor, given that
  /// it showed the last frame and was then asked for `scrolls`, in order. The first frame, and
  /// the first after resize() or plain_text(), clears the terminal instead.
  std::string frame(const BiosScreen& model, const std::vector<RowScroll>& scrolls);
  /// `text`, lines of plain text, from the top left of a cleared screen, the cursor after the last.
  std::string plain_text(const std::vector<std::string>& text);

 private:
  struct Rendition {
    int foreground = -1;  // -1: the terminal's default
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Rendition&) const = default;
  };
  struct Shown {
    std::array<Cell, kScreenRows * kScreenColumns> cells{};
    std::array<bool, kScreenRows> row_known{};  // a row that was not cleared or drawn is unknown
  };

  Rendition rendition_of(std::uint8_t attribute) const;
  bool erases_to(std::uint8_t attribute) const;
  void set_rendition(std::string& out, const Rendition& target);
  void set_attribute(std::string& out, std::uint8_t attribute) {
    if (attribute != last_attribute_) {
      last_rendition_ = rendition_of(attribute);
      last_attribute_ = attribute;
    }
    // Most glyphs are in the rendition of the one before: that check, kept inline, is all.
    if (!rendition_known_ || !(rendition_ == last_rendition_)) set_rendition(out, last_rendition_);
  }
  // A way along a row: as the cursor stands, by hpa, by cub1 or cub, or by `tabs` tabs and then
  // cuf1 or cuf from column `from`; and its cost in bytes.
  struct Step {
    enum class Kind : std::uint8_t { none, hpa, cuf1, cuf, cub1, cub };
    Kind kind = Kind::none;
    int tabs = 0;
    int from = 0;
    std::size_t cost = 0;
  };
  // A way to move the cursor: none, cup, or cr (perhaps), a step up or down and a Step.
  struct Move {
    enum class Way : std::uint8_t { stay, cup, relative };
    enum class Vertical : std::uint8_t { none, vpa, down, up };
    Way way;
    bool cr;
    Vertical vertical;
    int steps;  // rows up or down, for cuu1 and cud1
    Step horizontal;
    std::size_t cost;
  };
  std::optional<Step> horizontal(int from, int column) const;
  Move plan_move(int row, int column) const;
  void write_move(std::string& out, const Move& m, int row, int column) const;
  void move(std::string& out, int row, int column);
  void reach(std::string& out, const std::array<Cell, kScreenColumns>& want, int row, int column);
  void prepare_erase(std::string& out, std::uint8_t attribute);
  void put_glyph(std::string& out, const Cell& cell);
  void scroll(std::string& out, const RowScroll& scroll);
  void clear(std::string& out, std::uint8_t attribute);
  void reset_region(std::string& out);
  bool row_as_shown(const BiosScreen& model, int row) const;
  // The first cell of the row that differs from what the terminal shows, as it is to show.
  std::optional<Cell> first_change(const BiosScreen& model, int row) const;
  void draw_row(std::string& out, const BiosScreen& model, int row);
  bool steps_down_safely(int from_row, int to_row) const;
  // setaf or setab with a colour: for the colours a rendition takes (the eight and their bright
  // forms) formatted the first time it is sent, as the same few are sent again and again.
  static constexpr int kColours = 16;
  using ColourSequences = std::array<std::optional<std::string>, kColours>;
  static std::string colour_sequence(ColourSequences& formatted, const std::string& capability,
                                     int colour);
  int region_bottom() const { return region_bottom_ < 0 ? rows_ - 1 : region_bottom_; }

  TerminalCapabilities caps_;
  Palette palette_;
  std::array<Glyph, 256> glyphs_;
  std::string rep_tail_;  // what rep sends after its character, where it sends that first
  // What the moves with parameters cost, worked out once from their strings.
  struct Costs {
    CapabilityCost cup;
    CapabilityCost hpa;
    CapabilityCost vpa;
    CapabilityCost cuf;
    CapabilityCost cub;
    CapabilityCost ech;
    CapabilityCost rep;  // of rep_tail_, its count the second parameter
  } costs_;
  ColourSequences foregrounds_;  // setaf
  ColourSequences backgrounds_;  // setab
  int last_attribute_ = -1;      // the attribute last set, and its rendition
  Rendition last_rendition_;
  bool margin_wraps_;  // writing the last column moves the cursor on (automatic margins stay)
  int rows_ = kScreenRows;
  int columns_ = kScreenColumns;
  bool known_ = false;
  Shown shown_;
  // The terminal's state as the bytes sent so far leave it.
  bool rendition_known_ = false;
  Rendition rendition_;
  bool alternate_charset_ = false;
  bool cursor_known_ = false;
  int row_ = 0;
  int column_ = 0;
  int region_top_ = 0;
  int region_bottom_ = -1;    // -1: the whole screen, as the terminal starts
  bool region_known_ = true;  // a resize may have reset the region on the terminal
};

}  // namespace selfview
