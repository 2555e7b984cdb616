#include "viewer/search.h"

#include <algorithm>

#include "image/text_bytes.h"
#include "prompt/line_editor.h"

namespace selfview {
namespace {

using text_bytes::kCr;
using text_bytes::kLf;
constexpr std::uint8_t kCaseBit = 0x20;
constexpr Cursor kSearchFieldCell{kStatusRow, kSearchFieldColumn};

bool is_lower(std::uint8_t c) {
  return c >= 'a' && c <= 'z';
}
std::uint8_t fold(std::uint8_t c) {
  return is_lower(c) ? static_cast<std::uint8_t>(c - kCaseBit) : c;
}

// What the text search looks for, for scan_text: the places whose byte folds to the search
// text's first byte and the next to its second, and there the whole text.
class TextFinder {
 public:
  static constexpr std::size_t kReach = 1;

  explicit TextFinder(const ProgramSegment& segment)
      : segment_(segment),
        n_(segment.search_length()),
        case0_(case_bit_for(text_byte(0))),
        t0_(text_byte(0) | case0_),
        case1_(n_ > 1 ? case_bit_for(text_byte(1)) : 0),
        t1_(n_ > 1 ? text_byte(1) | case1_ : 0) {}

  /// Whether the text can stand anywhere. The line's bytes are folded and the text's are not,
  /// so a small letter in the text matches nothing; nor does a CR, which ends the line first,
  /// or an LF, which stands only after a line's CR.
  bool possible() const {
    for (int k = 0; k < std::max(n_, 1); ++k) {
      const std::uint8_t t = text_byte(k);
      if (is_lower(t) || t == kCr || t == kLf) return false;
    }
    return true;
  }

  bool picks(const std::uint8_t* bytes, std::size_t q, std::size_t stop) const {
    return (bytes[q] | case0_) == t0_ &&
           (n_ <= 1 || (q + kReach < stop && (bytes[q + 1] | case1_) == t1_));
  }

#if defined(__SSE2__)
  unsigned block(const std::uint8_t* at) const {
    const __m128i first = _mm_cmpeq_epi8(_mm_or_si128(line_scan::load(at), case0v_), t0v_);
    const __m128i second = _mm_cmpeq_epi8(_mm_or_si128(line_scan::load(at + 1), case1v_), t1v_);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(first, second)));
  }
#endif

  std::optional<Address> result(const std::uint8_t* bytes, std::size_t q, std::size_t,
                                std::size_t stop) const {
    if (n_ <= 1) return static_cast<Address>(q);
    // The text must end before the stop; a CR among these bytes differs from the text's
    // bytes, none of which is a CR.
    if (stop - q < static_cast<std::size_t>(n_)) return std::nullopt;
    for (int k = 1; k < n_; ++k) {
      if (fold(bytes[q + static_cast<std::size_t>(k)]) != text_byte(k)) return std::nullopt;
    }
    return static_cast<Address>(q);
  }

 private:
  std::uint8_t text_byte(int k) const {
    return segment_.byte(static_cast<Address>(image_map::search_field.address + 1 + k));
  }
  // A capital and its small letter differ only in the case bit: with that bit set in both the
  // line's byte and the text's, one compare finds either case. Other bytes compare exactly.
  static std::uint8_t case_bit_for(std::uint8_t t) {
    return t >= 'A' && t <= 'Z' ? kCaseBit : 0;
  }
#if defined(__SSE2__)
  static __m128i splat(std::uint8_t b) {
    return _mm_set1_epi8(static_cast<char>(b));
  }
#endif

  const ProgramSegment& segment_;
  int n_;
  // The first two bytes of the text, each with its case bit set when it is a capital, and that
  // bit alone.
  std::uint8_t case0_, t0_, case1_, t1_;
#if defined(__SSE2__)
  const __m128i case0v_ = splat(case0_);
  const __m128i t0v_ = splat(t0_);
  // A text of one byte: every byte passes the second test (all bits set on both sides).
  const __m128i case1v_ = splat(n_ > 1 ? case1_ : 0xFF);
  const __m128i t1v_ = splat(n_ > 1 ? t1_ : 0xFF);
#endif
};

// Moves the view to the line a search found; a search that found nothing leaves it.
void show_found_line(Viewer& v, const std::optional<LineMatch>& found) {
  if (!found) return;
  v.segment.set_top_line(static_cast<std::int16_t>(found->line));
  v.segment.set_column_offset(0);
}

std::optional<LineMatch> search_text(const ProgramSegment& segment, int s, int b) {
  const TextFinder finder(segment);
  if (!finder.possible()) return std::nullopt;
  return search_lines(segment, s, b, [&](Address from, int first, int last) {
    return find_in_lines(segment, from, first, last, finder);
  });
}

}  // namespace

bool match_in_line(const ProgramSegment& segment, Address p) {
  const TextFinder finder(segment);
  return finder.possible() && scan_text(segment, p, search_stop(segment, p), finder);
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
