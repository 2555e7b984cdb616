// Test support: a viewer over an image built from a text, on the in-memory console, and the
// screens a page view is expected to show.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/dos_services.h"
#include "console/memory_console.h"
#include "core/viewer.h"
#include "image/document_image.h"
#include "image/program_segment.h"

namespace selfview::testing {

/// DOS services that do nothing: the commands the viewer tests drive never reach DOS.
class NullDosServices : public DosServices {
 public:
  void display_string(std::span<const std::uint8_t>) override {}
  std::optional<FileHandle> create_file(std::string_view) override { return std::nullopt; }
  std::optional<FileHandle> open_file(std::string_view, std::uint8_t) override {
    return std::nullopt;
  }
  std::uint16_t write_file(FileHandle, std::span<const std::uint8_t>) override { return 0; }
  void close_file(FileHandle) override {}
};

/// The title every test document carries, at byte 16 of title_row.
inline constexpr std::string_view kTitle = "Viewer test";

/// A title_row holding `title` from byte 16 on, NUL bytes around it.
std::array<std::uint8_t, kTitleRowSize> title_row(std::string_view title = kTitle);

/// A viewer whose segment holds the image of `text` (lines ended by CR LF), on a MemoryConsole
/// that records the screen at every key wait.
class TestViewer {
 public:
  explicit TestViewer(std::string_view text,
                      std::span<const std::uint8_t, kTitleRowSize> title = title_row());

  ProgramSegment& segment() { return *segment_; }
  MemoryConsole& console() { return console_; }
  Viewer& viewer() { return viewer_; }

  /// Runs viewer_loop on the keys named by `script` (see keyboard::parse_key_script), which
  /// must end with Esc. A viewer that waits for one key more throws NoKeyLeft, failing the test.
  void run(std::string_view script);
  /// The screen at each key wait, in order: screens()[0] is the first screen shown.
  const std::vector<BiosScreen>& screens() const { return console_.snapshots(); }

 private:
  std::unique_ptr<ProgramSegment> segment_;
  MemoryConsole console_;
  NullDosServices dos_;
  Viewer viewer_;
};

/// A document of `count` lines: `line(k)` for k from 0, each ended by CR LF.
std::string lines(int count, std::string (*line)(int));

/// The status row as the screen text shows it, with these Row and Col digits.
std::string status_text(std::string_view row, std::string_view col);

/// What a page view is expected to show. Text rows from row 1 on, the rest blank; attribute
/// runs ("1F*3 07*77") from row 1 on, the rest `clear`*80.
struct Page {
  std::vector<std::string> rows = {};
  std::vector<std::string> attributes = {};
  std::uint8_t clear = 0x07;
  std::string row = "0001";
  std::string col = "001";
};

/// Compares a whole screen with a page view: title row, text area and status row, text and
/// attributes, and the cursor at row 24, column 79 where the status row leaves it.
void expect_page(const BiosScreen& actual, const Page& expected);

/// Compares a whole screen: its text, its attributes and the cursor.
void expect_screen(const BiosScreen& actual, std::string_view text, std::string_view attributes,
                   Cursor cursor);

}  // namespace selfview::testing
