/*
 * Turns a text, or ANSI art drawn into a text, into DOS documents, first in memory and then on
 * disk. pack_text runs the stages in a fixed order (art, title, import, cut, images) and returns
 * at the first one that fails, with the reason as finished message lines. run_pack settles the
 * options and refuses unusable outputs before it reads anything, takes the images from
 * load_document, wraps each as a packaged file and puts the files in place in one step at the end.
 * The name helpers work on strings alone: they give each part its file name and tell whether DOS
 * would run it as typed.
 */
#include "cli/pack.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "cli/check.h"
#include "cli/file_io.h"
#include "cli/load_document.h"
#include "dos/code_region.h"
#include "image/packaged_file.h"
#include "posix/quoted_name.h"
#include "reading/transliteration.h"

namespace selfview::cli {
namespace {

constexpr std::string_view kUsage =
    "Usage: selfview pack INPUT [-o OUTPUT] [--title TEXT] [--split] [options]\n"
    "\n";
// Ends in the middle of the option list. run_pack puts kTextOptionsHelp after it and then
// kHelpEnd, whose first line is the -h entry, so the pieces form one list only in that order.
constexpr std::string_view kHelpStart =
    "\n"
    "Turns a text into a packaged document: one DOS executable that shows the text\n"
    "full-screen when it is run. INPUT is a text file (compressed with gzip, xz or\n"
    "bzip2 or not), or - for standard input.\n"
    "\n"
    "  -o, --output OUTPUT  the file to write, - for standard output; by default\n"
    "                     INPUT with its extension replaced by .EXE (needed when\n"
    "                     INPUT is -)\n"
    "  --title TEXT       the title (UTF-8) on the top row, centred; by default the\n"
    "                     input file's name, for standard input the output file's\n"
    "                     name, and none when both are standard streams\n"
    "  --split            write a text too large for one packaged document as\n"
    "                     several, cut at line ends: OUTPUT-1.EXE, OUTPUT-2.EXE, ...,\n"
    "                     each titled with its part number, \"(2 of 3)\"\n";
constexpr std::string_view kHelpEnd =
    "  -h, --help         show this help\n"
    "\n"
    "Line ends may be LF or CR LF; they are stored as CR LF. The output is written to\n"
    "a temporary file beside it and renamed into place, so an error leaves nothing\n"
    "behind (the parts of --split are renamed only once all are written, so an error\n"
    "leaves an earlier set as it was); it is never written to a terminal. An output\n"
    "name that DOS cannot run as typed (not 8.3, or not .EXE) gets a warning, and so\n"
    "does markup that looks meant to show as written (1.6~beta1, ~~~~); selfview\n"
    "check FILE lists every finding.\n"
    "\n"
    "Exit status: 0 packed, 2 error (nothing written).\n";

/// The characters besides letters and digits that a DOS 8.3 name may hold.
constexpr std::string_view kDosNamePunctuation = "!#$%&'()-@^_`{}~";
constexpr std::size_t kDosStemLength = 8;
constexpr std::size_t kDosExtensionLength = 3;
/// The stem of the short name DOS gives a long one: its first 6 characters and "~1".
constexpr std::size_t kDosAliasStemLength = 6;
// Six characters of the stem and these two fill the 8 of a short stem exactly, so a longer tail
// would need a smaller kDosAliasStemLength.
constexpr std::string_view kDosAliasTail = "~1";
/// The stem suggested for a name that has none a short name may hold.
constexpr std::string_view kDefaultStem = "DOCUMENT";
/// What DOS replaces a character that no short name may hold with.
constexpr char kDosReplacement = '_';

std::string located(std::string_view name, const ImportError& e) {
  std::string line(name);  // appended piece by piece: GCC 12 at -O3 warns falsely of ":" + ...
  line += ':';
  line += std::to_string(e.line);
  line += ':';
  line += std::to_string(e.column);
  line += ": error: ";
  line += e.message;
  return line;
}

// The title bytes of a text, or the error lines when a given title cannot be used.
struct TitleBytes {
  // Code page 437, one byte per screen cell, at most kTitleRowSize of them. Empty with no errors
  // is a valid result: the document has no title.
  std::vector<std::uint8_t> bytes;
  // When this holds anything, bytes is empty and must not be used.
  std::vector<std::string> errors;
};

TitleBytes title_bytes(std::string_view name, TitleSource title, const ImportOptions& options) {
  // A title made from a name leaves here and brings no errors. The checks below are for a title
  // the user typed, which is refused rather than altered to fit the row.
  if (!title.given) return {name_to_cp437(title.text, kTitleRowSize, options.further), {}};
  const std::string quoted =
      std::string(name) + ": error: the title \"" + std::string(title.text) + "\"";
  const ImportResult converted = utf8_to_cp437(title.text, options.translit, options.further);
  if (!converted.errors.empty()) {
    // --translit is offered only when a missing glyph is among the reasons; for any other error it
    // would not help.
    const std::string hint = converted.without_glyph > 0
                                 ? "; use --translit, or choose another with --title"
                                 : "; choose another with --title";
    // Only the first error is told, and without its line and column, which mean nothing for a
    // title typed on the command line.
    return {{}, {quoted + ": " + converted.errors.front().message + hint}};
  }
  if (converted.text.size() > kTitleRowSize) {
    return {{},
            {quoted + " is " + std::to_string(converted.text.size()) +
             " characters long, but the title row holds " + std::to_string(kTitleRowSize) +
             "; choose a shorter one with --title"}};
  }
  return {converted.text, {}};
}

// Whether path names an existing device or pipe, which pack writes into rather than replaces.
bool is_device(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a device counts as one. A path that does not exist
  // makes stat fail and gives false, so a new output name is treated as an ordinary file.
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool dos_name_character(char c) {
  const auto b = static_cast<unsigned char>(c);
  // The cast comes first because isalnum is undefined for a negative char. The 0x80 limit keeps
  // out bytes of accented letters, which some locales count as letters.
  return (b < 0x80 && std::isalnum(b) != 0) ||
         kDosNamePunctuation.find(c) != std::string_view::npos;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A part of a long name as DOS keeps it in a short one: blanks and dots dropped, letters in upper
// case, every other character that no short name holds as "_" (one for a whole UTF-8 character).
// lossy tells whether anything but the case changed.
std::string dos_characters(std::string_view s, bool& lossy) {
  // lossy is set but never cleared here, so one flag can gather the verdict over several calls.
  // The caller has to start it as false.
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ' ' || c == '.') {
      lossy = true;
    } else if (dos_name_character(c)) {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
      lossy = true;
      // Bytes of the form 10xxxxxx continue a UTF-8 character and add nothing; only its first byte
      // gives the "_". So C5 99 becomes one "_", not two.
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) out += kDosReplacement;
    }
  }
  return out;
}

// A stem that a short name may hold, made of the long name's: letters with accents as their base
// letters, what no short name holds left out, at most `length` characters.
std::string suggested_stem(std::string_view stem, std::size_t length) {
  std::string suggested;
  for (const char c : reading::ascii_transliteration(stem)) {
    // The limit counts the characters kept, not those read: "my notes.v2" loses its blank and dot
    // and, with a length of 8, gives MYNOTESV.
    if (dos_name_character(c) && suggested.size() < length) suggested += upper({&c, 1});
  }
  // The fallback obeys the limit too: with room for 5 characters it becomes DOCUM.
  return suggested.empty() ? std::string(kDefaultStem).substr(0, length) : suggested;
}

}  // namespace

