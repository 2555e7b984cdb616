// Loading a document for the commands that read one: a packaged document, checked before
// anything reads it, or a plain text, packed in memory as `selfview pack` would pack it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/pack.h"
#include "reading/compression.h"

namespace selfview::cli {

/// How load_document reads a file that is a text.
struct LoadOptions {
  ImportOptions import;
  /// Read the file as a text whatever it starts with or holds.
  bool force_text = false;
  /// The text's encoding, named with --from (see reading::DecodeOptions).
  std::optional<std::string> from;
  /// Refuse a packaged document, as pack does, rather than load it.
  bool text_only = false;
  /// The title given with --title; by default the file's name ("<stdin>" for standard input).
  std::optional<std::string_view> title;
  /// Cut a text too large for one image into parts, as pack --split does, instead of refusing it.
  bool split = false;
  /// Read the file as ANSI art (--ansi); one whose SAUCE record says so is read so anyway,
  /// unless force_text.
  bool art = false;
};

/// A document that passed every check.
struct LoadedDocument {
  /// The document image, to be loaded at 0x100 of a ProgramSegment; with LoadOptions::split, one
  /// per part of the text.
  std::vector<std::vector<std::uint8_t>> images;
  /// Whether the file was a packaged document (else a plain text packed in memory).
  bool packaged = false;
  /// For a packaged document, a sentence for each header word that DOS does not need but that
  /// differs from what pack writes (see unchecked_header_differences).
  std::vector<std::string> header_differences;
  /// Whether the file was compressed, and with what; it is read as its content.
  reading::Compression compression = reading::Compression::none;
  /// For a text: where each image's text lies in the whole stored text, and the first
  /// characters that translit replaced, and how many it replaced in all.
  std::vector<TextPart> parts;
  std::vector<Replacement> replacements;
  std::size_t replaced = 0;
  /// For a file read as ANSI art.
  std::optional<ArtRead> art;
  /// Why there are no images: message lines that start with the file's name.
  std::vector<std::string> errors;
};

/// Reads path ("-" for standard input, read from in), decompressed when it was compressed. A
/// packaged document (see file_kind) must pass validate_packaged_file; another MS-DOS or Windows
/// program, and a file that is no text (reading::not_a_text), is refused with what it is;
/// anything else is a text, decoded (reading::decode_text), imported and titled as options say:
/// by default with its file's name, less the suffix of its compression (".gz").
LoadedDocument load_document(const std::string& path, Source& in, const LoadOptions& options = {});

/// The name of a file without the suffix of its compression, when it carries it: "NEWS.gz"
/// gives "NEWS" when compression is gzip.
std::string content_name(const std::string& path, reading::Compression compression);

/// Reads path as load_document does, but accepts only a packaged document.
LoadedDocument load_packaged_document(const std::string& path, Source& in);

}  // namespace selfview::cli
