// The packaged file: the 64-byte MZ header that makes DOS load the image like a .COM program (at
// offset 0x100 of one 64 KiB segment, all segment registers on it), followed by the image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/image_map.h"

namespace selfview {

namespace mz {

/// A 16-bit word of the MZ header: its published name and its file offset.
struct Field {
  const char* name;
  std::uint8_t offset;
};

inline constexpr Field e_magic{"e_magic", 0x00};
inline constexpr Field e_cblp{"e_cblp", 0x02};
inline constexpr Field e_cp{"e_cp", 0x04};
inline constexpr Field e_crlc{"e_crlc", 0x06};
inline constexpr Field e_cparhdr{"e_cparhdr", 0x08};
inline constexpr Field e_minalloc{"e_minalloc", 0x0A};
inline constexpr Field e_maxalloc{"e_maxalloc", 0x0C};
inline constexpr Field e_ss{"e_ss", 0x0E};
inline constexpr Field e_sp{"e_sp", 0x10};
inline constexpr Field e_csum{"e_csum", 0x12};
inline constexpr Field e_ip{"e_ip", 0x14};
inline constexpr Field e_cs{"e_cs", 0x16};
inline constexpr Field e_lfarlc{"e_lfarlc", 0x18};
inline constexpr Field e_ovno{"e_ovno", 0x1A};
/// The rest of the header, up to the image, is zero.
inline constexpr std::size_t kZeroFillStart = 0x1C;

inline constexpr std::size_t kHeaderSize = 64;
inline constexpr std::size_t kPageSize = 512;
inline constexpr std::size_t kParagraphSize = 16;

/// "MZ" as a little-endian word.
inline constexpr std::uint16_t kMagic = 0x5A4D;
/// The header's length in paragraphs: the image starts at file offset 0x40.
inline constexpr std::uint16_t kHeaderParagraphs = kHeaderSize / kParagraphSize;
/// Paragraphs of one 64 KiB segment; the program asks for all of it past the image.
inline constexpr std::uint32_t kSegmentParagraphs = 0x10000 / kParagraphSize;
inline constexpr std::uint16_t kMaxAlloc = 0xFFFF;
/// The image is loaded at paragraph P + 0x10; adding 0xFFF0 wraps back to the prefix segment P,
/// so code and stack segment are the program segment and offset 0x100 is the image's first byte.
inline constexpr std::uint16_t kSegmentBack = 0xFFF0;
/// The program starts on the entry pair, the image's first bytes.
inline constexpr std::uint16_t kEntryPoint = image_map::entry_pair.address;
/// Where a relocation table would start: right after the header's named words.
inline constexpr std::uint16_t kRelocationTable = 0x0040;

}  // namespace mz

/// The MZ header for an image of image_size bytes (at most kMaxImageSize).
std::array<std::uint8_t, mz::kHeaderSize> mz_header(std::size_t image_size);

/// The whole packaged file: the header, then the image.
std::vector<std::uint8_t> packaged_file(std::span<const std::uint8_t> image);

/// Checks a whole packaged file: the header's signature, sizes, header length and loader words,
/// then the image's text, LineTable and size rules. Returns nothing when the file is sound, or a
/// sentence naming the field or the byte that is wrong. Reads nothing outside the span.
std::optional<std::string> validate_packaged_file(std::span<const std::uint8_t> file);

/// The header words that validate_packaged_file leaves unchecked, because DOS loads the file
/// the same whatever they hold (e_maxalloc, e_csum, e_lfarlc, e_ovno and the zero fill): a
/// sentence for each that differs from what mz_header writes. For a file that
/// validate_packaged_file accepted.
std::vector<std::string> unchecked_header_differences(std::span<const std::uint8_t> file);

/// The image inside a packaged file that validate_packaged_file accepted.
std::span<const std::uint8_t> image_of(std::span<const std::uint8_t> file);

/// What a file is, as the commands that read one tell it.
enum class FileKind {
  /// Starts with "MZ" and is a packaged document: sound, or damaged but still carrying the
  /// banner of one.
  packaged_document,
  /// Another MS-DOS or Windows program: an MZ header whose page counts describe the file.
  dos_program,
  /// Anything else, a text that happens to start with "MZ" included.
  text,
};
FileKind file_kind(std::span<const std::uint8_t> file);

}  // namespace selfview
