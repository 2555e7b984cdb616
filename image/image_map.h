// The image map: where every region and named field of a document image lives.
//
// The image is the viewer's whole memory. DOS loads it at offset 0x100 of one 64 KiB program
// segment, so every address below is an offset in that segment: address = image offset + 0x100.
// The addresses the image stores (line_table, the LineTable, the dispatch table) are such
// addresses too. This header is the one place that defines them; the 8086 sources receive the
// same numbers through an include file generated from it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace selfview {

/// An offset in the 64 KiB program segment.
using Address = std::uint16_t;

namespace image_map {

/// A named place in the program segment: its address and its size in bytes.
struct Region {
  const char* name;
  Address address;
  std::uint16_t size;

  constexpr Address end() const { return static_cast<Address>(address + size); }
  constexpr bool contains(Address a) const { return a >= address && a < end(); }
  constexpr std::uint16_t image_offset() const;
};

/// Where the image starts in the program segment; the program prefix lies below it.
inline constexpr Address kImageBase = 0x0100;
constexpr std::uint16_t Region::image_offset() const {
  return static_cast<std::uint16_t>(address - kImageBase);
}
constexpr Address address_of_image_offset(std::uint16_t offset) {
  return static_cast<Address>(offset + kImageBase);
}
/// The stack pointer that DOS gives a packaged document: the stack grows down from here, towards
/// the image's end.
inline constexpr Address kStackTop = 0xFFFE;

// Entry pair and banner.
inline constexpr Region entry_pair{"entry_pair", 0x0100, 5};
inline constexpr Region banner{"banner", 0x0104, 313};
/// The maker's notice: everything between the banner's opening blank and its fixed closing lines.
inline constexpr Region notice_area{"notice_area", 0x0105, 227};
inline constexpr Region banner_view_line{"banner_view_line", 0x01E8, 35};
inline constexpr Region banner_name_line{"banner_name_line", 0x020B, 49};
inline constexpr Region banner_end_mark{"banner_end_mark", 0x023C, 1};
/// The byte that banner_end_mark holds: a text listing of a file (DOS's TYPE) stops at it.
inline constexpr std::uint8_t kEndOfText = 0x1A;

// The viewer's 8086 code, with two pieces of data pinned inside it.
inline constexpr Region code_region{"code_region", 0x023D, 2112};
inline constexpr Region dispatch_table{"dispatch_table", 0x066C, 28};
inline constexpr Region insert_mode{"insert_mode", 0x08CD, 1};

// Fixed data: prompts, input fields, screen rows, key table.
inline constexpr Region fixed_data{"fixed_data", 0x0A7D, 620};
inline constexpr Region reserved_a{"reserved_a", 0x0A7D, 4};
inline constexpr Region write_prompt{"write_prompt", 0x0A81, 118};
inline constexpr Region file_name_field{"file_name_field", 0x0AF7, 66};
inline constexpr Region reserved_b{"reserved_b", 0x0B39, 1};
inline constexpr Region current_attribute{"current_attribute", 0x0B3A, 1};
inline constexpr Region status_template{"status_template", 0x0B3B, 80};
inline constexpr Region reserved_c{"reserved_c", 0x0B8B, 21};
inline constexpr Region command_key_table{"command_key_table", 0x0BA0, 13};
inline constexpr Region reserved_d{"reserved_d", 0x0BAD, 1};
inline constexpr Region title_row{"title_row", 0x0BAE, 80};
inline constexpr Region search_length{"search_length", 0x0BFE, 2};
inline constexpr Region search_field{"search_field", 0x0C00, 65};
inline constexpr Region goto_prompt{"goto_prompt", 0x0C41, 81};
inline constexpr Region line_number_field{"line_number_field", 0x0C92, 6};
inline constexpr Region find_prompt{"find_prompt", 0x0C98, 81};

// DocumentHeader: six little-endian words.
inline constexpr Region document_header{"document_header", 0x0CE9, 12};
inline constexpr Region top_line{"top_line", 0x0CE9, 2};
inline constexpr Region column_offset{"column_offset", 0x0CEB, 2};
inline constexpr Region draw_row{"draw_row", 0x0CED, 2};
inline constexpr Region text_length{"text_length", 0x0CEF, 2};
inline constexpr Region line_entry_count{"line_entry_count", 0x0CF1, 2};
inline constexpr Region line_table{"line_table", 0x0CF3, 2};

/// The document text starts here; the LineTable follows it.
inline constexpr Address kTextStart = 0x0CF5;
/// Size of the fixed part: everything before the text.
inline constexpr std::uint16_t kFixedPartSize = kTextStart - kImageBase;

/// Every region above, in address order, for tools that walk the map (the assembler include
/// generator, layout checks).
inline constexpr Region kRegions[] = {
    entry_pair,       banner,       notice_area,       banner_view_line,  banner_name_line,
    banner_end_mark,  code_region,  dispatch_table,    insert_mode,       fixed_data,
    reserved_a,       write_prompt, file_name_field,   reserved_b,        current_attribute,
    status_template,  reserved_c,   command_key_table, reserved_d,        title_row,
    search_length,    search_field, goto_prompt,       line_number_field, find_prompt,
    document_header,  top_line,     column_offset,     draw_row,          text_length,
    line_entry_count, line_table,
};

// Positions inside status_template.
inline constexpr std::uint16_t kRowDigitsFirst = 67;  ///< four digits, 67 to 70
inline constexpr std::uint16_t kRowDigitCount = 4;
inline constexpr std::uint16_t kColDigitsFirst = 76;  ///< three digits, 76 to 78
inline constexpr std::uint16_t kColDigitCount = 3;

// The three input fields: a max byte, max content bytes, a terminator.
inline constexpr std::uint8_t kSearchFieldMax = 63;
inline constexpr std::uint8_t kLineNumberFieldMax = 4;
inline constexpr std::uint8_t kFileNameFieldMax = 64;

/// The content bytes of an input field: all of it but its max byte and its terminator.
constexpr Region content_of(const Region& field) {
  return {field.name, static_cast<Address>(field.address + 1),
          static_cast<std::uint16_t>(field.size - 2)};
}

/// The bytes of the program segment that the viewer may change while it runs; every other byte
/// of the image stays as loaded. They are its variables: the view's three DocumentHeader words,
/// the attribute, the kept search length, insert_mode, the content bytes of the three input
/// fields (never their max byte or terminator), and the Row and Col digits of status_template.
inline constexpr Region kViewerWritable[] = {
    top_line,
    column_offset,
    draw_row,
    current_attribute,
    search_length,
    insert_mode,
    content_of(search_field),
    content_of(line_number_field),
    content_of(file_name_field),
    {"status_row_digits", static_cast<Address>(status_template.address + kRowDigitsFirst),
     kRowDigitCount},
    {"status_col_digits", static_cast<Address>(status_template.address + kColDigitsFirst),
     kColDigitCount},
};

static_assert(banner.address == entry_pair.address + 4,
              "the banner opens on the entry pair's last byte");
static_assert(notice_area.end() == banner_view_line.address);
static_assert(banner_view_line.end() == banner_name_line.address);
static_assert(banner_name_line.end() == banner_end_mark.address);
static_assert(banner.end() == code_region.address);
static_assert(code_region.end() == fixed_data.address);
static_assert(fixed_data.end() == document_header.address);
static_assert(document_header.end() == kTextStart);
static_assert(file_name_field.size == kFileNameFieldMax + 2);
static_assert(search_field.size == kSearchFieldMax + 2);
static_assert(line_number_field.size == kLineNumberFieldMax + 2);
static_assert(find_prompt.end() == document_header.address);
static_assert(kFixedPartSize == 0x0BF5);

}  // namespace image_map
}  // namespace selfview
