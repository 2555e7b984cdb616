// Reading a range of the text in one pass, for the two searches that examine lines in the order
// of search_lines: the text search and the bookmark scan. Each looks for the places that a short
// test of a few bytes picks out (the first two bytes of the search text; a tilde, number sign
// and digit), 16 places at a time where the processor has SSE2, and tests each such place in
// full.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "image/image_map.h"
#include "image/program_segment.h"
#include "image/text_bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace selfview {

/// A line whose test succeeded, and the position the test found there.
struct LineMatch {
  int line;
  Address at;
  bool operator==(const LineMatch&) const = default;
};

namespace line_scan {

#if defined(__SSE2__)
inline constexpr std::size_t kBlock = 16;

/// The 16 bytes from `at`.
inline __m128i load(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

/// The places among the 16 from `at` that hold `value`, as bits.
inline unsigned places_of(const std::uint8_t* at, std::uint8_t value) {
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(load(at), _mm_set1_epi8(static_cast<char>(value)))));
}
#endif

}  // namespace line_scan

/// Where a search stops reading from p: the first CR at or after p, or the end of the text when
/// no CR comes before it. For a p outside the text, p itself, so nothing is read.
inline Address search_stop(const ProgramSegment& segment, Address p) {
  const Address end = segment.text_end();
  if (p < image_map::kTextStart || p >= end) return p;
  const std::uint8_t* bytes = segment.bytes().data();
  const void* cr = std::memchr(bytes + p, text_bytes::kCr, static_cast<std::size_t>(end - p));
  return cr ? static_cast<Address>(static_cast<const std::uint8_t*>(cr) - bytes) : end;
}

/// The first place in the text from `from` up to, not including, `stop` where `finder` finds
/// something, and what it found there. Reads no byte outside the text, nor at or past `stop`.
///
/// The Finder says where to look and what a place yields:
///   kReach                            how many bytes after a place its short test reads;
///   picks(bytes, q, stop)             whether place q passes the short test (reading no byte
///                                     at or past stop);
///   block(bytes + q)                  with SSE2: the places q to q + 15 that pass it, as bits;
///   result(bytes, q, from, stop)      at a place that passed: the position found, or nothing.
template <typename Finder>
std::optional<Address> scan_text(const ProgramSegment& segment, Address from, Address stop,
                                 const Finder& finder) {
  if (from < image_map::kTextStart || stop > segment.text_end()) return std::nullopt;
  const std::uint8_t* bytes = segment.bytes().data();
  std::size_t q = from;
#if defined(__SSE2__)
  // Blocks of 16 places, as long as a block's short tests read only bytes before stop.
  for (; q + line_scan::kBlock + Finder::kReach <= stop; q += line_scan::kBlock) {
    for (unsigned places = finder.block(bytes + q); places != 0; places &= places - 1) {
      const std::size_t at = q + static_cast<std::size_t>(std::countr_zero(places));
      if (const auto found = finder.result(bytes, at, from, stop)) return found;
    }
  }
#endif
  for (; q < stop; ++q) {
    if (!finder.picks(bytes, q, stop)) continue;
    if (const auto found = finder.result(bytes, q, from, stop)) return found;
  }
  return std::nullopt;
}

/// The test of lines first to last that search_lines takes, made of a finder: line `first` from
/// `from` and the lines after it are read as one range of the text, up to the CR of line
/// `last`, and a place found there lies in the line that the LineTable says starts last at or
/// before it. Every line of a valid image ends with CR LF and no finder's find reaches across a
/// CR, so this finds what reading the lines one by one finds. An image that breaks those rules
/// is read no further than its text all the same.
template <typename Finder>
std::optional<LineMatch> find_in_lines(const ProgramSegment& segment, Address from, int first,
                                       int last, const Finder& finder) {
  const Address stop = search_stop(segment, segment.line_start(last));
  const auto found = scan_text(segment, from, stop, finder);
  if (!found) return std::nullopt;
  // The last line from `first` on whose start is at or before the place found.
  int low = first;
  int high = last;
  while (low < high) {
    const int middle = low + (high - low + 1) / 2;
    if (segment.line_start(middle) <= *found) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return LineMatch{low, *found};
}

}  // namespace selfview
