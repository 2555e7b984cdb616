#include "cli/html.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/pack.h"
#include "console/temporary_folder.h"
#include "web/page_template.h"

namespace selfview::cli {
namespace {

constexpr std::string_view kDocumentStart =
    "<script id=\"document\" type=\"application/octet-stream\">";

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string from_base64(std::string_view text) {
  constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = bits << 6 | static_cast<std::uint32_t>(kDigits.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

class HtmlCommand : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(path("notes.txt"), std::ios::binary) << "one\n~1Etwo~~\n"; }

  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

  struct Run {
    int code;
    std::string out;
    std::string err;
  };
  template <typename Command>
  static Run run(Command command, std::vector<std::string> args) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Streams io{in, out, err};
    const std::vector<std::string_view> views(args.begin(), args.end());
    const int code = command(views, io);
    return {code, out.str(), err.str()};
  }

  const testing::TemporaryFolder dir_{"selfview-html"};
};

TEST_F(HtmlCommand, RefusesWhatItCannotDo) {
  const std::string hint = "\nTry 'selfview html --help'.\n";
  const std::string notes = path("notes.txt");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{}, "selfview html: the reader page needs -o PAGE" + hint},
      {{"-"}, "selfview html: standard input needs -o PAGE" + hint},
      {{notes, notes}, "selfview html: more than one file given" + hint},
      {{notes, "--dump"}, "selfview html: unknown option '--dump'" + hint},
      {{notes, "-o", dir_.path().string() + "/./notes.txt"},
       dir_.path().string() +
           "/./notes.txt: error: this is the document itself; choose another page name with -o\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Run result = run(run_html, c.args);
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_EQ(read(notes), "one\n~1Etwo~~\n");
}

// The page is the template with the title, escaped, and the packaged file, in base64, in
// place of the marks; the reader page has no document.
TEST_F(HtmlCommand, PutsTheTitleAndThePackagedFileIntoThePage) {
  const auto page = web::page_template();
  if (!page) {
    const Run result = run(run_html, {path("notes.txt")});
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.err.rfind("selfview html: this selfview was built without its web page: ", 0),
              0u);
    GTEST_SKIP() << web::page_missing();
  }
  ASSERT_EQ(run(run_pack, {path("notes.txt"), "--title", "A <b> & \"c\""}).code, 0);
  ASSERT_EQ(run(run_html, {path("notes.EXE")}).code, 0);
  std::string written = read(path("notes.html"));

  const std::size_t start = written.find(kDocumentStart) + kDocumentStart.size();
  const std::size_t end = written.find("</script>", start);
  EXPECT_EQ(from_base64(written.substr(start, end - start)), read(path("notes.EXE")));
  written.erase(start, end - start);
  std::string expected(*page);
  expected.replace(expected.find(web::kTitleMark), web::kTitleMark.size(),
                   "A &lt;b&gt; &amp; \"c\"");
  expected.erase(expected.find(web::kDocumentMark), web::kDocumentMark.size());
  EXPECT_EQ(written, expected);

  ASSERT_EQ(run(run_html, {"-o", path("reader.html")}).code, 0);
  std::string reader(*page);
  reader.replace(reader.find(web::kTitleMark), web::kTitleMark.size(),
                 "selfview: open a packaged document");
  reader.erase(reader.find(web::kDocumentMark), web::kDocumentMark.size());
  EXPECT_EQ(read(path("reader.html")), reader);
}

}  // namespace
}  // namespace selfview::cli
