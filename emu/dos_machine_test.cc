#include "emu/dos_machine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "console/bios_screen.h"
#include "console/keyboard.h"
#include "console/memory_console.h"
#include "core/memory_viewer.h"
#include "image/document_image.h"

namespace selfview::emu {
namespace {

using ::testing::MatchesRegex;
namespace kb = keyboard;

constexpr std::uint64_t kBudget = 100'000;

/// A test program assembled at build time, padded to a whole code region.
std::array<std::uint8_t, kCodeRegionSize> test_program(const std::string& name) {
  const std::string path = std::string(SELFVIEW_EMU_TEST_PROGRAMS) + "/" + name + ".bin";
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path + "; build the emulator test programs");
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() > kCodeRegionSize) throw std::runtime_error(path + " outgrows the code region");
  std::array<std::uint8_t, kCodeRegionSize> code{};
  std::copy(bytes.begin(), bytes.end(), code.begin());
  return code;
}

/// A one-line document whose code region holds the named test program, loaded in a segment.
void load_test_program(ProgramSegment& segment, const std::string& name) {
  const std::string text = "x\r\n";
  const std::array<std::uint8_t, kTitleRowSize> title{};
  const auto code = test_program(name);
  segment.load_image(build_image(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), code, title));
}

/// One test program on its own console and DOS services, where OLD.TXT can be opened and BAD
/// can be neither created nor opened.
struct Bench : MemoryViewer {
  explicit Bench(const std::string& program, const std::vector<Keystroke>& keys = {}) {
    load_test_program(*segment, program);
    console.push_keys(keys);
    dos.add_file("OLD.TXT", {}, FileAccess::open_only);
    dos.add_file("BAD", {}, FileAccess::neither);
  }
  RunStats run(std::uint64_t budget = kBudget) {
    return run_program(*segment, console, dos, WriteMap::for_viewer(*segment), budget);
  }
};

Keystroke char_key(char c) {
  return {0, static_cast<std::uint8_t>(c)};
}
/// A key whose two codes together carry a 16-bit number, scan code high.
Keystroke word_key(std::uint16_t value) {
  return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

TEST(DosMachine, ServesEachVideoCallOnTheConsole) {
  Bench bench("bios_calls");
  bench.run();

  MemoryConsole expected;
  expected.scroll_up(0, 0x1E, {0, 0, 24, 79});
  expected.set_cursor({2, 5});
  expected.write_char_attr('A', 0x4F, 3);
  for (char c : std::string("xy\r\nz"))
    expected.teletype(static_cast<std::uint8_t>(c));
  const Cursor typed_to = expected.read_cursor();
  expected.set_cursor({20, 70});
  expected.write_char_attr('q', 0x07, 1);
  expected.set_cursor(typed_to);
  expected.write_char_attr('#', 0x70, 1);
  expected.scroll_up(1, 0x21, {1, 0, 3, 9});
  expected.scroll_down(1, 0x12, {2, 0, 4, 79});

  EXPECT_EQ(bench.console.screen(), expected.screen())
      << "emulated:\n"
      << describe_screen(bench.console.screen()) << "expected:\n"
      << describe_screen(expected.screen());
}

TEST(DosMachine, HandsEachKeyOverWithBothCodes) {
  Bench bench("keys", {{0x1E, 'a'}, kb::kLeft, kb::function_key(1), kb::kEsc});
  const RunStats stats = bench.run();

  MemoryConsole expected;
  const std::uint8_t row0[] = {0x1E, kb::kScanLeft, kb::kScanF1};
  const std::uint8_t row1[] = {'a', 0, 0};
  for (std::uint8_t column = 0; column < 3; ++column) {
    expected.set_cursor({0, column});
    expected.write_char_attr(row0[column], 0x07, 1);
    expected.set_cursor({1, column});
    expected.write_char_attr(row1[column], 0x07, 1);
  }
  EXPECT_EQ(bench.console.screen(), expected.screen())
      << "emulated:\n"
      << describe_screen(bench.console.screen()) << "expected:\n"
      << describe_screen(expected.screen());
  EXPECT_EQ(stats.key_waits.size(), 4u);
  EXPECT_EQ(bench.console.keys_left(), 0u);
}

TEST(DosMachine, AKeyScriptThatRunsOutEndsTheRun) {
  Bench bench("keys", {kb::kDown});
  EXPECT_THROW(bench.run(), NoKeyLeft);
}

TEST(DosMachine, ServesTheDosCallsWithTheirResultsInAxAndCarry) {
  Bench bench("dos_calls");
  bench.run();

  const std::vector<std::string> calls = {
      R"(display_string "Hi\r\n")",
      R"(create_file "OUT.TXT" -> 5)",
      "write_file 5 5 -> 5",
      "close_file 5",
      R"(open_file "MISSING" 2 -> failed)",
      R"(open_file "OLD.TXT" 2 -> 5)",
      R"(create_file "BAD" -> failed)",
  };
  EXPECT_EQ(bench.dos.calls(), calls);
  EXPECT_EQ(bench.dos.contents("OUT.TXT"), (std::vector<std::uint8_t>{'a', 'b', 0x1A, '\r', '\n'}));
  // 09h leaves "$" in AL; the handle 5, the count 5, the close; the open fails with 2, the
  // second open gives handle 5 again, now free, the create fails with 3.
  EXPECT_EQ(screen_text(bench.console.screen()), "$55cE2H5E3\n" + std::string(24, '\n'));
}

struct WriteCase {
  const char* what;
  Address address;
  bool allowed;
};
void PrintTo(const WriteCase& c, std::ostream* out) {
  *out << c.what;
}

class WriteCheck : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteCheck, AllowsOnlyTheVariablesAndTheStack) {
  const WriteCase& c = GetParam();
  Bench bench("probe", {char_key('w'), word_key(c.address)});
  if (c.allowed) {
    bench.run();
    EXPECT_EQ(bench.segment->byte(c.address), 0x55);
  } else {
    try {
      bench.run();
      FAIL() << "the write to " << c.what << " went through";
    } catch (const EmulationError& e) {
      char expected[160];
      std::snprintf(expected, sizeof expected,
                    "the program wrote 0x55 to 0x%04X at 0x[0-9A-F]{4}, outside the image's "
                    "variables and its stack",
                    c.address);
      EXPECT_THAT(e.what(), MatchesRegex(expected));
    }
  }
}

