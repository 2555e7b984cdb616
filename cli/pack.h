// Packing: a text becomes a document image (in memory) or a packaged document (on disk), or,
// when it is too large for one, several.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "image/document_image.h"
#include "image/text_import.h"

namespace selfview::cli {

/// Where a text's title comes from: given with --title (then converted as the text is, and
/// refused when it does not fit or holds a character without a glyph and translit is off), or
/// made from a name, which never fails (see name_to_cp437).
struct TitleSource {
  std::string_view text;
  bool given = false;
};

/// One text packed in memory: a document image per part (one unless split cut the text), or the
/// message lines that say why there is none, each starting with the input's name and, where
/// there is one, the line and column: "notes.txt:3:14: error: ...".
struct Packed {
  std::vector<std::vector<std::uint8_t>> images;
  /// Where each image's text lies in the whole stored text.
  std::vector<TextPart> parts;
  /// With translit: the first characters replaced, and how many in all.
  std::vector<Replacement> replacements;
  std::size_t replaced = 0;
  std::vector<std::string> errors;
};

/// Packs an input text in memory as `selfview pack` does: imports it, converts the title and
/// builds the image with the assembled viewer's code. With split, a text too large for one image
/// becomes several, cut at line ends, each titled with its part number ("... (2 of 3)"). name is
/// the input's name for messages.
Packed pack_text(std::span<const std::uint8_t> input, std::string_view name, TitleSource title,
                 const ImportOptions& options, bool split = false);

/// The output name pack chooses: the input's name with its extension (a dot and what follows,
/// in the last path component, not at its start) replaced by ".EXE".
std::string default_output_name(const std::string& input);

/// The file name of part k (from 1) of a split output: "-k" before the extension of the last
/// path component, "notes.EXE" giving "notes-2.EXE".
std::string part_name(const std::string& output, std::size_t k);

/// A warning when DOS cannot run the file named path by typing its name: the name is not a DOS
/// 8.3 name (at most 8 characters, a dot and at most 3, of those DOS allows) ending in .EXE or
/// .COM. It says what DOS shows instead and a name that runs as typed. Nothing for a sound name.
std::optional<std::string> dos_name_warning(const std::string& path);

/// The warnings for the names of the packaged documents written: dos_name_warning's for one;
/// for the parts of a split text, one line, when some part's name does not run, that names a
/// distinct 8.3 name for each part.
std::vector<std::string> dos_name_warnings(const std::string& output, std::size_t parts);

/// `selfview pack INPUT [-o OUTPUT] [--title TEXT] [--split] [text options]`.
int run_pack(std::span<const std::string_view> args, Streams& io);

/// How the commands that read texts take one: the import options (--cp437, --tab-size,
/// --keep-tabs, --literal, --translit, with glibc's transliteration after the look-alikes),
/// --from and --text, or a message when --tab-size is no number from 1 to kMaxTabSize.
struct TextArguments {
  ImportOptions options;
  /// Read the file as a text, whatever it starts with or holds.
  bool force_text = false;
  /// The encoding named with --from.
  std::optional<std::string> from;
  std::optional<std::string> error;
};
TextArguments text_arguments(const Arguments& arguments);

/// The option table entries for text_arguments.
inline constexpr Arguments::Option kTextOptions[] = {
    {"cp437", 0, OptionValue::none},        {"from", 0, OptionValue::required},
    {"tab-size", 0, OptionValue::required}, {"keep-tabs", 0, OptionValue::none},
    {"literal", 0, OptionValue::none},      {"translit", 0, OptionValue::none},
    {"text", 0, OptionValue::none}};

/// A command's own options followed by the text options: the table its Arguments read.
template <std::size_t N>
constexpr std::array<Arguments::Option, N + std::size(kTextOptions)> with_text_options(
    const Arguments::Option (&own)[N]) {
  std::array<Arguments::Option, N + std::size(kTextOptions)> all{};
  std::copy(std::begin(own), std::end(own), all.begin());
  std::copy(std::begin(kTextOptions), std::end(kTextOptions), all.begin() + N);
  return all;
}

/// The help lines of the text options, shared by every command that takes them.
inline constexpr std::string_view kTextOptionsHelp =
    "  --literal          take the text as written: store every tilde as ~~, so it\n"
    "                     shows and the text carries no colour codes or bookmarks\n"
    "  --from ENCODING    the text's encoding, any that iconv knows (iconv -l); or\n"
    "                     utf-8,OTHER: UTF-8 where it is valid, OTHER for the bytes\n"
    "                     that are not (by default UTF-8, or UTF-16 or UTF-32 when\n"
    "                     it starts with their byte order mark)\n"
    "  --cp437            the text is in code page 437: take its bytes as they are\n"
    "  --translit         replace each character that code page 437 has no glyph\n"
    "                     for by one that looks like it (a double line for a heavy\n"
    "                     one), else by glibc's transliteration ((C) for the\n"
    "                     copyright sign), else by ?\n"
    "  --tab-size N       expand tabs to stops every N visible columns (default 8)\n"
    "  --keep-tabs        keep tabs; the viewer shows them as a symbol\n"
    "  --text             read the file as a text even when it looks like none\n";

/// The first lines of the help of every command that reads a text: what a tilde does.
inline constexpr std::string_view kMarkupHelp =
    "In a text, ~ starts markup: ~XY sets the colours, ~#N marks a bookmark, ~~ shows\n"
    "a tilde. --literal takes a text as written.\n";

/// The message lines of a refused import, each starting with name: the errors with their line and
/// column, then, for characters without a glyph, how many were not listed and what to do.
std::vector<std::string> import_messages(std::string_view name, const ImportResult& result);

}  // namespace selfview::cli
