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

#include "art/ansi_art.h"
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

/// What reading a file as ANSI art found: the drawn screen's size, and what it could not draw.
struct ArtRead {
  std::size_t width;
  std::size_t rows;
  std::vector<art::ArtWarning> warnings;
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
  /// For a file read as ANSI art.
  std::optional<ArtRead> art;
  std::vector<std::string> errors;
};

/// Packs an input text in memory as `selfview pack` does: imports it, converts the title and
/// builds the image with the assembled viewer's code. With split, a text too large for one image
/// becomes several, cut at line ends, each titled with its part number ("... (2 of 3)"). With art,
/// the input is ANSI art, drawn into the text (see read_ansi_art) and imported as code page 437
/// with no options of its own; a title made from a name then becomes the one its SAUCE record
/// names. name is the input's name for messages.
Packed pack_text(std::span<const std::uint8_t> input, std::string_view name, TitleSource title,
                 const ImportOptions& options, bool split = false, bool art = false);

/// Whether a file is read as ANSI art: when asked (--ansi), or when its SAUCE record says it is
/// text art and it is not to be read as a text whatever it holds (--text).
bool read_as_art(std::span<const std::uint8_t> input, bool ansi, bool force_text);

/// A message about a file read as art, "NAME:LINE:COL: KIND: ..." (without the place when it is
/// about the whole file).
std::string art_message(std::string_view name, const art::ArtWarning& w, std::string_view kind);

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
  /// Read the file as ANSI art (--ansi).
  bool ansi = false;
  std::optional<std::string> error;
};
TextArguments text_arguments(const Arguments& arguments);

/// The option table entries for text_arguments.
inline constexpr Arguments::Option kTextOptions[] = {
    {"cp437", 0, OptionValue::none},        {"from", 0, OptionValue::required},
    {"tab-size", 0, OptionValue::required}, {"keep-tabs", 0, OptionValue::none},
    {"literal", 0, OptionValue::none},      {"translit", 0, OptionValue::none},
    {"text", 0, OptionValue::none},         {"ansi", 0, OptionValue::none}};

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
    "  --text             read the file as a text even when it looks like none, or\n"
    "                     carries a SAUCE record that says it is ANSI art\n"
    "  --ansi             read the file as ANSI art (.ANS): code page 437 drawn with\n"
    "                     escape sequences into rows of 80 columns (or its SAUCE\n"
    "                     record's width), each row a line, its colours as colour\n"
    "                     codes, titled \"Title by Author / Group\" from the record.\n"
    "                     A file whose record says it is ANSI or ASCII art is read\n"
    "                     so without it. It takes no other text option\n";

/// The first lines of the help of every command that reads a text: what a tilde does.
inline constexpr std::string_view kMarkupHelp =
    "In a text, ~ starts markup: ~XY sets the colours, ~#N marks a bookmark, ~~ shows\n"
    "a tilde. --literal takes a text as written.\n";

/// The message lines of a refused import, each starting with name: the errors with their line and
/// column, then, for characters without a glyph, how many were not listed and what to do.
std::vector<std::string> import_messages(std::string_view name, const ImportResult& result);

}  // namespace selfview::cli
