#include "emu/corpus.h"

#include <stdexcept>

#include "console/keyboard.h"
#include "image/document_image.h"

namespace selfview::emu {
namespace {

namespace kb = keyboard;

constexpr std::string_view kCrLf = "\r\n";

std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + std::string(kCrLf);
  return text;
}

/// count numbered lines; a few hold the word "needle", and line 1 in 7 carries a colour code.
std::string numbered(int count) {
  std::vector<std::string> lines;
  for (int k = 0; k < count; ++k) {
    std::string line = "Line " + std::to_string(k + 1) + " of " + std::to_string(count);
    if (k % 7 == 3) line += " ~1" + std::string(1, "0123456789abcdef"[k % 16]) + "in colour";
    if (k == 2 || k == count / 2 || k == count - 1) line += " with a Needle in it";
    if (k % 5 == 4) line += std::string(static_cast<std::size_t>(k % 90), '.') + "|";
    lines.push_back(line);
  }
  return join(lines);
}

std::string markup() {
  return join({
      "~1bA text that starts with a colour code, ~~ a literal tilde, ~~~1f three tildes",
      "~1x digit then letter, ~g tilde and g, ~ lone tilde, and a tilde at the end ~",
      "a~#1b closes up, ~#~#2 marker named tilde, marker at the end ~#",
      std::string(79, 'x') + "~3cZ~5a after the 80th",
      "next line starts in the attribute in force before the skipped code",
      std::string(78, 'y') + "~4eY~2fZ",
      std::string(80, '8'),
      "",
      "0123456789~1f skipped colour code when shifted by 10 or more",
      "~0F bright white on black ~70 black on grey ~F1 blinking ~8e bright background",
      "~a~B~cD~e~F~",
      "~~#1 is no marker, ~#~ marker named tilde then a tilde",
      "",
      "~07back to grey",
  });
}

std::string markup_without_leading_code() {
  return join({
      "~~ starts with a literal tilde, so the start attribute stays",
      "~1fthe second line starts with a colour code",
      "plain",
  });
}

std::string empty_lines() {
  std::vector<std::string> lines;
  for (int k = 0; k < 50; ++k)
    lines.push_back(k % 3 == 0 ? "" : k % 3 == 1 ? "~2e" : "text " + std::to_string(k));
  return join(lines);
}

std::string long_lines() {
  std::string wide(1200, '-');
  for (std::size_t i = 0; i < wide.size(); i += 50)
    wide[i] = static_cast<char>('A' + (i / 50) % 26);
  wide.replace(900, 3, "~1e");
  wide.replace(1050, 3, "~#5");
  wide.replace(1100, 6, "needle");
  return join({
      std::string(300, 'a') + "needle at 300",
      wide,
      std::string(80, 'e'),
      std::string(81, 'f'),
      std::string(1020, 'g'),
      std::string(1021, 'h') + "~#6",
      std::string(10, 'i'),
      std::string(11, 'j'),
      std::string(40, 'k') + "~#7",
      "short",
  });
}

/// A line of 40,000 bytes: its bookmarks and matches lie past offset 32767, where column_offset
/// no longer fits a signed 16-bit number, so Left, Right, the F keys and find again all count the
/// offset unsigned.
std::string very_long_line() {
  std::string line(40000, '.');
  for (const std::size_t at : {100u, 33000u, 39000u})
    line.replace(at, 3, "~#2");
  for (const std::size_t at : {34000u, 36000u})
    line.replace(at, 6, "needle");
  return join({"before", line, "after ~#2 and a needle"});
}

std::string bookmarks() {
  std::vector<std::string> lines;
  for (int k = 0; k < 60; ++k)
    lines.push_back("bookmark line " + std::to_string(k));
  lines[0] = "~#1line 0 starts with a marker named 1";
  lines[10] += " ~#2 first two";
  lines[20] += " ~#2 second two";
  lines[50] = std::string(35, '.') + "~#3 at offset 35";
  lines[30] = "~#~#4 a marker named tilde, then 4 at offset 2";
  lines[31] = "~~#5 no marker, ~#5 then one, ~#5 and another";
  lines[40] += " ~#0 for F10 ~#";
  lines[59] = "~#9 in the last line";
  return join(lines);
}

/// Search texts and markers at the edges of lines: a text cut by a line end, a line that ends
/// in the first part of a text, overlapping places, markup openers at a line's end, and a match
/// in the last bytes of the text.
std::string search_edges() {
  std::vector<std::string> lines(32, "filler");
  lines[0] = "needl";
  lines[1] = "e begins this line";
  lines[2] = "xxAB";
  lines[3] = "xAAAB";
  lines[4] = "ends in a tilde ~";
  lines[5] = "ends in a marker opener ~#";
  lines[20] = "~#1 needle";
  lines[31] = "the last needle";
  return join(lines);
}

std::string control_bytes() {
  std::string all;
  for (int c = 0; c < 256; ++c) {
    if (c != '\r' && c != '\n') all += static_cast<char>(c);
  }
  return join({
      "form feed \x0C, tab \t, backspace \x08, bell \x07, escape \x1B, end of file \x1A",
      std::string("NUL ") + '\0' + " inside, and DEL \x7F",
      all.substr(0, 120),
      all.substr(120),
      "\xFF\xFE\xB0\xB1\xB2\xDB box and shade glyphs",
  });
}

}  // namespace

