// Feeds arbitrary bytes to the packaged-file loader. It must never read outside the input, and
// whatever it accepts must hold a sound image behind the header that its size calls for.
#include <cstdlib>
#include <span>

#include "image/document_image.h"
#include "image/packaged_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  if (selfview::validate_packaged_file(file)) return 0;
  const auto image = selfview::image_of(file);
  if (selfview::validate_image(image)) std::abort();
  const auto header = selfview::mz_header(image.size());
  for (const auto& field : {selfview::mz::e_magic, selfview::mz::e_cblp, selfview::mz::e_cp,
                            selfview::mz::e_minalloc, selfview::mz::e_ip, selfview::mz::e_cs}) {
    if (file[field.offset] != header[field.offset] ||
        file[field.offset + 1u] != header[field.offset + 1u]) {
      std::abort();
    }
  }
  return 0;
}
