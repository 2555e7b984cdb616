// One table of markup cases, each a text and the first screen that shows it: what the C++ drawer,
// the markup grammar and the 8086 viewer must all show.
#pragma once

#include <string>
#include <vector>

namespace selfview::testing {

struct MarkupCase {
  const char* what;
  std::string text;
  std::vector<std::string> rows;
  std::vector<std::string> attributes;
};

/// Eighty shown characters: a line that fills its row.
inline const std::string kFullRow(80, 'x');

// Each text starts with a plain byte, so no colour code applies before the first clear.
inline const MarkupCase kMarkupCases[] = {
    {"two tildes show one", "|~~|\r\n", {"|~|"}, {}},
    {"three tildes and 1f: a tilde, then 0x1F",
     "|~~~1fX\r\nY\r\n",
     {"|~X", "Y"},
     {"07*2 1F*1 07*77", "1F*1 07*79"}},
    {"a tilde after a literal tilde is read afresh", "|~~~|\r\n", {"|~~|"}, {}},
    {"a colour code shows nothing and costs no column",
     "a~1Bb~e4c\r\n",
     {"abc"},
     {"07*1 1B*1 E4*1 07*77"}},
    {"digits of either case", "a~aFb~Afc\r\n", {"abc"}, {"07*1 AF*2 07*77"}},
    {"a bookmark marker shows nothing and closes up", "a~#1b~#~c\r\n", {"abc"}, {}},
    {"a marker named by a tilde takes it", "|~#~#1\r\n", {"|#1"}, {}},
    {"a marker at the line end shows nothing", "a~#\r\nb\r\n", {"a", "b"}, {}},
    {"a tilde and one digit lose the tilde", "|~1x~1\r\n", {"|1x1"}, {}},
    {"a tilde and a non-digit show both", "|~g~ ~\x01\r\n", {"|~g~ ~\u263A"}, {}},
    {"a tilde at the line end shows", "ab~\r\nc\r\n", {"ab~", "c"}, {}},
    {"control bytes show as glyphs, NUL as a blank",
     std::string("a\x0C\t\x00z\r\n", 7),
     {"a\u2640\u25CB z"},
     {}},
    {"an 80-character line fills the row", kFullRow + "\r\nnext\r\n", {kFullRow, "next"}, {}},
    {"a longer line shows its first 80", kFullRow + "tail\r\n", {kFullRow}, {}},
    {"a colour code after the 80th character is never read",
     kFullRow + "~1fy\r\nz\r\n",
     {kFullRow, "z"},
     {}},
    {"a colour code before the 80th character applies to it",
     kFullRow.substr(1) + "~1fyz\r\nz\r\n",
     {kFullRow.substr(1) + "y", "z"},
     {"07*79 1F*1", "1F*1 07*79"}},
    {"markup after the 80th shown character is not read either",
     kFullRow + "~~~1f\r\nz\r\n",
     {kFullRow, "z"},
     {}},
    {"the attribute runs on across lines",
     "a~1f\r\nb\r\n~2ec\r\n\r\nd\r\n",
     {"a", "b", "c", "", "d"},
     {"07*80", "1F*1 07*79", "2E*1 07*79", "07*80", "2E*1 07*79"}},
    // Plain bytes are taken in blocks of 16: markup and line ends on both sides of a block's
    // edge, and a colour code in the middle of a line wider than the screen.
    {"markup after 15, 16 and 17 plain bytes",
     "|" + std::string(14, 'a') + "~~" + std::string(16, 'b') + "~1f" + std::string(17, 'c') +
         "~2eD\r\n",
     {"|" + std::string(14, 'a') + "~" + std::string(16, 'b') + std::string(17, 'c') + "D"},
     {"07*32 1F*17 2E*1 07*30"}},
    {"a line end after 32 plain bytes",
     std::string(32, 'x') + "\r\nY\r\n",
     {std::string(32, 'x'), "Y"},
     {}},
    {"a colour code in the middle of a wide line",
     std::string(40, 'x') + "~1f" + std::string(50, 'y') + "\r\nz\r\n",
     {std::string(40, 'x') + std::string(40, 'y'), "z"},
     {"07*40 1F*40", "1F*1 07*79"}},
    {"a line of markup only", "~#1~1f\r\nb\r\n", {"", "b"}, {"07*80", "1F*1 07*79"}},
};

}  // namespace selfview::testing