std::vector<std::string> import_messages(std::string_view name, const ImportResult& result) {
  std::vector<std::string> lines;
  for (const ImportError& e : result.errors)
    lines.push_back(located(name, e));
  if (result.without_glyph > 0) {
    // At most kListedGlyphErrors missing glyphs count as listed; the note below gives the rest as
    // a number, and is left out when there is no rest.
    const std::size_t listed = std::min(result.without_glyph, kListedGlyphErrors);
    if (result.without_glyph > listed) {
      lines.push_back(std::string(name) +
                      ": note: " + std::to_string(result.without_glyph - listed) +
                      " more characters without a glyph are not listed");
    }
    lines.push_back(std::string(name) +
                    ": note: --translit replaces each character without a glyph by its closest "
                    "form, or by \"?\" when it has none");
  }
  return lines;
}

bool read_as_art(std::span<const std::uint8_t> input, bool ansi, bool force_text) {
  // ansi wins over force_text, though text_arguments refuses the two together. The record is
  // looked for only when neither option has settled the matter.
  return ansi || (!force_text && art::carries_art_record(input));
}

std::string art_message(std::string_view name, const art::ArtWarning& w, std::string_view kind) {
  std::string line(name);
  if (w.at.line != 0) {
    line += ':';
    line += std::to_string(w.at.line);
    line += ':';
    line += std::to_string(w.at.column);
  }
  line += ": ";
  line += kind;
  line += ": ";
  line += w.message;
  return line;
}

