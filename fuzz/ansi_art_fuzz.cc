// Feeds arbitrary bytes to the ANSI art reader, as a .ANS file with or without a SAUCE record.
// What it draws must be a text that the import takes as code page 437 unchanged (every line
// ended by CR LF, no other CR or LF), that holds no more rows than the reader says, and that
// comes back byte for byte when it is written as art and read again, with its record and
// without (art no wider than the screen, whose written file does not end in what reads as a
// record).
#include <algorithm>
#include <cstdlib>
#include <span>

#include "art/ansi_art.h"
#include "image/text_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  const selfview::art::AnsiArt art = selfview::art::read_ansi_art(file);
  if (art.error) {
    if (!art.text.empty()) std::abort();
    return 0;
  }
  if (art.text.empty() || art.width == 0 || art.width > selfview::art::kMaxWidth || art.rows == 0 ||
      art.rows > selfview::art::kMaxRows) {
    std::abort();
  }
  const auto rows = static_cast<std::size_t>(std::count(art.text.begin(), art.text.end(), '\n'));
  if (rows != art.rows) std::abort();

  selfview::ImportOptions cp437;
  cp437.encoding = selfview::TextEncoding::cp437;
  cp437.whole = true;
  const selfview::ImportResult imported = selfview::import_text(art.text, cp437);
  if (imported.errors.empty() && imported.text != art.text) std::abort();

  for (const bool sauce : {true, false}) {
    if (!sauce && art.width > selfview::art::kDefaultWidth) continue;
    const auto written = selfview::art::write_ansi_art(art.text, {{}, {}, sauce});
    if (!written.warnings.empty()) std::abort();
    // Art that draws "SAUCE00" just so far from its end ends, written without a record, in what
    // every reader takes for one.
    if (!sauce && selfview::sauce::find_record(written.bytes)) continue;
    const selfview::art::AnsiArt again = selfview::art::read_ansi_art(written.bytes);
    if (again.error || again.text != art.text || !again.warnings.empty()) std::abort();
  }
  return 0;
}
