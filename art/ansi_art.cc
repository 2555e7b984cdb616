#include "art/ansi_art.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string_view>
#include <tuple>

#include "image/attribute.h"
#include "image/markup.h"
#include "image/screen_layout.h"

namespace selfview::art {
namespace {

using text_bytes::kCr;
using text_bytes::kLf;
using text_bytes::kTilde;

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kCsiOpener = '[';
constexpr std::size_t kTabStop = 8;
/// The columns the viewer shows of a line, drawing from its start.
constexpr std::size_t kShownColumns = kScreenColumns;

/// ANSI numbers its colours red 1, yellow 3, blue 4, cyan 6; the PC blue 1, cyan 3, red 4,
/// brown 6. The swap is its own inverse.
constexpr std::array<std::uint8_t, 8> kAnsiToPc{0, 4, 2, 6, 1, 5, 3, 7};

/// SGR parameters.
enum Sgr : int {
  kReset = 0,
  kBold = 1,
  kBlink = 5,
  kReverse = 7,
  kBoldOff = 22,
  kBlinkOff = 25,
  kReverseOff = 27,
  kForeground = 30,
  kExtendedForeground = 38,
  kDefaultForeground = 39,
  kBackground = 40,
  kExtendedBackground = 48,
  kDefaultBackground = 49,
  kBrightForeground = 90,
  kBrightBackground = 100,
};
constexpr int kColours = 8;
/// PabloDraw's 24-bit colour: ESC[0;R;G;Bt for the background, ESC[1;R;G;Bt the foreground.
constexpr int kTrueColourBackground = 0;
constexpr int kTrueColourForeground = 1;
constexpr std::size_t kTrueColourParameters = 4;
constexpr int kLargestComponent = 255;
/// A parameter larger than any screen position is read as this.
constexpr int kLargestParameter = 65535;
/// A sequence in a warning shows at most this many of its bytes.
constexpr std::size_t kQuotedSequence = 24;
/// The light grey of a reset foreground.
constexpr std::uint8_t kGrey = 7;

constexpr std::string_view kColourNames[16] = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white"};

struct Cell {
  std::uint8_t character = kBlank;
  std::uint8_t attribute = kDefaultAttribute;
  bool operator==(const Cell&) const = default;
};

int distance(const Rgb& a, const Rgb& b) {
  const auto d = [](int x, int y) { return (x - y) * (x - y); };
  return d(a.red, b.red) + d(a.green, b.green) + d(a.blue, b.blue);
}

// The nearest of the first `count` PC colours to `rgb`, leaving out `other_than` (when it is
// one of them); of two as near, the lower.
std::uint8_t nearest_colour(const Rgb& rgb, std::size_t count, std::size_t other_than = 16) {
  std::size_t best = count;
  for (std::size_t c = 0; c < count; ++c) {
    if (c == other_than) continue;
    if (best == count || distance(kPcPalette[c], rgb) < distance(kPcPalette[best], rgb)) best = c;
  }
  return static_cast<std::uint8_t>(best);
}

std::string hex_byte(std::uint8_t b) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 0xF]};
}

// A sequence as a warning quotes it: ESC, then its bytes, those that do not print as \xNN.
std::string quoted(std::span<const std::uint8_t> sequence) {
  std::string out = "ESC";
  const std::size_t shown = std::min(sequence.size(), kQuotedSequence);
  for (std::size_t i = 1; i < shown; ++i) {
    const std::uint8_t b = sequence[i];
    if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else {
      out += "\\x" + hex_byte(b);
    }
  }
  if (shown < sequence.size()) out += "...";
  return out;
}

