#include "cli/view.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/check.h"
#include "cli/file_io.h"
#include "cli/load_document.h"
#include "cli/series.h"
#include "console/bios_screen.h"
#include "console/keyboard.h"
#include "console/memory_console.h"
#include "core/viewer.h"
#include "image/program_segment.h"
#include "picture/screen_html.h"
#include "picture/screen_png.h"
#include "posix/ending.h"
#include "posix/posix_dos_services.h"
#include "terminal/terminal_colours.h"
#include "terminal/terminal_console.h"
#include "viewer/viewer_loop.h"

namespace selfview::cli {
namespace {

constexpr std::string_view kUsage =
    "Usage: selfview view FILE... [--keys \"KEYS\"] [--dump[=ansi|html|cells]]\n"
    "                             [--png PICTURE] [-v] [--title TEXT] [text options]\n"
    "\n";
constexpr std::string_view kHelp =
    "\n"
    "Shows packaged documents, or plain texts packed in memory as 'selfview pack'\n"
    "would pack them, full-screen in the terminal (80 x 25 or larger), one at a time\n"
    "in the order named: a series. A text too large for one document is shown as the\n"
    "parts that 'pack --split' makes of it. Each FILE is only read; one may be - for\n"
    "standard input, and the keys then come from the terminal. When the viewer ends,\n"
    "each T command that failed or wrote less than the whole text is reported on\n"
    "standard error, with the document it was given in (the screen, as on DOS, says\n"
    "nothing), and so are the characters of a text that were replaced and markup that\n"
    "looks meant to show as written.\n"
    "\n"
    "Keys: Down, Up a line; PgDn, PgUp a page; Home, End the start and the last page;\n"
    "Right, Left 20 columns sideways; F find a text; C find it again; N go to a line;\n"
    "F1 to F10 jump to a bookmark; T write the text to a file (LPT1, LPT2 or PRN\n"
    "print it, NUL discards it); Ctrl+PgDn, Ctrl+PgUp the next, the previous document\n"
    "of the series, from its start; Esc leave.\n"
    "\n"
    "  --keys \"KEYS\"      press these keys on an in-memory screen instead of the\n"
    "                     terminal: names separated by blanks, a single character\n"
    "                     typing itself, or Left Right Up Down Home End PgUp PgDn Ins\n"
    "                     Del Esc Enter Backspace Tab Space F1 ... F10, each\n"
    "                     optionally behind Shift+, Ctrl+ or Alt+\n"
    "  --dump             run on the in-memory screen and print it, one row per line,\n"
    "                     as it stands when the keys run out (or at Esc): the screen\n"
    "                     of the document then shown\n"
    "  --dump=ansi        the same, with the colours as terminal escape sequences\n"
    "  --dump=html        the same, as an HTML fragment with the colours (no script)\n"
    "  --dump=cells       the rows, then each row's attributes as runs (\"1F*80\": 80\n"
    "                     cells in 0x1F), then the cursor: the whole screen, for\n"
    "                     tests and reports\n"
    "  --png PICTURE      run on the in-memory screen and write that screen to\n"
    "                     PICTURE as a 720 x 400 PNG, as a VGA shows it (blinking\n"
    "                     text as while visible)\n"
    "  -v, --verbose      also report each T command that wrote the whole text\n"
    "  --strict           refuse a text with characters that code page 437 has no\n"
    "                     glyph for, as pack does, instead of replacing them as\n"
    "                     --translit does\n"
    "  -h, --help         show this help\n"
    "\n"
    "A text is read as pack reads it:\n"
    "  --title TEXT       the title (UTF-8) on the top row, for one FILE only; by\n"
    "                     default the file's name\n";
constexpr std::string_view kHelpEnd =
    "\n"
    "Exit status: 0 shown, 2 error. A signal that ends programs (SIGTERM, SIGINT,\n"
    "SIGHUP, SIGQUIT...) ends it too, once the terminal is restored; SIGTSTP stops\n"
    "it with the terminal given back, taken over again when it is continued.\n";

constexpr std::string_view kStandardOutput = "-";  // PICTURE that names standard output

enum class DumpFormat { text, ansi, html, cells };
/// The formats by the name that --dump=NAME gives; --dump alone is text.
constexpr std::pair<std::string_view, DumpFormat> kDumpFormats[] = {{"text", DumpFormat::text},
                                                                    {"ansi", DumpFormat::ansi},
                                                                    {"html", DumpFormat::html},
                                                                    {"cells", DumpFormat::cells}};

// The DOS services of the viewer, with one refusal: no file of the series is ever created or
// opened for writing, however it is reached (its name, a link, standard input), so a T command
// given one fails (silently on the screen, as every failed T command does) instead of
// overwriting a document.
class ShownFileGuard : public DosServices {
 public:
  ShownFileGuard(PosixDosServices& dos, const Series& series) : dos_(dos) {
    for (const SeriesDocument& document : series)
      if (shown_.empty() || shown_.back() != document.path) shown_.push_back(document.path);
  }