Document largest_document() {
  // Every line: a payload, CR LF, and its LineTable entry. The last line takes the remainder.
  constexpr std::size_t kPayload = 64;
  constexpr std::size_t kPerLine = kPayload + kCrLf.size() + 2;
  const std::size_t room = kMaxImageSize - image_map::kFixedPartSize - 2;  // the end marker
  std::vector<std::string> lines;
  std::size_t used = 0;
  while (room - used >= 2 * kPerLine) {
    std::string line = "Line " + std::to_string(lines.size() + 1) + " ~1e colour ~~ tilde ";
    line.resize(kPayload, '=');
    lines.push_back(line);
    used += kPerLine;
  }
  std::string last = "The last line: needle";
  last.resize(room - used - kCrLf.size() - 2, '*');
  lines.push_back(last);
  return {"largest", join(lines)};
}

std::vector<Document> corpus_documents() {
  return {
      {"markup", markup()},
      {"markup without a leading colour code", markup_without_leading_code()},
      {"empty lines", empty_lines()},
      {"long lines", long_lines()},
      {"5 lines", numbered(5)},
      {"23 lines", numbered(23)},
      {"24 lines", numbered(24)},
      {"40 lines", numbered(40)},
      {"100 lines", numbered(100)},
      {"bookmarks", bookmarks()},
      {"search edges", search_edges()},
      {"control bytes", control_bytes()},
      {"a line past 32767 bytes", very_long_line()},
      {"one line", "x\r\n"},
      largest_document(),
  };
}

std::vector<Keystroke> keys(const std::string& script) {
  std::string error;
  auto parsed = kb::parse_key_script(script, &error);
  if (!parsed) throw std::invalid_argument("key script: " + error);
  return *parsed;
}

/// F with a 62-letter text, which is searched, then the same text grown to 63 letters, which
/// is refused.
std::string longest_texts() {
  std::string letters;
  for (int i = 0; i < 62; ++i)
    letters += std::string(1, static_cast<char>('a' + i % 26)) + " ";
  std::string rights;
  for (int i = 0; i < 62; ++i)
    rights += "Right ";
  return "F " + letters + "Enter C F " + rights + "k Enter C F Esc C Esc";
}

