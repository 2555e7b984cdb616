#include "image/document_image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "image/byte_scan.h"
#include "image/command_set.h"
#include "image/hex.h"
#include "image/screen_layout.h"
#include "image/text_bytes.h"

namespace selfview {
namespace {

using namespace image_map;

using text_bytes::kCr;
using text_bytes::kLf;

// A near call to viewer_loop at the start of the code region, then INT 20h, whose operand 0x20
// opens the banner as a blank.
constexpr std::uint8_t kEntryPair[] = {0xE8, 0x3A, 0x01, 0xCD, 0x20};
static_assert(code_region.address - (entry_pair.address + 3) == 0x013A);

// The notice area between the banner's opening blank and its closing lines. A CR and four blanks
// first hide the glyphs of the entry pair on a screen; the notice lines (189 bytes with their
// line ends) follow; a line of blanks then sets them apart from the closing lines.
constexpr std::string_view kNoticeLead = "\r    \r\n";
constexpr std::string_view kNoticeLines =
    "This file is a packaged document: a text joined with a small\r\n"
    "program that shows it on the screen, page by page, in colour.\r\n"
    "It was made by selfview, which can also unpack the text again.\r\n";
constexpr std::string_view kNoticeTail = "                             \r\n";
static_assert(kNoticeLines.size() == 189);
static_assert(kNoticeLead.size() + kNoticeLines.size() + kNoticeTail.size() == notice_area.size);

constexpr std::string_view kViewLine = "To view the contents of this file\r\n";
constexpr std::string_view kNameLine = "enter the name of the file from the DOS prompt.\r\n";
static_assert(kViewLine.size() == banner_view_line.size);
static_assert(kNameLine.size() == banner_name_line.size);

constexpr std::string_view kWritePrompt =
    "  If you want to write to a file enter the file name.\r\n"
    "  If you want to print the file enter LPT1 or LPT2\r\n\n"
    "  ENTER: $";
static_assert(kWritePrompt.size() == write_prompt.size);

// The status row, 80 bytes: the Row digits at 67 to 70, the Col digits at 76 to 78.
constexpr std::string_view kStatusTemplate =
    "(Esc) to Exit     (T) to Print     "
    "\x1B\x1A\x20\x18\x19"
    " PgUp PgDn Home End    Row 0000 Col 000 ";
static_assert(kStatusTemplate.size() == status_template.size);
static_assert(kStatusTemplate.substr(kRowDigitsFirst, kRowDigitCount) == "0000");
static_assert(kStatusTemplate.substr(kColDigitsFirst, kColDigitCount) == "000");

constexpr auto kCommandKeyTable = [] {
  std::array<std::uint8_t, kKeyedCommandCount> scan_codes{};
  for (std::size_t i = 0; i < scan_codes.size(); ++i)
    scan_codes[i] = kCommandKeys[i].scan_code;
  return scan_codes;
}();
/// The command index of Esc, the key that leaves the viewer.
constexpr auto kEscCommandIndex = static_cast<long>(CommandIndex::exit_viewer);

constexpr std::uint8_t kReservedBlank = 0x20;

class ImageWriter {
 public:
  explicit ImageWriter(std::vector<std::uint8_t>& image) : image_(image) {}

