// The grammar of the text's inline markup, in one place: what the bytes at a position of a line
// are, how many of them one reading takes and how many columns they show. The drawer, the text
// import (which counts shown columns for its tab stops), check and the bookmark scan all read the
// text through classify_markup, so none of them can drift from the others.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image/text_bytes.h"

namespace selfview {

enum class MarkupKind : std::uint8_t {
  line_end,         ///< CR or LF (taken, so no reading stands still), or the end of the bytes
  plain,            ///< a byte that is no tilde: shown as itself
  colour_code,      ///< a tilde and two hexadecimal digits: sets the attribute, shows nothing
  literal_tilde,    ///< two tildes: show one tilde
  bookmark_marker,  ///< a tilde, a number sign and the byte that names it: shows nothing
  stray_tilde,      ///< a tilde that opens no markup: shown; the byte after it is read afresh
  lost_tilde,       ///< a tilde before a single hexadecimal digit: vanishes; the digit is next
};

/// A colour code and a named bookmark marker each take three bytes.
inline constexpr std::size_t kMarkupLength = 3;

/// One reading of the bytes at a position.
struct Markup {
  MarkupKind kind;
  /// The bytes this reading takes; the next reading starts after them.
  std::size_t taken;
  /// The columns it shows, 0 or 1. What shows is the byte at the position itself (for a
  /// literal tilde, its first tilde).
  std::size_t shown;
  /// A colour code's attribute (background digit × 16 + foreground digit), a bookmark marker's
  /// name; 0 otherwise.
  std::uint8_t value = 0;

  friend constexpr bool operator==(const Markup&, const Markup&) = default;
};

/// Reads the markup at text[at]. The reading never looks past the end of `text`, which ends the
/// line as a CR would: a bookmark marker whose name would lie past it takes what there is
/// (fewer than kMarkupLength bytes) and has no name. Always inlined: its readers call it for
/// every tilde of a text, and a call would cost them about as much as the reading.
[[gnu::always_inline]] constexpr Markup classify_markup(std::span<const std::uint8_t> text,
                                                        std::size_t at) {
  using text_bytes::hex_digit_value;
  if (at >= text.size()) return {MarkupKind::line_end, 0, 0};
  if (text_bytes::is_line_end(text[at])) return {MarkupKind::line_end, 1, 0};
  if (text[at] != text_bytes::kTilde) return {MarkupKind::plain, 1, 1};
  if (at + 1 == text.size()) return {MarkupKind::stray_tilde, 1, 1};
  const std::uint8_t next = text[at + 1];
  if (next == text_bytes::kTilde) return {MarkupKind::literal_tilde, 2, 1};
  if (next == text_bytes::kNumberSign) {
    // The name is whatever byte follows, a line end included.
    if (at + 2 == text.size()) return {MarkupKind::bookmark_marker, 2, 0};
    return {MarkupKind::bookmark_marker, kMarkupLength, 0, text[at + 2]};
  }
  const int background = hex_digit_value(next);
  if (background < 0) return {MarkupKind::stray_tilde, 1, 1};
  const int foreground = at + 2 < text.size() ? hex_digit_value(text[at + 2]) : -1;
  if (foreground < 0) return {MarkupKind::lost_tilde, 1, 0};
  return {MarkupKind::colour_code, kMarkupLength, 0,
          static_cast<std::uint8_t>(background * 16 + foreground)};
}

/// A colour code read by table, as classify_markup reads it: for each byte b, `background[b]` is
/// the attribute of the colour code with background digit b and foreground digit "0", and
/// `foreground[b]` that of background digit "0" and foreground digit b; kNoColour where b is no
/// digit. So background[x] | foreground[y] is below kNoColour exactly when a tilde, x and y make
/// a colour code, and is then its attribute: for the drawer, where colour codes are frequent.
/// The entries are 32-bit so that the drawer's or and compare need no widening.
struct ColourDigits {
  static constexpr std::uint32_t kNoColour = 0x100;
  std::array<std::uint32_t, 256> background{};
  std::array<std::uint32_t, 256> foreground{};
};

inline constexpr ColourDigits kColourDigits = [] {
  ColourDigits t;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const auto attribute = [](std::uint8_t first, std::uint8_t second) -> std::uint32_t {
      const std::uint8_t code[] = {text_bytes::kTilde, first, second};
      const Markup m = classify_markup(code, 0);
      return m.kind == MarkupKind::colour_code ? m.value : ColourDigits::kNoColour;
    };
    t.background[static_cast<std::size_t>(b)] = attribute(byte, '0');
    t.foreground[static_cast<std::size_t>(b)] = attribute('0', byte);
  }
  return t;
}();

/// What a tilde that opens no colour code reads as, by table: for each byte b, `after[b]` is the
/// reading of a tilde followed by b when the two bytes after the tilde are no colour code's
/// digits (a literal tilde, a bookmark marker, a stray tilde or a lost tilde), so long as the
/// text holds a byte after b. Whether it shows and how many bytes it takes depend on b alone,
/// which markup_test.cc checks over every pair of bytes. For the drawer, which reads the
/// commonest markup by table.
struct TildeReadings {
  struct Reading {
    std::uint8_t taken = 0;
    std::uint8_t shown = 0;
  };
  std::array<Reading, 256> after{};
};

