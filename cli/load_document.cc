#include "cli/load_document.h"

#include "cli/file_io.h"
#include "image/packaged_file.h"
#include "reading/encoding.h"
#include "reading/file_type.h"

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

// The packaged file's image, kept in the file's own bytes (the header cut off), so that the
// document is never held twice.
LoadedDocument validated(std::vector<std::uint8_t> bytes, const std::string& name) {
  if (auto problem = validate_packaged_file(bytes)) {
    return refused(name + ": error: not a sound packaged document: " + *problem +
                   "; pack its text again to make a sound one");
  }
  LoadedDocument document;
  document.packaged = true;
  document.header_differences = unchecked_header_differences(bytes);
  const auto image = image_of(bytes);
  const auto start = image.data() - bytes.data();
  const auto size = image.size();
  bytes.erase(bytes.begin(), bytes.begin() + start);
  bytes.resize(size);
  document.images.push_back(std::move(bytes));
  return document;
}

constexpr std::string_view kProgram = ": error: this is an MS-DOS or Windows program, not ";

// A file's content, read and decompressed, or the line that says why it cannot be.
struct Content {
  reading::Decompressed file;
  std::optional<std::string> error;
};

Content read_content(const std::string& path, const std::string& name, Source& in) {
  Input input = read_input(path, in);
  if (input.error) return {{}, name + ": error: cannot read: " + *input.error};
  Content content{reading::decompress(std::move(input.bytes), kMaxInputSize), std::nullopt};
  if (content.file.error) {
    content.error = name + ": error: cannot read its " +
                    std::string(reading::compression_name(content.file.compression)) +
                    " content: " + *content.file.error;
  }
  return content;
}

}  // namespace

std::string content_name(const std::string& path, reading::Compression compression) {
  const std::string_view suffix = reading::compression_suffix(compression);
  const bool cut = !suffix.empty() && path.size() > suffix.size() && path.ends_with(suffix);
  return cut ? path.substr(0, path.size() - suffix.size()) : path;
}

LoadedDocument load_document(const std::string& path, Source& in, const LoadOptions& options) {
  const std::string name = display_name(path);
  Content content = read_content(path, name, in);
  if (content.error) return refused(*content.error);
  const reading::Compression compression = content.file.compression;
  const bool art = read_as_art(content.file.bytes, options.art, options.force_text);
  if (!options.force_text && !art) {
    switch (file_kind(content.file.bytes)) {
      case FileKind::packaged_document:
        if (options.text_only) {
          return refused(name +
                         ": error: this is already a packaged document; selfview unpack gives "
                         "its text");
        }
        return validated(std::move(content.file.bytes), name);
      case FileKind::dos_program:
        return refused(name + std::string(kProgram) +
                       (options.text_only
                            ? "a text (--text reads it as one)"
                            : "a packaged document or a text (--text reads it as a text)"));
      case FileKind::text:
        break;
    }
  }
  // ANSI art without a SAUCE record reads as no text, or as no UTF-8: its escape sequences say
  // what it may be.
  constexpr std::string_view kEscapeSequence = "\x1b[";
  const bool has_escapes =
      std::string_view(reinterpret_cast<const char*>(content.file.bytes.data()),
                       content.file.bytes.size())
          .find(kEscapeSequence) != std::string_view::npos;
  const auto refused_text = [&](std::string message) {
    LoadedDocument document = refused(std::move(message));
    if (has_escapes) {
      document.errors.push_back(name +
                                ": note: it holds escape sequences; if it is ANSI art, --ansi "
                                "reads it as such");
    }
    return document;
  };
  if (!options.force_text && !art) {
    const bool any_byte = options.import.encoding == TextEncoding::cp437 || options.from;
    const reading::TextCheck check = reading::not_a_text(content.file.bytes, any_byte);
    if (check.error) return refused(name + ": error: cannot tell what it is: " + *check.error);
    if (check.kind) return refused(name + ": error: this is not a text but " + *check.kind);
  }
  // Art is code page 437 bytes that its own reading draws; a text is decoded first.
  reading::DecodedText text;
  if (art) {
    text.text = std::move(content.file.bytes);
  } else {
    text = reading::decode_text(std::move(content.file.bytes),
                                {options.from, options.import.encoding == TextEncoding::cp437});
  }
  if (text.error) {
    return refused_text(name + ":" + std::to_string(text.error->line) + ":" +
                        std::to_string(text.error->column) + ": error: " + text.error->message);
  }
  const std::string default_title =
      base_name(content_name(path == "-" ? std::string(kStdinName) : path, compression));
  const TitleSource title{options.title ? *options.title : std::string_view(default_title),
                          options.title.has_value()};
  Packed packed = pack_text(text.text, name, title, options.import, options.split, art);
  LoadedDocument document;
  document.images = std::move(packed.images);
  document.compression = compression;
  document.parts = std::move(packed.parts);
  document.replacements = std::move(packed.replacements);
  document.replaced = packed.replaced;
  document.art = std::move(packed.art);
  document.errors = std::move(packed.errors);
  return document;
}

LoadedDocument load_packaged_document(const std::string& path, Source& in) {
  const std::string name = display_name(path);
  Content content = read_content(path, name, in);
  if (content.error) return refused(*content.error);
  switch (file_kind(content.file.bytes)) {
    case FileKind::packaged_document:
      return validated(std::move(content.file.bytes), name);
    case FileKind::dos_program:
      return refused(name + std::string(kProgram) + "a packaged document");
    case FileKind::text:
      break;
  }
  const reading::TextCheck check = reading::not_a_text(content.file.bytes, false);
  if (check.error) return refused(name + ": error: cannot tell what it is: " + *check.error);
  if (check.kind) {
    return refused(name + ": error: this is neither a packaged document nor a text but " +
                   *check.kind);
  }
  return refused(name +
                 ": error: not a packaged document but a text; selfview pack makes one of it");
}

}  // namespace selfview::cli
