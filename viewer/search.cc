#include "viewer/search.h"

#include <cstring>

#include "prompt/line_editor.h"

namespace selfview {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kCaseBit = 0x20;
constexpr Cursor kSearchFieldCell{24, 15};

bool is_lower(std::uint8_t c) {
  return c >= 'a' && c <= 'z';
}
bool is_upper(std::uint8_t c) {
  return c >= 'A' && c <= 'Z';
}
std::uint8_t fold(std::uint8_t c) {
  return is_lower(c) ? static_cast<std::uint8_t>(c - kCaseBit) : c;
}

// The first byte in [from, end) that folds to t0, or end.
Address next_folding_to(const std::uint8_t* segment, Address from, Address end, std::uint8_t t0) {
  if (is_lower(t0)) return end;  // folding leaves no small letter
  const auto find = [&](std::uint8_t c) {
    const void* hit = std::memchr(segment + from, c, static_cast<std::size_t>(end - from));
    return hit ? static_cast<Address>(static_cast<const std::uint8_t*>(hit) - segment) : end;
  };
  const Address exact = find(t0);
  if (!is_upper(t0)) return exact;
  const Address small = find(static_cast<std::uint8_t>(t0 + kCaseBit));
  return exact < small ? exact : small;
}

std::optional<Address> matching_line(const ProgramSegment& segment, Address from) {
  if (match_in_line(segment, from)) return from;
  return std::nullopt;
}

// Moves the view to the line a search found; a search that found nothing leaves it.
void show_found_line(Viewer& v, const std::optional<LineMatch>& found) {
  if (!found) return;
  v.segment.set_top_line(static_cast<std::int16_t>(found->line));
  v.segment.set_column_offset(0);
}

std::optional<LineMatch> search_text(const ProgramSegment& segment, int s, int b) {
  return search_lines(segment, s, b, [&](Address from) { return matching_line(segment, from); });
}

}  // namespace

Address search_stop(const ProgramSegment& segment, Address p) {
  const Address end = segment.text_end();
  if (p < image_map::kTextStart || p >= end) return p;
  const std::uint8_t* bytes = segment.bytes().data();
  const void* cr = std::memchr(bytes + p, kCr, static_cast<std::size_t>(end - p));
  return cr ? static_cast<Address>(static_cast<const std::uint8_t*>(cr) - bytes) : end;
}

bool match_in_line(const ProgramSegment& segment, Address p) {
  const std::uint8_t* bytes = segment.bytes().data();
  const Address end = search_stop(segment, p);
  constexpr Address text = image_map::search_field.address + 1;
  const std::uint8_t t0 = segment.byte(text);
  const int n = segment.search_length();
  for (Address at = p; (at = next_folding_to(bytes, at, end, t0)) < end; ++at) {
    if (n <= 1) return true;
    // Here and at every later place the text would run into the line's CR.
    if (end - at < n) return false;
    int k = 1;
    while (k < n && fold(bytes[at + k]) == segment.byte(static_cast<Address>(text + k)))
      ++k;
    if (k == n) return true;
  }
  return false;
}

LoopEntry find_text(Viewer& v) {
  ProgramSegment& segment = v.segment;
  show_prompt(v, image_map::find_prompt);
  v.console.set_cursor(kSearchFieldCell);
  InputField field = segment.search_field();
  if (edit_field(v, field) != FieldExit::enter) return LoopEntry::full_redraw;
  if (field.content(0) == 0) return LoopEntry::full_redraw;
  const int length = field.text_length();
  // A text that fills the field has no zero byte to end it and is not searched for.
  if (length == field.max()) return LoopEntry::full_redraw;
  segment.set_search_length(static_cast<std::uint16_t>(length));
  for (int i = 0; i < length; ++i)
    field.set_content(i, fold(field.content(i)));
  show_found_line(v, search_text(segment, segment.top_line(), segment.column_offset() + 1));
  return LoopEntry::full_redraw;
}

LoopEntry find_next(Viewer& v) {
  show_found_line(v, search_text(v.segment, v.segment.top_line() + 1, 0));
  return LoopEntry::full_redraw;
}

}  // namespace selfview