using namespace image_map;
constexpr Address kOneLineImageEnd = kTextStart + 3 + 2 * 2;

INSTANTIATE_TEST_SUITE_P(
    Addresses, WriteCheck,
    ::testing::Values(
        WriteCase{"top_line", top_line.address, true},
        WriteCase{"column_offset's high byte", column_offset.address + 1, true},
        WriteCase{"draw_row", draw_row.address, true},
        WriteCase{"current_attribute", current_attribute.address, true},
        WriteCase{"search_length", search_length.address + 1, true},
        WriteCase{"insert_mode", insert_mode.address, true},
        WriteCase{"search_field's first content byte", search_field.address + 1, true},
        WriteCase{"search_field's last content byte", search_field.end() - 2, true},
        WriteCase{"line_number_field's content", line_number_field.address + 4, true},
        WriteCase{"file_name_field's content", file_name_field.address + 64, true},
        WriteCase{"the first Row digit", status_template.address + kRowDigitsFirst, true},
        WriteCase{"the last Col digit", status_template.address + kColDigitsFirst + 2, true},
        WriteCase{"the stack's lowest byte", kOneLineImageEnd, true},
        WriteCase{"the stack", 0xFFF0, true},
        WriteCase{"search_field's max byte", search_field.address, false},
        WriteCase{"search_field's terminator", search_field.end() - 1, false},
        WriteCase{"line_number_field's terminator", line_number_field.end() - 1, false},
        WriteCase{"file_name_field's max byte", file_name_field.address, false},
        WriteCase{"the template before the Row digits", status_template.address + 66, false},
        WriteCase{"the template after the Row digits", status_template.address + 71, false},
        WriteCase{"title_row", title_row.address, false},
        WriteCase{"text_length", text_length.address, false},
        WriteCase{"line_table", line_table.address + 1, false},
        WriteCase{"the text", kTextStart, false},
        WriteCase{"the LineTable's last byte", kOneLineImageEnd - 1, false},
        WriteCase{"the dispatch table", dispatch_table.address, false},
        WriteCase{"the code", code_region.address, false},
        WriteCase{"the entry pair", entry_pair.address, false},
        WriteCase{"the program prefix", 0x0000, false},
        WriteCase{"the word above the stack", image_map::kStackTop, false}),
    [](const auto& test) { return "case" + std::to_string(test.index); });

TEST(DosMachine, CountsTheFrameOfEveryInterruptInTheStackDepth) {
  // The entry pair's call takes 2 bytes and each nested call 2 more; the INT 10h at the bottom
  // would push 6.
  for (int calls : {1, 5, 15}) {
    SCOPED_TRACE("calls " + std::to_string(calls));
    Bench bench("probe", {char_key('n'), char_key(static_cast<char>(calls))});
    const RunStats stats = bench.run();
    EXPECT_EQ(stats.deepest_stack, 2 + 2 * calls + 6);
  }
}