/// A byte that is no hexadecimal digit: what kTildeReadings takes for the second byte after the
/// tilde.
inline constexpr std::uint8_t kNoDigit = 'g';

inline constexpr TildeReadings kTildeReadings = [] {
  TildeReadings t;
  for (int b = 0; b < 256; ++b) {
    const std::uint8_t code[] = {text_bytes::kTilde, static_cast<std::uint8_t>(b), kNoDigit};
    const Markup m = classify_markup(code, 0);
    t.after[static_cast<std::size_t>(b)] = {static_cast<std::uint8_t>(m.taken),
                                            static_cast<std::uint8_t>(m.shown)};
  }
  return t;
}();

/// The bytes that end a run of plain text: the line ends, and the tilde that opens markup. Every
/// other byte reads as plain, shown as itself, so a reader's fast path (the drawer, check, the
/// bookmark scan) may take a run of them whole without classify_markup. The grammar is held to
/// this below.
inline constexpr std::array<std::uint8_t, 3> kPlainRunEnds{text_bytes::kCr, text_bytes::kLf,
                                                           text_bytes::kTilde};

/// For each byte, whether it is one of kPlainRunEnds: a look-up, as a reader asks it of every
/// byte of a text.
inline constexpr std::array<bool, 256> kEndsPlainRun = [] {
  std::array<bool, 256> ends{};
  for (const std::uint8_t end : kPlainRunEnds)
    ends[end] = true;
  return ends;
}();

constexpr bool ends_plain_run(std::uint8_t b) {
  return kEndsPlainRun[b];
}

/// Where the run of plain bytes from text[from] ends: at the first byte at or after it that
/// ends_plain_run, or at the end of the text (from is at most its size). Read 16 bytes at a
/// time where the machine can (the last of them with the 16 that end the text), as nearly all
/// of a text is plain.
inline std::size_t plain_run_end(std::span<const std::uint8_t> text, std::size_t from) {
  std::size_t i = from;
#if defined(__SSE2__)
  constexpr std::size_t kBlock = sizeof(__m128i);
  if (text.size() >= kBlock) {
    static_assert(kPlainRunEnds.size() == 3);
    const auto ends_in = [](const std::uint8_t* at) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const auto equal = [&](std::uint8_t end) {
        return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(end)));
      };
      return static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_or_si128(equal(kPlainRunEnds[0]), equal(kPlainRunEnds[1])),
                       equal(kPlainRunEnds[2]))));
    };
    for (; i + kBlock <= text.size(); i += kBlock) {
      if (const unsigned ends = ends_in(text.data() + i); ends != 0)
        return i + static_cast<std::size_t>(std::countr_zero(ends));
    }
    if (i == text.size()) return i;
    const unsigned ends =
        ends_in(text.data() + text.size() - kBlock) >> (kBlock - (text.size() - i));
    return ends != 0 ? i + static_cast<std::size_t>(std::countr_zero(ends)) : text.size();
  }
#endif
  while (i < text.size() && !ends_plain_run(text[i]))
    ++i;
  return i;
}

/// The two bytes that open a bookmark marker; the byte after them names it.
inline constexpr std::array<std::uint8_t, 2> kMarkerOpening{text_bytes::kTilde,
                                                            text_bytes::kNumberSign};

/// A run of tildes reads in pairs from where the reading meets it, each pair one literal tilde:
/// the tilde after `tildes_before` tildes of its run opens markup of its own when their number
/// is even. A search that looks for markup from the middle of a line relies on this.
constexpr bool tilde_opens_markup(std::size_t tildes_before) {
  return tildes_before % 2 == 0;
}

namespace markup_grammar_checks {

/// Whether classify_markup reads exactly the bytes outside kPlainRunEnds as plain.
constexpr bool plain_run_ends_match() {
  for (int b = 0; b < 256; ++b) {
    const std::array<std::uint8_t, kMarkupLength> bytes{static_cast<std::uint8_t>(b), '0', '0'};
    const bool plain = classify_markup(bytes, 0).kind == MarkupKind::plain;
    if (plain == ends_plain_run(static_cast<std::uint8_t>(b))) return false;
  }
  return true;
}

/// Whether, in a line of `run` tildes before a number sign and a digit, the reading from the
/// line's start takes the last tilde as a bookmark marker exactly when tilde_opens_markup says.
constexpr bool tilde_pairs_match(std::size_t run) {
  std::array<std::uint8_t, 8> bytes{};
  for (std::size_t k = 0; k < run; ++k)
    bytes[k] = kMarkerOpening[0];
  bytes[run] = kMarkerOpening[1];
  bytes[run + 1] = '1';
  const std::span<const std::uint8_t> line(bytes.data(), run + 2);
  std::size_t at = 0;
  while (at + 1 < run)
    at += classify_markup(line, at).taken;
  const bool marker =
      at + 1 == run && classify_markup(line, at).kind == MarkupKind::bookmark_marker;
  return marker == tilde_opens_markup(run - 1);
}

static_assert(plain_run_ends_match(), "kPlainRunEnds must be the bytes that end a plain run");
static_assert(tilde_pairs_match(1) && tilde_pairs_match(2) && tilde_pairs_match(3) &&
                  tilde_pairs_match(4) && tilde_pairs_match(5),
              "tilde_opens_markup must read a run of tildes as classify_markup does");

}  // namespace markup_grammar_checks

}  // namespace selfview
