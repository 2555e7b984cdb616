// Prints the image map, the screen layout and the command set as nasm %define lines, so that the
// 8086 viewer uses the very numbers of the C++ headers in image/. The image map's regions and
// the places inside them keep their lower-case names; every other constant takes its C++ name
// in capitals, without the k: kStatusRow becomes STATUS_ROW. Run by the build:
// gen_image_map_inc OUTPUT_FILE.
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "image/command_set.h"
#include "image/image_map.h"
#include "image/key_codes.h"
#include "image/screen_layout.h"
#include "image/text_bytes.h"

namespace {

using namespace selfview;
using namespace selfview::image_map;

void define(std::FILE* out, std::string_view name, std::string_view suffix, unsigned value) {
  std::fprintf(out, "%%define %.*s%.*s 0x%04X\n", static_cast<int>(name.size()), name.data(),
               static_cast<int>(suffix.size()), suffix.data(), value);
}

/// The assembler's name of a C++ constant: "keyboard::kScanF10" gives "SCAN_F10".
std::string assembler_name(std::string_view cpp_name) {
  if (const auto colons = cpp_name.rfind("::"); colons != std::string_view::npos) {
    cpp_name.remove_prefix(colons + 2);
  }
  cpp_name.remove_prefix(1);  // the k
  std::string name;
  for (const char c : cpp_name) {
    if (std::isupper(static_cast<unsigned char>(c)) && !name.empty()) name += '_';
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return name;
}

}  // namespace

/// Defines a C++ constant under its assembler name.
#define DEFINE_CONSTANT(out, constant) \
  define(out, assembler_name(#constant), "", static_cast<unsigned>(constant))

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_image_map_inc OUTPUT_FILE\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "; Generated from the headers in image/ by gen_image_map_inc; do not edit.\n");

  std::fprintf(out, "\n; The image map\n");
  for (const Region& r : kRegions) {
    define(out, r.name, "", r.address);
    define(out, r.name, "_size", r.size);
  }
  define(out, "text_start", "", kTextStart);
  define(out, "row_digits_first", "", kRowDigitsFirst);
  define(out, "row_digit_count", "", kRowDigitCount);
  define(out, "col_digits_first", "", kColDigitsFirst);
  define(out, "col_digit_count", "", kColDigitCount);
  define(out, "search_field_max", "", kSearchFieldMax);
  define(out, "line_number_field_max", "", kLineNumberFieldMax);
  define(out, "file_name_field_max", "", kFileNameFieldMax);

  std::fprintf(out, "\n; The screen layout\n");
  DEFINE_CONSTANT(out, kScreenColumns);
  DEFINE_CONSTANT(out, kTitleRow);
  DEFINE_CONSTANT(out, kFirstTextRow);
  DEFINE_CONSTANT(out, kLastTextRow);
  DEFINE_CONSTANT(out, kStatusRow);
  DEFINE_CONSTANT(out, kTextRows);
  DEFINE_CONSTANT(out, kFrameAttribute);
  DEFINE_CONSTANT(out, kFieldAttribute);
  DEFINE_CONSTANT(out, kExitAttribute);
  DEFINE_CONSTANT(out, kSearchFieldColumn);
  DEFINE_CONSTANT(out, kLineNumberFieldColumn);
  DEFINE_CONSTANT(out, kWritePromptRow);

  std::fprintf(out, "\n; The bytes of the text that end a line and open the markup\n");
  DEFINE_CONSTANT(out, text_bytes::kCr);
  DEFINE_CONSTANT(out, text_bytes::kLf);
  DEFINE_CONSTANT(out, text_bytes::kTilde);
  DEFINE_CONSTANT(out, text_bytes::kNumberSign);

  std::fprintf(out,
               "\n; The command set: the command indices, the handlers in index order; the keys\n");
  DEFINE_CONSTANT(out, kKeyedCommandCount);
  DEFINE_CONSTANT(out, kCommandCount);
  std::string handlers;
  for (std::size_t i = 0; i < kCommandCount; ++i) {
    const std::string handler = handler_name(static_cast<CommandIndex>(i));
    std::string index_name;
    for (const char c : handler)
      index_name += static_cast<char>(std::toupper(c));
    define(out, index_name, "_INDEX", static_cast<unsigned>(i));
    handlers += (i == 0 ? " " : ", ") + handler;
  }
  std::fprintf(out, "%%define COMMAND_HANDLERS%s\n", handlers.c_str());
  DEFINE_CONSTANT(out, keyboard::kScanF1);
  DEFINE_CONSTANT(out, keyboard::kScanF10);
  DEFINE_CONSTANT(out, keyboard::kScanLeft);
  DEFINE_CONSTANT(out, keyboard::kScanRight);
  DEFINE_CONSTANT(out, keyboard::kScanHome);
  DEFINE_CONSTANT(out, keyboard::kScanEnd);
  DEFINE_CONSTANT(out, keyboard::kScanIns);
  DEFINE_CONSTANT(out, keyboard::kScanDel);
  DEFINE_CONSTANT(out, keyboard::kCharEsc);
  DEFINE_CONSTANT(out, keyboard::kCharEnter);
  DEFINE_CONSTANT(out, keyboard::kCharBackspace);
  DEFINE_CONSTANT(out, keyboard::kFirstTypedChar);
  DEFINE_CONSTANT(out, keyboard::kLastTypedChar);
  DEFINE_CONSTANT(out, kSidewaysStep);
  DEFINE_CONSTANT(out, kLargestColumnOffset);
  DEFINE_CONSTANT(out, kPageStep);

  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
