#include "image/text_import.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <vector>

#include "image/cp437.h"
#include "image/document_image.h"
#include "image/hex.h"
#include "image/markup.h"
#include "image/text_bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace selfview {
namespace {

using text_bytes::kCr;
using text_bytes::kLf;
using text_bytes::kTilde;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kDel = 0x7F;
constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr std::uint8_t kUnknown = '?';

// One decoded character: its code point and how many input bytes it took, or a message when the
// bytes at this place are not valid UTF-8.
struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 0;
  std::string error;
};

// Decodes the UTF-8 character that starts at input[at], saying what is wrong when it is not one.
Decoded decode_utf8(std::span<const std::uint8_t> input, std::size_t at) {
  const cp437::Utf8Char c = cp437::decode_utf8(input.subspan(at));
  if (c.status == cp437::Utf8Status::ok) return {c.code_point, c.length, {}};
  // Only an error names the byte: formatting it for every character would cost the import
  // more than all the rest of its work.
  const std::string lead = hex(input[at], 2);
  switch (c.status) {
    case cp437::Utf8Status::ok:
      break;
    case cp437::Utf8Status::bad_lead:
      return {0, 0, "byte " + lead + " cannot start a UTF-8 character"};
    case cp437::Utf8Status::cut_short:
    case cp437::Utf8Status::bad_follower:
      return {0, 0, "the UTF-8 character that starts with byte " + lead + " is cut short"};
    case cp437::Utf8Status::no_character:
      break;
  }
  return {0, 0, "the bytes from " + lead + " on encode no character"};
}

// The code page 437 byte for a character of UTF-8 input. The C0 controls and DEL keep their own
// byte (a form feed stays a form feed); every other character needs its glyph.
std::optional<std::uint8_t> byte_for(char32_t c) {
  if (c < 0x20 || c == kDel) return static_cast<std::uint8_t>(c);
  return cp437::from_unicode(c);
}

// Why a character cannot be stored as it is, or nothing when it can (stored then holds its byte).
std::optional<std::string> unstorable(char32_t c, std::optional<std::uint8_t>& stored) {
  stored = byte_for(c);
  if (!stored) return character_name(c) + " has no glyph in code page 437";
  if (*stored == kCr || *stored == kLf) {
    return character_name(c) + " is the glyph of byte " + hex(*stored, 2) +
           ", a line end, which cannot stand inside a line";
  }
  return std::nullopt;
}

// A line being imported: its code page 437 bytes, and which of them are tabs of the input, which
// are expanded once the whole line is known, and which come from a replacement, which takes no
// part in the input's markup. A glyph that maps to byte 0x09 (a circle) is a byte like any other
// and is never expanded.
struct ImportLine {
  enum class Source : std::uint8_t { input, input_tab, replacement };
  std::vector<std::uint8_t> bytes;
  std::vector<Source> source;

  void push(std::uint8_t b, Source from) {
    bytes.push_back(b);
    source.push_back(from);
  }
  void push_input(std::span<const std::uint8_t> run) {
    bytes.insert(bytes.end(), run.begin(), run.end());
    source.insert(source.end(), run.size(), Source::input);
  }
  bool replaced(std::size_t i) const {
    return i < source.size() && source[i] == Source::replacement;
  }
  void clear() {
    bytes.clear();
    source.clear();
  }
};

// The stored text as it grows. Past the largest text it may keep it only counts, so a huge
// input costs no more memory than a text that fits and still learns its full size.
class TextSink {
 public:
  // Room for `expected` bytes is taken at once, so that the text is seldom copied as it grows;
  // each piece is written into it in place, the bytes made ready a stretch at a time, so that no
  // more memory is touched than the text takes.
  TextSink(std::size_t limit, std::size_t expected) : limit_(limit) {
    text_.reserve(std::min(limit, expected));
  }
  void append(std::uint8_t b) {
    if (fits(1)) *room(1) = b;
    ++size_;
  }
  void append(std::span<const std::uint8_t> run) {
    if (fits(run.size())) std::copy(run.begin(), run.end(), room(run.size()));
    size_ += run.size();
  }
  void append_line_end() {
    if (fits(2)) {
      std::uint8_t* at = room(2);
      at[0] = kCr;
      at[1] = kLf;
    }
    size_ += 2;
  }
  void append_blanks(std::size_t count) {
    if (fits(count)) std::fill_n(room(count), count, ' ');
    size_ += count;
  }
  // Room for `more` bytes after the text, for a piece that is written first and measured as it
  // is (then kept with keep); nothing when they would not all fit below the limit.
  std::uint8_t* room_ahead(std::size_t more) {
    if (!fits(more)) return nullptr;
    grow(more);
    return text_.data() + kept_;
  }
  // Keeps the first `count` bytes written into the room that room_ahead gave.
  void keep(std::size_t count) {
    kept_ += count;
    size_ += count;
  }
  std::size_t size() const { return size_; }
  std::vector<std::uint8_t> take() {
    text_.resize(kept_);
    return std::move(text_);
  }