  void display_string(std::span<const std::uint8_t> text) override { dos_.display_string(text); }
  std::optional<FileHandle> create_file(std::string_view name) override {
    if (is_shown(name)) return std::nullopt;
    return dos_.create_file(name);
  }
  std::optional<FileHandle> open_file(std::string_view name, std::uint8_t access_mode) override {
    if (is_shown(name)) {
      dos_.record_refusal(name, "not written: this is a document being shown");
      return std::nullopt;
    }
    return dos_.open_file(name, access_mode);
  }
  std::uint16_t write_file(FileHandle handle, std::span<const std::uint8_t> bytes) override {
    return dos_.write_file(handle, bytes);
  }
  void close_file(FileHandle handle) override { dos_.close_file(handle); }

 private:
  bool is_shown(std::string_view name) const {
    // A T name is always a path: "-" is the file of that name, not standard output.
    const std::string path = name == "-" ? "./-" : std::string(name);
    return std::any_of(shown_.begin(), shown_.end(),
                       [&](const std::string& shown) { return same_file(shown, path); });
  }

  PosixDosServices& dos_;
  std::vector<std::string> shown_;
};

// Where a document's run began among the outputs of the T commands, so that the report names
// the document each T command was given in.
struct ShownRun {
  std::size_t first_write;
  std::size_t document;
};

// Shows the series on console from its first document until Esc: each document from its start,
// on a segment of its own, until Ctrl+PgDn or Ctrl+PgUp at a command key wait (SeriesConsole)
// ends the core's run and another document begins. runs records each run as it begins, so
// whatever else ends the core (the keys of a script running out, a signal) leaves it complete.
void run_series(const Series& series, Console& console, PosixDosServices& posix,
                std::vector<ShownRun>& runs) {
  ShownFileGuard dos(posix, series);
  std::size_t shown = 0;
  while (true) {
    runs.push_back({posix.writes().size(), shown});
    const auto segment = std::make_unique<ProgramSegment>(series[shown].image);
    SeriesConsole keys(console, shown, series.size());
    Viewer viewer{*segment, keys, dos};
    try {
      viewer_loop(viewer);
      return;
    } catch (const SeriesMove& move) {
      shown = move.to;
    }
  }
}

// What became of the T commands, each named by the document it was given in.
std::string series_report(const Series& series, const PosixDosServices& posix,
                          const std::vector<ShownRun>& runs, bool verbose) {
  const std::span<const PosixDosServices::Written> writes(posix.writes());
  std::string report;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::size_t end = r + 1 < runs.size() ? runs[r + 1].first_write : writes.size();
    report += write_report(writes.subspan(runs[r].first_write, end - runs[r].first_write),
                           series[runs[r].document].name, verbose);
  }
  return report;
}

// What a run on the in-memory console leaves behind: a dump on standard output, a picture, or
// both.
struct ScriptedOutput {
  std::optional<DumpFormat> dump;
  std::optional<std::string> png;
};

std::string dumped(const BiosScreen& screen, DumpFormat format) {
  switch (format) {
    case DumpFormat::text:
      return screen_text(screen);
    case DumpFormat::ansi:
      return screen_ansi(screen);
    case DumpFormat::html:
      return screen_html(screen);
    case DumpFormat::cells:
      return describe_screen(screen);
  }
  return {};
}

// Writes the picture of the screen to path, or says why it could not.
std::optional<std::string> write_picture(const BiosScreen& screen, const std::string& path,
                                         Streams& io) {
  const Picture picture = screen_png(screen);
  std::optional<std::string> problem = picture.error;
  if (!problem) problem = write_output(path, picture.png, io.out);
  if (!problem) return std::nullopt;
  return shown_name(path, kStdoutName) + ": error: cannot write the picture: " + *problem + "\n";
}

// Runs the viewer on the in-memory console with the scripted keys and shows the screen as the
// last key wait, or the exit, left it. A T command's write never waits for a slow reader here,
// so a script always ends. The picture is written first: when that fails, nothing is printed.
int run_scripted(const Series& series, std::vector<Keystroke> keys, const ScriptedOutput& output,
                 bool verbose, Streams& io) {
  MemoryConsole console(keys);
  PosixDosServices posix(console, PosixDosServices::Waiting::never);
  std::vector<ShownRun> runs;
  try {
    run_series(series, console, posix, runs);
  } catch (const NoKeyLeft&) {
    // The keys ran out before Esc: the screen stands as the last key wait shows it.
  }
  const std::optional<std::string> picture_error =
      output.png ? write_picture(console.screen(), *output.png, io) : std::nullopt;
  if (output.dump && !picture_error) io.out << dumped(console.screen(), *output.dump);
  io.out.flush();
  io.err << series_report(series, posix, runs, verbose);
  if (!picture_error) return kExitOk;
  io.err << *picture_error;
  return kExitError;
}

// Runs the viewer on the terminal until Esc. Every way out, a signal or an error included,
// passes through the console's destructor, which restores the terminal; a signal also ends a
// wait on the print spooler or on a slow output, and then ends the program as it would have
// ended it. What became of the T commands is told once the screen is gone.
int show(const Series& series, bool verbose, Streams& io) {
  std::string report;
  try {
    TerminalConsole console;
    PosixDosServices posix(console, PosixDosServices::Waiting::allowed,
                           [&console] { console.stop_if_signalled(); });
    std::vector<ShownRun> runs;
    run_series(series, console, posix, runs);
    report = series_report(series, posix, runs, verbose);
  } catch (const TerminalSignal& s) {
    ending::end_by(s.signal_number());
  } catch (const NotATerminal& e) {
    io.err << "selfview view: " << e.what()
           << "; run it in a terminal, or print the screen with --dump\n";
    return kExitError;
  } catch (const std::exception& e) {
    io.err << "selfview view: " << e.what() << "\n";
    return kExitError;
  }
  // A signal that came after the last key wait ends the program all the same.
  if (const int signal_number = ending::signal_recorded()) ending::end_by(signal_number);
  io.err << report;
  return kExitOk;
}

}  // namespace

