#include "image/text_import.h"

#include <vector>

#include "image/cp437.h"
#include "image/document_image.h"
#include "image/markup.h"
#include "image/text_bytes.h"

namespace selfview {
namespace {

using text_bytes::kCr;
using text_bytes::kLf;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kDel = 0x7F;
constexpr char32_t kByteOrderMark = 0xFEFF;

std::string hex_byte(std::uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[b >> 4] + kDigits[b & 0xF];
}

std::string code_point_name(char32_t c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  for (char32_t v = c; v != 0 || digits.size() < 4; v >>= 4)
    digits.insert(0, 1, kDigits[v & 0xF]);
  return "U+" + digits;
}

// One decoded character: its code point and how many input bytes it took, or a message when the
// bytes at this place are not valid UTF-8.
struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 0;
  std::string error;
};

// Decodes the UTF-8 character that starts at input[at]: shortest form only, no surrogates,
// nothing above U+10FFFF.
Decoded decode_utf8(std::span<const std::uint8_t> input, std::size_t at) {
  const std::uint8_t lead = input[at];
  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if (lead < 0x80) return {lead, 1, {}};
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, smallest = 0x10000;
  } else {
    return {0, 0, "byte " + hex_byte(lead) + " cannot start a UTF-8 character"};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (at + k >= input.size() || (input[at + k] & 0xC0) != 0x80) {
      return {0, 0,
              "the UTF-8 character that starts with byte " + hex_byte(lead) + " is cut short"};
    }
    value = value << 6 | (input[at + k] & 0x3Fu);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return {0, 0, "the bytes from " + hex_byte(lead) + " on encode no character"};
  }
  return {value, length, {}};
}

// The code page 437 byte for a character of UTF-8 input. The C0 controls and DEL keep their own
// byte (a form feed stays a form feed); every other character needs its glyph.
std::optional<std::uint8_t> byte_for(char32_t c) {
  if (c < 0x20 || c == kDel) return static_cast<std::uint8_t>(c);
  return cp437::from_unicode(c);
}

// A line being imported: its code page 437 bytes, and which of them are tabs of the input, which
// are expanded once the whole line is known. A glyph that maps to byte 0x09 (a circle) is a byte
// like any other and is never expanded.
struct ImportLine {
  std::vector<std::uint8_t> bytes;
  std::vector<bool> input_tab;

  void push(std::uint8_t b, bool tab) {
    bytes.push_back(b);
    input_tab.push_back(tab);
  }
  void clear() {
    bytes.clear();
    input_tab.clear();
  }
};

// The stored text as it grows. Past the largest text that can fit it only counts, so a huge
// input costs no more memory than a text that fits and still learns its full size.
class TextSink {
 public:
  void append(std::uint8_t b) {
    if (fits(1)) text_.push_back(b);
    ++size_;
  }
  void append_blanks(std::size_t count) {
    if (fits(count)) text_.insert(text_.end(), count, ' ');
    size_ += count;
  }
  std::size_t size() const { return size_; }
  std::vector<std::uint8_t> take() { return std::move(text_); }

 private:
  bool fits(std::size_t more) const { return size_ + more <= kMaxImageSize; }

  std::vector<std::uint8_t> text_;
  std::size_t size_ = 0;
};

// Appends one line with its tabs expanded. Columns count what the viewer shows, markup read as
// the drawer reads it. The byte that names a bookmark is copied even when it is a tab, since it
// is a name and not shown.
void expand_tabs(const ImportLine& line, const ImportOptions& options, TextSink& out) {
  const auto step = static_cast<std::size_t>(options.tab_size);
  std::size_t column = 0;
  for (std::size_t i = 0; i < line.bytes.size();) {
    const Markup m = classify_markup(line.bytes, i);
    if (m.kind == MarkupKind::plain && line.input_tab[i] && !options.keep_tabs) {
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

ImportResult failure(std::size_t line, std::size_t column, std::string message) {
  return {{}, ImportError{line, column, std::move(message)}};
}

}  // namespace

ImportResult import_text(std::span<const std::uint8_t> input, const ImportOptions& options) {
  const bool utf8 = options.encoding == TextEncoding::utf8;
  TextSink text;
  ImportLine line;
  std::size_t line_number = 1;
  std::size_t column = 1;
  std::size_t first_line_past_limit = 0;
  const auto end_line = [&] {
    expand_tabs(line, options, text);
    text.append(kCr);
    text.append(kLf);
    const auto size = image_map::kFixedPartSize + text.size() + 2 * (line_number + 1);
    if (first_line_past_limit == 0 && size > kMaxImageSize) first_line_past_limit = line_number;
    line.clear();
    ++line_number;
    column = 1;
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
      return failure(line_number, column,
                     "a CR that is not followed by LF; lines must end with LF or CR LF");
    }
    if (b == kTab || !utf8) {
      line.push(b, b == kTab);
      ++i, ++column;
      continue;
    }
    const Decoded d = decode_utf8(input, i);
    if (!d.error.empty()) {
      return failure(
          line_number, column,
          "invalid UTF-8: " + d.error + "; if the text is in code page 437, use --cp437");
    }
    const auto stored = byte_for(d.code_point);
    if (!stored) {
      return failure(
          line_number, column,
          code_point_name(d.code_point) +
              " has no glyph in code page 437; replace it with a character that has one");
    }
    if (*stored == kCr || *stored == kLf) {
      return failure(line_number, column,
                     code_point_name(d.code_point) + " is the glyph of byte " + hex_byte(*stored) +
                         ", a line end, which cannot stand inside a line");
    }
    line.push(*stored, false);
    i += d.length, ++column;
  }
  if (!line.bytes.empty()) end_line();
  const std::size_t lines = line_number - 1;
  if (lines == 0) {
    return failure(1, 1, "the text is empty; a packaged document needs at least one line");
  }
  if (first_line_past_limit != 0) {
    const std::size_t size = image_map::kFixedPartSize + text.size() + 2 * (lines + 1);
    return failure(first_line_past_limit, 1,
                   "the text is too large: its document image would be " + std::to_string(size) +
                       " bytes, " + std::to_string(size - kMaxImageSize) + " more than the " +
                       std::to_string(kMaxImageSize) +
                       " that fit below the viewer's stack; this is the first line that does "
                       "not fit");
  }
  return {text.take(), std::nullopt};
}

ImportResult utf8_to_cp437(std::string_view utf8) {
  const std::span input(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
  std::vector<std::uint8_t> out;
  std::size_t column = 1;
  for (std::size_t i = 0; i < input.size(); ++column) {
    const Decoded d = decode_utf8(input, i);
    if (!d.error.empty()) return failure(1, column, "invalid UTF-8: " + d.error);
    const auto stored = byte_for(d.code_point);
    if (!stored) {
      return failure(1, column, code_point_name(d.code_point) + " has no glyph in code page 437");
    }
    out.push_back(*stored);
    i += d.length;
  }
  return {std::move(out), std::nullopt};
}

std::string cp437_to_utf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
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