Packed pack_text(std::span<const std::uint8_t> input, std::string_view name, TitleSource title,
                 const ImportOptions& options, bool split, bool art) {
  Packed packed;
  // A copy, because art replaces the import options below while the title is still converted with
  // the caller's.
  ImportOptions import_options = options;
  // This and art_title are declared outside the art block because input and title.text become
  // views of them there. Declared inside it, they would be gone before the title and the text are
  // converted.
  std::vector<std::uint8_t> drawn_text;
  std::string art_title;
  if (art) {
    art::AnsiArt drawn = art::read_ansi_art(input);
    if (drawn.error) {
      packed.errors.push_back(art_message(name, *drawn.error, "error"));
      return packed;
    }
    // A title given with --title stands, whatever the record says. title.given stays false for the
    // record's title, so title_bytes handles it as a name and does not refuse it.
    if (drawn.record && !title.given) {
      // Goes back to UTF-8 because title.text is UTF-8 in every case and title_bytes converts it
      // again.
      art_title =
          cp437_to_utf8(art::title_of(*drawn.record, name_to_cp437(title.text, title.text.size())));
      title.text = art_title;
    }
    // The drawn text is code page 437 with markup of its own making and no tabs.
    import_options = {};
    import_options.encoding = TextEncoding::cp437;
    drawn_text = std::move(drawn.text);
    input = drawn_text;
    // Stored before the title and the text are checked, so the art's warnings reach the caller
    // even when a later stage refuses the input.
    packed.art = ArtRead{drawn.width, drawn.rows, std::move(drawn.warnings)};
  }
  // Uses options and not import_options: a typed title is UTF-8 and may need --translit even when
  // the text itself is code page 437 art.
  TitleBytes heading = title_bytes(name, title, options);
  if (!heading.errors.empty()) {
    packed.errors = std::move(heading.errors);
    return packed;
  }
  // With split, a text larger than one image has to come through the import whole, since only
  // cut_into_parts below can divide it. Without split, the import itself refuses such a text.
  import_options.whole = split;
  ImportResult text = import_text(input, import_options);
  if (!text.errors.empty()) {
    packed.errors = import_messages(name, text);
    return packed;
  }
  const TextCut cut = cut_into_parts(text.text);
  // A single line that fills more than one image leaves no line end to cut at. oversized_line
  // counts from 0 and messages count from 1, hence the + 1.
  if (cut.oversized_line) {
    packed.errors.push_back(located(
        name, {*cut.oversized_line + 1, 1,
               "this line alone is too large for a packaged document, so the text cannot be cut "
               "into parts that fit; break it into shorter lines"}));
    return packed;
  }
  packed.images = part_images(text.text, cut, heading.bytes, viewer_code_region());
  packed.parts = cut.parts;
  packed.replacements = std::move(text.replacements);
  packed.replaced = text.replaced;
  return packed;
}

std::string part_name(const std::string& output, std::size_t k) {
  // The number goes in at the extension's start, so the extension keeps its spelling: book.exe
  // gives book-1.exe. Numbers are not padded, so a part's name grows by a character at part 10.
  const std::size_t at = extension_start(output);
  return output.substr(0, at) + "-" + std::to_string(k) + output.substr(at);
}

