// The documents and key scripts on which the C++ viewer core and the 8086 viewer are compared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "emu/differential.h"

namespace selfview::emu {

struct Document {
  std::string name;
  std::string text;
};

/// Markup edge cases, empty lines, lines longer than 80 and than 1100 bytes, documents of 5, 23,
/// 24, 40 and 100 lines, bookmarks, control bytes, a line past 32767 bytes, and the largest
/// document that fits.
std::vector<Document> corpus_documents();

/// The largest document that fits below the stack: its image is exactly kMaxImageSize bytes.
Document largest_document();

/// Keys by name, as keyboard::parse_key_script reads them; throws std::invalid_argument on an
/// unknown name.
std::vector<Keystroke> keys(const std::string& script);

/// Scripts that together press every command key and every key a prompt reacts to, each ended
/// so that the viewer stops.
struct Script {
  std::string name;
  std::string keys;
};
std::vector<Script> corpus_scripts();

/// A random key script from seed: command keys, and prompts with a few editing keys each, ended
/// by Esc Esc so that the viewer stops whether or not a prompt is open. The same seed gives the
/// same keys everywhere.
std::vector<Keystroke> random_keys(std::uint32_t seed, int length);

}  // namespace selfview::emu