// Warnings of one kind are told once, at their first place, with how often they came.
class WarningLog {
 public:
  void add(const std::string& key, FilePlace at, std::string message) {
    const auto [it, fresh] = index_.try_emplace(key, entries_.size());
    if (fresh) {
      entries_.push_back({at, std::move(message), 1});
    } else {
      ++entries_[it->second].count;
    }
  }
  void add_to_file(std::string message) { whole_.push_back({{}, std::move(message)}); }
  std::vector<ArtWarning> warnings() const {
    std::vector<ArtWarning> out;
    for (const Entry& e : entries_) {
      out.push_back({e.at, e.count == 1 ? e.message
                                        : e.message + " (" + std::to_string(e.count) +
                                              " times, the first here)"});
    }
    out.insert(out.end(), whole_.begin(), whole_.end());
    return out;
  }

 private:
  struct Entry {
    FilePlace at;
    std::string message;
    std::size_t count;
  };
  std::vector<Entry> entries_;
  std::map<std::string, std::size_t> index_;
  std::vector<ArtWarning> whole_;
};

// The SGR state: colours as PC numbers, and the flags that change how they show.
struct Pen {
  std::uint8_t foreground = kGrey;
  std::uint8_t background = 0;
  bool bold = false;
  bool bright_foreground = false;  // 90 to 97, or a 24-bit colour
  bool bright_background = false;  // 100 to 107
  bool blink = false;
  bool reverse = false;
};

// The screen the art is drawn on: `width` columns, rows as they come. A row holds its cells up
// to the last one drawn; the cells past it are blank in the default attribute.
class Screen {
 public:
  explicit Screen(std::size_t width) : width_(width) {}

  std::size_t width() const { return width_; }
  const std::vector<std::vector<Cell>>& rows() const { return rows_; }

  void put(std::size_t row, std::size_t column, Cell cell) {
    if (row >= rows_.size()) rows_.resize(row + 1);
    auto& cells = rows_[row];
    if (column >= cells.size()) {
      if (cell == Cell{}) return;
      cells.resize(column + 1);
    }
    cells[column] = cell;
  }

  // Blanks the columns from `first` up to but not including `end` in `attribute`.
  void erase(std::size_t row, std::size_t first, std::size_t end, std::uint8_t attribute) {
    for (std::size_t c = first; c < end; ++c)
      put(row, c, {kBlank, attribute});
  }

  void clear() { rows_.clear(); }

 private:
  std::size_t width_;
  std::vector<std::vector<Cell>> rows_;
};

// Draws the art's bytes.
class Painter {
 public:
  Painter(std::size_t width, bool ice) : screen_(width), ice_(ice) {}

  // Draws the art, up to an error.
  void draw(std::span<const std::uint8_t> art) {
    for (std::size_t i = 0; i < art.size() && !error_;) {
      const FilePlace at = place_;
      const std::uint8_t b = art[i];
      if (b == kEsc) {
        const std::size_t end = sequence_end(art, i);
        escape(art.subspan(i, end - i), at);
        advance(art.subspan(i, end - i));
        i = end;
        continue;
      }
      if (b == kCr) {
        column_ = 0;
      } else if (b == kLf) {
        down(1);
        column_ = 0;
      } else if (b == kTab) {
        column_ = std::min(screen_.width(), (column_ / kTabStop + 1) * kTabStop);
      } else {
        glyph(b, at);
      }
      advance(art.subspan(i, 1));
      ++i;
    }
  }

  const Screen& screen() const { return screen_; }
  WarningLog& log() { return log_; }
  const std::optional<ArtWarning>& error() const { return error_; }

 private:
  // Where a sequence that starts with ESC at art[i] ends: a CSI (ESC [) runs through parameter
  // bytes 0x30 to 0x3F and intermediate bytes 0x20 to 0x2F to a final byte 0x40 to 0x7E; any
  // other escape through intermediates to a final 0x30 to 0x7E. A byte that fits neither ends
  // a broken sequence before it, and is read afresh.
  static std::size_t sequence_end(std::span<const std::uint8_t> art, std::size_t i) {
    std::size_t at = i + 1;
    const bool csi = at < art.size() && art[at] == kCsiOpener;
    if (csi) ++at;
    if (csi) {
      while (at < art.size() && art[at] >= 0x30 && art[at] <= 0x3F)
        ++at;
    }
    while (at < art.size() && art[at] >= 0x20 && art[at] <= 0x2F)
      ++at;
    const std::uint8_t lowest_final = csi ? 0x40 : 0x30;
    if (at < art.size() && art[at] >= lowest_final && art[at] <= 0x7E) ++at;
    return at;
  }

