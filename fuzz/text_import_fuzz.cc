// Feeds arbitrary text to the import, with options taken from the first byte: its low four bits
// choose code page 437, kept tabs, literal and translit, its high four bits the tab size (1 to
// 16). What it accepts must be a stored text that the image builder takes, writing that text
// out as UTF-8 and importing it again must give the same bytes, and check must read the
// document it makes.
#include <array>
#include <cstdlib>
#include <span>

#include "cli/check.h"
#include "image/document_image.h"
#include "image/text_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  selfview::ImportOptions options;
  options.encoding = data[0] & 1 ? selfview::TextEncoding::cp437 : selfview::TextEncoding::utf8;
  options.keep_tabs = (data[0] & 2) != 0;
  options.literal = (data[0] & 4) != 0;
  options.translit = (data[0] & 8) != 0;
  options.tab_size = 1 + (data[0] >> 4) % selfview::kMaxTabSize;
  const std::span<const std::uint8_t> input(data + 1, size - 1);

  const selfview::ImportResult imported = selfview::import_text(input, options);
  if (!imported.errors.empty()) {
    for (const auto& e : imported.errors) {
      if (!imported.text.empty() || e.line == 0 || e.column == 0) std::abort();
    }
    return 0;
  }
  if (selfview::check_text(imported.text)) std::abort();
  const std::string utf8 = selfview::cp437_to_utf8(imported.text);
  const auto again = selfview::import_text(
      std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()), {});
  if (!again.errors.empty() || again.text != imported.text) std::abort();

  static constexpr std::array<std::uint8_t, selfview::kTitleRowSize> kNoTitle{};
  const auto image = selfview::build_image(imported.text, selfview::blank_code_region(), kNoTitle);
  if (selfview::validate_image(image)) std::abort();
  const auto report = selfview::cli::check_document(image);
  if (report.lines == 0) std::abort();
  return 0;
}
