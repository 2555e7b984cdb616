// Loading a document for the commands that read one: a packaged document, checked before
// anything reads it, or a plain text, packed in memory as `selfview pack` would pack it.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "cli/pack.h"

namespace selfview::cli {

/// A document that passed every check.
struct LoadedDocument {
  /// The document image, to be loaded at 0x100 of a ProgramSegment.
  std::vector<std::uint8_t> image;
  /// Whether the file was a packaged document (else a plain text packed in memory).
  bool packaged = false;
  /// For a packaged document, a sentence for each header word that DOS does not need but that
  /// differs from what pack writes (see unchecked_header_differences).
  std::vector<std::string> header_differences;
  /// Why there is no image: one line that starts with the file's name.
  std::optional<std::string> error;
};

/// Reads path ("-" for standard input, read from in). A file that starts with "MZ" is a packaged
/// document: its header and image must pass validate_packaged_file. Any other file is a text,
/// imported with options and titled with title, or by default its file name ("<stdin>" for
/// standard input).
LoadedDocument load_document(const std::string& path, std::istream& in,
                             const ImportOptions& options = {},
                             std::optional<std::string_view> title = std::nullopt);

/// Reads path as load_document does, but accepts only a packaged document.
LoadedDocument load_packaged_document(const std::string& path, std::istream& in);

}  // namespace selfview::cli
