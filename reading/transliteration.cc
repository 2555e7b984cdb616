#include "reading/transliteration.h"

#include <iconv.h>
#include <locale.h>

#include <array>
#include <cerrno>
#include <memory>

#include "image/cp437.h"

namespace selfview::reading {
namespace {

constexpr std::uint8_t kUnknown = '?';
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kDel = 0x7F;
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// glibc builds C.UTF-8 in since 2.35, so this locale is always there; its transliteration table
// is the one glibc's locales share (locales/translit_combining and friends).
locale_t fixed_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t{});
  return locale;
}

// Makes the fixed locale the calling thread's for the scope, since iconv's //TRANSLIT reads the
// thread's LC_CTYPE when it converts.
class LocaleScope {
 public:
  LocaleScope() : old_(fixed_locale() ? uselocale(fixed_locale()) : locale_t{}) {}
  ~LocaleScope() {
    if (old_) uselocale(old_);
  }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

 private:
  locale_t old_;
};

}  // namespace

Transliterator::Transliterator() : converter_(kNoConverter) {
  const LocaleScope locale;
  converter_ = iconv_open("IBM437//TRANSLIT", "UTF-8");
}

Transliterator::~Transliterator() {
  if (converter_ != kNoConverter) iconv_close(converter_);
}

std::vector<std::uint8_t> Transliterator::replace(char32_t c) {
  if (converter_ == kNoConverter) return {kUnknown};
  std::string in;
  cp437::append_utf8(in, c);
  // The longest replacement in glibc's tables is a few characters ("(TM)", " 1/2 ").
  std::array<char, 32> out{};
  char* in_at = in.data();
  std::size_t in_left = in.size();
  char* out_at = out.data();
  std::size_t out_left = out.size();
  const LocaleScope locale;
  iconv(converter_, nullptr, nullptr, nullptr, nullptr);
  const std::size_t converted = iconv(converter_, &in_at, &in_left, &out_at, &out_left);
  if (converted == static_cast<std::size_t>(-1) || in_left != 0) return {kUnknown};
  std::vector<std::uint8_t> replacement(out.data(), out_at);
  for (std::uint8_t& b : replacement) {
    if (b < kFirstPrintable || b == kDel) b = kUnknown;
  }
  return replacement;
}

std::string ascii_transliteration(std::string_view utf8) {
  const LocaleScope locale;
  const iconv_t converter = iconv_open("ASCII//TRANSLIT", "UTF-8");
  if (converter == kNoConverter) return std::string(utf8.size(), static_cast<char>(kUnknown));
  std::string in(utf8);
  std::string out;
  char* in_at = in.data();
  std::size_t in_left = in.size();
  std::array<char, 256> chunk;
  while (in_left > 0) {
    char* out_at = chunk.data();
    std::size_t out_left = chunk.size();
    const std::size_t done = iconv(converter, &in_at, &in_left, &out_at, &out_left);
    out.append(chunk.data(), out_at);
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A byte that is not UTF-8, or a character glibc cannot write at all.
      out += static_cast<char>(kUnknown);
      ++in_at, --in_left;
    }
  }
  iconv_close(converter);
  return out;
}

Transliteration glibc_transliteration() {
  // The converter is opened when the first character needs it: most texts need none.
  auto transliterator = std::make_shared<std::optional<Transliterator>>();
  return [transliterator](char32_t c) -> std::optional<std::vector<std::uint8_t>> {
    if (!*transliterator) transliterator->emplace();
    std::vector<std::uint8_t> bytes = (*transliterator)->replace(c);
    if (bytes.size() == 1 && bytes[0] == kUnknown && c != kUnknown) return std::nullopt;
    return bytes;
  };
}

}  // namespace selfview::reading
