#include "cli/html.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_run.h"
#include "cli/pack.h"
#include "cli/view.h"
#include "image/image_map.h"
#include "image/packaged_file.h"
#include "posix/temporary_folder.h"
#include "web/base64.h"
#include "web/page_template.h"

namespace selfview::cli {
namespace {

constexpr std::string_view kDocumentStart = "<script id=\"document\" type=\"application/json\">";

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string base64(const std::string& bytes) {
  return web::base64(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

class HtmlCommand : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(path("notes.txt"), std::ios::binary) << "one\n~1Etwo~~\n"; }

  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

  using Run = CommandRun;
  static Run run(CommandMain command, std::vector<std::string> args) {
    return run_command(command, std::move(args));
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
      {{notes, notes}, "selfview html: a page of several files needs -o PAGE" + hint},
      {{notes, notes, "-o", path("two.html"), "--title", "T"},
       "selfview html: --title names the title of one document; give it with one FILE" + hint},
      {{notes, "--dump"}, "selfview html: unknown option '--dump'" + hint},
      {{notes, "-o", dir_.path().string() + "/./notes.txt"},
       dir_.path().string() +
           "/./notes.txt: error: this is a document of the page; choose another page name with "
           "-o\n"},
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

// The template with the title in place of both its marks, and the series and the text in place
// of theirs.
std::string filled(std::string_view page, const std::string& title, const std::string& series,
                   const std::string& text) {
  std::string out(page);
  for (int i = 0; i < web::kTitleMarkCount; ++i)
    out.replace(out.find(web::kTitleMark), web::kTitleMark.size(), title);
  out.replace(out.find(web::kDocumentMark), web::kDocumentMark.size(), series);
  out.replace(out.find(web::kTextMark), web::kTextMark.size(), text);
  return out;
}

// The page is the template with the title, escaped, the series and the text in place of the
// marks. The series is a JSON list of each document's name, title, size, lines and packaged file
// in base64, which holds no "<"; the text is every line with its markup applied, each document
// in a <pre> of its own, after a heading when there are several. The reader page has neither.
TEST_F(HtmlCommand, PutsTheTitleTheSeriesAndTheTextIntoThePage) {
  const auto page = web::page_template();
  if (!page) {
    const Run result = run(run_html, {path("notes.txt")});
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.err.rfind("selfview html: this selfview was built without its web page: ", 0),
              0u);
    GTEST_SKIP() << web::page_missing();
  }
  ASSERT_EQ(run(run_pack, {path("notes.txt"), "--title", "A <b> & \"c\"\\"}).code, 0);
  // 3000 lines of 40 characters: three parts.
  std::string big;
  for (int i = 0; i < 3000; ++i)
    big += std::string(40, 'x') + "\n";
  std::ofstream(path("big.txt"), std::ios::binary) << big;
  ASSERT_EQ(run(run_pack, {path("big.txt"), "--split"}).code, 0);

  const auto entry = [&](const std::string& name, const std::string& title, const std::string& file,
                         int lines) {
    const std::string bytes = read(path(file));
    return "{\"name\":\"" + name + "\",\"title\":\"" + title +
           "\",\"size\":" + std::to_string(bytes.size()) + ",\"lines\":" + std::to_string(lines) +
           ",\"file\":\"" + base64(bytes) + "\"}";
  };
  const std::string grey = "<span style=\"color:#aaaaaa;background:#000000\">";
  const std::string notes_text =
      "<pre>" + grey +
      "one</span>\n<span style=\"color:#ffff55;background:#0000aa\">two~</span>\n</pre>\n";
  const auto part = [&](int k, int lines) {
    std::string out = "<h2>big.txt (" + std::to_string(k) + " of 3)</h2>\n<pre>";
    for (int i = 0; i < lines; ++i)
      out += grey + std::string(40, 'x') + "</span>\n";
    return out + "</pre>\n";
  };
  struct Case {
    std::vector<std::string> args;
    std::string title_html;
    std::string series;
    std::string text;
  };
  const Case cases[] = {
      {{path("notes.EXE")},
       "A &lt;b&gt; &amp; \"c\"\\",
       "[" + entry("notes.EXE", "A \\u003cb> & \\\"c\\\"\\\\", "notes.EXE", 2) + "]",
       notes_text},
      {{path("notes.EXE"), path("big.txt"), "-o", path("series.html")},
       "A &lt;b&gt; &amp; \"c\"\\",
       "[" + entry("notes.EXE", "A \\u003cb> & \\\"c\\\"\\\\", "notes.EXE", 2) + "," +
           entry("big.txt", "big.txt (1 of 3)", "big-1.EXE", 1402) + "," +
           entry("big.txt", "big.txt (2 of 3)", "big-2.EXE", 1402) + "," +
           entry("big.txt", "big.txt (3 of 3)", "big-3.EXE", 196) + "]",
       "<h2>A &lt;b&gt; &amp; \"c\"\\</h2>\n" + notes_text + part(1, 1402) + part(2, 1402) +
           part(3, 196)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    ASSERT_EQ(run(run_html, c.args).code, 0);
    const std::string expected = filled(*page, c.title_html, c.series, c.text);
    // Compared whole, but not printed: the page is some hundred kilobytes.
    EXPECT_TRUE(read(path(c.args.size() == 1 ? "notes.html" : "series.html")) == expected);
  }

  ASSERT_EQ(run(run_html, {"-o", path("reader.html")}).code, 0);
  EXPECT_EQ(read(path("reader.html")), filled(*page, "selfview: open a packaged document", "", ""));
}

// A document that came with text in its prompts' fields (".bashrc" as the T prompt's file name,
// which Enter would write the text to) is shown, by view and on the page, with them empty, and
// both commands say so.
TEST_F(HtmlCommand, ViewAndTheDocumentsPageClearAFileNameThatCameFilledIn) {
  ASSERT_EQ(run(run_pack, {path("notes.txt")}).code, 0);
  std::string filled = read(path("notes.EXE"));
  filled.replace(mz::kHeaderSize + image_map::file_name_field.image_offset() + 1, 7, ".bashrc");
  std::ofstream(path("filled.EXE"), std::ios::binary) << filled;
  const std::string warning = path("filled.EXE") +
                              ": warning: the document came with text already typed into its "
                              "prompts (at T, a file name that Enter would write the text to); "
                              "it is shown with them empty\n";

  const Run shown = run(run_view, {path("filled.EXE"), "--keys", "T", "--dump"});
  EXPECT_EQ(shown.code, 0);
  EXPECT_EQ(shown.out, run(run_view, {path("notes.EXE"), "--keys", "T", "--dump"}).out);
  EXPECT_EQ(shown.err, warning);

  if (!web::page_template()) GTEST_SKIP() << web::page_missing();
  const Run page = run(run_html, {path("filled.EXE")});
  EXPECT_EQ(page.code, 0);
  EXPECT_EQ(page.err, warning);
  EXPECT_NE(read(path("filled.html")).find(base64(read(path("notes.EXE")))), std::string::npos);
}

}  // namespace
}  // namespace selfview::cli
