#include "cli/load_document.h"

#include "cli/file_io.h"
#include "image/packaged_file.h"

namespace selfview::cli {
namespace {

std::string display_name(const std::string& path) {
  return path == "-" ? std::string(kStdinName) : path;
}

bool looks_packaged(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z';
}

LoadedDocument validated(std::span<const std::uint8_t> bytes, const std::string& name) {
  if (auto problem = validate_packaged_file(bytes)) {
    return {{}, true, {}, name + ": error: not a sound packaged document: " + *problem};
  }
  const auto image = image_of(bytes);
  return {{image.begin(), image.end()}, true, unchecked_header_differences(bytes), std::nullopt};
}

}  // namespace

LoadedDocument load_document(const std::string& path, std::istream& in,
                             const ImportOptions& options, std::optional<std::string_view> title) {
  const std::string name = display_name(path);
  const Input input = read_input(path, in);
  if (input.error) return {{}, false, {}, name + ": error: cannot read: " + *input.error};
  if (looks_packaged(input.bytes)) return validated(input.bytes, name);
  Built built = pack_text(input.bytes, name, title ? *title : base_name(name), options);
  return {std::move(built.image), false, {}, std::move(built.error)};
}

LoadedDocument load_packaged_document(const std::string& path, std::istream& in) {
  const std::string name = display_name(path);
  const Input input = read_input(path, in);
  if (input.error) return {{}, false, {}, name + ": error: cannot read: " + *input.error};
  if (!looks_packaged(input.bytes)) {
    return {
        {}, false, {}, name + ": error: not a packaged document: it does not start with \"MZ\""};
  }
  return validated(input.bytes, name);
}

}  // namespace selfview::cli