std::optional<std::string> dos_name_warning(const std::string& path) {
  const std::string name = base_name(path);
  // The last dot divides the name. Earlier ones stay in the stem, where dos_characters drops them
  // and sets lossy, so a.b.EXE is no short name.
  const auto dot = name.rfind('.');
  const std::string_view stem = std::string_view(name).substr(0, dot);
  // Without a dot the extension must be set apart: npos + 1 wraps to 0 and would take the whole
  // name as the extension. The stem needs no such case, since substr(0, npos) is the whole name.
  const std::string_view extension =
      dot == std::string::npos ? std::string_view{} : std::string_view(name).substr(dot + 1);
  bool lossy = false;
  std::string short_stem = dos_characters(stem, lossy);
  std::string short_extension = dos_characters(extension, lossy);
  // Both parts must pass through dos_characters unchanged but for case, and then be short enough.
  // The sizes alone would not do, as dropped blanks can make a long name look short.
  const bool short_name = !lossy && !short_stem.empty() && short_stem.size() <= kDosStemLength &&
                          short_extension.size() <= kDosExtensionLength;
  const bool runs = upper(extension) == "EXE" || upper(extension) == "COM";
  if (short_name && runs) return std::nullopt;

  std::string shown;
  if (short_name) {
    shown = short_stem;
  } else {
    // For "my notes.v2" the characters kept are MYNOTESV2; the first 6 and the tail make MYNOTE~1.
    shown = short_stem.substr(0, kDosAliasStemLength);
    shown += kDosAliasTail;
  }
  // Only ever shortens: HTML becomes HTM, and a shorter extension keeps its length.
  short_extension.resize(std::min(short_extension.size(), kDosExtensionLength));
  if (!short_extension.empty()) shown += "." + short_extension;

  // Made from the long stem and not from short_stem, whose accented letters are already "_". That
  // way a user gets JIRI rather than JI__.
  const std::string suggested = suggested_stem(stem, kDosStemLength) + ".EXE";
  std::string why = short_name ? "DOS runs a program typed by its name only when it ends in .EXE "
                                 "or .COM"
                               : "this is no DOS 8.3 name (at most 8 characters, a dot and 3, "
                                 "without blanks or further dots)";
  return quoted_name(path) + ": warning: " + why + ": DOS shows it as " + shown +
         (short_name ? "" : " (or with ~2 and on, when such a name exists)") +
         "; a name that runs as typed: " + suggested;
}

std::vector<std::string> dos_name_warnings(const std::string& output, std::size_t parts) {
  if (parts <= 1) {
    auto warning = dos_name_warning(output);
    return warning ? std::vector<std::string>{*warning} : std::vector<std::string>{};
  }
  bool runs = true;
  // All parts are tried until one fails, because later numbers are longer: report-1.EXE to
  // report-9.EXE fit in 8.3, but report-10.EXE has a stem of 9 characters.
  for (std::size_t k = 1; k <= parts && runs; ++k)
    runs = !dos_name_warning(part_name(output, k));
  if (runs) return {};
  const std::string name = base_name(output);
  // With 12 parts this is "12", which leaves 8 - 1 - 2 = 5 characters for the stem: changelog.EXE
  // gives CHANG-1.EXE to CHANG-12.EXE. All parts share the stem, so their numbers keep the names
  // distinct.
  const std::string last = std::to_string(parts);
  // Each part's name is the stem, "-" and its number: the stem leaves room for the longest.
  const std::string stem = suggested_stem(std::string_view(name).substr(0, name.rfind('.')),
                                          kDosStemLength - 1 - last.size());
  return {quoted_name(part_name(output, 1)) + " to " + quoted_name(part_name(output, parts)) +
          ": warning: DOS runs a program typed by its name only when it is a DOS 8.3 name "
          "(at most 8 characters, a dot and 3) ending in .EXE or .COM; names that run as "
          "typed: " +
          stem + "-1.EXE to " + stem + "-" + last + ".EXE"};
}

