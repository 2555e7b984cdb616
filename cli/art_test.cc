// ANSI art through the commands: each fixture of art/fixtures/ read by pack, view and check
// against the text, screen and report expected of it, written back by unpack --ansi and packed
// again into the same document, and drawn by view --png as libansilove's ansilove draws the art.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "art/sauce.h"
#include "cli/check.h"
#include "cli/command_run.h"
#include "cli/pack.h"
#include "cli/unpack.h"
#include "cli/view.h"
#include "posix/temporary_folder.h"

#if SELFVIEW_PICTURE_TESTS
#include <png.h>

#include "picture/screen_png.h"
#endif

namespace selfview::cli {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = SELFVIEW_ART_FIXTURES;

std::string read_file(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

using Ran = CommandRun;

Ran run(CommandMain command, std::vector<std::string> args) {
  return run_command(command, std::move(args));
}

// Messages name a fixture by its path; the expected files by its name alone.
std::string without_folder(std::string text) {
  const std::string folder = kFixtures.string() + "/";
  for (std::size_t at; (at = text.find(folder)) != std::string::npos;)
    text.erase(at, folder.size());
  return text;
}

struct Fixture {
  std::string name;
  /// Its SAUCE record says it is art, so it is read as art without --ansi.
  bool has_record;
};

void PrintTo(const Fixture& f, std::ostream* out) {
  *out << f.name;
}

class ArtFixture : public ::testing::TestWithParam<Fixture> {
 protected:
  fs::path art() const { return kFixtures / (GetParam().name + ".ans"); }
  // The fixture's file, with --ansi when it needs it.
  std::vector<std::string> read_args() const {
    std::vector<std::string> args{art().string()};
    if (!GetParam().has_record) args.push_back("--ansi");
    return args;
  }
  // Compares with the expected file NAME.KIND, and on a difference writes what came beside it
  // as NAME.KIND-ACTUAL (see art/fixtures/README.md).
  void expect_file(const std::string& kind, const std::string& actual) const {
    const fs::path expected = kFixtures / (GetParam().name + "." + kind);
    const std::string wanted = read_file(expected);
    EXPECT_EQ(actual, wanted) << expected;
    if (actual != wanted) std::ofstream(expected.string() + "-ACTUAL", std::ios::binary) << actual;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  const testing::TemporaryFolder dir_{"selfview-art"};
};

TEST_P(ArtFixture, ReadsAsItsExpectedTextScreenAndReport) {
  std::vector<std::string> pack_args = read_args();
  pack_args.insert(pack_args.end(), {"-o", path("art.EXE")});
  const Ran pack = run(run_pack, pack_args);
  ASSERT_EQ(pack.code, kExitOk) << pack.err;
  const Ran text = run(run_unpack, {path("art.EXE"), "--utf8"});
  ASSERT_EQ(text.code, kExitOk) << text.err;
  expect_file("txt", text.out);

  std::vector<std::string> view_args = read_args();
  view_args.push_back("--dump=cells");
  const Ran view = run(run_view, view_args);
  EXPECT_EQ(view.code, kExitOk) << view.err;
  expect_file("cells", view.out);

  // check reports what pack said on standard error, and more.
  const Ran check = run(run_check, read_args());
  EXPECT_EQ(check.code,
            check.out.find(": warning: ") == std::string::npos ? kExitOk : kExitWarnings);
  expect_file("check", without_folder(check.out));
  std::string art_warnings;
  std::istringstream lines(check.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(": warning: the line is ") == std::string::npos &&
        line.find(": warning: ") != std::string::npos) {
      art_warnings += line + "\n";
    }
  }
  EXPECT_EQ(pack.err, art_warnings);
}

TEST_P(ArtFixture, ComesBackAsTheSameDocumentThroughUnpackAnsi) {
  std::vector<std::string> pack_args = read_args();
  pack_args.insert(pack_args.end(), {"-o", path("art.EXE")});
  ASSERT_EQ(run(run_pack, pack_args).code, kExitOk);
  const Ran unpack = run(run_unpack, {path("art.EXE"), "--ansi", "-o", path("again.ans")});
  ASSERT_EQ(unpack.code, kExitOk) << unpack.err;
  EXPECT_EQ(unpack.err, "");
  // Its SAUCE record says what it is: no --ansi needed.
  const Ran again = run(run_pack, {path("again.ans"), "-o", path("again.EXE")});
  ASSERT_EQ(again.code, kExitOk) << again.err;
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(read_file(path("again.EXE")), read_file(path("art.EXE")));
}

#if SELFVIEW_PICTURE_TESTS

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

Picture decode(const std::string& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    ADD_FAILURE() << file << " is no PNG: " << image.message;
    return {};
  }
  image.format = PNG_FORMAT_RGB;
  Picture p{static_cast<int>(image.width), static_cast<int>(image.height),
            std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << file << " does not decode: " << image.message;
    return {};
  }
  return p;
}

// The fixtures that use only what ansilove draws as the art tools do: no lone CR, tab, K, SGR
// 22, 25, 39, 49, 90 and up, 24-bit colour, iCE colours or escape of another kind.
class ArtPicture : public ArtFixture {};

// The text area's rows 1 to 23 of view --png, pixel for pixel, are the art's first 23 rows as
// ansilove draws them in 9-pixel cells (its SAUCE width taken, so wide art is compared in its
// first 80 columns); the rows below shorter art are black in both. So are its last 23 rows after
// End, which draws them after other lines than the text has before them: each line shows its
// own colours. And the .ANS that unpack --ansi writes draws in ansilove as the art does.
TEST_P(ArtPicture, ShowsAsAnsiloveDrawsTheArt) {
  if (const auto missing = missing_png_support()) GTEST_SKIP() << *missing;
  const std::string ansilove = SELFVIEW_ANSILOVE_PROGRAM;
  if (ansilove.empty()) GTEST_SKIP() << "the ansilove program is not installed";
  const std::string command = ansilove + " -q -S -b " + std::to_string(kVgaCellWidth) + " -o '" +
                              path("theirs.png") + "' '" + art().string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const Picture theirs = decode(path("theirs.png"));
  ASSERT_GE(theirs.width, kPictureWidth);
  constexpr int kTextRows = kScreenRows - 2;
  const int art_rows = theirs.height / kVgaCellHeight;
  for (const bool at_end : {false, true}) {
    SCOPED_TRACE(at_end ? "after End" : "at the start");
    std::vector<std::string> view_args = read_args();
    view_args.insert(view_args.end(),
                     {"--keys", at_end ? "Home End" : "Home", "--png", path("ours.png")});
    ASSERT_EQ(run(run_view, view_args).code, kExitOk);
    const Picture ours = decode(path("ours.png"));
    ASSERT_EQ(ours.width, kPictureWidth);
    const int first_row = at_end ? std::max(0, art_rows - kTextRows) : 0;
    const int shown_height = std::min(art_rows - first_row, kTextRows) * kVgaCellHeight;
    int differing = 0;
    for (int y = 0; y < kTextRows * kVgaCellHeight; ++y) {
      for (int x = 0; x < kPictureWidth; ++x) {
        const std::uint8_t* our =
            &ours.rgb[static_cast<std::size_t>(3 * ((y + kVgaCellHeight) * ours.width + x))];
        static constexpr std::uint8_t kBlack[3] = {0, 0, 0};
        const int their_y = y + first_row * kVgaCellHeight;
        const std::uint8_t* their =
            y < shown_height
                ? &theirs.rgb[static_cast<std::size_t>(3 * (their_y * theirs.width + x))]
                : kBlack;
        if (std::equal(our, our + 3, their)) continue;
        if (differing++ == 0) {
          ADD_FAILURE() << "first difference in the art's row " << their_y / kVgaCellHeight
                        << ", column " << x / kVgaCellWidth;
        }
      }
    }
    EXPECT_EQ(differing, 0);
  }

  // What unpack --ansi writes of the document, ansilove draws as it draws the art itself.
  std::vector<std::string> pack_args = read_args();
  pack_args.insert(pack_args.end(), {"-o", path("art.EXE")});
  ASSERT_EQ(run(run_pack, pack_args).code, kExitOk);
  ASSERT_EQ(run(run_unpack, {path("art.EXE"), "--ansi", "-o", path("again.ans")}).code, kExitOk);
  const std::string again = ansilove + " -q -S -b " + std::to_string(kVgaCellWidth) + " -o '" +
                            path("again.png") + "' '" + path("again.ans") + "'";
  ASSERT_EQ(std::system(again.c_str()), 0) << again;
  const Picture drawn_again = decode(path("again.png"));
  EXPECT_EQ(drawn_again.width, theirs.width);
  EXPECT_EQ(drawn_again.height, theirs.height);
  EXPECT_TRUE(drawn_again.rgb == theirs.rgb);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ArtPicture,
                         ::testing::Values(Fixture{"moves", false}, Fixture{"wrap", false},
                                           Fixture{"colours", false}, Fixture{"sub", false},
                                           Fixture{"filesize", true}, Fixture{"wide", true}),
                         [](const auto& test) { return test.param.name; });

#endif

INSTANTIATE_TEST_SUITE_P(Fixtures, ArtFixture,
                         ::testing::Values(Fixture{"moves", false}, Fixture{"wrap", false},
                                           Fixture{"colours", false}, Fixture{"beyond", false},
                                           Fixture{"line_ends", false}, Fixture{"sub", false},
                                           Fixture{"sauce", true}, Fixture{"filesize", true},
                                           Fixture{"wide", true}),
                         [](const auto& test) { return test.param.name; });

class ArtCommands : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& content) const {
    std::ofstream(path(name), std::ios::binary) << content;
  }
  const testing::TemporaryFolder dir_{"selfview-art"};
};