 private:
  bool fits(std::size_t more) const { return size_ + more <= limit_; }
  // Makes room for `more` bytes that fit after those kept.
  void grow(std::size_t more) {
    constexpr std::size_t kStretch = 64 * 1024;
    if (kept_ + more > text_.size())
      text_.resize(std::min(limit_, std::max(kept_ + more, text_.size() + kStretch)));
  }
  // Where `more` bytes that fit go; they are then kept.
  std::uint8_t* room(std::size_t more) {
    grow(more);
    std::uint8_t* at = text_.data() + kept_;
    kept_ += more;
    return at;
  }

  std::size_t limit_;
  std::vector<std::uint8_t> text_;
  /// The bytes of the text, counted on past the limit; those kept, written before it.
  std::size_t size_ = 0;
  std::size_t kept_ = 0;
};

// Stores one line: tabs expanded, replacements kept out of the markup, and with options.literal
// every tilde of the input made a literal tilde. Columns count what the viewer shows, markup read
// as the drawer reads it. The byte that names a bookmark is copied even when it is a tab or a
// replacement's, since it is a name and not shown.
void store_line(const ImportLine& line, const ImportOptions& options, TextSink& out) {
  const auto step = static_cast<std::size_t>(options.tab_size);
  std::size_t column = 0;
  for (std::size_t i = 0; i < line.bytes.size();) {
    // Nearly every byte: no markup, no tab, shown as itself; such a run is stored at once.
    const auto plain = [&](std::size_t k) {
      const std::uint8_t b = line.bytes[k];
      return b != kTilde && b != kCr && b != kLf && line.source[k] != ImportLine::Source::input_tab;
    };
    if (plain(i)) {
      std::size_t end = i + 1;
      while (end < line.bytes.size() && plain(end))
        ++end;
      out.append(std::span(line.bytes).subspan(i, end - i));
      column += end - i;
      i = end;
      continue;
    }
    const bool tilde = line.bytes[i] == kTilde;
    // A tilde that shows: one a replacement gave, every tilde of a literal text, and one that a
    // replacement follows, since in the input a character without markup meaning followed it.
    if (tilde && (line.replaced(i) || options.literal || line.replaced(i + 1))) {
      out.append(kTilde);
      out.append(kTilde);
      ++column, ++i;
      continue;
    }
    const Markup m = classify_markup(line.bytes, i);
    if (m.kind == MarkupKind::colour_code && line.replaced(i + 2)) {
      // In the input the tilde vanished before a single digit; stored without it, since the
      // digit and the replacement after it would make a colour code.
      ++i;
      continue;
    }
    if (m.kind == MarkupKind::plain && line.source[i] == ImportLine::Source::input_tab &&
        !options.keep_tabs) {
      const std::size_t blanks = step - column % step;
      out.append_blanks(blanks);
      column += blanks;
      ++i;
      continue;
    }
    for (std::size_t k = i; k < i + m.taken; ++k)
      out.append(line.bytes[k]);
    column += m.shown;
    i += m.taken;
  }
}

#if defined(__SSE2__)
constexpr std::size_t kBlock = sizeof(__m128i);

// The places of the 16 bytes that are not printable ASCII, as bits. As signed bytes, every byte
// from 0x80 on is below the blank.
unsigned not_printable(__m128i bytes) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      _mm_cmplt_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpgt_epi8(bytes, _mm_set1_epi8(kDel - 1)))));
}

__m128i block_at(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
#endif

// Where the run of printable ASCII (0x20 to 0x7E, each its own glyph) from input[from] ends,
// read 16 bytes at a time where the processor has SSE2 (the last of them with the 16 that end
// the input): nearly every line of most texts is one such run.
std::size_t printable_run_end(std::span<const std::uint8_t> input, std::size_t from) {
  std::size_t i = from;
#if defined(__SSE2__)
  if (input.size() >= kBlock) {
    for (; i + kBlock <= input.size(); i += kBlock) {
      if (const unsigned ends = not_printable(block_at(input.data() + i)); ends != 0)
        return i + static_cast<std::size_t>(std::countr_zero(ends));
    }
    if (i == input.size()) return i;
    const unsigned ends = not_printable(block_at(input.data() + input.size() - kBlock)) >>
                          (kBlock - (input.size() - i));
    return ends != 0 ? i + static_cast<std::size_t>(std::countr_zero(ends)) : input.size();
  }
#endif
  while (i < input.size() && input[i] >= ' ' && input[i] < kDel)
    ++i;
  return i;
}

// The same, the run copied to `out` as it is read, which has room for all the input from
// `from` on: a block is written whole, bytes after the run's end and all, but never past the
// input's own end.
std::size_t copy_printable_run(std::span<const std::uint8_t> input, std::size_t from,
                               std::uint8_t* out) {
  std::size_t i = from;
#if defined(__SSE2__)
  for (; i + kBlock <= input.size(); i += kBlock) {
    const __m128i bytes = block_at(input.data() + i);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (i - from)), bytes);
    if (const unsigned ends = not_printable(bytes); ends != 0)
      return i + static_cast<std::size_t>(std::countr_zero(ends));
  }
