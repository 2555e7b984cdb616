#include "viewer/jumps.h"

#include <array>

#include "image/markup.h"
#include "image/text_bytes.h"
#include "prompt/line_editor.h"
#include "viewer/line_scan.h"
#include "viewer/search.h"

namespace selfview {
namespace {

using text_bytes::kTilde;
constexpr std::uint8_t kSpace = ' ';
constexpr int kMostLeadingSpaces = 3;
constexpr Cursor kLineNumberFieldCell{kStatusRow, kLineNumberFieldColumn};

bool is_digit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

// What the bookmark scan looks for, for scan_text: a marker's opening and the digit in a row,
// and there whether that tilde opens markup, which tilde_opens_markup tells from the tildes
// before it in its run (counted from where the reading began; a line's first byte follows an
// LF). A marker's name that is not the digit is read afresh, and a colour code's digits open
// nothing, so nothing else takes a tilde.
class MarkerFinder {
 public:
  static constexpr std::size_t kReach = kMarkupLength - 1;

  explicit MarkerFinder(std::uint8_t digit) : digit_(digit) {}

  /// A CR after the number sign ends the line: no marker is named by it.
  bool possible() const { return digit_ != text_bytes::kCr; }

  bool picks(const std::uint8_t* bytes, std::size_t q, std::size_t stop) const {
    return q + kReach < stop && bytes[q] == kMarkerOpening[0] &&
           bytes[q + 1] == kMarkerOpening[1] && bytes[q + 2] == digit_;
  }

#if defined(__SSE2__)
  unsigned block(const std::uint8_t* at) const {
    return line_scan::places_of(at, kMarkerOpening[0]) &
           line_scan::places_of(at + 1, kMarkerOpening[1]) & line_scan::places_of(at + 2, digit_);
  }
#endif

  std::optional<Address> result(const std::uint8_t* bytes, std::size_t q, std::size_t from,
                                std::size_t) const {
    std::size_t run_start = q;
    while (run_start > from && bytes[run_start - 1] == kTilde)
      --run_start;
    if (!tilde_opens_markup(q - run_start)) return std::nullopt;
    return static_cast<Address>(q);
  }

 private:
  std::uint8_t digit_;
};

}  // namespace

std::optional<int> parse_line_number(
    std::span<const std::uint8_t, image_map::kLineNumberFieldMax> content) {
  std::size_t i = 0;
  while (i < kMostLeadingSpaces && content[i] == kSpace)
    ++i;
  if (!is_digit(content[i])) return std::nullopt;
  int number = 0;
  while (i < content.size() && is_digit(content[i]))
    number = number * 10 + (content[i++] - '0');
  if (i < content.size() && content[i] != kSpace && content[i] != 0) return std::nullopt;
  return number;
}

std::optional<Address> scan_bookmark(const ProgramSegment& segment, Address p, std::uint8_t digit) {
  const MarkerFinder finder(digit);
  if (!finder.possible()) return std::nullopt;
  return scan_text(segment, p, search_stop(segment, p), finder);
}

LoopEntry go_to_line(Viewer& v) {
  show_prompt(v, image_map::goto_prompt);
  v.console.set_cursor(kLineNumberFieldCell);
  InputField field = v.segment.line_number_field();
  if (edit_field(v, field) != FieldExit::enter || field.content(0) == 0) {
    return LoopEntry::full_redraw;
  }
  std::array<std::uint8_t, image_map::kLineNumberFieldMax> content;
  for (std::size_t i = 0; i < content.size(); ++i)
    content[i] = field.content(static_cast<int>(i));
  const auto number = parse_line_number(content);
  if (!number || *number > v.segment.line_count()) return LoopEntry::full_redraw;
  v.segment.set_top_line(static_cast<std::int16_t>(*number == 0 ? 0 : *number - 1));
  return LoopEntry::full_redraw;
}

LoopEntry jump_to_bookmark(Viewer& v, std::uint8_t digit) {
  ProgramSegment& segment = v.segment;
  const MarkerFinder finder(digit);
  if (!finder.possible()) return LoopEntry::full_redraw;
  const auto found = search_lines(segment, segment.top_line(),
                                  static_cast<std::uint16_t>(segment.column_offset()) + 1,
                                  [&](Address from, int first, int last) {
                                    return find_in_lines(segment, from, first, last, finder);
                                  });
  if (found) {
    segment.set_top_line(static_cast<std::int16_t>(found->line));
    segment.set_column_offset(
        static_cast<std::int16_t>(found->at - segment.line_start(found->line)));
  }
  return LoopEntry::full_redraw;
}

}  // namespace selfview
