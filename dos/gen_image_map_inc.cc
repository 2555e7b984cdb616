// Prints the image map as nasm %define lines, so that the 8086 viewer uses the very numbers of
// image/image_map.h. Run by the build: gen_image_map_inc OUTPUT_FILE.
#include <cstdio>

#include "image/image_map.h"

namespace {

using namespace selfview::image_map;

void define(std::FILE* out, const char* name, const char* suffix, unsigned value) {
  std::fprintf(out, "%%define %s%s 0x%04X\n", name, suffix, value);
}

}  // namespace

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
  std::fprintf(out, "; Generated from image/image_map.h by gen_image_map_inc; do not edit.\n");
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
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
