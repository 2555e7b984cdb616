#include "terminal/capability_cost.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "terminal/terminfo.h"

namespace selfview {
namespace {

// Every form the cost is read from, and some it leaves to formatting, cost what formatting
// them sends.
TEST(CapabilityCost, CostsWhatFormattingSends) {
  struct Case {
    const char* capability;
    bool modelled;
  };
  const Case cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", true},
      {"\x1b[%p1%dC", true},
      {"\x1b=%p1%' '%+%c%p2%' '%+%c", true},           // binary coordinates
      {"\x1b[%p2%{1}%+%03d;%p1%2dH%%", true},          // widths, a constant added, a percent sign
      {"\x1b&a%p1%dy%p2%{5}%-%dC", true},              // a constant taken away
      {"%i%i\x1b[%p1%d;%p2%dH", true},                 // incremented once only
      {"\x1b[%p1%c", true},                            // a zero sent as 0x80
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%d%;m", false},  // a condition
      {"\x1b[%p1%x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capability);
    const CapabilityCost cost{std::string(c.capability)};
    EXPECT_EQ(cost.modelled(), c.modelled);
    for (const int a : {0, 1, 8, 9, 10, 99, 100, 250}) {
      for (const int b : {0, 9, 10, 79}) {
        EXPECT_EQ(cost(a, b), terminfo_parameters(c.capability, a, b).size()) << a << ", " << b;
      }
    }
  }
}

// The moves of every terminal this machine knows (ncurses-term's entries), for every row and
// column of the screen, cost what formatting them sends.
TEST(CapabilityCost, CostsTheMovesOfEveryTerminalOfTheMachine) {
  const std::filesystem::path folder = "/usr/share/terminfo";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no " << folder;
  constexpr int kRows = 25;
  constexpr int kColumns = 80;
  int entries = 0;
  for (const auto& file : std::filesystem::recursive_directory_iterator(folder)) {
    if (file.is_directory()) continue;
    const std::string name = file.path().filename();
    const auto entry = load_terminfo(STDOUT_FILENO, name.c_str());
    if (!entry) continue;
    ++entries;
    const TerminalCapabilities& t = entry->capabilities;
    struct Move {
      const char* name;
      const std::string& capability;
      int most_a;
      int most_b;
      int least_a;
    };
    const Move moves[] = {
        {"cup", t.cup, kRows, kColumns, 0}, {"hpa", t.hpa, kColumns, 1, 0},
        {"vpa", t.vpa, kRows, 1, 0},        {"cuf", t.cuf, kColumns, 1, 1},
        {"cub", t.cub, kColumns, 1, 1},
    };
    for (const Move& m : moves) {
      if (m.capability.empty()) continue;
      const CapabilityCost cost(m.capability);
      for (int a = m.least_a; a < m.most_a; ++a) {
        for (int b = 0; b < m.most_b; ++b) {
          const std::size_t sent = terminfo_parameters(m.capability, a, b).size();
          if (cost(a, b) != sent) {
            ADD_FAILURE() << name << " " << m.name << "(" << a << ", " << b << ") costs "
                          << cost(a, b) << ", sends " << sent;
            a = m.most_a;
            break;
          }
        }
      }
    }
    release_terminfo();
  }
  EXPECT_GT(entries, 0);
}

}  // namespace
}  // namespace selfview
