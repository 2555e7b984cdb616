#include "image/transliteration.h"

#include <iconv.h>
#include <locale.h>

#include <array>

#include "image/cp437.h"

namespace selfview {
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

}  // namespace selfview
