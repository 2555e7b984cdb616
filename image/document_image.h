// Building a document image from a text, and checking that an image obeys the layout's rules.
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

/// Room left free between the end of the image and the top of the stack at 0xFFFE. The viewer
/// itself uses at most 22 bytes there (return addresses, saved registers, one BIOS call's frame;
/// the emulator's tests allow it 38). On top of it run the BIOS video and keyboard services, the
/// DOS entry code of INT 21h, which saves the caller's registers on the caller's stack before it
/// switches to its own, and whatever hardware interrupt handlers and resident programs fire
/// meanwhile (timer, keyboard, disk), each pushing its frame and registers. DOS itself asks a
/// program for 256 bytes of stack; we keep twice that, so a document stays safe under a busy set
/// of resident programs and still loses little text.
inline constexpr std::uint16_t kStackReserve = 512;
/// The largest image: its last byte stays below kStackTop - kStackReserve.
inline constexpr std::uint32_t kMaxImageSize =
    image_map::kStackTop - kStackReserve - image_map::kImageBase;

/// Bytes of the 8086 code region, and the title row's width.
inline constexpr std::size_t kCodeRegionSize = image_map::code_region.size;
inline constexpr std::size_t kTitleRowSize = image_map::title_row.size;

/// The image size that a text of text_length bytes with line_count lines gives.
constexpr std::uint32_t image_size_for(std::uint32_t text_length, std::uint32_t line_count) {
  return image_map::kFixedPartSize + text_length + 2 * (line_count + 1);
}

/// What an image breaks of the layout.
enum class ImageTrouble : std::uint8_t {
  /// An input field's maximum length, the kept search length, or Esc's place in the key table.
  fixed_data,
  /// The text: empty, a CR or an LF that is not part of a CR LF, or no CR LF at its end.
  text,
  /// line_table does not point just past the text.
  line_table_address,
  /// line_entry_count is not one more than the text's line ends.
  line_entry_count,
  /// A LineTable entry is not its line's start.
  line_table_entry,
  /// The image is smaller than its fixed part, of another size than its words give, or larger
  /// than fits below the stack.
  size,
};

/// What an image or a text breaks, and a sentence that says what and where.
struct ImageProblem {
  ImageTrouble trouble;
  std::string message;
};

/// Checks a document text: not empty, CR and LF only as CR LF, ending with CR LF, and the image
/// it makes staying below the stack. Nothing when it is fine.
std::optional<ImageProblem> check_text(std::span<const std::uint8_t> text);

/// The fixed part of every image: entry pair, banner, the given code region, the fixed data with
/// this title row, and a DocumentHeader describing no text yet.
std::vector<std::uint8_t> build_fixed_part(std::span<const std::uint8_t, kCodeRegionSize> code,
                                           std::span<const std::uint8_t, kTitleRowSize> title_row);

/// The whole image for a text that check_text accepts: fixed part, text, LineTable.
std::vector<std::uint8_t> build_image(std::span<const std::uint8_t> text,
                                      std::span<const std::uint8_t, kCodeRegionSize> code,
                                      std::span<const std::uint8_t, kTitleRowSize> title_row);

/// Checks an image's text, its LineTable and the words that describe them, and its size, and the
/// fixed data that the viewer core relies on: each input field's maximum length within its room,
/// a kept search length shorter than the search field, and Esc at its place in the key table. The
/// code region and the rest of the fixed data are not examined, so an image made by another
/// tool that obeys the layout passes (fixed_part_differences tells how it differs from ours).
/// Reads nothing outside the span, whatever it holds.
std::optional<ImageProblem> validate_image(std::span<const std::uint8_t> image);

/// The stored text of an image that validate_image accepts.
inline std::span<const std::uint8_t> image_text(std::span<const std::uint8_t> image) {
  const auto length =
      static_cast<std::size_t>(image[image_map::text_length.image_offset()] |
                               image[image_map::text_length.image_offset() + 1] << 8);
  return image.subspan(image_map::kFixedPartSize, length);
}

/// Where one part of an image's fixed part differs from the fixed part that build_fixed_part
/// makes: the part (banner, code region, fixed data, DocumentHeader), the first differing byte,
/// the named region that holds it, and how many bytes of the part differ.
struct FixedPartDifference {
  const char* part;
  std::uint16_t first_image_offset;
  const char* region;
  std::size_t bytes;
};

/// Compares the fixed part of an image (at least kFixedPartSize bytes) with the one that
/// build_fixed_part makes from this code region and the image's own title row. The title row
/// and the DocumentHeader's three words about the text are not compared, as they belong to the
/// document. One entry for each part that differs, in the order of the image.
std::vector<FixedPartDifference> fixed_part_differences(
    std::span<const std::uint8_t> image, std::span<const std::uint8_t, kCodeRegionSize> code);

/// One part of a stored text too large for one image: where it starts, how many bytes it takes,
/// and the index of its first line in the whole text.
struct TextPart {
  std::size_t offset;
  std::size_t size;
  std::size_t first_line;
};

/// How a stored text (lines ended by CR LF) is cut into parts that each fit one image: at line
/// ends, each part as long as fits. A text that fits gives one part. When one line alone is too
/// large for an image, oversized_line is its index and parts is empty.
struct TextCut {
  std::vector<TextPart> parts;
  std::optional<std::size_t> oversized_line;
};
TextCut cut_into_parts(std::span<const std::uint8_t> text);

/// The title row for a title already in code page 437: the title centred, the rest NUL. When the
/// free space is odd, the extra NUL goes to the right, so a title of 79 bytes starts in column 0.
/// Nothing when the title is longer than the row.
std::optional<std::array<std::uint8_t, kTitleRowSize>> centred_title_row(
    std::span<const std::uint8_t> title);

/// The images of a stored text cut into parts as cut says (parts not empty), with code as their
/// code region: a text of one part titled with title, each of several with title and " (k of n)",
/// the title cut short where the two would not fit the row. title fits the row.
std::vector<std::vector<std::uint8_t>> part_images(
    std::span<const std::uint8_t> text, const TextCut& cut, std::span<const std::uint8_t> title,
    std::span<const std::uint8_t, kCodeRegionSize> code);

/// Whether an image holds the banner's closing lines at their place, as every packaged document
/// made by this layout does, even one whose other bytes are damaged. Reads nothing outside the
/// span.
bool carries_banner(std::span<const std::uint8_t> image);

/// A code region of zeros with the dispatch table empty and insert_mode 0, for images that carry
/// no 8086 viewer (the viewer core never runs the code region).
std::span<const std::uint8_t, kCodeRegionSize> blank_code_region();

/// Empties the content of the three input fields (file_name_field, search_field,
/// line_number_field), which every document starts with as zero bytes. A document that came
/// with text there would show it at its prompt, ready to be taken: at T, a file name that Enter
/// writes the text to. The maximum lengths and terminators are left as they are. Returns
/// whether any content byte was not zero. The image holds at least the fixed part.
bool clear_input_fields(std::span<std::uint8_t> image);

}  // namespace selfview
