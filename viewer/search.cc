#include "viewer/search.h"

#include <cstring>

#include "image/text_bytes.h"
#include "prompt/line_editor.h"

namespace selfview {
namespace {

using text_bytes::kCr;
constexpr std::uint8_t kCaseBit = 0x20;
constexpr Cursor kSearchFieldCell{kStatusRow, kSearchFieldColumn};

bool is_lower(std::uint8_t c) {
  return c >= 'a' && c <= 'z';
}
bool is_upper(std::uint8_t c) {
  return c >= 'A' && c <= 'Z';
}
std::uint8_t fold(std::uint8_t c) {
  return is_lower(c) ? static_cast<std::uint8_t>(c - kCaseBit) : c;
}

// The places in [from, end) whose byte folds to t0, in order. A capital has two bytes that fold
// to it; the next place of each is kept, so every byte is looked at once.
class FoldedPlaces {
 public:
  FoldedPlaces(const std::uint8_t* segment, Address from, Address end, std::uint8_t t0)
      : segment_(segment),
        end_(end),
        exact_(t0),
        small_(is_upper(t0) ? static_cast<std::uint8_t>(t0 + kCaseBit) : t0),
        next_exact_(is_lower(t0) ? end : find(exact_, from)),  // folding leaves no small letter
        next_small_(small_ == exact_ ? end : find(small_, from)) {}

  /// The first place not yet given, or end.
  Address first() const { return next_exact_ < next_small_ ? next_exact_ : next_small_; }
  /// Gives up the first place and goes on to the next.
  void advance() {
    const auto after = static_cast<Address>(first() + 1);
    if (next_exact_ < next_small_) {
      next_exact_ = find(exact_, after);
    } else {
      next_small_ = find(small_, after);
    }
  }

 private:
  Address find(std::uint8_t c, Address from) const {
    if (from >= end_) return end_;
    const void* hit = std::memchr(segment_ + from, c, static_cast<std::size_t>(end_ - from));
    return hit ? static_cast<Address>(static_cast<const std::uint8_t*>(hit) - segment_) : end_;
  }

  const std::uint8_t* segment_;
  Address end_;
  std::uint8_t exact_, small_;
  Address next_exact_, next_small_;
};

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
  const int n = segment.search_length();
  for (FoldedPlaces places(bytes, p, end, segment.byte(text)); places.first() < end;
       places.advance()) {
    const Address at = places.first();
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
  show_found_line(v, search_text(segment, segment.top_line(),
                                 static_cast<std::uint16_t>(segment.column_offset()) + 1));
  return LoopEntry::full_redraw;
}

LoopEntry find_next(Viewer& v) {
  show_found_line(v, search_text(v.segment, v.segment.top_line() + 1, 0));
  return LoopEntry::full_redraw;
}

}  // namespace selfview