#endif
  for (; i < input.size() && input[i] >= ' ' && input[i] < kDel; ++i)
    out[i - from] = input[i];
  return i;
}

ImportResult failure(std::size_t line, std::size_t column, std::string message) {
  ImportResult r;
  r.errors.push_back({line, column, std::move(message)});
  return r;
}

std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

std::string character_name(char32_t c) {
  std::string name = "U+" + hex(c).erase(0, 2);
  if (c >= 0x20 && c != kDel && !(c >= 0x80 && c < 0xA0)) {
    name += " (";
    cp437::append_utf8(name, c);
    name += ")";
  }
  return name;
}

ImportResult import_text(std::span<const std::uint8_t> input, const ImportOptions& options) {
  const bool utf8 = options.encoding == TextEncoding::utf8;
  ImportResult result;
  // A line end grows by its CR; a tab or a tilde of a literal text may grow more.
  TextSink text(options.whole ? kMaxWholeTextSize : kMaxImageSize, input.size() + input.size() / 8);
  ImportLine line;
  std::size_t line_number = 1;
  std::size_t column = 1;
  std::size_t first_line_past_limit = 0;
  // A line stored: its CR LF, and whether the image still fits with it.
  const auto close_line = [&] {
    text.append_line_end();
    const auto size = image_map::kFixedPartSize + text.size() + 2 * (line_number + 1);
    if (first_line_past_limit == 0 && size > kMaxImageSize) first_line_past_limit = line_number;
    ++line_number;
    column = 1;
  };
  const auto end_line = [&] {
    store_line(line, options, text);
    line.clear();
    close_line();
  };
  const auto stop = [&](std::string message) {
    result.text.clear();
    result.replacements.clear();
    result.errors.push_back({line_number, column, std::move(message)});
    return std::move(result);
  };
  // Whole lines of printable ASCII from `from`, a line's start, nearly all of most texts: they
  // hold no tab and no replacement, so storing them would copy them as they are, markup and
  // all; they are copied into the text with their line ends as they are read. Returns the start
  // of the first line that holds anything else, or ends with a CR without an LF or with no line
  // end (the last line), or is longer than a copy takes, or would not fit: the reading below
  // takes it.
  const auto store_printable_lines = [&](std::size_t from) {
    constexpr std::size_t kCopiedLine = 4096;
    for (;;) {
      const std::size_t room = std::min(input.size() - from, kCopiedLine);
      std::uint8_t* out = text.room_ahead(room);
      if (!out) return from;
      const std::size_t end = copy_printable_run(input.first(from + room), from, out);
      std::size_t next = end + 1;
      if (end < input.size() && input[end] == kCr) ++next;
      if (next > input.size() || input[next - 1] != kLf) return from;
      text.keep(end - from);
      close_line();
      from = next;
    }
  };
  std::size_t i = 0;
  if (utf8 && input.size() >= 3 && decode_utf8(input, 0).code_point == kByteOrderMark) i = 3;
  while (i < input.size()) {
    const std::uint8_t b = input[i];
    if (b == kLf) {
      end_line();
      ++i;
      continue;
    }
    if (b == kCr) {
      if (i + 1 < input.size() && input[i + 1] == kLf) {
        end_line();
        i += 2;
        continue;
      }
      return stop("a CR that is not followed by LF; lines must end with LF or CR LF");
    }
    // Printable ASCII (nearly every character of a text, its own glyph), a tab, and any byte
    // of a code page 437 text are stored as they come; a run of ASCII at once.
    if (b >= ' ' && b < kDel) {
      if (line.bytes.empty() && !options.literal) {
        const std::size_t from = i;
        i = store_printable_lines(i);
        if (i != from) continue;
      }
      const std::size_t end = printable_run_end(input, i + 1);
      line.push_input(input.subspan(i, end - i));
      column += end - i;
      i = end;
      continue;
    }
    if (b == kTab || !utf8) {
      line.push(b, b == kTab ? ImportLine::Source::input_tab : ImportLine::Source::input);
      ++i, ++column;
      continue;
    }
    const Decoded d = decode_utf8(input, i);
    if (!d.error.empty()) {
      return stop("invalid UTF-8: " + d.error);
    }
    std::optional<std::uint8_t> stored;
    if (auto why = unstorable(d.code_point, stored)) {
      if (options.translit) {
        std::vector<std::uint8_t> bytes = replacement_for(d.code_point, options.further);
        for (const std::uint8_t by : bytes)
          line.push(by, ImportLine::Source::replacement);
        if (result.replacements.size() < kListedGlyphErrors)
          result.replacements.push_back({line_number, column, d.code_point, std::move(bytes)});
        ++result.replaced;
      } else {
        if (result.errors.size() < kListedGlyphErrors)
          result.errors.push_back({line_number, column, std::move(*why)});
        ++result.without_glyph;
      }
    } else {
      line.push(*stored, ImportLine::Source::input);
    }
    i += d.length, ++column;
  }
  if (!line.bytes.empty()) end_line();
  if (!result.errors.empty()) {
    result.replacements.clear();
    return result;
  }
  const std::size_t lines = line_number - 1;
  if (lines == 0) {
    return failure(1, 1, "the text is empty; a packaged document needs at least one line");
  }
  if (options.whole && text.size() > kMaxWholeTextSize) {
    return failure(1, 1,
                   "the text is too large: stored, it would take " + std::to_string(text.size()) +
                       " bytes, more than the " + std::to_string(kMaxWholeTextSize) +
                       " that can be cut into parts");
  }
  if (!options.whole && first_line_past_limit != 0) {
    const std::size_t size = image_map::kFixedPartSize + text.size() + 2 * (lines + 1);
    return failure(first_line_past_limit, 1,
                   "the text is too large: its document image would be " + std::to_string(size) +
                       " bytes, " + std::to_string(size - kMaxImageSize) + " more than the " +
                       std::to_string(kMaxImageSize) +
                       " that fit below the viewer's stack; this is the first line that does "
                       "not fit, and pack --split writes the text as several packaged "
                       "documents");
  }
  result.text = text.take();
  return result;
}