  void advance(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) {
      if (b == kLf) {
        ++place_.line;
        place_.column = 1;
      } else {
        ++place_.column;
      }
    }
  }

  void skip(std::span<const std::uint8_t> sequence, FilePlace at, std::string_view why) {
    const std::string text = quoted(sequence);
    log_.add("skip " + text, at, "skipped the escape sequence " + text + ": " + std::string(why));
  }

  void escape(std::span<const std::uint8_t> sequence, FilePlace at) {
    const std::uint8_t last = sequence.back();
    const bool csi = sequence.size() > 1 && sequence[1] == kCsiOpener;
    const bool complete = csi ? sequence.size() > 2 && last >= 0x40 && last <= 0x7E
                              : sequence.size() > 1 && last >= 0x30 && last <= 0x7E;
    if (!complete) return skip(sequence, at, "it is cut short");
    if (!csi) return skip(sequence, at, "art draws with ESC [ sequences alone");
    const auto body = sequence.subspan(2, sequence.size() - 3);
    std::vector<int> numbers;
    bool has_number = false;
    int number = 0;
    for (const std::uint8_t b : body) {
      if (b >= '0' && b <= '9') {
        number = std::min(kLargestParameter, number * 10 + (b - '0'));
        has_number = true;
      } else if (b == ';') {
        numbers.push_back(has_number ? number : -1);
        number = 0;
        has_number = false;
      } else {
        return skip(sequence, at, "it is not one that draws art");
      }
    }
    numbers.push_back(has_number ? number : -1);
    // A missing parameter, or 0 where a count is meant, counts as 1.
    const auto count = [&](std::size_t k) {
      return k < numbers.size() && numbers[k] > 0 ? static_cast<std::size_t>(numbers[k]) : 1;
    };
    const auto only = [&](int value) { return numbers.size() == 1 && numbers[0] == value; };
    switch (last) {
      case 'A':  // cursor up
        row_ -= std::min(row_, count(0));
        return;
      case 'B':  // cursor down
        return down(count(0));
      case 'C':  // cursor forward, at most to just past the last column
        column_ = std::min(screen_.width(), column_ + count(0));
        return;
      case 'D':  // cursor back
        column_ -= std::min(column_, count(0));
        return;
      case 'H':  // cursor position: row;column, from 1
      case 'f':
        row_ = std::min(kMaxRows, count(0) - 1);
        column_ = std::min(screen_.width() - 1, count(1) - 1);
        return;
      case 's':
        if (numbers.size() == 1 && numbers[0] < 0) {
          saved_ = {row_, column_};
          return;
        }
        break;
      case 'u':
        if (numbers.size() == 1 && numbers[0] < 0) {
          std::tie(row_, column_) = saved_;
          return;
        }
        break;
      case 'J':  // erase the screen, and go to its top
        if (only(2)) {
          screen_.clear();
          row_ = 0;
          column_ = 0;
          return;
        }
        break;
      case 'K':  // erase the line: from the cursor (0), to it (1), all of it (2)
        if (numbers.size() == 1 && numbers[0] <= 2) {
          const int part = std::max(numbers[0], 0);
          const std::size_t first = part == 0 ? column_ : 0;
          const std::size_t end =
              part == 1 ? std::min(column_ + 1, screen_.width()) : screen_.width();
          if (!check_row(at)) return;
          screen_.erase(row_, first, end, attribute(at));
          return;
        }
        break;
      case 'm':
        return select_graphics(sequence, numbers, at);
      case 't':
        if (numbers.size() == kTrueColourParameters) return true_colour(sequence, numbers, at);
        break;
      default:
        break;
    }
    skip(sequence, at, "it is not one that draws art");
  }

  void select_graphics(std::span<const std::uint8_t> sequence, const std::vector<int>& numbers,
                       FilePlace at) {
    for (const int given : numbers) {
      const int p = std::max(given, 0);
      if (p == kReset) {
        pen_ = {};
      } else if (p == kBold) {
        pen_.bold = true;
      } else if (p == kBlink) {
        pen_.blink = true;
      } else if (p == kReverse) {
        pen_.reverse = true;
      } else if (p == kBoldOff) {
        pen_.bold = false;
      } else if (p == kBlinkOff) {
        pen_.blink = false;
      } else if (p == kReverseOff) {
        pen_.reverse = false;
      } else if (p >= kForeground && p < kForeground + kColours) {
        pen_.foreground = kAnsiToPc[static_cast<std::size_t>(p - kForeground)];
        pen_.bright_foreground = false;
      } else if (p == kDefaultForeground) {
        pen_.foreground = kGrey;
        pen_.bright_foreground = false;
      } else if (p >= kBackground && p < kBackground + kColours) {
        pen_.background = kAnsiToPc[static_cast<std::size_t>(p - kBackground)];
        pen_.bright_background = false;
      } else if (p == kDefaultBackground) {
        pen_.background = 0;
        pen_.bright_background = false;
      } else if (p >= kBrightForeground && p < kBrightForeground + kColours) {
        pen_.foreground = kAnsiToPc[static_cast<std::size_t>(p - kBrightForeground)];
        pen_.bright_foreground = true;
      } else if (p >= kBrightBackground && p < kBrightBackground + kColours) {
        pen_.background = kAnsiToPc[static_cast<std::size_t>(p - kBrightBackground)];
        pen_.bright_background = true;
      } else {
        skip(sequence, at,
             "its parameter " + std::to_string(p) + " is not one that draws art" +
                 (p == kExtendedForeground || p == kExtendedBackground ? ", nor are those after it"
                                                                       : ""));
        // The numbers after an extended colour are its own, not colours of their own.
        if (p == kExtendedForeground || p == kExtendedBackground) return;
      }
    }
  }

  void true_colour(std::span<const std::uint8_t> sequence, const std::vector<int>& numbers,
                   FilePlace at) {
    const int which = numbers[0];
    const bool components_fit = std::all_of(numbers.begin() + 1, numbers.end(),
                                            [](int n) { return n <= kLargestComponent; });
    if ((which != kTrueColourBackground && which != kTrueColourForeground) || !components_fit) {
      return skip(sequence, at, "it is not one that draws art");
    }
    const auto component = [&](std::size_t k) {
      return static_cast<std::uint8_t>(std::max(numbers[k], 0));
    };
    const Rgb rgb{component(1), component(2), component(3)};
    // The foreground may take any of the 16 colours; the background only the 8 that show without
    // the top attribute bit.
    const bool foreground = which == kTrueColourForeground;
    const std::uint8_t c = nearest_colour(rgb, foreground ? kPcPalette.size() : kColours);
    if (foreground) {
      pen_.foreground = c & (kBright - 1);
      pen_.bright_foreground = (c & kBright) != 0;
    } else {
      pen_.background = c;
      pen_.bright_background = false;
    }
    const std::string hex = "#" + hex_byte(rgb.red) + hex_byte(rgb.green) + hex_byte(rgb.blue);
    const std::string part = foreground ? "foreground" : "background";
    log_.add("rgb " + part + hex, at,
             "the 24-bit " + part + " colour " + hex + " (" + quoted(sequence) + ") is drawn in " +
                 std::string(kColourNames[c]) + ", the nearest of the screen's colours");
  }

  // The attribute the pen draws with now, its background brought within the 8 that the viewer
  // shows (with a warning): a bright background becomes its own colour without the intensity,
  // the dark one of its pair, or, when that is the foreground and would hide the character, the
  // nearest other.
  std::uint8_t attribute(FilePlace at) {
    const bool bright_back = pen_.bright_background || (ice_ && pen_.blink);
    const bool bright_fore = pen_.bold || pen_.bright_foreground;
    const std::uint8_t fore = pen_.reverse ? pen_.background : pen_.foreground;
    const std::uint8_t back = pen_.reverse ? pen_.foreground : pen_.background;
    const auto foreground = static_cast<std::uint8_t>(fore | (bright_fore ? kBright : 0));
    std::uint8_t background = back;
    if (bright_back) {
      const std::uint8_t wanted = back | kBright;
      background =
          back != foreground ? back : nearest_colour(kPcPalette[wanted], kColours, foreground);
      const std::string why = pen_.bright_background
                                  ? "SGR 100 to 107"
                                  : "iCE colours, where the blink attribute means it";
      log_.add("bright " + std::to_string(wanted), at,
               "the bright background " + std::string(kColourNames[wanted]) + " (" + why +
                   ") is drawn as " + std::string(kColourNames[background]) +
                   ": the viewer's top attribute bit blinks, so its backgrounds are the 8 dark "
                   "colours");
    }
    const bool blink = pen_.blink && !ice_;
    return static_cast<std::uint8_t>((blink ? kBlinkBit : 0) | background << kBackgroundShift |
                                     foreground);
  }

  bool check_row(FilePlace at) {
    if (row_ < kMaxRows) return true;
    error_ = ArtWarning{at, "the art is taller than " + std::to_string(kMaxRows) +
                                " rows, the most that the viewer's line numbers count"};
    return false;
  }

  void down(std::size_t n) { row_ = std::min(kMaxRows, row_ + n); }

  // Writes a character at the cursor and moves on, to the next row once the row is full.
  void glyph(std::uint8_t b, FilePlace at) {
    if (column_ >= screen_.width()) {
      down(1);
      column_ = 0;
    }
    if (!check_row(at)) return;
    screen_.put(row_, column_, {b, attribute(at)});
    if (++column_ == screen_.width()) {
      down(1);
      column_ = 0;
    }
  }

  Screen screen_;
  bool ice_;
  Pen pen_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  std::pair<std::size_t, std::size_t> saved_{0, 0};
  FilePlace place_{1, 1};
  WarningLog log_;
  std::optional<ArtWarning> error_;
};

