// Finding the bytes of a text that equal a value, 16 at a time where the processor has SSE2:
// the line ends of a document's text, which building, checking and cutting it look for over
// the whole text.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace selfview::byte_scan {

/// Gives `take` the offset of each byte of `bytes` that equals `value`, in order, until it
/// returns false.
template <typename Take>
void each_of(std::span<const std::uint8_t> bytes, std::uint8_t value, Take take) {
  std::size_t i = 0;
#if defined(__SSE2__)
  constexpr std::size_t kBlock = sizeof(__m128i);
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
  for (; i + kBlock <= bytes.size(); i += kBlock) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    for (auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
         found != 0; found &= found - 1) {
      if (!take(i + static_cast<std::size_t>(std::countr_zero(found)))) return;
    }
  }
#endif
  for (; i < bytes.size(); ++i) {
    if (bytes[i] == value && !take(i)) return;
  }
}

/// Gives `take` the offset of each LF of `text`, in order, and says whether every CR and every LF
/// of it stands in a CR LF pair: the line ends of a document's text, and its rule for them.
template <typename Take>
bool each_line_end(std::span<const std::uint8_t> text, Take take) {
  constexpr std::uint8_t kCr = 0x0D;
  constexpr std::uint8_t kLf = 0x0A;
  bool paired = true;
  // Whether the byte before the one read next is a CR.
  bool after_cr = false;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Four blocks of 16 at a time, their places as the bits of one word.
  constexpr std::size_t kBlock = sizeof(__m128i);
  constexpr std::size_t kStride = 4 * kBlock;
  const __m128i crs = _mm_set1_epi8(static_cast<char>(kCr));
  const __m128i lfs = _mm_set1_epi8(static_cast<char>(kLf));
  for (; i + kStride <= text.size(); i += kStride) {
    const auto* at = reinterpret_cast<const __m128i*>(text.data() + i);
    const __m128i blocks[] = {_mm_loadu_si128(at), _mm_loadu_si128(at + 1), _mm_loadu_si128(at + 2),
                              _mm_loadu_si128(at + 3)};
    const auto places = [&](__m128i wanted) {
      const auto of = [&](std::size_t k) {
        return static_cast<std::uint64_t>(
                   static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(blocks[k], wanted))))
               << (k * kBlock);
      };
      return of(0) | of(1) | of(2) | of(3);
    };
    const std::uint64_t cr = places(crs);
    std::uint64_t lf = places(lfs);
    // In pairs, the LFs stand exactly one place after the CRs.
    paired = paired && lf == ((cr << 1) | (after_cr ? 1u : 0u));
    after_cr = (cr >> (kStride - 1)) != 0;
    for (; lf != 0; lf &= lf - 1)
      take(i + static_cast<std::size_t>(std::countr_zero(lf)));
  }
#endif
  for (; i < text.size(); ++i) {
    const std::uint8_t b = text[i];
    paired = paired && after_cr == (b == kLf);
    if (b == kLf) take(i);
    after_cr = b == kCr;
  }
  return paired && !after_cr;
}

/// How many bytes of `bytes` equal `value`.
inline std::size_t count_of(std::span<const std::uint8_t> bytes, std::uint8_t value) {
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  constexpr std::size_t kBlock = sizeof(__m128i);
  // Each byte of `counts` counts its place's finds, up to the 255 blocks it can hold; then the
  // counts are summed into two 64-bit halves.
  constexpr std::size_t kMostBlocks = 255;
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
  const __m128i zero = _mm_setzero_si128();
  __m128i sums = zero;
  while (i + kBlock <= bytes.size()) {
    __m128i counts = zero;
    for (std::size_t k = 0; k < kMostBlocks && i + kBlock <= bytes.size(); ++k, i += kBlock) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(block, wanted));
    }
    sums = _mm_add_epi64(sums, _mm_sad_epu8(counts, zero));
  }
  std::uint64_t halves[2];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), sums);
  count = static_cast<std::size_t>(halves[0] + halves[1]);
#endif
  for (; i < bytes.size(); ++i)
    count += bytes[i] == value ? 1u : 0u;
  return count;
}

}  // namespace selfview::byte_scan
