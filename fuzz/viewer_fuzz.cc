// Runs the viewer core on an arbitrary document with arbitrary keys. The input is one byte k,
// k key bytes (fuzz_keys.h), then the document: a packaged file when it starts with "MZ", else
// a text imported as code page 437 (so that every byte is a character). What the loader takes
// must pass check, and the viewer must run on it without touching any byte of its memory but
// the variables it owns, and print exactly the stored text on every T to the printer.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

#include "cli/check.h"
#include "core/memory_viewer.h"
#include "dos/code_region.h"
#include "fuzz/fuzz_keys.h"
#include "image/document_image.h"
#include "image/image_map.h"
#include "image/packaged_file.h"
#include "image/program_segment.h"
#include "image/text_import.h"
#include "viewer/viewer_loop.h"

namespace selfview {
namespace {

constexpr std::array<std::uint8_t, kTitleRowSize> kNoTitle{};
constexpr std::string_view kPrinter = "LPT1";

// Whether the viewer may change the byte at a while it runs.
bool writable(Address a) {
  return std::ranges::any_of(image_map::kViewerWritable,
                             [a](const image_map::Region& r) { return r.contains(a); });
}

std::vector<std::uint8_t> document_image(std::span<const std::uint8_t> document) {
  if (document.size() >= 2 && document[0] == 'M' && document[1] == 'Z') {
    if (validate_packaged_file(document)) return {};
    const auto image = image_of(document);
    return {image.begin(), image.end()};
  }
  ImportOptions options;
  options.encoding = TextEncoding::cp437;
  const ImportResult imported = import_text(document, options);
  if (!imported.errors.empty() || check_text(imported.text)) return {};
  return build_image(imported.text, viewer_code_region(), kNoTitle);
}

}  // namespace
}  // namespace selfview

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace selfview;
  if (size == 0) return 0;
  const std::size_t key_count = std::min<std::size_t>(data[0], size - 1);
  std::vector<Keystroke> keys;
  for (std::size_t i = 0; i < key_count; ++i)
    keys.push_back(fuzz::key_of_byte(data[1 + i]));
  const std::vector<std::uint8_t> image =
      document_image(std::span(data + 1 + key_count, size - 1 - key_count));
  if (image.empty()) return 0;
  if (validate_image(image)) std::abort();

  const cli::CheckReport report = cli::check_document(image);
  MemoryViewer w;
  ProgramSegment& segment = *w.segment;
  segment.load_image(image);
  if (report.lines != static_cast<std::size_t>(segment.line_count())) std::abort();

  const ProgramSegment loaded = segment;
  w.console.push_keys(keys);
  w.dos.add_device(kPrinter);
  try {
    viewer_loop(w.viewer);
  } catch (const NoKeyLeft&) {
  }
  for (std::size_t a = 0; a < ProgramSegment::kSize; ++a) {
    const auto address = static_cast<Address>(a);
    if (segment.byte(address) != loaded.byte(address) && !writable(address)) std::abort();
  }
  const MemoryDosServices& dos = w.dos;
  if (dos.open_handles() != 0) std::abort();
  const auto text = std::span(image).subspan(image_map::kFixedPartSize, loaded.text_length());
  const auto printed = *dos.contents(kPrinter);
  if (printed.size() % text.size() != 0) std::abort();
  for (std::size_t at = 0; at < printed.size(); at += text.size()) {
    if (!std::equal(text.begin(), text.end(), printed.begin() + static_cast<long>(at))) {
      std::abort();
    }
  }
  return 0;
}
