// Finding the line ends of a document's text, 64 bytes at a time where the processor has SSE2:
// building, checking and cutting a document look for them over its whole text.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "image/text_bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace selfview::byte_scan {

/// Gives `take` the offset of each LF of `text`, in order, and says whether every CR and every LF
/// of it stands in a CR LF pair: the line ends of a document's text, and its rule for them.
template <typename Take>
bool each_line_end(std::span<const std::uint8_t> text, Take take) {
  using text_bytes::kCr;
  using text_bytes::kLf;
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
  // Four blocks of 16 at a time. Each byte of `counts` counts its place's finds, up to the 63
  // strides of four that it can hold; then the counts are summed into two 64-bit halves.
  constexpr std::size_t kBlock = sizeof(__m128i);
  constexpr std::size_t kStride = 4 * kBlock;
  constexpr std::size_t kMostStrides = 63;
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
  const __m128i zero = _mm_setzero_si128();
  __m128i sums = zero;
  const std::size_t strides = bytes.size() / kStride;
  for (std::size_t done = 0; done < strides;) {
    const std::size_t end = done + std::min(strides - done, kMostStrides);
    __m128i counts = zero;
    for (; done < end; ++done) {
      const auto* at = reinterpret_cast<const __m128i*>(bytes.data() + done * kStride);
      const auto found = [&](int k) { return _mm_cmpeq_epi8(_mm_loadu_si128(at + k), wanted); };
      counts = _mm_sub_epi8(
          counts, _mm_add_epi8(_mm_add_epi8(found(0), found(1)), _mm_add_epi8(found(2), found(3))));
    }
    sums = _mm_add_epi64(sums, _mm_sad_epu8(counts, zero));
  }
  std::uint64_t halves[2];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), sums);
  count = static_cast<std::size_t>(halves[0] + halves[1]);
  i = strides * kStride;
#endif
  for (; i < bytes.size(); ++i)
    count += bytes[i] == value ? 1u : 0u;
  return count;
}

}  // namespace selfview::byte_scan
