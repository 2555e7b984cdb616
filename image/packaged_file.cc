#include "image/packaged_file.h"

#include <algorithm>

#include "image/document_image.h"
#include "image/hex.h"

namespace selfview {
namespace {

using namespace mz;

std::uint16_t word_at(std::span<const std::uint8_t> bytes, const Field& f) {
  return static_cast<std::uint16_t>(bytes[f.offset] | bytes[f.offset + 1u] << 8);
}

void put_word(std::span<std::uint8_t> bytes, const Field& f, std::uint32_t value) {
  bytes[f.offset] = static_cast<std::uint8_t>(value);
  bytes[f.offset + 1u] = static_cast<std::uint8_t>(value >> 8);
}

std::string field_name(const Field& f) {
  return std::string(f.name) + " (file offset " + hex(f.offset, 2) + ")";
}

std::uint32_t pages_for(std::size_t file_size) {
  return static_cast<std::uint32_t>((file_size + kPageSize - 1) / kPageSize);
}

std::uint32_t min_alloc_for(std::size_t image_size) {
  return kSegmentParagraphs -
         static_cast<std::uint32_t>((image_size + kParagraphSize - 1) / kParagraphSize);
}

std::string damaged(const ImageProblem& problem) {
  return "its document image is damaged: " + problem.message;
}

}  // namespace

std::array<std::uint8_t, kHeaderSize> mz_header(std::size_t image_size) {
  std::array<std::uint8_t, kHeaderSize> header{};
  const std::size_t file_size = kHeaderSize + image_size;
  put_word(header, e_magic, kMagic);
  put_word(header, e_cblp, static_cast<std::uint32_t>(file_size % kPageSize));
  put_word(header, e_cp, pages_for(file_size));
  put_word(header, e_crlc, 0);
  put_word(header, e_cparhdr, kHeaderParagraphs);
  put_word(header, e_minalloc, min_alloc_for(image_size));
  put_word(header, e_maxalloc, kMaxAlloc);
  put_word(header, e_ss, kSegmentBack);
  put_word(header, e_sp, image_map::kStackTop);
  put_word(header, e_csum, 0);
  put_word(header, e_ip, kEntryPoint);
  put_word(header, e_cs, kSegmentBack);
  put_word(header, e_lfarlc, kRelocationTable);
  put_word(header, e_ovno, 0);
  return header;
}

std::vector<std::uint8_t> packaged_file(std::span<const std::uint8_t> image) {
  std::vector<std::uint8_t> file(kHeaderSize + image.size());
  const auto header = mz_header(image.size());
  std::copy(header.begin(), header.end(), file.begin());
  std::copy(image.begin(), image.end(), file.begin() + kHeaderSize);
  return file;
}

std::optional<std::string> validate_packaged_file(std::span<const std::uint8_t> file) {
  const std::size_t size = file.size();
  if (size < kHeaderSize) {
    return "the file is " + std::to_string(size) + " bytes long, shorter than the " +
           std::to_string(kHeaderSize) + "-byte header of a packaged document";
  }
  if (word_at(file, e_magic) != kMagic) {
    return field_name(e_magic) + " is " + hex(word_at(file, e_magic)) +
           ", not \"MZ\": this is not a DOS executable";
  }
  if (word_at(file, e_cparhdr) != kHeaderParagraphs) {
    return field_name(e_cparhdr) + " is " + std::to_string(word_at(file, e_cparhdr)) +
           ", but a packaged document has a header of " + std::to_string(kHeaderParagraphs) +
           " paragraphs, with its image at file offset 0x40";
  }
  const std::uint32_t last_page = static_cast<std::uint32_t>(size % kPageSize);
  const std::uint32_t pages = pages_for(size);
  for (const auto& [field, expected] : {std::pair{e_cblp, last_page}, std::pair{e_cp, pages}}) {
    if (word_at(file, field) != expected) {
      return field_name(field) + " is " + std::to_string(word_at(file, field)) +
             ", but the file is " + std::to_string(size) + " bytes long, which makes it " +
             std::to_string(expected) + ": the file was cut short or has bytes after its image";
    }
  }
  const auto image = file.subspan(kHeaderSize);
  if (image.size() > kMaxImageSize) {
    if (auto problem = validate_image(image)) return damaged(*problem);
  }
  const std::pair<Field, std::uint32_t> loader_words[] = {
      {e_crlc, 0},          {e_minalloc, min_alloc_for(image.size())},
      {e_ss, kSegmentBack}, {e_sp, image_map::kStackTop},
      {e_ip, kEntryPoint},  {e_cs, kSegmentBack},
  };
  for (const auto& [field, expected] : loader_words) {
    if (word_at(file, field) != expected) {
      return field_name(field) + " is " + hex(word_at(file, field)) + ", but a packaged document " +
             "of this size needs " + hex(expected) + " there";
    }
  }
  if (auto problem = validate_image(image)) return damaged(*problem);
  return std::nullopt;
}

std::vector<std::string> unchecked_header_differences(std::span<const std::uint8_t> file) {
  const auto expected = mz_header(file.size() - kHeaderSize);
  std::vector<std::string> found;
  for (const Field& field : {e_maxalloc, e_csum, e_lfarlc, e_ovno}) {
    if (word_at(file, field) != word_at(expected, field)) {
      found.push_back(field_name(field) + " is " + hex(word_at(file, field)) + ", not the " +
                      hex(word_at(expected, field)) + " that this selfview writes");
    }
  }
  for (std::size_t at = kZeroFillStart; at < kHeaderSize; ++at) {
    if (file[at] != 0) {
      found.push_back("zero fill (file offsets 0x1C to 0x3F) holds " + hex(file[at], 2) +
                      " at file offset " + hex(static_cast<std::uint32_t>(at), 2));
      break;
    }
  }
  return found;
}

std::span<const std::uint8_t> image_of(std::span<const std::uint8_t> file) {
  return file.subspan(kHeaderSize);
}

FileKind file_kind(std::span<const std::uint8_t> file) {
  if (file.size() < kZeroFillStart || word_at(file, e_magic) != kMagic) return FileKind::text;
  if (file.size() >= kHeaderSize &&
      (carries_banner(image_of(file)) || !validate_packaged_file(file))) {
    return FileKind::packaged_document;
  }
  // A program's header counts the bytes of its last page (fewer than 512) and its pages, and
  // its own paragraphs lie within them. A text's bytes 2 and 3 are characters, which make a
  // last-page count of thousands.
  const std::size_t last_page = word_at(file, e_cblp);
  const std::size_t pages = word_at(file, e_cp);
  const std::size_t declared = pages * kPageSize - (last_page == 0 ? 0 : kPageSize - last_page);
  const bool program = last_page < kPageSize && pages > 0 && word_at(file, e_cparhdr) > 0 &&
                       word_at(file, e_cparhdr) * kParagraphSize <= declared;
  return program ? FileKind::dos_program : FileKind::text;
}

}  // namespace selfview
