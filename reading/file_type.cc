#include "reading/file_type.h"

#include <magic.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <string_view>

#include "loading/shared_library.h"
#include "reading/encoding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace selfview::reading {
namespace {

// libmagic, opened when the first file that is not plainly a text is read.
struct Libmagic {
  SharedLibrary library{{"libmagic", SELFVIEW_LIBMAGIC_SONAME, SELFVIEW_LIBMAGIC_PACKAGE,
                         "tells what a file that is no text is"}};
  decltype(&::magic_open) open = library.function("magic_open");
  decltype(&::magic_load) load = library.function("magic_load");
  decltype(&::magic_close) close = library.function("magic_close");
  decltype(&::magic_buffer) buffer = library.function("magic_buffer");
  decltype(&::magic_descriptor) descriptor = library.function("magic_descriptor");
};

const Libmagic& libmagic() {
  static const Libmagic library;
  return library;
}

constexpr std::string_view kUnknownKind = "binary data";
/// What libmagic calls bytes it finds binary but knows nothing more of.
constexpr std::string_view kUnknownMime = "application/octet-stream";
constexpr std::string_view kBinaryEncoding = "binary";
constexpr std::string_view kDataSuffix = " data";

// A libmagic cookie for one question, opened with the flags asked and its default database;
// libmagic is loaded.
class Magic {
 public:
  explicit Magic(int flags) : cookie_(libmagic().open(flags | MAGIC_NO_CHECK_COMPRESS)) {
    if (cookie_ && libmagic().load(cookie_, nullptr) != 0) {
      libmagic().close(cookie_);
      cookie_ = nullptr;
    }
  }
  ~Magic() {
    if (cookie_) libmagic().close(cookie_);
  }
  Magic(const Magic&) = delete;
  Magic& operator=(const Magic&) = delete;

  /// libmagic's answer for the bytes, or "" when it has none.
  std::string ask(std::span<const std::uint8_t> bytes) const {
    if (!cookie_) return {};
    const char* answer = libmagic().buffer(cookie_, bytes.data(), bytes.size());
    return answer ? answer : "";
  }

  /// The same, the bytes given as a file: libmagic then reads an ELF program's sections too,
  /// which tell a position-independent executable from a shared library.
  std::string ask_as_file(std::span<const std::uint8_t> bytes) const {
    const int fd = ::memfd_create("selfview-input", MFD_CLOEXEC);
    if (fd < 0) return ask(bytes);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    const char* answer = done == bytes.size() && ::lseek(fd, 0, SEEK_SET) == 0 && cookie_
                             ? libmagic().descriptor(cookie_, fd)
                             : nullptr;
    std::string result = answer ? answer : "";
    ::close(fd);
    return result.empty() ? ask(bytes) : result;
  }

 private:
  magic_t cookie_;
};

// The control bytes that libmagic's own test of text takes as text: BEL, BS, TAB, LF, VT, FF,
// CR and ESC.
constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kEscape = 0x1B;
constexpr bool text_control(std::uint8_t b) {
  return (b >= kBell && b <= kCarriageReturn) || b == kEscape;
}

// Whether the bytes are plainly a text: valid UTF-8 whose only control bytes are those above
// (and no DEL). libmagic calls such bytes text too, but only after it has compiled its whole
// database of file kinds, some fifty million instructions; so the everyday text is not asked
// about.
bool plainly_text(std::span<const std::uint8_t> bytes) {
  constexpr std::uint8_t kFirstPrintable = 0x20;
  constexpr std::uint8_t kDelete = 0x7F;
  const auto odd = [](std::uint8_t b) {
    return (b < kFirstPrintable && !text_control(b)) || b == kDelete;
  };
  // 16 bytes at a time where the processor has SSE2, each block's odd bytes found at once.
  std::size_t i = 0;
#if defined(__SSE2__)
  constexpr std::size_t kBlock = sizeof(__m128i);
  const auto byte = [](std::uint8_t b) { return _mm_set1_epi8(static_cast<char>(b)); };
  // Whether each byte is at most `last`, unsigned.
  const auto at_most = [](__m128i block, __m128i last) {
    return _mm_cmpeq_epi8(_mm_min_epu8(block, last), block);
  };
  const __m128i last_control = byte(kFirstPrintable - 1);
  const __m128i first_text_control = byte(kBell);
  const __m128i text_control_span = byte(kCarriageReturn - kBell);
  const __m128i escape = byte(kEscape);
  const __m128i del = byte(kDelete);
  for (; i + kBlock <= bytes.size(); i += kBlock) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    const __m128i text_controls =
        _mm_or_si128(at_most(_mm_sub_epi8(block, first_text_control), text_control_span),
                     _mm_cmpeq_epi8(block, escape));
    const __m128i odd_bytes = _mm_or_si128(
        _mm_andnot_si128(text_controls, at_most(block, last_control)), _mm_cmpeq_epi8(block, del));
    if (_mm_movemask_epi8(odd_bytes) != 0) return false;
  }
#endif
  return std::none_of(bytes.begin() + static_cast<long>(i), bytes.end(), odd) && valid_utf8(bytes);
}

// "an" before a word that is said starting with a vowel: one that starts with a vowel, or a
// word in capitals whose first letter's name does ("an ELF", "an MS-DOS", "an SQLite").
std::string with_article(const std::string& kind) {
  const auto space = kind.find(' ');
  const std::string_view word = std::string_view(kind).substr(0, space);
  const bool capitals = word.size() > 1 && std::isupper(static_cast<unsigned char>(word[1])) != 0;
  const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(kind[0])));
  const std::string_view vowel_sounds = capitals ? "AEFHILMNORSX" : "AEIOU";
  return (vowel_sounds.find(first) != std::string_view::npos ? "an " : "a ") + kind;
}

}  // namespace

std::string description(std::span<const std::uint8_t> bytes) {
  if (libmagic().library.missing()) return std::string(kUnknownKind);
  std::string kind = Magic(MAGIC_NONE).ask_as_file(bytes);
  kind = kind.substr(0, kind.find(','));
  if (kind.ends_with(kDataSuffix)) kind.resize(kind.size() - kDataSuffix.size());
  if (kind.empty() || kind == "data") return std::string(kUnknownKind);
  return with_article(kind);
}

TextCheck not_a_text(std::span<const std::uint8_t> bytes, bool any_byte) {
  if (bytes.empty() || plainly_text(bytes)) return {};
  if (const auto& missing = libmagic().library.missing()) return {std::nullopt, missing};
  const std::string mime = Magic(MAGIC_MIME_TYPE | MAGIC_MIME_ENCODING).ask(bytes);
  // "TYPE; charset=ENCODING"
  const auto charset = mime.find("charset=");
  const std::string_view encoding =
      charset == std::string::npos ? "" : std::string_view(mime).substr(charset + 8);
  const std::string_view type = std::string_view(mime).substr(0, mime.find(';'));
  const bool has_nul = std::find(bytes.begin(), bytes.end(), 0) != bytes.end();
  // A text with a few odd control bytes is binary to libmagic, but of no kind it knows; so is a
  // UTF-16 text without its byte order mark, read with --from.
  if (encoding != kBinaryEncoding) return {};
  if (type != kUnknownMime || (!any_byte && has_nul)) return {description(bytes), std::nullopt};
  return {};
}

}  // namespace selfview::reading