int run_view(std::span<const std::string_view> args, Streams& io) {
  static constexpr auto kOptions = with_text_options({{"dump", 0, OptionValue::optional},
                                                      {"keys", 0, OptionValue::required},
                                                      {"png", 0, OptionValue::required},
                                                      {"verbose", 'v', OptionValue::none},
                                                      {"strict", 0, OptionValue::none},
                                                      {"help", 'h', OptionValue::none},
                                                      {"title", 0, OptionValue::required}});
  static const std::string help = std::string(kUsage) + std::string(kMarkupHelp) +
                                  std::string(kHelp) + std::string(kTextOptionsHelp) +
                                  std::string(kHelpEnd);
  const Arguments arguments(args, kOptions);
  if (auto done = begin_command(arguments, "view", help, "document", io, Operands::one_or_more))
    return *done;
  const TextArguments text_options = text_arguments(arguments);
  if (text_options.error) return usage_error(io, "view", *text_options.error);
  const std::span<const std::string_view> paths(arguments.operands());
  if (const auto problem = series_operands_problem(paths, arguments.has("title")))
    return usage_error(io, "view", *problem);
  ScriptedOutput output;
  if (arguments.has("dump")) {
    const std::string_view name = arguments.value("dump").value_or("text");
    const auto format = std::find_if(std::begin(kDumpFormats), std::end(kDumpFormats),
                                     [&](const auto& f) { return f.first == name; });
    if (format == std::end(kDumpFormats)) {
      return usage_error(io, "view",
                         "unknown dump format '" + std::string(name) +
                             "'; use --dump, --dump=ansi, --dump=html or --dump=cells");
    }
    output.dump = format->second;
  }
  if (const auto png = arguments.value("png")) {
    output.png = std::string(*png);
    if (*output.png == kStandardOutput && io.out_is_terminal)
      return not_for_a_terminal(io, "--png FILE");
    if (*output.png == kStandardOutput && output.dump)
      return usage_error(io, "view",
                         "--png - and --dump would both write to standard output; give --png "
                         "a file name");
    if (std::any_of(paths.begin(), paths.end(), [&](std::string_view path) {
          return same_file(std::string(path), *output.png);
        })) {
      io.err << shown_name(*output.png, kStdoutName)
             << ": error: this is a document shown; choose another name for the picture\n";
      return kExitError;
    }
    if (const auto missing = missing_png_support()) {
      io.err << "selfview view: --png cannot work: " << *missing << "\n";
      return kExitError;
    }
  }
  if (output.dump && std::any_of(paths.begin(), paths.end(), [](std::string_view path) {
        return same_file(std::string(path), std::string(kStandardOutput));
      })) {
    io.err << kStdoutName << ": error: this is a document shown; print the screen elsewhere\n";
    return kExitError;
  }
  const bool scripted = output.dump || output.png;
  std::vector<Keystroke> keys;
  if (const auto script = arguments.value("keys")) {
    if (!scripted)
      return usage_error(io, "view",
                         "--keys needs --dump or --png, which show the screen the keys lead to");
    std::string error;
    const auto parsed = keyboard::parse_key_script(*script, &error);
    if (!parsed) return usage_error(io, "view", "in --keys: " + error);
    keys = *parsed;
  }
  // Viewing writes nothing that others read, so a character without a glyph shows as its
  // replacement unless --strict asks for pack's refusal.
  TextArguments shown_text = text_options;
  if (!arguments.has("strict")) shown_text.options.translit = true;
  SeriesNotes notes(true);
  const auto series = load_series(paths, arguments, shown_text, io.in, io.err, &notes);
  if (!series) return kExitError;
  const bool verbose = arguments.has("verbose");
  const int code = scripted ? run_scripted(*series, std::move(keys), output, verbose, io)
                            : show(*series, verbose, io);
  // Said once the screen is gone, where the reader sees it.
  if (code == kExitOk) io.err << notes.text(*series);
  return code;
}

}  // namespace selfview::cli
