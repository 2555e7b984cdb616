// Feeds an arbitrary --keys script to its parser. A script it takes must give one key for each
// word between the blanks, the key that word names alone; one it refuses must name its first
// unknown word.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace kb = selfview::keyboard;
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto keys = kb::parse_key_script(script, &error);

  std::vector<std::string_view> words;
  for (std::size_t at = 0; at < script.size();) {
    const std::size_t start = script.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(script.find(' ', start), script.size());
    words.push_back(script.substr(start, end - start));
    at = end;
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    const auto key = kb::key_by_name(words[i]);
    if (!key) {
      if (keys || error != "unknown key \"" + std::string(words[i]) + "\"") std::abort();
      return 0;
    }
    if (keys && (*keys)[i] != *key) std::abort();
  }
  if (!keys || keys->size() != words.size()) std::abort();
  return 0;
}
