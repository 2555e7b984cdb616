#include "screen/draw.h"

#include <cstdint>
#include <optional>

#include "image/image_map.h"
#include "image/markup.h"
#include "image/text_bytes.h"

namespace selfview {
namespace {

using text_bytes::hex_digit_value;
using text_bytes::kCr;
using text_bytes::kLf;

/// A line shows at most one screen row of characters.
constexpr int kMaxShown = kScreenColumns;

constexpr bool is_line_end(std::uint8_t b) {
  return b == kCr || b == kLf;
}

/// The document text's addresses. Every read of the text stays inside them and takes their
/// ends for a line end, so an image that breaks the layout's rules (a last line without CR LF,
/// a LineTable entry outside the text) cannot lead the drawer anywhere else.
struct TextBounds {
  explicit TextBounds(const ProgramSegment& segment) : end(segment.text_end()) {}
  bool holds(Address a) const { return a >= image_map::kTextStart && a < end; }
  Address end;
};

/// Writes one cell: the cursor first, then the character with a count of 1.
void put_cell(Console& console, std::uint8_t row, std::uint8_t column, std::uint8_t character,
              std::uint8_t attribute) {
  console.set_cursor({row, column});
  console.write_char_attr(character, attribute, 1);
}

/// Draws the 80 bytes that start at `row_bytes` on screen row `row` in the frame attribute.
void draw_frame_row(Viewer& v, std::uint8_t row, Address row_bytes) {
  for (int k = 0; k < kScreenColumns; ++k) {
    put_cell(v.console, row, static_cast<std::uint8_t>(k),
             v.segment.byte(static_cast<Address>(row_bytes + k)), kFrameAttribute);
  }
}

/// Writes `value` modulo 10^count as `count` decimal digits, the units digit last, at
/// status_template position `first`.
void write_status_digits(ProgramSegment& segment, std::uint16_t first, std::uint16_t count,
                         std::uint16_t value) {
  for (int k = count - 1; k >= 0; --k) {
    segment.set_byte(static_cast<Address>(image_map::status_template.address + first + k),
                     static_cast<std::uint8_t>('0' + value % 10));
    value = static_cast<std::uint16_t>(value / 10);
  }
}

/// Reads the line from `at` up to its next shown character, taking the markup on the way
/// (a colour code sets current_attribute). Returns that character, or nothing at the line end.
std::optional<std::uint8_t> next_shown(Viewer& v, const TextBounds& text, Address& at) {
  const auto bytes = v.segment.bytes().first(text.end);
  while (text.holds(at)) {
    const Markup m = classify_markup(bytes, at);
    if (m.kind == MarkupKind::line_end) break;
    if (m.kind == MarkupKind::colour_code) parse_colour_code(v, static_cast<Address>(at + 1));
    const std::uint8_t first = bytes[at];
    at = static_cast<Address>(at + m.taken);
    if (m.shown != 0) return first;
  }
  return std::nullopt;
}

}  // namespace

void draw_frame(Viewer& v) {
  v.console.scroll_down(kClearWindow, v.segment.current_attribute(), kTextArea);
  draw_frame_row(v, kTitleRow, image_map::title_row.address);
}

void draw_status(Viewer& v) {
  // Both values are taken as unsigned 16-bit numbers; digits above the field's width are dropped.
  const auto row_value = static_cast<std::uint16_t>(v.segment.top_line() + 1);
  const auto col_value = static_cast<std::uint16_t>(v.segment.column_offset() + 1);
  write_status_digits(v.segment, image_map::kRowDigitsFirst, image_map::kRowDigitCount, row_value);
  write_status_digits(v.segment, image_map::kColDigitsFirst, image_map::kColDigitCount, col_value);
  draw_frame_row(v, kStatusRow, image_map::status_template.address);
}

Address parse_colour_code(Viewer& v, Address at) {
  const TextBounds text(v.segment);
  if (!text.holds(at) || !text.holds(static_cast<Address>(at + 1))) return at;
  const int background = hex_digit_value(v.segment.byte(at));
  const int foreground = hex_digit_value(v.segment.byte(static_cast<Address>(at + 1)));
  if (background < 0 || foreground < 0) return at;
  v.segment.set_current_attribute(static_cast<std::uint8_t>(background * 16 + foreground));
  return static_cast<Address>(at + 2);
}

void draw_line(Viewer& v, Address at) {
  const TextBounds text(v.segment);
  const auto row = static_cast<std::uint8_t>(v.segment.draw_row());
  for (int column = 0; column < kMaxShown; ++column) {
    v.console.set_cursor({row, static_cast<std::uint8_t>(column)});
    const std::optional<std::uint8_t> shown = next_shown(v, text, at);
    if (!shown) return;
    v.console.write_char_attr(*shown, v.segment.current_attribute(), 1);
  }
}

void draw_page(Viewer& v) {
  const int top = v.segment.top_line();
  for (int r = kFirstTextRow; r <= kLastTextRow; ++r) {
    const int i = top + r - kFirstTextRow;
    // A negative index names no line either: the page shows nothing for it.
    if (i < 0 || i + 1 >= v.segment.line_entry_count()) return;
    v.segment.set_draw_row(static_cast<std::uint16_t>(r));
    draw_page_line(v, i);
  }
}

void draw_page_line(Viewer& v, int i) {
  Address at = v.segment.line_start(i);
  const TextBounds text(v.segment);
  // The skip counts raw bytes, markup included, as an unsigned 16-bit number.
  const auto skip = static_cast<std::uint16_t>(v.segment.column_offset());
  for (std::uint16_t n = 0; n < skip; ++n) {
    if (!text.holds(at) || is_line_end(v.segment.byte(at))) return;
    ++at;
  }
  draw_line(v, at);
}

}  // namespace selfview
