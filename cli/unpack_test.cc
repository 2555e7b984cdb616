// unpack: the text back as stored or as UTF-8, and a damaged document refused.
#include "cli/unpack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "cli/cli_test_support.h"
#include "cli/pack.h"

namespace selfview::cli {
namespace {

TEST_F(CliTest, UnpackGivesTheTextBackAsStoredOrAsUtf8) {
  // The note is stored as 0x0E and the form feed as 0x0C, so the text covers control bytes that
  // also have glyphs.
  const std::string text =
      "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 ~1fBox~07 ~#1\n\nend \xE2\x99\xAB\f\n";
  write("doc.txt", text);
  ASSERT_EQ(run(run_pack, {path("doc.txt"), "--title", "\xC3\xA9t\xC3\xA9"}).code, kExitOk);

  const Run raw = run(run_unpack, {path("doc.EXE")});
  EXPECT_EQ(raw.code, kExitOk);
  EXPECT_EQ(raw.out, "\xC9\xCD\xBB ~1fBox~07 ~#1\r\n\r\nend \x0E\x0C\r\n");
  const Run utf8 = run(run_unpack, {"--utf8", path("doc.EXE")});
  // Cuts the last two bytes, form feed and LF, then expects the glyph's UTF-8 and the LF.
  EXPECT_EQ(utf8.out, text.substr(0, text.size() - 2) + "\xE2\x99\x80\n");  // the form feed's glyph
  EXPECT_EQ(run(run_unpack, {path("doc.EXE"), "--title"}).out, "\x82t\x82\r\n");
  EXPECT_EQ(run(run_unpack, {path("doc.EXE"), "--title", "--utf8"}).out, "\xC3\xA9t\xC3\xA9\n");
  // Without a title, only the line end is left.
  write("untitled.EXE", packaged("x\r\n", {}));
  EXPECT_EQ(run(run_unpack, {path("untitled.EXE"), "--title"}).out, "\r\n");

  // What --utf8 writes packs back to the same document.
  EXPECT_EQ(run(run_unpack, {"--utf8", path("doc.EXE"), "-o", path("again.txt")}).code, kExitOk);
  // The title is given again because again.txt holds the text alone.
  ASSERT_EQ(
      run(run_pack, {path("again.txt"), "--title", "\xC3\xA9t\xC3\xA9", "-o", path("again.EXE")})
          .code,
      kExitOk);
  EXPECT_EQ(read("again.EXE"), read("doc.EXE"));
}

TEST_F(CliTest, UnpackRefusesADamagedDocumentNamingTheField) {
  std::string file = packaged("x\r\n", {});
  // The field is a little-endian word at 0x14, so 0x15 is its high byte: clearing it turns 0x0100
  // into 0x0000, the value the message names.
  file[0x15] = 0;  // e_ip
  write("bad.EXE", file);
  const Run r = run(run_unpack, {path("bad.EXE"), "-o", path("out.txt")});
  EXPECT_EQ(r.code, kExitError);
  EXPECT_EQ(r.err, path("bad.EXE") +
                       ": error: not a sound packaged document: e_ip (file offset "
                       "0x14) is 0x0000, but a packaged document of this size needs 0x0100 there; "
                       "pack its text again to make a sound one\n");
  // The directory still holds just the damaged document, so out.txt was not even created empty.
  EXPECT_EQ(files(), std::vector<std::string>{"bad.EXE"});
}

}  // namespace
}  // namespace selfview::cli
