#include "cli/view.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace selfview::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStatusRow =
    "(Esc) to Exit     (T) to Print     \u2190\u2192 \u2191\u2193 PgUp PgDn Home End    Row 0001 "
    "Col 001";

// A fresh folder for each test, removed afterwards; the command runs in-process.
class ViewCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "selfview-view-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(path("small.txt"), std::ios::binary) << "one\n~1Etwo~~\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  struct Run {
    int code;
    std::string out;
    std::string err;
  };
  Run view(std::vector<std::string> args) const {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Streams io{in, out, err};
    const std::vector<std::string_view> views(args.begin(), args.end());
    const int code = run_view(views, io);
    return {code, out.str(), err.str()};
  }

  // The screen of small.txt as it is first drawn, with the given status row.
  static std::string first_screen(const std::string& status_row) {
    std::string screen = std::string(35, ' ') + "small.txt\none\ntwo~\n";
    for (int row = 3; row < 24; ++row)
      screen += "\n";
    return screen + status_row + "\n";
  }

  fs::path dir_;
};

TEST_F(ViewCommand, DumpsTheScreenWhereTheKeysRunOutOrAtEsc) {
  const Run first = view({path("small.txt"), "--dump"});
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(first.out, first_screen(kStatusRow));
  EXPECT_EQ(first.err, "");

  // Keys that do nothing on a short text, then Esc: the status row is blank at exit.
  const Run esc = view({path("small.txt"), "--keys", "Down PgDn Esc", "--dump"});
  EXPECT_EQ(esc.code, 0);
  EXPECT_EQ(esc.out, first_screen(""));
}

TEST_F(ViewCommand, DumpsInColourWithAnsi) {
  const Run run = view({path("small.txt"), "--dump=ansi"});
  EXPECT_EQ(run.code, 0);
  const std::string grey = "\x1b[0;37;40m";
  const std::string blank_row = grey + std::string(80, ' ') + "\x1b[0m\n";
  std::string expected = "\x1b[0;97;40m" + std::string(35, ' ') + "small.txt" +
                         std::string(36, ' ') + "\x1b[0m\n" + grey + "one" + std::string(77, ' ') +
                         "\x1b[0m\n" + "\x1b[0;93;44mtwo~" + grey + std::string(76, ' ') +
                         "\x1b[0m\n";
  for (int row = 3; row < 24; ++row)
    expected += blank_row;
  expected += "\x1b[0;97;40m" + std::string(kStatusRow) + " \x1b[0m\n";
  EXPECT_EQ(run.out, expected);
}

TEST_F(ViewCommand, RefusesBadArgumentsWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string small = path("small.txt");
  const std::string hint = "\nTry 'selfview view --help'.\n";
  const Case cases[] = {
      {{}, "selfview view: no document given" + hint},
      {{small, small}, "selfview view: more than one document given" + hint},
      {{small, "--keys", "Down"},
       "selfview view: --keys needs --dump, which prints the screen the keys lead to" + hint},
      {{small, "--keys", "Down Sideways", "--dump"},
       "selfview view: in --keys: unknown key \"Sideways\"" + hint},
      {{small, "--dump=html"},
       "selfview view: unknown dump format 'html'; use --dump or --dump=ansi" + hint},
      {{small, "--bogus"}, "selfview view: unknown option '--bogus'" + hint},
      {{small, "--keys"}, "selfview view: option '--keys' needs a value" + hint},
      {{path("missing.txt"), "--dump"},
       path("missing.txt") + ": error: cannot read: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Run run = view(c.args);
    EXPECT_EQ(run.code, kExitError);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

// The keys of a T command that writes the text to `name`, typed one character at a time.
std::string t_command_keys(const std::string& name) {
  std::string keys = "T";
  for (const char c : name) {
    keys += ' ';
    keys += c;
  }
  keys += " Enter";
  return keys;
}

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(ViewCommand, TWritesTheStoredTextButNeverTheShownFile) {
  const Run copy = view({path("small.txt"), "--keys", t_command_keys(path("copy.txt")), "--dump"});
  EXPECT_EQ(copy.code, 0);
  EXPECT_EQ(copy.out, first_screen(kStatusRow));
  EXPECT_EQ(read(path("copy.txt")), "one\r\n~1Etwo~~\r\n");

  for (const std::string& own_name : {path("small.txt"), dir_.string() + "/./small.txt"}) {
    SCOPED_TRACE(own_name);
    const Run run = view({path("small.txt"), "--keys", t_command_keys(own_name), "--dump"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, first_screen(kStatusRow));
    EXPECT_EQ(read(path("small.txt")), "one\n~1Etwo~~\n");
  }
}

}  // namespace
}  // namespace selfview::cli