void append_code(std::vector<std::uint8_t>& text, std::uint8_t attribute) {
  const std::string digits = hex_byte(attribute);
  text.insert(text.end(),
              {kTilde, static_cast<std::uint8_t>(digits[0]), static_cast<std::uint8_t>(digits[1])});
}

// The drawn screen as a stored text. Each row is a line of its cells, the blank ones in the
// default attribute at its end left out, with a colour code wherever the attribute changes along
// the text. So that every line shows its own colours however the viewer comes to draw it, each
// line starts in the default attribute or with its own code, and ends in the default attribute
// (a ~07 after its last cell when needed): a line then shows right after any line shorter than
// the screen. A line of 80 cells or more leaves the viewer in the attribute of its 80th cell (it
// reads no further), so the line after it starts with a code when that is not the default. And
// the text never opens with another code than ~07: the viewer clears the screen in the colour of
// a code that stands first, and art stands on black.
std::vector<std::uint8_t> screen_text(const Screen& screen, std::size_t& rows) {
  const auto& all = screen.rows();
  rows = all.size();
  while (rows > 0 && std::all_of(all[rows - 1].begin(), all[rows - 1].end(),
                                 [](const Cell& c) { return c == Cell{}; })) {
    --rows;
  }
  std::vector<std::uint8_t> text;
  std::uint8_t entering = kDefaultAttribute;  // what the viewer draws a line's start in
  for (std::size_t r = 0; r < rows; ++r) {
    std::span<const Cell> cells(all[r]);
    while (!cells.empty() && cells.back() == Cell{})
      cells = cells.first(cells.size() - 1);
    std::uint8_t attribute = kDefaultAttribute;  // along the text
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const Cell& cell = cells[c];
      if (cell.attribute != attribute || (c == 0 && entering != attribute)) {
        if (text.empty() && cell.attribute != kDefaultAttribute) {
          append_code(text, kDefaultAttribute);
        }
        append_code(text, cell.attribute);
        attribute = cell.attribute;
      }
      if (c + 1 == kShownColumns) entering = attribute;
      text.push_back(cell.character);
      if (cell.character == kTilde) text.push_back(kTilde);
    }
    if (attribute != kDefaultAttribute) append_code(text, kDefaultAttribute);
    if (!cells.empty() && cells.size() < kShownColumns) entering = kDefaultAttribute;
    text.insert(text.end(), {kCr, kLf});
  }
  return text;
}

