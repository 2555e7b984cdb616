// Feeds arbitrary terminal input to the key parser. The first byte says how often the input
// pauses (every that many bytes, 0 never), as the escape delay passing does. The parser must
// never make more keys than it was given bytes, must hold nothing back after a pause, and must
// give the same keys when the same bytes come again.
#include <cstdlib>
#include <vector>

#include "terminal/terminal_keys.h"

namespace {

std::vector<selfview::Keystroke> parse(const std::uint8_t* bytes, std::size_t size,
                                       std::size_t pause_every) {
  selfview::TerminalKeyParser parser;
  std::vector<selfview::Keystroke> keys;
  for (std::size_t i = 0; i < size; ++i) {
    parser.add(bytes[i], keys);
    if (pause_every != 0 && (i + 1) % pause_every == 0) {
      parser.flush(keys);
      if (parser.pending()) std::abort();
    }
  }
  parser.flush(keys);
  if (parser.pending()) std::abort();
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t pause_every = data[0];
  const auto keys = parse(data + 1, size - 1, pause_every);
  if (keys.size() > size - 1) std::abort();
  if (parse(data + 1, size - 1, pause_every) != keys) std::abort();
  return 0;
}