std::vector<Script> corpus_scripts() {
  return {
      {"the longest texts", longest_texts()},
      {"moving",
       "Down Down Up PgDn PgDn Down PgUp Up Up End Down Up PgDn Home PgUp Up "
       "Right Right Down Up Left Left Left End Right Home Esc"},
      {"sideways to the bound",
       "Right Right Right Right Right Right Right Right Right Right Right Right Right Right "
       "Right Right Right Right Right Right Right Right Right Right Right Right Right Right "
       "Right Right Right Right Right Right Right Right Right Right Right Right Right Right "
       "Right Right Right Right Right Right Right Right Right Down Up Left PgDn Left Esc"},
      {"keys that are no commands and bookmarks",
       "Enter Space 5 x Tab Shift+F1 Ctrl+F1 Alt+F1 Ctrl+Left Ctrl+PgDn Ins Del "
       "F1 F2 F2 F2 F3 Right F4 F5 F6 F7 F8 F9 F10 F1 Left Esc"},
      {"find and find again",
       "c F n e e d l e Enter C C c Down F Enter F Esc C F Backspace ~ Enter C Ctrl+C "
       "f N E E D L E Right Right Left Left Left Enter Alt+C Esc"},
      {"find from a shifted view",
       "Right Right F l i n e Enter Right Right Right C F Home Enter End F 1 Enter Esc"},
      {"find at the edges of lines",
       "F n e e d l e Enter C C C F a b c Enter F a a b Enter F x x a b Enter F ~ Enter C C "
       "F ~ # Enter C F1 F1 C N 3 2 Enter C C F e Enter C N 3 2 Enter F1 Esc"},
      {"the line editor",
       "F a b c d Home x Left Left x Ins y Left z Del Right Right Right Backspace Backspace Tab "
       "End Left Left Ins w End Enter F Ins Del Del Enter F Esc "
       "N 1 2 3 4 5 Right Left Left Left Backspace Ins 9 Ins 8 Enter N Left Enter Esc"},
      {"go to a line",
       "N 4 0 Enter N Enter N 1 0 1 Enter N Home 0 Enter N Space Space 7 Enter N 1 Space x Enter "
       "N 1 2 a Enter N + 5 Enter N Space Space Space Space Enter N 9 9 9 9 9 Enter "
       "Right Right N 2 Enter n Esc Ctrl+N 3 Enter Esc"},
      {"write to files and devices",
       "T O U T . T X T Enter T Enter T Esc T Enter T L P T 1 Enter Right "
       "t Home O L D . T X T Enter T Home L O C K E D Enter Ctrl+T Home Enter "
       "Alt+T Home A B C D E F G H I J K L M N O P Q R S T U V W X Y Z 1 2 3 4 5 6 7 8 9 0 "
       "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z 1 2 3 4 5 6 7 8 9 0 Enter Esc"},
      {"insert mode deep in a field",
       "N Ins 1 2 Home 3 4 Left Left 5 Enter T Ins a b c Left Left d Esc Esc"},
  };
}

std::vector<Keystroke> random_keys(std::uint32_t seed, int length) {
  // A small generator of our own, so that a seed means the same keys on every platform.
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  const auto next = [&state](std::uint32_t bound) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<std::uint32_t>(state % bound);
  };
  static const std::vector<Keystroke> commands = keys(
      "Left Right Home End PgUp PgDn Down Up Down Down PgDn Up C F1 F2 F3 F5 F10 Space 7 "
      "Shift+F1 Ctrl+Home");
  static const std::vector<Keystroke> prompts = keys("F N T f n t");
  static const std::vector<Keystroke> editing = [] {
    std::vector<Keystroke> k = keys(
        "a e l i n N E 1 2 0 Space ~ # . Left Right Left Right Ins Del Home End Backspace Tab "
        "Up F1 Ctrl+Left Alt+A");
    // Keys whose codes sit at the edges of what the editor types: Ctrl+\ (0x1C), Ctrl+Enter
    // (LF), Ctrl+Backspace (DEL, 0x7F), a character code of 0x1B without the Esc key, and
    // two characters above 0x7F as the keypad's Alt codes give them.
    k.insert(k.end(),
             {{0x2B, 0x1C}, {0x1C, 0x0A}, {0x0E, 0x7F}, {0x1A, 0x1B}, {0x00, 0x80}, {0x00, 0xE1}});
    return k;
  }();
  static const std::vector<Keystroke> endings = keys("Enter Enter Enter Esc");
  std::vector<Keystroke> script;
  while (static_cast<int>(script.size()) < length) {
    if (next(4) == 0) {
      script.push_back(prompts[next(static_cast<std::uint32_t>(prompts.size()))]);
      for (std::uint32_t n = next(9); n > 0; --n) {
        script.push_back(editing[next(static_cast<std::uint32_t>(editing.size()))]);
      }
      script.push_back(endings[next(static_cast<std::uint32_t>(endings.size()))]);
    } else {
      script.push_back(commands[next(static_cast<std::uint32_t>(commands.size()))]);
    }
  }
  script.push_back(kb::kEsc);
  script.push_back(kb::kEsc);
  return script;
}

}  // namespace selfview::emu
