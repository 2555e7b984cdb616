#include "reading/encoding.h"

#include <iconv.h>
#include <uchardet/uchardet.h>
#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "image/cp437.h"
#include "image/hex.h"
#include "loading/shared_library.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace selfview::reading {
namespace {

// uchardet, opened when a text that is not UTF-8 is refused; a C++ library behind a C interface,
// so it brings the shared C++ runtime with it, and nothing of C++ crosses that interface.
struct Uchardet {
  SharedLibrary library{{"uchardet", SELFVIEW_UCHARDET_SONAME, SELFVIEW_UCHARDET_PACKAGE,
                         "guesses the encoding of a text"}};
  decltype(&::uchardet_new) create = library.function("uchardet_new");
  decltype(&::uchardet_delete) destroy = library.function("uchardet_delete");
  decltype(&::uchardet_handle_data) handle_data = library.function("uchardet_handle_data");
  decltype(&::uchardet_data_end) data_end = library.function("uchardet_data_end");
  decltype(&::uchardet_get_charset) charset = library.function("uchardet_get_charset");
};

const Uchardet& uchardet() {
  static const Uchardet library;
  return library;
}

// utf8proc, opened when the first line that may not be in normalisation form C is read.
struct Utf8proc {
  SharedLibrary library{{"utf8proc", SELFVIEW_LIBUTF8PROC_SONAME, SELFVIEW_LIBUTF8PROC_PACKAGE,
                         "brings a text to Unicode normalisation form C"}};
  decltype(&::utf8proc_map) map = library.function("utf8proc_map");
};

const Utf8proc& utf8proc() {
  static const Utf8proc library;
  return library;
}

// How many bytes the bytes start with that are ASCII, read 16 at a time where the processor has
// SSE2, else a machine word at a time: nearly all of most texts, which the readings below pass
// over without decoding them.
std::size_t ascii_run(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
#if defined(__SSE2__)
  constexpr std::size_t kBlock = sizeof(__m128i);
  const auto block = [&](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
  };
  // Four blocks at once, as long as they are all ASCII; then block by block.
  for (; i + 4 * kBlock <= bytes.size(); i += 4 * kBlock) {
    const __m128i any = _mm_or_si128(_mm_or_si128(block(i), block(i + kBlock)),
                                     _mm_or_si128(block(i + 2 * kBlock), block(i + 3 * kBlock)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
  for (; i + kBlock <= bytes.size(); i += kBlock) {
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(block(i)));
    if (high != 0) return i + static_cast<std::size_t>(std::countr_zero(high));
  }
#else
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  for (; i + sizeof(std::uint64_t) <= bytes.size(); i += sizeof(std::uint64_t)) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
#endif
  while (i < bytes.size() && bytes[i] < 0x80)
    ++i;
  return i;
}

// Ranges of characters each of which composes with nothing (see composes_with_nothing): Latin
// to the spacing modifier letters; general punctuation to the currency signs; the arrows and
// mathematical operators; box drawing to the dingbats.
struct CodePointRange {
  char32_t first, last;
};
constexpr CodePointRange kComposingWithNothing[] = {
    {0x0000, 0x02FF}, {0x2010, 0x20CF}, {0x2190, 0x22FF}, {0x2500, 0x27BF}};

constexpr std::uint8_t kLf = '\n';
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
/// The encoding that --from names first, before the comma, to read UTF-8 where it is valid.
constexpr std::string_view kUtf8Names[] = {"utf-8", "utf8"};
/// uchardet's name for Latin-1, which windows-1252 reads the same but for 0x80 to 0x9F, where
/// windows-1252 has the curly quotes and dashes that such texts hold and Latin-1 controls.
constexpr std::string_view kLatin1 = "ISO-8859-1";
constexpr std::string_view kWindows1252 = "WINDOWS-1252";

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The line (from 1) and column (in UTF-8 characters, from 1) just after the UTF-8 text so far.
ImportError place_after(std::string_view utf8, std::string message) {
  const auto last_lf = utf8.rfind('\n');
  const std::string_view line = utf8.substr(last_lf == std::string::npos ? 0 : last_lf + 1);
  const auto column = 1 + static_cast<std::size_t>(std::count_if(
                              line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  const auto lines = static_cast<std::size_t>(std::count(utf8.begin(), utf8.end(), '\n'));
  return {lines + 1, column, std::move(message)};
}

// An iconv converter to UTF-8, closed when it goes.
class Converter {
 public:
  explicit Converter(const std::string& from) : cd_(iconv_open("UTF-8", from.c_str())) {}
  ~Converter() {
    if (cd_ != kNoConverter) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != kNoConverter; }

  /// Appends the bytes converted to out; on failure, how many bytes were read and why.
  struct Failure {
    std::size_t consumed;
    bool ends_inside;
  };
  std::optional<Failure> convert(std::span<const std::uint8_t> in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in_at = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
    std::size_t in_left = in.size();
    std::array<char, 1 << 14> chunk;
    while (in_left > 0) {
      char* out_at = chunk.data();
      std::size_t out_left = chunk.size();
      const std::size_t done = iconv(cd_, &in_at, &in_left, &out_at, &out_left);
      const int failure = errno;
      out.append(chunk.data(), out_at);
      if (done != static_cast<std::size_t>(-1) || failure == E2BIG) continue;
      return Failure{in.size() - in_left, failure == EINVAL};
    }
    // The shift state's end, for the stateful encodings.
    char* out_at = chunk.data();
    std::size_t out_left = chunk.size();
    iconv(cd_, nullptr, nullptr, &out_at, &out_left);
    out.append(chunk.data(), out_at);
    return std::nullopt;
  }

 private:
  iconv_t cd_;
};

std::string unknown_encoding(const std::string& name) {
  return "iconv knows no encoding '" + name + "' (iconv -l lists those it knows)";
}

// The whole text converted from the named encoding; the bytes start at file offset `offset`
// (after a byte order mark).
DecodedText convert_whole(std::span<const std::uint8_t> bytes, const std::string& from,
                          std::string_view what, std::size_t offset = 0) {
  Converter converter(from);
  if (!converter.ok()) return {{}, ImportError{1, 1, unknown_encoding(from)}};
  std::string utf8;
  utf8.reserve(bytes.size());
  if (const auto failure = converter.convert(bytes, utf8)) {
    return {{},
            place_after(utf8,
                        "this is not a valid " + std::string(what) + " text: " +
                            (failure->ends_inside ? std::string("it ends inside a character")
                                                  : "the bytes at file offset " +
                                                        std::to_string(offset + failure->consumed) +
                                                        " encode no character"))};
  }
  return {{utf8.begin(), utf8.end()}, std::nullopt};
}

// UTF-8 where the bytes are valid UTF-8, `other` for each run of bytes that is not.
DecodedText convert_mixed(std::span<const std::uint8_t> bytes, const std::string& other) {
  Converter converter(other);
  if (!converter.ok()) return {{}, ImportError{1, 1, unknown_encoding(other)}};
  std::string utf8;
  utf8.reserve(bytes.size() + bytes.size() / 8);
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] < 0x80) {
      utf8 += static_cast<char>(bytes[i++]);
      continue;
    }
    const cp437::Utf8Char c = cp437::decode_utf8(bytes.subspan(i));
    if (c.status == cp437::Utf8Status::ok) {
      utf8.append(reinterpret_cast<const char*>(bytes.data() + i), c.length);
      i += c.length;
      continue;
    }
    std::size_t end = i + 1;
    while (end < bytes.size() && bytes[end] >= 0x80 &&
           cp437::decode_utf8(bytes.subspan(end)).status != cp437::Utf8Status::ok)
      ++end;
    const std::size_t before = utf8.size();
    if (converter.convert(bytes.subspan(i, end - i), utf8)) {
      utf8.resize(before);
      return {{},
              place_after(utf8, "byte " + hex(bytes[i], 2) +
                                    " is neither UTF-8 nor a character of " + other)};
    }
    i = end;
  }
  return {{utf8.begin(), utf8.end()}, std::nullopt};
}

struct WideEncoding {
  std::string_view mark;
  const char* name;
};
// UTF-32 first: its little-endian mark begins with that of UTF-16.
constexpr WideEncoding kWideEncodings[] = {
    {{"\xFF\xFE\0\0", 4}, "UTF-32LE"},
    {{"\0\0\xFE\xFF", 4}, "UTF-32BE"},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
};

const WideEncoding* wide_encoding(std::span<const std::uint8_t> input) {
  for (const WideEncoding& e : kWideEncodings) {
    if (input.size() >= e.mark.size() &&
        std::equal(e.mark.begin(), e.mark.end(), input.begin(),
                   [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; })) {
      return &e;
    }
  }
  return nullptr;
}

// What the UTF-8 check of a text found: its first invalid byte, the lines that hold one, and
// whether the valid lines hold UTF-8 beyond ASCII (then the text is UTF-8 with a few lines in
// another encoding, and must not be converted as a whole).
struct Utf8Survey {
  std::optional<ImportError> first;
  std::size_t bad_lines = 0;
  bool valid_beyond_ascii = false;
  /// The bytes of the lines that are not UTF-8, for the guess of their encoding.
  std::vector<std::uint8_t> bad_bytes;
};

Utf8Survey survey_utf8(std::span<const std::uint8_t> bytes) {
  Utf8Survey survey;
  std::size_t line = 1;
  for (std::size_t start = 0; start < bytes.size(); ++line) {
    const auto lf = std::find(bytes.begin() + static_cast<long>(start), bytes.end(), kLf);
    const std::size_t end = static_cast<std::size_t>(lf - bytes.begin());
    bool bad = false;
    bool beyond_ascii = false;
    std::size_t column = 1;
    for (std::size_t i = start; i < end; ++column) {
      if (bytes[i] < 0x80) {
        ++i;
        continue;
      }
      const cp437::Utf8Char c = cp437::decode_utf8(bytes.subspan(i, end - i));
      if (c.status == cp437::Utf8Status::ok) {
        beyond_ascii = true;
        i += c.length;
        continue;
      }
      if (!bad && !survey.first) {
        survey.first = ImportError{line, column, "byte " + hex(bytes[i], 2)};
      }
      bad = true;
      i += std::max<std::size_t>(c.length, 1);
    }
    if (bad) {
      ++survey.bad_lines;
      survey.bad_bytes.insert(survey.bad_bytes.end(), bytes.begin() + static_cast<long>(start),
                              bytes.begin() + static_cast<long>(std::min(end + 1, bytes.size())));
    } else if (beyond_ascii) {
      survey.valid_beyond_ascii = true;
    }
    start = end + 1;
  }
  return survey;
}

// The refusal of a text that is not UTF-8, with the option that reads it.
ImportError not_utf8(const std::vector<std::uint8_t>& bytes) {
  const Utf8Survey survey = survey_utf8(bytes);
  ImportError error = *survey.first;
  const std::string byte = error.message;
  std::string guess = guess_encoding(survey.valid_beyond_ascii ? survey.bad_bytes : bytes);
  if (lower(guess) == "utf-8" || lower(guess) == "ascii") guess.clear();
  const std::string shown = guess == kLatin1 ? guess + " (windows-1252)" : guess;
  const std::string lines =
      std::to_string(survey.bad_lines) + (survey.bad_lines == 1 ? " line" : " lines");
  // Without uchardet there is no guess, and the refusal says what would give one.
  const auto& no_guess = uchardet().library.missing();
  const std::string why_no_guess = no_guess ? "; " + *no_guess : "";
  if (survey.valid_beyond_ascii) {
    const std::string other =
        guess.empty() ? "ENCODING" : lower(guess == kLatin1 ? kWindows1252 : guess);
    error.message = "this text is UTF-8 but for " + lines + ", the first of them here (" + byte +
                    ")" + (guess.empty() ? "" : "; they look like " + shown) + ": --from utf-8," +
                    other + " reads the UTF-8 as it is and only the bytes that are not UTF-8 as " +
                    (guess.empty() ? "the encoding named second" : other) + why_no_guess;
    return error;
  }
  std::string advice;
  if (!guess.empty()) {
    advice = "; it looks like " + shown + ": use --from " +
             std::string(guess == kLatin1 ? kWindows1252 : guess);
  } else {
    advice = "; name its encoding with --from ENCODING (iconv -l lists them)";
  }
  error.message = "this text is not UTF-8 (here is " + byte + ")" + advice +
                  ", or --cp437 for a DOS text in code page 437" + why_no_guess;
  return error;
}

// Whether the line is in normalisation form C already, as nearly every line is: every character
// of it composes with nothing.
bool plainly_composed(std::span<const std::uint8_t> line) {
  for (std::size_t i = 0; i < line.size();) {
    i += ascii_run(line.subspan(i));
    if (i == line.size()) break;
    const cp437::Utf8Char c = cp437::decode_utf8(line.subspan(i));
    if (c.status != cp437::Utf8Status::ok || !composes_with_nothing(c.code_point)) return false;
    i += c.length;
  }
  return true;
}

// Valid UTF-8 brought to normalisation form C, a line at a time (a line in form C already is
// copied as it is, without utf8proc), so that no more than a line is ever held in utf8proc's
// wide form.
DecodedText normalised(std::vector<std::uint8_t> utf8) {
  if (plainly_composed(utf8)) return {std::move(utf8), std::nullopt};
  std::vector<std::uint8_t> out;
  out.reserve(utf8.size());
  std::size_t line_number = 1;
  for (std::size_t start = 0; start < utf8.size(); ++line_number) {
    const auto lf = std::find(utf8.begin() + static_cast<long>(start), utf8.end(), kLf);
    const std::size_t end = std::min(static_cast<std::size_t>(lf - utf8.begin()) + 1, utf8.size());
    const auto line = std::span(utf8).subspan(start, end - start);
    start = end;
    if (plainly_composed(line)) {
      out.insert(out.end(), line.begin(), line.end());
      continue;
    }
    if (const auto& missing = utf8proc().library.missing()) {
      return {{}, ImportError{line_number, 1, *missing}};
    }
    utf8proc_uint8_t* composed = nullptr;
    const utf8proc_ssize_t length =
        utf8proc().map(line.data(), static_cast<utf8proc_ssize_t>(line.size()), &composed,
                       static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (length >= 0) {
      out.insert(out.end(), composed, composed + length);
    } else {
      out.insert(out.end(), line.begin(), line.end());
    }
    std::free(composed);
  }
  return {std::move(out), std::nullopt};
}

}  // namespace

bool valid_utf8(std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    i += ascii_run(bytes.subspan(i));
    if (i == bytes.size()) break;
    const cp437::Utf8Char c = cp437::decode_utf8(bytes.subspan(i));
    if (c.status != cp437::Utf8Status::ok) return false;
    i += c.length;
  }
  return true;
}

std::string guess_encoding(const std::vector<std::uint8_t>& bytes) {
  const Uchardet& library = uchardet();
  if (library.library.missing()) return {};
  const std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(library.destroy)> detector(
      library.create(), library.destroy);
  if (!detector) return {};
  if (library.handle_data(detector.get(), reinterpret_cast<const char*>(bytes.data()),
                          bytes.size()) != 0)
    return {};
  library.data_end(detector.get());
  const char* name = library.charset(detector.get());
  return name ? name : "";
}

bool composes_with_nothing(char32_t c) {
  return std::any_of(
             std::begin(kComposingWithNothing), std::end(kComposingWithNothing),
             [c](const CodePointRange& range) { return c >= range.first && c <= range.last; }) ||
         cp437::from_unicode(c).has_value();
}

DecodedText decode_text(std::vector<std::uint8_t> bytes, const DecodeOptions& options) {
  if (options.cp437) return {std::move(bytes), std::nullopt};
  DecodedText decoded;
  if (options.from) {
    const std::string from = *options.from;
    const auto comma = from.find(',');
    const std::string first = lower(from.substr(0, comma));
    if (comma != std::string::npos) {
      if (std::find(std::begin(kUtf8Names), std::end(kUtf8Names), first) == std::end(kUtf8Names)) {
        return {{},
                ImportError{1, 1,
                            "--from takes one encoding, or utf-8 and a second encoding "
                            "(utf-8,windows-1252), not '" +
                                from + "'"}};
      }
      decoded = convert_mixed(bytes, from.substr(comma + 1));
    } else {
      decoded = convert_whole(bytes, from, from);
    }
  } else if (const WideEncoding* wide = wide_encoding(bytes)) {
    decoded = convert_whole(std::span(bytes).subspan(wide->mark.size()), wide->name,
                            std::string(wide->name) + " (it starts with its byte order mark)",
                            wide->mark.size());
  } else if (!valid_utf8(bytes)) {
    return {{}, not_utf8(bytes)};
  } else {
    decoded.text = std::move(bytes);
  }
  if (decoded.error) return decoded;
  return normalised(std::move(decoded.text));
}

}  // namespace selfview::reading