  void put(Address at, std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), image_.begin() + (at - kImageBase));
  }
  void put(Address at, std::string_view text) {
    put(at, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  void put_byte(Address at, std::uint8_t value) { image_[at - kImageBase] = value; }
  void put_word(Address at, std::uint16_t value) {
    put_byte(at, static_cast<std::uint8_t>(value));
    put_byte(static_cast<Address>(at + 1), static_cast<std::uint8_t>(value >> 8));
  }
  void fill(const Region& region, std::uint8_t value) {
    std::fill_n(image_.begin() + region.image_offset(), region.size, value);
  }
  void put_prompt(const Region& region, std::string_view words) {
    fill(region, ' ');
    put_byte(region.address, kCr);
    put(static_cast<Address>(region.address + 1), words);
    put_byte(static_cast<Address>(region.address + 1 + kPromptWidth), 0);
  }
  void put_field(const Region& region, std::uint8_t max) {
    fill(region, 0);
    put_byte(region.address, max);
  }

 private:
  std::vector<std::uint8_t>& image_;
};

/// What every line of a document's text ends with.
constexpr const char* kLineEndRule = "every line ends with CR LF";

std::string where(std::size_t text_offset) {
  return "text byte " + std::to_string(text_offset) + " (image offset " +
         std::to_string(kFixedPartSize + text_offset) + ")";
}

// The fixed data that the viewer core trusts, as it indexes by it: each input field's maximum
// length (the editor writes that many content bytes and a terminator, so a larger one would run
// over the data after the field), the length of the search text kept from an earlier find (the
// next find compares that many bytes of the search field), and the place of Esc's scan code in
// the key table (the only key that leaves the viewer). Nothing when all hold.
std::optional<ImageProblem> check_trusted_fixed_data(std::span<const std::uint8_t> image) {
  const auto where_in = [](const Region& region) {
    return std::string(region.name) + " (image offset " + hex(region.image_offset()) + ")";
  };
  for (const Region& field : {file_name_field, search_field, line_number_field}) {
    const std::uint8_t max = image[field.image_offset()];
    const auto room = static_cast<std::uint8_t>(field.size - 2);
    if (max > room) {
      return ImageProblem{ImageTrouble::fixed_data, "the maximum length of " + where_in(field) +
                                                        " is " + std::to_string(max) +
                                                        ", but the field has room for " +
                                                        std::to_string(room) + " characters"};
    }
  }
  const std::uint16_t kept = static_cast<std::uint16_t>(
      image[search_length.image_offset()] | image[search_length.image_offset() + 1] << 8);
  const std::uint8_t search_max = image[search_field.image_offset()];
  if (kept > 0 && kept >= search_max) {
    return ImageProblem{ImageTrouble::fixed_data,
                        where_in(search_length) + " is " + std::to_string(kept) +
                            ", but a search text in search_field is shorter than its " +
                            std::to_string(search_max) + " characters"};
  }
  const auto keys = image.subspan(command_key_table.image_offset(), command_key_table.size);
  const auto esc = std::find(keys.begin(), keys.end(), keyboard::kScanEsc);
  if (esc - keys.begin() != kEscCommandIndex) {
    return ImageProblem{
        ImageTrouble::fixed_data,
        where_in(command_key_table) + " must hold Esc's scan code 0x01 first at position " +
            std::to_string(kEscCommandIndex) + ", or no key would leave the viewer"};
  }
  return std::nullopt;
}

}  // namespace

std::optional<ImageProblem> check_text(std::span<const std::uint8_t> text) {
  if (text.empty()) {
    return ImageProblem{ImageTrouble::text,
                        "the text is empty, but a document holds at least one line"};
  }
  // Line by line, each end and each CR found with memchr: the first byte that breaks the rule
  // is a CR anywhere but just before an LF, or an LF without a CR before it.
  std::size_t lines = 0;
  const std::uint8_t* const data = text.data();
  for (std::size_t start = 0;;) {
    const auto* lf =
        static_cast<const std::uint8_t*>(std::memchr(data + start, kLf, text.size() - start));
    const std::size_t end = lf ? static_cast<std::size_t>(lf - data) : text.size();
    if (const auto* cr =
            static_cast<const std::uint8_t*>(std::memchr(data + start, kCr, end - start))) {
      const auto at = static_cast<std::size_t>(cr - data);
      if (!lf || at + 1 != end) {
        return ImageProblem{ImageTrouble::text, "line " + std::to_string(lines + 1) +
                                                    " holds a CR without an LF after it, at " +
                                                    where(at) + "; " + kLineEndRule};
      }
    }
    if (!lf) break;
    if (end == 0 || data[end - 1] != kCr) {
      return ImageProblem{ImageTrouble::text, "line " + std::to_string(lines + 1) +
                                                  " holds an LF without a CR before it, at " +
                                                  where(end) + "; " + kLineEndRule};
    }
    ++lines;
    start = end + 1;
  }
  if (text.back() != kLf) {
    return ImageProblem{ImageTrouble::text, "the last line (line " + std::to_string(lines + 1) +
                                                ") has no line end; " + kLineEndRule};
  }
  const std::uint32_t size =
      image_size_for(static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(lines));
  if (text.size() > kMaxImageSize || size > kMaxImageSize) {
    return ImageProblem{ImageTrouble::size, "the image would be " + std::to_string(size) +
                                                " bytes, " + std::to_string(size - kMaxImageSize) +
                                                " more than the " + std::to_string(kMaxImageSize) +
                                                " that fit below the stack"};
  }
  return std::nullopt;
}

std::vector<std::uint8_t> build_fixed_part(std::span<const std::uint8_t, kCodeRegionSize> code,
                                           std::span<const std::uint8_t, kTitleRowSize> title) {
  std::vector<std::uint8_t> image(kFixedPartSize, 0);
  ImageWriter w(image);
  w.put(entry_pair.address, kEntryPair);
  w.put(notice_area.address, kNoticeLead);
  w.put(static_cast<Address>(notice_area.address + kNoticeLead.size()), kNoticeLines);
  w.put(static_cast<Address>(banner_view_line.address - kNoticeTail.size()), kNoticeTail);
  w.put(banner_view_line.address, kViewLine);
  w.put(banner_name_line.address, kNameLine);
  w.put_byte(banner_end_mark.address, kEndOfText);
  w.put(code_region.address, code);
  w.put(write_prompt.address, kWritePrompt);
  w.put_field(file_name_field, kFileNameFieldMax);
  w.put_byte(current_attribute.address, kStartAttribute);
  w.put(status_template.address, kStatusTemplate);
  w.fill(reserved_c, kReservedBlank);
  w.put(command_key_table.address, kCommandKeyTable);
  w.put(title_row.address, title);
  w.put_field(search_field, kSearchFieldMax);
  w.put_prompt(goto_prompt, kGotoWords);
  w.put_field(line_number_field, kLineNumberFieldMax);
  w.put_prompt(find_prompt, kFindWords);
  w.put_word(line_table.address, kTextStart);
  w.put_word(line_entry_count.address, 1);
  return image;
}

std::vector<std::uint8_t> build_image(std::span<const std::uint8_t> text,
                                      std::span<const std::uint8_t, kCodeRegionSize> code,
                                      std::span<const std::uint8_t, kTitleRowSize> title) {
  std::vector<std::uint8_t> image = build_fixed_part(code, title);
  // The LineTable's entries are the text's start and the place after each LF; the image takes
  // its whole size at once, so that it is never copied as it grows.
  const std::size_t entries = byte_scan::count_of(text, kLf) + 1;
  image.reserve(kFixedPartSize + text.size() + 2 * entries);
  image.insert(image.end(), text.begin(), text.end());
  image.resize(image.size() + 2 * entries);
  std::uint8_t* entry = image.data() + kFixedPartSize + text.size();
  const auto put_entry = [&](std::size_t text_offset) {
    const auto a = static_cast<Address>(kTextStart + text_offset);
    *entry++ = static_cast<std::uint8_t>(a);
    *entry++ = static_cast<std::uint8_t>(a >> 8);
  };
  put_entry(0);
  byte_scan::each_line_end(text, [&](std::size_t at) { put_entry(at + 1); });
  ImageWriter w(image);
  w.put_word(text_length.address, static_cast<std::uint16_t>(text.size()));
  w.put_word(line_entry_count.address, static_cast<std::uint16_t>(entries));
  w.put_word(line_table.address, static_cast<Address>(kTextStart + text.size()));
  return image;
}

std::optional<ImageProblem> validate_image(std::span<const std::uint8_t> image) {
  if (image.size() < kFixedPartSize) {
    return ImageProblem{ImageTrouble::size, "the image is " + std::to_string(image.size()) +
                                                " bytes, shorter than its fixed part of " +
                                                std::to_string(kFixedPartSize)};
  }
  if (auto problem = check_trusted_fixed_data(image)) return problem;
  const auto word_at = [&](std::size_t offset) {
    return static_cast<std::uint16_t>(image[offset] | image[offset + 1] << 8);
  };
  const std::uint32_t length = word_at(text_length.image_offset());
  const std::uint32_t entries = word_at(line_entry_count.image_offset());
  const std::uint32_t table = word_at(line_table.image_offset());
  const std::uint32_t expected_size = kFixedPartSize + length + 2 * entries;
  if (image.size() != expected_size) {
    return ImageProblem{ImageTrouble::size, "the image is " + std::to_string(image.size()) +
                                                " bytes, but text_length " +
                                                std::to_string(length) + " and line_entry_count " +
                                                std::to_string(entries) + " make it " +
                                                std::to_string(expected_size)};
  }
  if (image.size() > kMaxImageSize) {
    return ImageProblem{ImageTrouble::size,
                        "the image is " + std::to_string(image.size()) + " bytes, " +
                            std::to_string(image.size() - kMaxImageSize) + " more than the " +
                            std::to_string(kMaxImageSize) + " that fit below the stack"};
  }
  if (table != kTextStart + length) {
    return ImageProblem{ImageTrouble::line_table_address,
                        "line_table is " + hex(table) +
                            ", but the LineTable follows the text, at " + hex(kTextStart + length) +
                            " (" + hex(kTextStart) + " + text_length)"};
  }
  const auto text = image.subspan(kFixedPartSize, length);
  // One pass over the line ends: every CR and LF must stand in a CR LF pair, and each LineTable
  // entry but the first is the place after an LF. The text keeps to its line end rule when,
  // besides, it is not empty and ends with an LF; else check_text says where it breaks it.
  const std::size_t table_offset = kFixedPartSize + length;
  const auto entry_at = [&](std::size_t entry) { return word_at(table_offset + 2 * entry); };
  std::uint32_t lf_count = 0;
  // The first LineTable entry that is not its line's start, and the start it should be.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> wrong_entry;
  if (entries > 0 && entry_at(0) != kTextStart) wrong_entry = {0, kTextStart};
  const bool paired = byte_scan::each_line_end(text, [&](std::size_t at) {
    ++lf_count;
    const auto expected = static_cast<std::uint32_t>(kTextStart + at + 1);
    if (!wrong_entry && lf_count < entries && entry_at(lf_count) != expected)
      wrong_entry = {lf_count, expected};
  });
  const bool keeps_line_ends = paired && !text.empty() && text.back() == kLf;
  if (!keeps_line_ends) {
    if (auto problem = check_text(text); problem && problem->trouble == ImageTrouble::text)
      return problem;
  }
  if (entries != lf_count + 1) {
    return ImageProblem{ImageTrouble::line_entry_count,
                        "line_entry_count is " + std::to_string(entries) + ", but the text has " +
                            std::to_string(lf_count) + " line ends, so it must be " +
                            std::to_string(lf_count + 1)};
  }
  if (wrong_entry) {
    const auto [entry, expected] = *wrong_entry;
    return ImageProblem{ImageTrouble::line_table_entry,
                        "LineTable entry " + std::to_string(entry) + " is " + hex(entry_at(entry)) +
                            ", but line " + std::to_string(entry) + " starts at " + hex(expected)};
  }
  return std::nullopt;
}

std::vector<FixedPartDifference> fixed_part_differences(
    std::span<const std::uint8_t> image, std::span<const std::uint8_t, kCodeRegionSize> code) {
  std::vector<std::uint8_t> expected =
      build_fixed_part(code, image.subspan<title_row.image_offset(), title_row.size>());
  for (const Region& word : {text_length, line_entry_count, line_table}) {
    std::copy_n(image.begin() + word.image_offset(), word.size,
                expected.begin() + word.image_offset());
  }
  struct Part {
    const char* name;
    Address from, to;
  };
  static constexpr Part kParts[] = {
      {"the entry pair and banner", entry_pair.address, code_region.address},
      {"the code region", code_region.address, code_region.end()},
      {"the fixed data", fixed_data.address, fixed_data.end()},
      {"the DocumentHeader", document_header.address, kTextStart},
  };
  // The smallest named region that holds an address: a field rather than the part around it.
  const auto region_at = [](Address a) {
    const Region* best = nullptr;
    for (const Region& r : kRegions) {
      if (a >= r.address && a < r.end() && (best == nullptr || r.size < best->size)) best = &r;
    }
    return best->name;
  };
  std::vector<FixedPartDifference> found;
  for (const Part& part : kParts) {
    std::optional<Address> first;
    std::size_t count = 0;
    for (Address a = part.from; a < part.to; ++a) {
      const std::size_t at = a - kImageBase;
      if (image[at] == expected[at]) continue;
      if (!first) first = a;
      ++count;
    }
    if (first) {
      found.push_back(
          {part.name, static_cast<std::uint16_t>(*first - kImageBase), region_at(*first), count});
    }
  }
  return found;
}

std::span<const std::uint8_t, kCodeRegionSize> blank_code_region() {
  static constexpr std::array<std::uint8_t, kCodeRegionSize> kBlank{};
  return kBlank;
}

TextCut cut_into_parts(std::span<const std::uint8_t> text) {
  // Nearly every text fits one image whole, which its size and its count of lines tell.
  const std::size_t lines =
      byte_scan::count_of(text, kLf) + (text.empty() || text.back() == kLf ? 0 : 1);
  if (image_size_for(static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(lines)) <=
      kMaxImageSize) {
    return {{{0, text.size(), 0}}, std::nullopt};
  }
  TextCut cut;
  TextPart part{0, 0, 0};
  std::size_t part_lines = 0;
  std::size_t line = 0;
  for (std::size_t start = 0; start < text.size(); ++line) {
    const auto* lf = static_cast<const std::uint8_t*>(
        std::memchr(text.data() + start, kLf, text.size() - start));
    const std::size_t end = lf ? static_cast<std::size_t>(lf - text.data()) + 1 : text.size();
    const std::size_t length = end - start;
    if (image_size_for(static_cast<std::uint32_t>(length), 1) > kMaxImageSize) {
      return {{}, line};
    }
    if (image_size_for(static_cast<std::uint32_t>(part.size + length),
                       static_cast<std::uint32_t>(part_lines + 1)) > kMaxImageSize) {
      cut.parts.push_back(part);
      part = {start, 0, line};
      part_lines = 0;
    }
    part.size += length;
    ++part_lines;
    start = end;
  }
  cut.parts.push_back(part);
  return cut;
}

bool carries_banner(std::span<const std::uint8_t> image) {
  const auto holds = [&](const Region& region, std::string_view expected) {
    const std::size_t at = region.image_offset();
    return image.size() >= at + expected.size() &&
           std::equal(expected.begin(), expected.end(), image.begin() + static_cast<long>(at),
                      [](char e, std::uint8_t b) { return static_cast<std::uint8_t>(e) == b; });
  };
  return holds(banner_view_line, kViewLine) && holds(banner_name_line, kNameLine);
}

std::optional<std::array<std::uint8_t, kTitleRowSize>> centred_title_row(
    std::span<const std::uint8_t> title) {
  if (title.size() > kTitleRowSize) return std::nullopt;
  std::array<std::uint8_t, kTitleRowSize> row{};
  std::copy(title.begin(), title.end(), row.begin() + (kTitleRowSize - title.size()) / 2);
  return row;
}

std::vector<std::vector<std::uint8_t>> part_images(
    std::span<const std::uint8_t> text, const TextCut& cut, std::span<const std::uint8_t> title,
    std::span<const std::uint8_t, kCodeRegionSize> code) {
  std::vector<std::vector<std::uint8_t>> images;
  const std::size_t n = cut.parts.size();
  for (std::size_t k = 0; k < n; ++k) {
    std::vector<std::uint8_t> heading(title.begin(), title.end());
    if (n > 1) {
      const std::string label = " (" + std::to_string(k + 1) + " of " + std::to_string(n) + ")";
      if (heading.size() + label.size() > kTitleRowSize)
        heading.resize(kTitleRowSize - label.size());
      heading.insert(heading.end(), label.begin(), label.end());
    }
    const TextPart& part = cut.parts[k];
    images.push_back(
        build_image(text.subspan(part.offset, part.size), code, *centred_title_row(heading)));
  }
  return images;
}

bool clear_input_fields(std::span<std::uint8_t> image) {
  bool held = false;
  for (const image_map::Region& field :
       {image_map::file_name_field, image_map::search_field, image_map::line_number_field}) {
    // The maximum-length byte first, the terminator last: the content lies between them.
    const auto content = image.subspan(field.image_offset() + 1u, field.size - 2u);
    held =
        held || std::any_of(content.begin(), content.end(), [](std::uint8_t b) { return b != 0; });
    std::fill(content.begin(), content.end(), std::uint8_t{0});
  }
  return held;
}

}  // namespace selfview