TextArguments text_arguments(const Arguments& arguments) {
  TextArguments result;
  if (arguments.has("cp437")) result.options.encoding = TextEncoding::cp437;
  result.options.keep_tabs = arguments.has("keep-tabs");
  result.options.literal = arguments.has("literal");
  result.options.translit = arguments.has("translit");
  result.options.further = reading::glibc_transliteration();
  result.force_text = arguments.has("text");
  if (const auto from = arguments.value("from")) result.from = std::string(*from);
  result.ansi = arguments.has("ansi");
  // Returns at the first option that clashes, in the order of the list, and before --tab-size is
  // parsed.
  if (result.ansi) {
    for (const std::string_view other :
         {"cp437", "from", "literal", "translit", "tab-size", "keep-tabs", "text"}) {
      if (arguments.has(other)) {
        result.error =
            "--ansi reads code page 437 art without markup or tabs of its own, so it "
            "takes no --" +
            std::string(other);
        return result;
      }
    }
  }
  if (const auto text = arguments.value("tab-size")) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
    // The test of end refuses trailing characters, as in "4x". A number too large for int sets ec
    // and leaves n at 0; "-3" parses and falls to the range check.
    if (ec != std::errc{} || end != text->data() + text->size() || n < 1 || n > kMaxTabSize) {
      result.error = "--tab-size needs a number from 1 to " + std::to_string(kMaxTabSize) +
                     ", not '" + std::string(*text) + "'";
    }
    // Stored even when the number was refused, so a caller must look at error before it uses the
    // options.
    result.options.tab_size = n;
  }
  return result;
}

