// Compares the 8086 viewer with the C++ core on random key scripts from fresh seeds, for as
// long as asked, and prints the first difference with the seed that reproduces it.
//
//   selfview_emu_fuzz [--seconds N] [--keys N] [--seed S]
//
// Exit code 0 when every scenario agreed, 1 on a difference, 2 on a bad command line.
#include <charconv>
#include <chrono>
#include <cstdint>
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

// The largest --seconds and --keys: eleven days and a million keys, far beyond any run, and
// small enough that the deadline and the script length cannot overflow.
constexpr std::uint64_t kMaxSeconds = 1'000'000;
constexpr std::uint64_t kMaxKeys = 1'000'000;

// Takes the next argument as a decimal number from 0 to max; false for anything else.
bool number_argument(int argc, char** argv, int& i, std::uint64_t& value, std::uint64_t max) {
  if (i + 1 >= argc) return false;
  const std::string_view text = argv[++i];
  std::uint64_t parsed = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty() || parsed > max) {
    return false;
  }
  value = parsed;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seconds = 60;
  std::uint64_t length = 200;
  std::uint64_t seed = std::random_device{}();
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    bool ok = false;
    if (arg == "--seconds") ok = number_argument(argc, argv, i, seconds, kMaxSeconds);
    if (arg == "--keys") ok = number_argument(argc, argv, i, length, kMaxKeys);
    if (arg == "--seed") ok = number_argument(argc, argv, i, seed, UINT32_MAX);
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