// The SGR sequence that changes the pen from attribute `from` to `to`: only what differs, or,
// when an intensity or blink must go (which SGR 0 alone undoes for every reader), a reset and
// what `to` has: a reset never goes with both 1 and 5, so at most "ESC[0;1;31;41m", 12 bytes.
void append_sgr(std::vector<std::uint8_t>& out, std::uint8_t from, std::uint8_t to) {
  const auto fore = [](std::uint8_t a) { return static_cast<std::size_t>(a & (kBright - 1)); };
  const auto back = [](std::uint8_t a) {
    return static_cast<std::size_t>((a >> kBackgroundShift) & kBackgroundMask);
  };
  const auto bold = [](std::uint8_t a) { return (a & kBright) != 0; };
  const auto blink = [](std::uint8_t a) { return (a & kBlinkBit) != 0; };
  std::vector<int> numbers;
  if ((bold(from) && !bold(to)) || (blink(from) && !blink(to))) {
    numbers.push_back(kReset);
    from = kDefaultAttribute;
  }
  if (bold(to) && !bold(from)) numbers.push_back(kBold);
  if (blink(to) && !blink(from)) numbers.push_back(kBlink);
  if (fore(to) != fore(from)) numbers.push_back(kForeground + kAnsiToPc[fore(to)]);
  if (back(to) != back(from)) numbers.push_back(kBackground + kAnsiToPc[back(to)]);
  out.insert(out.end(), {kEsc, kCsiOpener});
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (k > 0) out.push_back(';');
    const std::string digits = std::to_string(numbers[k]);
    out.insert(out.end(), digits.begin(), digits.end());
  }
  out.push_back('m');
}

