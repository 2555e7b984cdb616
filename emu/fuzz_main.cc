// Compares the 8086 viewer with the C++ core on random key scripts from fresh seeds, for as
// long as asked, and prints the first difference with the seed that reproduces it.
//
//   selfview_emu_fuzz [--seconds N] [--keys N] [--seed S]
//
// Exit code 0 when every scenario agreed, 1 on a difference, 2 on a bad command line.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <string_view>

#include "emu/corpus.h"
#include "emu/differential.h"

namespace {

constexpr std::string_view kUsage =
    "usage: selfview_emu_fuzz [--seconds N] [--keys N] [--seed S]\n"
    "  Runs random key scripts on every test document in both viewers until N seconds\n"
    "  (default 60) have passed or a difference turns up. --keys sets the script length\n"
    "  (default 200), --seed the first seed (default: a fresh one).\n";

bool number_argument(int argc, char** argv, int& i, std::uint64_t& value) {
  if (i + 1 >= argc) return false;
  char* end = nullptr;
  value = std::strtoull(argv[++i], &end, 10);
  return end != nullptr && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seconds = 60;
  std::uint64_t length = 200;
  std::uint64_t seed = std::random_device{}();
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    bool ok = false;
    if (arg == "--seconds") ok = number_argument(argc, argv, i, seconds);
    if (arg == "--keys") ok = number_argument(argc, argv, i, length);
    if (arg == "--seed") ok = number_argument(argc, argv, i, seed);
    if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (!ok) {
      std::cerr << "selfview_emu_fuzz: bad argument \"" << arg << "\"\n" << kUsage;
      return 2;
    }
  }

  const auto documents = selfview::emu::corpus_documents();
  const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::uint64_t scenarios = 0;
  std::cout << "first seed " << seed << ", " << length << " keys a script" << std::endl;
  for (auto s = static_cast<std::uint32_t>(seed); std::chrono::steady_clock::now() < stop; ++s) {
    for (const auto& document : documents) {
      const selfview::emu::Scenario scenario{
          document.name + ", seed " + std::to_string(s), document.text,
          selfview::emu::random_keys(s, static_cast<int>(length))};
      if (const auto difference = selfview::emu::compare_viewers(scenario)) {
        std::cout << *difference;
        return 1;
      }
      ++scenarios;
    }
  }
  std::cout << scenarios << " scenarios agreed" << std::endl;
  return 0;
}
