#include "viewer/jumps.h"

#include <array>
#include <cstring>

#include "image/markup.h"
#include "image/text_bytes.h"
#include "prompt/line_editor.h"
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
  const auto line = segment.bytes().first(search_stop(segment, p));
  Address at = p;
  while (at < line.size()) {
    // Markup opens only at a tilde, so the bytes before the next one are passed over at once.
    const void* hit = std::memchr(line.data() + at, kTilde, line.size() - at);
    if (!hit) return std::nullopt;
    at = static_cast<Address>(static_cast<const std::uint8_t*>(hit) - line.data());
    const Markup m = classify_markup(line, at);
    if (m.kind == MarkupKind::bookmark_marker) {
      if (m.taken < kMarkupLength) return std::nullopt;  // no name before the line end
      if (m.value == digit) return at;
      // A name that is not the digit is read afresh: it may be the tilde of the next markup.
      at = static_cast<Address>(at + m.taken - 1);
    } else {
      // Colour codes mean nothing here: their digits, which open nothing, are passed over.
      at = static_cast<Address>(at + m.taken);
    }
  }
  return std::nullopt;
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
  const auto found = search_lines(
      segment, segment.top_line(), static_cast<std::uint16_t>(segment.column_offset()) + 1,
      [&](Address from) { return scan_bookmark(segment, from, digit); });
  if (found) {
    segment.set_top_line(static_cast<std::int16_t>(found->line));
    segment.set_column_offset(
        static_cast<std::int16_t>(found->at - segment.line_start(found->line)));
  }
  return LoopEntry::full_redraw;
}

}  // namespace selfview