ImportResult utf8_to_cp437(std::string_view utf8, bool translit, const Transliteration& further) {
  const auto input = bytes_of(utf8);
  ImportResult result;
  std::size_t column = 1;
  for (std::size_t i = 0; i < input.size(); ++column) {
    const Decoded d = decode_utf8(input, i);
    if (!d.error.empty()) return failure(1, column, "invalid UTF-8: " + d.error);
    std::optional<std::uint8_t> stored = byte_for(d.code_point);
    if (stored) {
      result.text.push_back(*stored);
    } else if (translit) {
      Replacement r{1, column, d.code_point, replacement_for(d.code_point, further)};
      result.text.insert(result.text.end(), r.bytes.begin(), r.bytes.end());
      if (result.replacements.size() < kListedGlyphErrors) result.replacements.push_back(r);
      ++result.replaced;
    } else {
      if (result.errors.size() < kListedGlyphErrors)
        result.errors.push_back(
            {1, column, character_name(d.code_point) + " has no glyph in code page 437"});
      ++result.without_glyph;
    }
    i += d.length;
  }
  if (!result.errors.empty()) result.text.clear();
  return result;
}

std::vector<std::uint8_t> name_to_cp437(std::string_view name, std::size_t max_length,
                                        const Transliteration& further) {
  const auto input = bytes_of(name);
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < input.size() && out.size() < max_length;) {
    const Decoded d = decode_utf8(input, i);
    if (!d.error.empty()) {
      out.push_back(kUnknown);
      ++i;
      continue;
    }
    if (const auto stored = byte_for(d.code_point)) {
      out.push_back(*stored);
    } else {
      const auto r = replacement_for(d.code_point, further);
      out.insert(out.end(), r.begin(), r.end());
    }
    i += d.length;
  }
  if (out.size() > max_length) out.resize(max_length);
  return out;
}

std::string cp437_to_utf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Printable ASCII, its own glyph, goes out a run at a time.
    std::size_t run = i;
    while (run < bytes.size() && bytes[run] >= ' ' && bytes[run] < kDel)
      ++run;
    if (run > i) {
      out.append(reinterpret_cast<const char*>(bytes.data() + i), run - i);
      i = run - 1;
      continue;
    }
    if (bytes[i] == kCr && i + 1 < bytes.size() && bytes[i + 1] == kLf) {
      out += '\n';
      ++i;
    } else {
      cp437::append_utf8(out, cp437::to_unicode(bytes[i]));
    }
  }
  return out;
}

}  // namespace selfview
