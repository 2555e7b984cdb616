#include "cli/load_document.h"

#include <ostream>

#include "cli/file_io.h"
#include "image/packaged_file.h"

namespace selfview::cli {
namespace {

std::string display_name(const std::string& path) {
  return shown_name(path, kStdinName);
}

LoadedDocument refused(std::string message) {
  LoadedDocument document;
  document.errors.push_back(std::move(message));
  return document;
}

LoadedDocument validated(std::span<const std::uint8_t> bytes, const std::string& name) {
  if (auto problem = validate_packaged_file(bytes)) {
    return refused(name + ": error: not a sound packaged document: " + *problem +
                   "; pack its text again to make a sound one");
  }
  const auto image = image_of(bytes);
  LoadedDocument document;
  document.images.emplace_back(image.begin(), image.end());
  document.packaged = true;
  document.header_differences = unchecked_header_differences(bytes);
  return document;
}

constexpr std::string_view kProgram = ": error: this is an MS-DOS or Windows program, not ";

}  // namespace

LoadedDocument load_document(const std::string& path, std::istream& in,
                             const LoadOptions& options) {
  const std::string name = display_name(path);
  const Input input = read_input(path, in);
  if (input.error) return refused(name + ": error: cannot read: " + *input.error);
  if (!options.force_text) {
    switch (file_kind(input.bytes)) {
      case FileKind::packaged_document:
        return validated(input.bytes, name);
      case FileKind::dos_program:
        return refused(name + std::string(kProgram) +
                       "a packaged document or a text (--text reads it as a text)");
      case FileKind::text:
        break;
    }
  }
  const std::string default_title = base_name(path == "-" ? std::string(kStdinName) : path);
  const TitleSource title{options.title ? *options.title : std::string_view(default_title),
                          options.title.has_value()};
  Packed packed = pack_text(input.bytes, name, title, options.import, options.split);
  LoadedDocument document;
  document.images = std::move(packed.images);
  document.parts = std::move(packed.parts);
  document.replacements = std::move(packed.replacements);
  document.errors = std::move(packed.errors);
  return document;
}

LoadedDocument load_packaged_document(const std::string& path, std::istream& in) {
  const std::string name = display_name(path);
  const Input input = read_input(path, in);
  if (input.error) return refused(name + ": error: cannot read: " + *input.error);
  switch (file_kind(input.bytes)) {
    case FileKind::packaged_document:
      return validated(input.bytes, name);
    case FileKind::dos_program:
      return refused(name + std::string(kProgram) + "a packaged document");
    case FileKind::text:
      break;
  }
  return refused(name +
                 ": error: not a packaged document but a text; selfview pack makes one of it");
}

}  // namespace selfview::cli