TEST_F(ArtCommands, RefusesOptionsThatDoNotGoTogether) {
  write("a.ans", "art\r\n");
  write("a.txt", "text\r\n");
  ASSERT_EQ(run(run_pack, {path("a.txt"), "-o", path("a.EXE")}).code, kExitOk);
  const struct {
    CommandMain command;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {run_pack,
       {path("a.ans"), "--ansi", "--translit"},
       "selfview pack: --ansi reads code page 437 art without markup or tabs of its own, so it "
       "takes no --translit\nTry 'selfview pack --help'.\n"},
      {run_check,
       {path("a.ans"), "--tab-size", "4", "--ansi"},
       "selfview check: --ansi reads code page 437 art without markup or tabs of its own, so it "
       "takes no --tab-size\nTry 'selfview check --help'.\n"},
      {run_unpack,
       {path("a.EXE"), "--no-sauce"},
       "selfview unpack: --no-sauce leaves the SAUCE record out of ANSI art; it goes with "
       "--ansi\nTry 'selfview unpack --help'.\n"},
      {run_unpack,
       {path("a.EXE"), "--ansi", "--utf8"},
       "selfview unpack: --ansi writes the whole document as art; it goes with neither --utf8 "
       "nor --title\nTry 'selfview unpack --help'.\n"},
  };
  for (const auto& c : cases) {
    const Ran r = run(c.command, c.args);
    EXPECT_EQ(r.code, kExitError);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(ArtCommands, DatesTheRecordBySourceDateEpochAndLeavesItOutOnRequest) {
  write("a.txt", "~1fart\r\n");
  ASSERT_EQ(run(run_pack, {path("a.txt"), "-o", path("a.EXE")}).code, kExitOk);
  const char* before = std::getenv("SOURCE_DATE_EPOCH");
  const std::string kept = before ? before : "";
  ::setenv("SOURCE_DATE_EPOCH", "86400", 1);
  const Ran dated = run(run_unpack, {path("a.EXE"), "--ansi"});
  ::setenv("SOURCE_DATE_EPOCH", "yesterday", 1);
  const Ran refused = run(run_unpack, {path("a.EXE"), "--ansi"});
  if (before) {
    ::setenv("SOURCE_DATE_EPOCH", kept.c_str(), 1);
  } else {
    ::unsetenv("SOURCE_DATE_EPOCH");
  }
  ASSERT_EQ(dated.code, kExitOk) << dated.err;
  const std::vector<std::uint8_t> file(dated.out.begin(), dated.out.end());
  const auto found = sauce::find_record(file);
  ASSERT_TRUE(found);
  EXPECT_EQ(std::string(found->record.date.begin(), found->record.date.end()), "19700102");
  EXPECT_EQ(std::string(found->record.title.begin(), found->record.title.end()), "a.txt");
  EXPECT_EQ(refused.code, kExitError);
  EXPECT_EQ(refused.err,
            "selfview unpack: error: SOURCE_DATE_EPOCH is \"yesterday\", not a number of seconds "
            "since 1970; set it to one, or unset it to date the SAUCE record today\n");
  EXPECT_EQ(refused.out, "");

  const Ran bare = run(run_unpack, {path("a.EXE"), "--ansi", "--no-sauce"});
  EXPECT_EQ(bare.code, kExitOk);
  EXPECT_EQ(bare.out, "\x1b[0m\x1b[1;44mart\r\n\x1a");
}

// Art without a SAUCE record is no UTF-8 text: the refusal says what --ansi would do.
TEST_F(ArtCommands, PointsToAnsiWhenATextThatHoldsEscapeSequencesIsRefused) {
  write("a.ans", "\x1b[31m\xdb\xdb\xdb\r\n");
  const Ran check = run(run_check, {path("a.ans")});
  EXPECT_EQ(check.code, kExitError);
  const std::string note =
      path("a.ans") +
      ": note: it holds escape sequences; if it is ANSI art, --ansi reads it as such\n";
  ASSERT_GE(check.err.size(), note.size());
  EXPECT_EQ(check.err.substr(check.err.size() - note.size()), note);
  EXPECT_EQ(check.err.find(": note: "), check.err.size() - note.size() + path("a.ans").size());
  EXPECT_EQ(run(run_check, {path("a.ans"), "--ansi"}).code, kExitOk);
}

TEST_F(ArtCommands, WritesNoArtToATerminal) {
  write("a.txt", "~1fart\r\n");
  ASSERT_EQ(run(run_pack, {path("a.txt"), "-o", path("a.EXE")}).code, kExitOk);
  const CommandRun r = run_command(run_unpack, {path("a.EXE"), "--ansi"}, "", true);
  EXPECT_EQ(r.code, kExitError);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "<stdout>: error: binary data is not written to a terminal; use -o FILE.ANS or a "
            "pipe\n");
}

TEST_F(ArtCommands, ReadsArtAsATextWithText) {
  const std::string art = read_file(kFixtures / "filesize.ans");
  write("art.ans", art);
  const Ran check = run(run_check, {path("art.ans"), "--text"});
  EXPECT_EQ(check.out.find("ANSI art"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("SAUCE"), std::string::npos) << check.out;
}

}  // namespace
}  // namespace selfview::cli