// The glyphs that a .ANS file cannot hold as themselves, since their bytes move the cursor,
// end the art or open a sequence there, and the look-alikes written instead.
struct LookAlike {
  std::uint8_t glyph;
  std::uint8_t written;
  std::string_view name;
};
constexpr LookAlike kLookAlikes[] = {
    {kTab, 'o', "the circle of byte 0x09 (a tab in art)"},
    {sauce::kEndOfFile, 0x10, "the arrow of byte 0x1A (the end of the art in art)"},
    {kEsc, 0x11, "the arrow of byte 0x1B (an escape in art)"},
};

constexpr std::string_view kFont = "IBM VGA";
constexpr std::string_view kByAuthor = " by ";
constexpr std::string_view kSlashGroup = " / ";

// Puts a title into the record: whole when it fits, else as the title, author and group that
// title_of joins back into it ("Title by Author / Group"), when each part fits its field.
// Returns whether it fitted.
bool put_title(std::span<const std::uint8_t> title, sauce::Record& record) {
  const auto part = [&](std::size_t from, std::size_t to) {
    return std::vector<std::uint8_t>(title.begin() + static_cast<long>(from),
                                     title.begin() + static_cast<long>(to));
  };
  if (title.size() <= sauce::kTitleSize) {
    record.title = part(0, title.size());
    return true;
  }
  constexpr std::size_t kNone = std::string_view::npos;
  const std::string_view text(reinterpret_cast<const char*>(title.data()), title.size());
  const auto places = [&](std::string_view joint) {
    // Each place of the joint, then none: an author and a group are tried before either alone.
    std::vector<std::size_t> at;
    for (std::size_t k = text.find(joint); k != kNone; k = text.find(joint, k + 1))
      at.push_back(k);
    at.push_back(kNone);
    return at;
  };
  // A part that ends in a blank would lose it: the record pads its fields with blanks.
  const auto fits = [](const std::vector<std::uint8_t>& p, std::size_t room) {
    return p.size() <= room && (p.empty() || (p.back() != kBlank && p.back() != 0));
  };
  for (const std::size_t by : places(kByAuthor)) {
    for (const std::size_t slash : places(kSlashGroup)) {
      if (by == kNone && slash == kNone) continue;
      if (by != kNone && slash != kNone && slash < by + kByAuthor.size()) continue;
      sauce::Record r;
      r.title = part(0, std::min(by, slash));
      if (by != kNone) r.author = part(by + kByAuthor.size(), std::min(slash, text.size()));
      if (slash != kNone) r.group = part(slash + kSlashGroup.size(), text.size());
      if (!r.title.empty() && fits(r.title, sauce::kTitleSize) &&
          fits(r.author, sauce::kAuthorSize) && fits(r.group, sauce::kGroupSize) &&
          title_of(r, {}) == part(0, text.size())) {
        record.title = std::move(r.title);
        record.author = std::move(r.author);
        record.group = std::move(r.group);
        return true;
      }
    }
  }
  record.title = part(0, sauce::kTitleSize);
  return false;
}

}  // namespace

