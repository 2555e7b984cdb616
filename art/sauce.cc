/*
 * Turns the 128 bytes of a SAUCE record into a Record and back. Both directions go through one
 * table of offsets, so a field is read from the place where it is written. Reading takes the last
 * 128 bytes of the file and then steps back over a comment block if the record counts one; writing
 * yields the record alone, and the caller adds the end-of-file byte and any comments. No state is
 * kept between calls.
 */
#include "art/sauce.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace selfview::sauce {
namespace {

// The record's layout: each field's offset from the record's first byte.
constexpr std::size_t kTitleAt = 7;
// Each offset is the end of the field before it, so a changed size moves all that follows: 7 + 35
// = 42 for the author, then 62 for the group and 82 for the date.
constexpr std::size_t kAuthorAt = kTitleAt + kTitleSize;
constexpr std::size_t kGroupAt = kAuthorAt + kAuthorSize;
constexpr std::size_t kDateAt = kGroupAt + kGroupSize;
constexpr std::size_t kFileSizeAt = kDateAt + kDateSize;
constexpr std::size_t kDataTypeAt = kFileSizeAt + 4;
constexpr std::size_t kFileTypeAt = kDataTypeAt + 1;
constexpr std::size_t kWidthAt = kFileTypeAt + 1;  // TInfo1
constexpr std::size_t kLinesAt = kWidthAt + 2;     // TInfo2, then TInfo3 and TInfo4
// Behind the two bytes of the line count lie four that find_record does not read and record_bytes
// leaves at 0.
constexpr std::size_t kCommentsAt = kLinesAt + 6;
constexpr std::size_t kFlagsAt = kCommentsAt + 1;
constexpr std::size_t kFontAt = kFlagsAt + 1;
// The last field ends at 106 + 22 = 128; a size that breaks this sum stops the build.
static_assert(kFontAt + kFontSize == kRecordSize);

constexpr std::uint8_t kPad = ' ';

// A text field without the blanks and NULs that pad it.
std::vector<std::uint8_t> field(std::span<const std::uint8_t> record, std::size_t at,
                                std::size_t size) {
  const auto bytes = record.subspan(at, size);
  // Searches from the back for the last byte that is not padding, and base() gives the position
  // just after it. Blanks inside the text stay, and a field of padding alone gives an empty
  // vector.
  const auto end = std::find_if(bytes.rbegin(), bytes.rend(), [](std::uint8_t b) {
                     return b != kPad && b != 0;
                   }).base();
  return {bytes.begin(), end};
}

// Low byte first: A0 00 gives 160. Both at and at + 1 must lie within the record.
std::uint16_t word(std::span<const std::uint8_t> record, std::size_t at) {
  return static_cast<std::uint16_t>(record[at] | record[at + 1] << 8);
}

// Cuts a text longer than its room and pads a shorter one, so exactly size bytes are written and
// the neighbouring fields stay untouched.
void put(std::array<std::uint8_t, kRecordSize>& record, std::size_t at, std::size_t size,
         std::span<const std::uint8_t> text, std::uint8_t pad) {
  const std::size_t n = std::min(size, text.size());
  std::copy_n(text.begin(), n, record.begin() + static_cast<long>(at));
  std::fill_n(record.begin() + static_cast<long>(at + n), size - n, pad);
}

void put_word(std::array<std::uint8_t, kRecordSize>& record, std::size_t at, std::uint16_t value) {
  record[at] = static_cast<std::uint8_t>(value);
  record[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

std::optional<Found> find_record(std::span<const std::uint8_t> file) {
  // Keeps the subtraction below from wrapping round for a short file.
  if (file.size() < kRecordSize) return std::nullopt;
  const std::size_t start = file.size() - kRecordSize;
  const auto bytes = file.subspan(start);
  if (!std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) return std::nullopt;
  Found found{{}, start};
  Record& r = found.record;
  r.title = field(bytes, kTitleAt, kTitleSize);
  r.author = field(bytes, kAuthorAt, kAuthorSize);
  r.group = field(bytes, kGroupAt, kGroupSize);
  std::copy_n(bytes.begin() + kDateAt, kDateSize, r.date.begin());
  // Each half is widened before the shift, as a 16-bit value would be promoted to a signed int.
  // The halves 0x2345 and 0x0001 give 0x12345.
  r.file_size = static_cast<std::uint32_t>(word(bytes, kFileSizeAt)) |
                static_cast<std::uint32_t>(word(bytes, kFileSizeAt + 2)) << 16;
  r.data_type = bytes[kDataTypeAt];
  r.file_type = bytes[kFileTypeAt];
  r.width = word(bytes, kWidthAt);
  r.lines = word(bytes, kLinesAt);
  r.comment_lines = bytes[kCommentsAt];
  r.flags = bytes[kFlagsAt];
  r.font = field(bytes, kFontAt, kFontSize);
  if (r.comment_lines > 0) {
    const std::size_t block = kCommentSignature.size() + r.comment_lines * kCommentLineSize;
    // The size test must come first: without it start - block could wrap round and the comparison
    // would read outside the file.
    const bool present =
        block <= start && std::equal(kCommentSignature.begin(), kCommentSignature.end(),
                                     file.begin() + static_cast<long>(start - block));
    if (present) {
      found.start = start - block;
    } else {
      // start stays at the record, as there is no block to step over.
      found.comments_missing = true;
    }
  }
  return found;
}

std::array<std::uint8_t, kRecordSize> record_bytes(const Record& r) {
  std::array<std::uint8_t, kRecordSize> out{};
  std::copy(kSignature.begin(), kSignature.end(), out.begin());
  put(out, kTitleAt, kTitleSize, r.title, kPad);
  put(out, kAuthorAt, kAuthorSize, r.author, kPad);
  put(out, kGroupAt, kGroupSize, r.group, kPad);
  put(out, kDateAt, kDateSize, r.date, kPad);
  put_word(out, kFileSizeAt, static_cast<std::uint16_t>(r.file_size));
  put_word(out, kFileSizeAt + 2, static_cast<std::uint16_t>(r.file_size >> 16));
  out[kDataTypeAt] = r.data_type;
  out[kFileTypeAt] = r.file_type;
  put_word(out, kWidthAt, r.width);
  put_word(out, kLinesAt, r.lines);
  out[kCommentsAt] = r.comment_lines;
  out[kFlagsAt] = r.flags;
  // field() strips NULs as well as blanks, so the font reads back like the other texts.
  put(out, kFontAt, kFontSize, r.font, 0);
  return out;
}

std::array<std::uint8_t, kDateSize> date_of(std::int64_t unix_seconds) {
  using namespace std::chrono;
  const std::chrono::sys_seconds moment{seconds(unix_seconds)};
  // floor goes down for negative times too: second -1 falls on 1969-12-31, where rounding towards
  // zero would give 1970-01-01.
  const year_month_day day{floor<days>(moment)};
  // Room for any value of the three numbers, which the compiler cannot bound; those of a real
  // date take kDateSize.
  char text[3 * std::numeric_limits<unsigned>::digits10 + 4];
  // The field holds four digits of the year.
  const int year = std::clamp(static_cast<int>(day.year()), 0, 9999);
  std::snprintf(text, sizeof text, "%04d%02u%02u", year, static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  std::array<std::uint8_t, kDateSize> out{};
  // Takes the eight digits and leaves out the NUL that snprintf adds.
  std::copy_n(text, kDateSize, out.begin());
  return out;
}

}  // namespace selfview::sauce
