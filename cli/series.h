// A series: the documents that one run of view or one page of html shows, in the order their
// files were named, each text cut into parts as pack --split cuts it. The viewer core shows one
// document at a time and knows nothing of the others; the faces move between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/pack.h"
#include "console/console.h"
#include "reading/compression.h"

namespace selfview::cli {

/// One document of a series.
struct SeriesDocument {
  /// The file it was read from, as named ("-" for standard input).
  std::string path;
  /// What reports call it: the file's name, with " (k of n)" for part k of a text cut in n.
  std::string name;
  /// The document image, to be loaded at 0x100 of a ProgramSegment.
  std::vector<std::uint8_t> image;
  /// How the file was compressed, whose suffix a name made from the file's leaves out.
  reading::Compression compression = reading::Compression::none;
};

using Series = std::vector<SeriesDocument>;

/// What view and html say of a document that came with text in its prompts' fields.
inline constexpr std::string_view kPrefilledFields =
    "the document came with text already typed into its prompts (at T, a file name that Enter "
    "would write the text to); it is shown with them empty";

struct LoadedDocument;

/// What load_series tells of the texts it reads, for the face to say once the screen is gone:
/// each text's markup that looks unintended (see markup_report) and, when asked, how many of its
/// characters show replaced and the first of them. What they are made of is kept as each file is
/// read, and they are worded when the face asks: reading a long text's markup takes a while, and
/// the first frame need not wait for it.
class SeriesNotes {
 public:
  explicit SeriesNotes(bool replaced) : replaced_(replaced) {}

  /// Keeps what the notes of a file need: its name as messages quote it, the document loaded
  /// from it, read with --literal or not, and where its parts start in the series.
  void keep(std::string name, const LoadedDocument& document, bool literal,
            std::size_t first_in_series);

  /// The notes of the files kept, in their order, of the series that load_series read them
  /// into.
  std::string text(const Series& series) const;

 private:
  struct File {
    std::string name;
    /// The note of the characters shown replaced, when there is one.
    std::string replaced;
    std::size_t first_in_series;
    /// Each part's first line in the whole text, when its markup is reported.
    std::vector<std::size_t> first_lines;
  };

  bool replaced_;
  std::vector<File> files_;
};

/// Reads the files in order: a packaged document as load_document reads it, a text as pack
/// --split reads it, one document per part. Every error of every file goes to err; nothing comes
/// back when there is any. A packaged document's prompts start empty whatever it holds there
/// (clear_input_fields), with a warning on err when they did not. --title (one document only,
/// checked by the caller) titles the text. With notes, each file's are kept there.
std::optional<Series> load_series(std::span<const std::string_view> paths,
                                  const Arguments& arguments, const TextArguments& text, Source& in,
                                  Output& err, SeriesNotes* notes = nullptr);

/// Why these operands cannot form a series (standard input named twice, or --title given for
/// more than one file), or nothing when they can.
std::optional<std::string> series_operands_problem(std::span<const std::string_view> paths,
                                                   bool titled);

/// Thrown by SeriesConsole::read_key to end the core's run of the document shown, so that the
/// face shows the one at `to` from its start.
struct SeriesMove {
  std::size_t to;
};

/// A console that passes every call to another, but at a command key wait of the viewer loop
/// takes Ctrl+PgDn and Ctrl+PgUp for itself and throws SeriesMove to the next or the previous
/// document, when there is one. Anywhere else (a prompt), and at either end of the series, those
/// keys go on to the core, which has no command for them.
///
/// A command key wait is told from a prompt's by the cursor: the loop waits for a command only
/// after draw_status, or after a command that drew nothing, so the cursor stands on the last
/// cell of the status row; no prompt's field reaches that cell.
class SeriesConsole : public Console {
 public:
  SeriesConsole(Console& inner, std::size_t shown, std::size_t count)
      : inner_(inner), shown_(shown), count_(count) {}

  void set_cursor(Cursor at) override { inner_.set_cursor(at); }
  Cursor read_cursor() override { return inner_.read_cursor(); }
  void scroll_up(std::uint8_t count, std::uint8_t fill, Window window) override {
    inner_.scroll_up(count, fill, window);
  }
  void scroll_down(std::uint8_t count, std::uint8_t fill, Window window) override {
    inner_.scroll_down(count, fill, window);
  }
  void write_char_attr(std::uint8_t character, std::uint8_t attribute,
                       std::uint16_t count) override {
    inner_.write_char_attr(character, attribute, count);
  }
  void write_cells(Cursor at, std::span<const Cell> cells) override {
    inner_.write_cells(at, cells);
  }
  void teletype(std::uint8_t character) override { inner_.teletype(character); }
  Keystroke read_key() override;

 private:
  Console& inner_;
  std::size_t shown_;
  std::size_t count_;
};

}  // namespace selfview::cli