bool carries_art_record(std::span<const std::uint8_t> file) {
  const auto found = sauce::find_record(file);
  return found && found->record.says_text_art();
}

std::vector<std::uint8_t> title_of(const sauce::Record& record,
                                   std::span<const std::uint8_t> fallback) {
  std::vector<std::uint8_t> title = record.title;
  if (title.empty()) title.assign(fallback.begin(), fallback.end());
  const auto append = [&](std::string_view joint, const std::vector<std::uint8_t>& part) {
    if (part.empty()) return;
    title.insert(title.end(), joint.begin(), joint.end());
    title.insert(title.end(), part.begin(), part.end());
  };
  append(" by ", record.author);
  append(" / ", record.group);
  return title;
}

AnsiArt read_ansi_art(std::span<const std::uint8_t> file) {
  AnsiArt art;
  std::span<const std::uint8_t> bytes = file;
  WarningLog notes;  // about the record, told after the drawing's
  bool ice = false;
  if (const auto found = sauce::find_record(file)) {
    const sauce::Record& record = found->record;
    art.record = record;
    bytes = file.first(found->start);
    if (found->comments_missing) {
      notes.add_to_file("the SAUCE record counts " + std::to_string(record.comment_lines) +
                        " comment lines, but no comment block (COMNT) stands before it");
    }
    if (record.data_type == sauce::kCharacterData) {
      if (record.width > kMaxWidth) {
        art.error = ArtWarning{{},
                               "the SAUCE record gives the art's width as " +
                                   std::to_string(record.width) + " columns; the viewer's Right " +
                                   "reaches " + std::to_string(kMaxWidth) + " at most"};
        return art;
      }
      if (record.width > 0) art.width = record.width;
      ice = (record.flags & sauce::kIceColours) != 0;
    }
    const auto end = std::find(bytes.begin(), bytes.end(), sauce::kEndOfFile);
    const auto size = static_cast<std::size_t>(end - bytes.begin());
    if (record.file_size != size) {
      notes.add_to_file(
          "the SAUCE record gives the art's size as " + std::to_string(record.file_size) +
          " bytes, but it is " + std::to_string(size) +
          (end != bytes.end() ? " bytes up to its end-of-file byte (0x1A), which is trusted more"
                              : " bytes up to its SAUCE data, which is trusted more"));
    }
  }
  bytes = bytes.first(static_cast<std::size_t>(
      std::find(bytes.begin(), bytes.end(), sauce::kEndOfFile) - bytes.begin()));

  Painter painter(art.width, ice);
  painter.draw(bytes);
  if (painter.error()) {
    art.error = painter.error();
    return art;
  }
  art.text = screen_text(painter.screen(), art.rows);
  if (art.text.empty()) {
    art.error = ArtWarning{{}, "the art draws nothing"};
    return art;
  }
  art.warnings = painter.log().warnings();
  const auto more = notes.warnings();
  art.warnings.insert(art.warnings.end(), more.begin(), more.end());
  return art;
}