TEST(DosMachine, AReturnIntoTheProgramPrefixEndsTheRunWithoutADeepStack) {
  Bench bench("probe", {char_key('x')});
  const RunStats stats = bench.run();
  // The deepest point was the key read: the entry pair's return address and a 6-byte frame.
  EXPECT_EQ(stats.deepest_stack, 2 + 6);
}

TEST(DosMachine, CountsInstructionsExactly) {
  // The entry pair's call; xor, int, mov; the first entry of the table matches after cmp, je,
  // cmp, je, and jmp goes there; the poke's xor, int, mov, mov, ret; INT 20h.
  Bench bench("probe", {char_key('w'), word_key(top_line.address)});
  const RunStats stats = bench.run();
  EXPECT_EQ(stats.instructions, 1u + 3 + 5 + 5 + 1);
  ASSERT_EQ(stats.key_waits.size(), 2u);
  EXPECT_EQ(stats.key_waits[0], 2u);
}

TEST(DosMachine, CountsTheRepetitionsOfAStringInstructionBesideIt) {
  Bench bench("probe", {char_key('c'), char_key('x')});
  const RunStats stats = bench.run();
  EXPECT_EQ(stats.repeats, 19u);
  EXPECT_EQ(stats.repeats_at_key_waits, (std::vector<std::uint64_t>{0, 19}));
}

struct FaultCase {
  char action;
  const char* message;  // a regular expression for the whole message
};
void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << "probe '" << c.action << "'";
}

class Fault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Fault, EndsTheRunWithAClearMessage) {
  const FaultCase& c = GetParam();
  Bench bench("probe", {char_key(c.action)});
  try {
    bench.run();
    FAIL() << "the run ended normally";
  } catch (const EmulationError& e) {
    EXPECT_THAT(e.what(), MatchesRegex(c.message));
  }
}

#define AT "at 0x[0-9A-F]{4}"
INSTANTIATE_TEST_SUITE_P(
    Probes, Fault,
    ::testing::Values(
        FaultCase{'l',
                  "the program ran 100000 instructions without ending \\(budget used up "
                  "at 0x[0-9A-F]{4}\\)"},
        FaultCase{'i', "INT 33h " AT " is not provided: only INT 10h, 16h, 20h and 21h are"},
        FaultCase{'d', "INT 21h function 4Ch " AT " is not provided"},
        FaultCase{'k', "INT 16h function 10h " AT " is not provided"},
        FaultCase{'v', "INT 10h function 00h " AT " is not provided"},
        FaultCase{'p', "INT 10h function 02h " AT
                       " names display page 0x01; the viewer uses page 0 only"},
        FaultCase{'t', "INT 10h function 02h " AT " names row 25, column 0, off the 80 x 25 "
                       "screen"},
        FaultCase{'u', "INT 21h function 3Ch " AT " asks for file attribute 0x0002; only 0, a "
                       "normal file, is provided"},
        FaultCase{'e', "INT 21h function 40h " AT
                       ": 32 bytes from 0xFFF0 run past the end of the segment"},
        FaultCase{'q', "INT 10h function 0Eh " AT
                       " writes 0x41 at row 24, column 79: it would scroll the screen"},
        FaultCase{'z', "divide error " AT},
        FaultCase{'j', "the program ran into 0x5000 \\(from 0x[0-9A-F]{4}\\), outside its code"},
        FaultCase{'o', "the program accessed I/O port 0x0080 " AT
                       "; it may reach the hardware only through the BIOS and DOS"},
        FaultCase{'s', "the program changed ES to 0x2000 \\(found " AT
                       "\\); every segment register must stay on the program segment"},
        FaultCase{'h', "the emulator stopped " AT " before the program ended \\(a HLT or an "
                       "instruction it cannot run\\)"}),
    [](const auto& test) { return std::string(1, test.param.action); });
#undef AT

TEST(DosMachine, AStackThatRunsIntoTheImageEndsTheRun) {
  // No calls asked for: the countdown wraps and the calls nest until the stack meets the image.
  // The image ends at an odd address, so the push that fails writes the LineTable's last byte
  // and the one below it.
  Bench bench("probe", {char_key('n'), char_key(0)});
  try {
    bench.run(10'000'000);
    FAIL() << "the run ended normally";
  } catch (const EmulationError& e) {
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "the program wrote 0x[0-9A-F]{2} to 0x%04X at 0x[0-9A-F]{4}, outside the "
                  "image's variables and its stack",
                  kOneLineImageEnd - 2);
    EXPECT_THAT(e.what(), MatchesRegex(expected));
  }
}

TEST(DosMachine, KeysThatNeverStopEndInNoKeyLeft) {
  Bench bench("probe", {char_key('r'), kb::kEsc, kb::kEsc});
  EXPECT_THROW(bench.run(), NoKeyLeft);
}

}  // namespace
}  // namespace selfview::emu
