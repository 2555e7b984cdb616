#include "console/memory_dos_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/memory_console.h"

namespace selfview {
namespace {

std::vector<std::uint8_t> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

TEST(MemoryDosServices, FilesDevicesAndRefusedNamesBehaveAsDosAndEveryCallIsRecorded) {
  MemoryConsole console;
  MemoryDosServices dos(console);
  dos.add_file("OLD.TXT", bytes("0123456789"));
  dos.add_file("KEEP.TXT", bytes("0123456789"), FileAccess::open_only);
  dos.add_file("LOCKED.TXT", bytes("locked"), FileAccess::neither);
  dos.add_device("LPT1");

  const auto h1 = dos.create_file("new.txt");
  dos.write_file(*h1, bytes("abc"));
  dos.write_file(*h1, bytes("de"));
  dos.close_file(*h1);
  const auto h2 = dos.create_file("old.txt");
  dos.write_file(*h2, bytes("xy"));
  EXPECT_FALSE(dos.create_file("KEEP.TXT"));
  const auto h3 = dos.open_file("keep.txt", 2);
  dos.write_file(*h3, bytes("ab"));
  dos.close_file(*h3);
  dos.close_file(*h2);
  EXPECT_FALSE(dos.create_file("LOCKED.TXT"));
  EXPECT_FALSE(dos.open_file("LOCKED.TXT", 2));
  EXPECT_FALSE(dos.create_file(""));
  EXPECT_FALSE(dos.open_file("", 2));
  EXPECT_FALSE(dos.open_file("MISSING.TXT", 2));
  EXPECT_EQ(dos.write_file(9, bytes("lost")), 0);
  const auto p = dos.create_file("lpt1");
  dos.write_file(*p, bytes("~1Fpage\r\n"));
  dos.close_file(*p);
  const auto q = dos.open_file("LPT1", 2);
  dos.write_file(*q, bytes("more"));
  dos.close_file(*q);

  const std::vector<std::string> expected_calls = {
      R"(create_file "new.txt" -> 5)",
      "write_file 5 3 -> 3",
      "write_file 5 2 -> 2",
      "close_file 5",
      R"(create_file "old.txt" -> 5)",
      "write_file 5 2 -> 2",
      R"(create_file "KEEP.TXT" -> failed)",
      R"(open_file "keep.txt" 2 -> 6)",
      "write_file 6 2 -> 2",
      "close_file 6",
      "close_file 5",
      R"(create_file "LOCKED.TXT" -> failed)",
      R"(open_file "LOCKED.TXT" 2 -> failed)",
      R"(create_file "" -> failed)",
      R"(open_file "" 2 -> failed)",
      R"(open_file "MISSING.TXT" 2 -> failed)",
      "write_file 9 4 -> 0",
      R"(create_file "lpt1" -> 5)",
      "write_file 5 9 -> 9",
      "close_file 5",
      R"(open_file "LPT1" 2 -> 5)",
      "write_file 5 4 -> 4",
      "close_file 5",
  };
  EXPECT_EQ(dos.calls(), expected_calls);
  EXPECT_EQ(dos.open_handles(), 0u);
  EXPECT_EQ(dos.contents("NEW.TXT"), bytes("abcde"));
  EXPECT_EQ(dos.contents("OLD.TXT"), bytes("xy"));
  EXPECT_EQ(dos.contents("KEEP.TXT"), bytes("ab23456789"));
  EXPECT_EQ(dos.contents("LOCKED.TXT"), bytes("locked"));
  EXPECT_EQ(dos.contents("LPT1"), bytes("~1Fpage\r\nmore"));
  EXPECT_EQ(dos.contents("MISSING.TXT"), std::nullopt);
}

TEST(MemoryDosServices, DisplayStringIsTeletypeOutputUpToTheDollar) {
  MemoryConsole console;
  console.set_cursor({2, 0});
  MemoryDosServices dos(console);
  dos.display_string(bytes("ab\r\n\ncd$ef"));

  EXPECT_EQ(screen_text(console.screen()), "\n\nab\n\ncd\n" + std::string(20, '\n'));
  EXPECT_EQ(console.screen().cursor(), (Cursor{4, 2}));
  EXPECT_EQ(dos.calls(), std::vector<std::string>{R"(display_string "ab\r\n\ncd")"});
}

}  // namespace
}  // namespace selfview