WrittenArt write_ansi_art(std::span<const std::uint8_t> text, const ArtWriteOptions& options) {
  WarningLog log;
  // Each line's cells as the viewer draws the text from its top: the attribute carries from
  // line to line.
  std::vector<std::vector<Cell>> lines;
  std::uint8_t attribute = kDefaultAttribute;
  std::size_t width = kDefaultWidth;
  for (std::size_t start = 0; start < text.size();) {
    const auto cr = std::find(text.begin() + static_cast<long>(start), text.end(), kCr);
    const std::size_t end = static_cast<std::size_t>(cr - text.begin());
    const auto line = text.subspan(start, end - start);
    const std::size_t number = lines.size() + 1;
    std::vector<Cell>& cells = lines.emplace_back();
    for (std::size_t i = 0; i < line.size();) {
      const Markup m = classify_markup(line, i);
      const FilePlace at{number, i + 1};
      switch (m.kind) {
        case MarkupKind::plain:
        case MarkupKind::literal_tilde:
        case MarkupKind::stray_tilde: {
          std::uint8_t b = line[i];
          for (const LookAlike& l : kLookAlikes) {
            if (b != l.glyph) continue;
            log.add("glyph " + std::to_string(b), at,
                    std::string(l.name) + " is written as its look-alike, byte 0x" +
                        hex_byte(l.written));
            b = l.written;
            break;
          }
          cells.push_back({b, attribute});
          break;
        }
        case MarkupKind::colour_code:
          attribute = m.value;
          break;
        case MarkupKind::bookmark_marker:
          log.add("bookmark", at, "the bookmark marker is left out: ANSI art has no bookmarks");
          break;
        case MarkupKind::line_end:
        case MarkupKind::lost_tilde:
          break;
      }
      i += m.taken;
    }
    width = std::max(width, cells.size());
    start = end + 2;  // past CR LF
  }

  WrittenArt written;
  std::vector<std::uint8_t>& out = written.bytes;
  out.insert(out.end(), {kEsc, kCsiOpener, '0', 'm'});
  std::uint8_t pen = kDefaultAttribute;
  for (const auto& cells : lines) {
    for (const Cell& cell : cells) {
      if (cell.attribute != pen) append_sgr(out, pen, cell.attribute);
      pen = cell.attribute;
      out.push_back(cell.character);
    }
    if (cells.size() != width) out.insert(out.end(), {kCr, kLf});
  }
  const auto art_size = static_cast<std::uint32_t>(out.size());
  out.push_back(sauce::kEndOfFile);
  if (options.sauce) {
    sauce::Record record;
    if (!put_title(options.title, record)) {
      log.add_to_file("the title is cut to the " + std::to_string(sauce::kTitleSize) +
                      " characters that the SAUCE record holds");
    }
    record.date = options.date;
    record.file_size = art_size;
    record.data_type = sauce::kCharacterData;
    record.file_type = sauce::kAnsiFile;
    record.width = static_cast<std::uint16_t>(width);
    record.lines = static_cast<std::uint16_t>(lines.size());
    record.font.assign(kFont.begin(), kFont.end());
    const auto bytes = sauce::record_bytes(record);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  written.warnings = log.warnings();
  return written;
}

}  // namespace selfview::art
