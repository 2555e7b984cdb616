// Packing: a text becomes a document image (in memory) or a packaged document (on disk).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "image/document_image.h"
#include "image/text_import.h"

namespace selfview::cli {

/// A document image, or the message that says why there is none (one line, starting with the
/// input's name and, where there is one, the line and column: "notes.txt:3:14: error: ...").
struct Built {
  std::vector<std::uint8_t> image;
  std::optional<std::string> error;
};

/// The title row for a title already in code page 437: the title centred, the rest NUL. When the
/// free space is odd, the extra NUL goes to the right, so a title of 79 bytes starts in column 0.
/// Nothing when the title is longer than the row.
std::optional<std::array<std::uint8_t, kTitleRowSize>> centred_title_row(
    std::span<const std::uint8_t> title);

/// Packs an input text in memory as `selfview pack` does: imports it, converts the UTF-8 title
/// and builds the image with the assembled viewer's code. name is the input's name for messages.
Built pack_text(std::span<const std::uint8_t> input, std::string_view name, std::string_view title,
                const ImportOptions& options);

/// The output name pack chooses: the input's name with its extension (a dot and what follows,
/// in the last path component, not at its start) replaced by ".EXE".
std::string default_output_name(const std::string& input);

/// `selfview pack INPUT [-o OUTPUT] [--title TEXT] [--cp437] [--tab-size N] [--keep-tabs]`.
int run_pack(std::span<const std::string_view> args, Streams& io);

/// The import options shared by the commands that read texts (--cp437, --tab-size, --keep-tabs),
/// or a message when --tab-size is no number from 1 to kMaxTabSize.
struct ImportArguments {
  ImportOptions options;
  std::optional<std::string> error;
};
ImportArguments import_arguments(const Arguments& arguments);

/// The option table entries for import_arguments.
inline constexpr Arguments::Option kImportOptions[] = {
    {"cp437", 0, false}, {"tab-size", 0, true}, {"keep-tabs", 0, false}};

}  // namespace selfview::cli
