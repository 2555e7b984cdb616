// The 64 KiB program segment that holds a loaded document image, with typed access to every
// named field of the image map.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "image/image_map.h"

namespace selfview {

class ProgramSegment;

/// One InputField record in the image: a max byte, max content bytes, a terminator byte.
/// A view only: the bytes live in the segment, so a field keeps its text between prompts.
class InputField {
 public:
  InputField(ProgramSegment& segment, Address address) : segment_(&segment), address_(address) {}

  Address address() const { return address_; }
  /// The number of content bytes, n.
  std::uint8_t max() const;
  /// Address of content byte 0; content byte i is at content_address() + i.
  Address content_address() const { return static_cast<Address>(address_ + 1); }
  /// Content byte i, for i from 0 to max (max reads the terminator).
  std::uint8_t content(int i) const;
  void set_content(int i, std::uint8_t value);
  /// The text: the content up to its first zero byte, at most max bytes.
  int text_length() const;

 private:
  ProgramSegment* segment_;
  Address address_;
};

/// The program segment: offsets 0x0000 to 0xFFFF, the image at 0x0100. Every access wraps at
/// 64 KiB as the 8086 does, so no address can reach outside the segment.
class ProgramSegment {
 public:
  static constexpr std::size_t kSize = 0x10000;

  ProgramSegment() { bytes_.fill(0); }
  /// A segment that holds the image at its load address and zeros elsewhere, each byte written
  /// once. The caller has validated the image, so it fits.
  explicit ProgramSegment(std::span<const std::uint8_t> image);

  /// Copies an image to its load address. The caller has validated it, so it fits.
  void load_image(std::span<const std::uint8_t> image);

  std::uint8_t byte(Address a) const { return bytes_[a]; }
  void set_byte(Address a, std::uint8_t value) { bytes_[a] = value; }
  std::uint16_t word(Address a) const {
    return static_cast<std::uint16_t>(bytes_[a] | bytes_[static_cast<Address>(a + 1)] << 8);
  }
  void set_word(Address a, std::uint16_t value) {
    bytes_[a] = static_cast<std::uint8_t>(value);
    bytes_[static_cast<Address>(a + 1)] = static_cast<std::uint8_t>(value >> 8);
  }
  std::span<const std::uint8_t, kSize> bytes() const { return bytes_; }
  std::span<std::uint8_t, kSize> bytes() { return bytes_; }

  // DocumentHeader.
  std::int16_t top_line() const { return signed_word(image_map::top_line.address); }
  void set_top_line(std::int16_t v) { set_signed_word(image_map::top_line.address, v); }
  std::int16_t column_offset() const { return signed_word(image_map::column_offset.address); }
  void set_column_offset(std::int16_t v) { set_signed_word(image_map::column_offset.address, v); }
  std::uint16_t draw_row() const { return word(image_map::draw_row.address); }
  void set_draw_row(std::uint16_t v) { set_word(image_map::draw_row.address, v); }
  std::uint16_t text_length() const { return word(image_map::text_length.address); }
  std::uint16_t line_entry_count() const { return word(image_map::line_entry_count.address); }
  Address line_table() const { return word(image_map::line_table.address); }

  // Variables of the fixed data and the code region.
  std::uint8_t current_attribute() const { return byte(image_map::current_attribute.address); }
  void set_current_attribute(std::uint8_t v) { set_byte(image_map::current_attribute.address, v); }
  std::uint16_t search_length() const { return word(image_map::search_length.address); }
  void set_search_length(std::uint16_t v) { set_word(image_map::search_length.address, v); }
  std::uint8_t insert_mode() const { return byte(image_map::insert_mode.address); }
  void set_insert_mode(std::uint8_t v) { set_byte(image_map::insert_mode.address, v); }

  InputField search_field() { return {*this, image_map::search_field.address}; }
  InputField line_number_field() { return {*this, image_map::line_number_field.address}; }
  InputField file_name_field() { return {*this, image_map::file_name_field.address}; }

  // The document's lines.
  /// Number of lines: line_entry_count - 1 (valid indices 0 to line_count() - 1).
  int line_count() const { return line_entry_count() - 1; }
  /// LineTable entry i: the address of line i's first byte; i = line_count() is the end marker.
  Address line_start(int i) const { return word(static_cast<Address>(line_table() + 2 * i)); }
  /// Address of line i's end for drawing: its first CR or LF, or the end of the text.
  Address draw_line_end(int i) const;
  /// Address of line i's end for searching: its first CR, or the end of the text.
  Address search_line_end(int i) const;
  /// One past the document text: where every read of the text stops, whatever it holds.
  Address text_end() const { return static_cast<Address>(image_map::kTextStart + text_length()); }

 private:
  std::int16_t signed_word(Address a) const { return static_cast<std::int16_t>(word(a)); }
  void set_signed_word(Address a, std::int16_t v) { set_word(a, static_cast<std::uint16_t>(v)); }

  std::array<std::uint8_t, kSize> bytes_;
};

}  // namespace selfview