int run_pack(std::span<const std::string_view> args, Streams& io) {
  static constexpr auto kOptions = with_text_options({{"output", 'o', OptionValue::required},
                                                      {"title", 0, OptionValue::required},
                                                      {"split", 0, OptionValue::none},
                                                      {"help", 'h', OptionValue::none}});
  static const std::string help = std::string(kUsage) + std::string(kMarkupHelp) +
                                  std::string(kHelpStart) + std::string(kTextOptionsHelp) +
                                  std::string(kHelpEnd);
  const Arguments arguments(args, kOptions);
  if (auto done = begin_command(arguments, "pack", help, "input file", io)) return *done;
  const TextArguments text_options = text_arguments(arguments);
  if (text_options.error) return usage_error(io, "pack", *text_options.error);

  // The operand is taken without a check, so begin_command must already have returned for a call
  // that has none.
  const std::string input_path(arguments.operands()[0]);
  const bool from_stdin = input_path == "-";
  const auto output_option = arguments.value("output");
  // Besides needing a name to write to, the title for standard input further down dereferences
  // output_option and relies on this refusal.
  if (from_stdin && !output_option)
    return usage_error(io, "pack", "reading standard input needs -o OUTPUT");
  const bool to_stdout = output_option == "-";
  if (to_stdout && io.out_is_terminal) return not_for_a_terminal(io, "-o FILE");
  const bool split = arguments.has("split");
  // Parts need names of their own beside OUTPUT, which a stream or a device cannot give. is_device
  // is asked only for a real path.
  if (split && (to_stdout || (output_option && is_device(std::string(*output_option))))) {
    return usage_error(io, "pack",
                       "--split writes its parts as files beside OUTPUT, so OUTPUT cannot be "
                       "standard output or a device");
  }
  // Shared by two checks: a given output is compared before the input is read, a default one only
  // after loading, when the compression that shapes its name is known.
  const auto refuse_input_as_output = [&](const std::string& output) {
    io.err << shown_name(output, kStdoutName)
           << ": error: this is the input file itself; choose another output name with -o\n";
    return kExitError;
  };
  if (output_option && same_file(input_path, std::string(*output_option)))
    return refuse_input_as_output(std::string(*output_option));

  const auto title_option = arguments.value("title");
  LoadOptions load;
  load.import = text_options.options;
  load.force_text = text_options.force_text;
  load.from = text_options.from;
  load.art = text_options.ansi;
  load.split = split;
  // Makes pack refuse an input that is already a packaged document, which load_document otherwise
  // opens.
  load.text_only = true;
  // Standard input has no name: the title is the output's, none for standard output.
  const std::string stdin_title =
      from_stdin && !to_stdout ? base_name(std::string(*output_option)) : std::string();
  if (title_option) {
    load.title = *title_option;
  } else if (from_stdin) {
    load.title = stdin_title;
  }
  const LoadedDocument document = load_document(input_path, io.in, load);
  // Comes before the errors, so what the art reader could not draw is told even when the document
  // is then refused.
  if (document.art) {
    for (const art::ArtWarning& w : document.art->warnings)
      io.err << art_message(shown_name(input_path, kStdinName), w, "warning") << "\n";
  }
  if (!document.errors.empty()) {
    for (const std::string& line : document.errors)
      io.err << line << "\n";
    return kExitError;
  }
  const std::string name = shown_name(input_path, kStdinName);
  // The default output is named after the text a compressed file holds: NEWS.gz gives NEWS.EXE.
  const std::string output =
      output_option ? std::string(*output_option)
                    : with_extension(content_name(input_path, document.compression), ".EXE");
  // Happens when a text already carries the default output's name, such as a text called
  // notes.EXE.
  if (!output_option && same_file(input_path, output)) return refuse_input_as_output(output);
  // Goes by the images made and not by --split, so a text that fits in one keeps the plain output
  // name.
  const bool parts = document.images.size() > 1;
  std::vector<std::vector<std::uint8_t>> file_bytes;
  for (const auto& image : document.images)
    file_bytes.push_back(packaged_file(image));
  std::vector<std::string> targets;
  // targets, file_bytes and later files share one order, so an index into one is valid in the
  // others.
  for (std::size_t k = 0; k < document.images.size(); ++k) {
    targets.push_back(parts ? part_name(output, k + 1) : output);
    // A part's name can be the input although OUTPUT is not: -o big.txt makes big-2.txt. This is
    // checked for every part before anything is written.
    if (parts && same_file(input_path, targets.back())) {
      io.err << quoted_name(targets.back())
             << ": error: this part's name is the input file itself; choose "
             << "another output name with -o\n";
      return kExitError;
    }
  }
  const std::string markup = markup_report(name, document, text_options.options.literal);
  // One image is all there can be here, as --split was refused together with standard output.
  if (to_stdout) {
    if (!write_output_or_report(output, file_bytes.front(), io.out, io.err)) return kExitError;
    io.err << markup;
    return kExitOk;
  }
  // The parts replace an earlier set as a whole: all are written before any is put in place.
  std::vector<FileToWrite> files;
  for (std::size_t k = 0; k < targets.size(); ++k)
    files.push_back({targets[k], file_bytes[k]});
  // failure->index points into files, and so names the target that could not be written.
  if (const auto failure = write_files_atomically(files)) {
    io.err << quoted_name(targets[failure->index]) << ": error: cannot write: " << failure->why
           << "\n";
    return kExitError;
  }
  // A device's name is not one that DOS would be asked to run, so it gets no warning.
  if (!is_device(output)) {
    for (const std::string& line : dos_name_warnings(output, targets.size()))
      io.err << line << "\n";
  }
  if (parts) {
    io.err << name << ": note: the text is written as " << document.images.size()
           << " packaged documents, " << quoted_name(part_name(output, 1)) << " to "
           << quoted_name(part_name(output, document.images.size())) << "\n";
    // Parts of an earlier, longer split stay as they are: nobody asked for them to go.
    for (std::size_t k = document.images.size() + 1;; ++k) {
      struct stat st {};
      const std::string older = part_name(output, k);
      // Stops at the first number that is free: with 3 new parts and old ones up to 5, parts 4 and
      // 5 are named and 6 ends the loop. lstat also finds a symbolic link whose target is gone.
      if (::lstat(older.c_str(), &st) != 0) break;
      io.err << quoted_name(older) << ": warning: this part of an earlier, longer split is "
             << "not replaced by the new set of " << document.images.size()
             << "; remove it if it belongs to that one\n";
    }
  }
  // Printed last, and only after a successful write, so a failed run reports its error without the
  // notes on markup.
  io.err << markup;
  return kExitOk;
}

}  // namespace selfview::cli
