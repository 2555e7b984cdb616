#include "emu/differential.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>

#include "dos/code_region.h"
#include "emu/corpus.h"
#include "image/command_set.h"
#include "image/document_image.h"
#include "image/image_map.h"
#include "image/packaged_file.h"

namespace selfview::emu {
namespace {

const std::vector<Document>& documents() {
  static const std::vector<Document> all = corpus_documents();
  return all;
}

const std::vector<Script>& scripts() {
  static const std::vector<Script> all = corpus_scripts();
  return all;
}

std::string test_name(std::string name) {
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
      '_');
  return name;
}

// Both viewers show the same screens, leave the same image and files, and the 8086 viewer keeps
// to its stack allowance.
void expect_agreement(const Scenario& scenario) {
  RunStats measured;
  const auto difference = compare_viewers(scenario, kScenarioBudget, &measured);
  EXPECT_FALSE(difference.has_value()) << *difference;
  EXPECT_LE(measured.deepest_stack, kViewerStackAllowance)
      << "reached at " << measured.deepest_stack_at;
}

class BothViewers : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(BothViewers, AgreeOnEveryScreenTheImageAndTheFiles) {
  const Document& document = documents()[std::get<0>(GetParam())];
  const Script& script = scripts()[std::get<1>(GetParam())];
  const Scenario scenario{document.name + ", " + script.name, document.text, keys(script.keys)};
  expect_agreement(scenario);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, BothViewers,
    ::testing::Combine(::testing::Range<std::size_t>(0, corpus_documents().size()),
                       ::testing::Range<std::size_t>(0, corpus_scripts().size())),
    [](const auto& test) {
      return test_name(documents()[std::get<0>(test.param)].name + "__" +
                       scripts()[std::get<1>(test.param)].name);
    });

// Fixed seeds, so a failure comes back on every run; selfview_emu_fuzz tries fresh ones.
constexpr std::uint32_t kSeeds[] = {1, 2, 3, 5, 8, 13, 21, 34};
constexpr int kRandomKeys = 60;

class RandomKeys : public ::testing::TestWithParam<std::tuple<std::size_t, std::uint32_t>> {};

TEST_P(RandomKeys, LeaveBothViewersAgreeing) {
  const Document& document = documents()[std::get<0>(GetParam())];
  const std::uint32_t seed = std::get<1>(GetParam());
  const Scenario scenario{document.name + ", seed " + std::to_string(seed), document.text,
                          random_keys(seed, kRandomKeys)};
  expect_agreement(scenario);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, RandomKeys,
    ::testing::Combine(::testing::Range<std::size_t>(0, corpus_documents().size()),
                       ::testing::ValuesIn(kSeeds)),
    [](const auto& test) {
      return test_name(documents()[std::get<0>(test.param)].name) + "__seed_" +
             std::to_string(std::get<1>(test.param));
    });

/// The assembled viewer with two entries of its dispatch table swapped, so Down runs line_up.
std::array<std::uint8_t, kCodeRegionSize> viewer_with_up_and_down_swapped() {
  std::array<std::uint8_t, kCodeRegionSize> code;
  const auto region = viewer_code_region();
  std::copy(region.begin(), region.end(), code.begin());
  const std::size_t table = image_map::dispatch_table.address - image_map::code_region.address;
  constexpr auto kDown = static_cast<std::size_t>(CommandIndex::line_down);
  constexpr auto kUp = static_cast<std::size_t>(CommandIndex::line_up);
  std::swap(code[table + 2 * kDown], code[table + 2 * kUp]);
  std::swap(code[table + 2 * kDown + 1], code[table + 2 * kUp + 1]);
  return code;
}

TEST(Comparison, ReportsTheFirstScreenThatDiffersWithBothScreens) {
  const Scenario scenario{"40 lines, Down", documents()[7].text, keys("Down Down Esc")};
  ASSERT_EQ(documents()[7].name, "40 lines");
  const auto difference = compare_viewers(scenario, viewer_with_up_and_down_swapped());
  ASSERT_TRUE(difference.has_value());
  const std::string head =
      "scenario \"40 lines, Down\": the screens differ at key wait 1\n"
      "keys before this wait: Down\n";
  EXPECT_EQ(difference->substr(0, head.size()), head);
  // Then the two screens: the core moved to Row 0002, the wrong viewer stayed at Row 0001.
  EXPECT_NE(difference->find("Row 0002 Col 001 | (Esc)"), std::string::npos) << *difference;
}

TEST(Comparison, ReportsAViewerThatWaitsForMoreKeys) {
  const Scenario scenario{"no Esc", "x\r\n", keys("Down")};
  const auto difference = compare_viewers(scenario);
  ASSERT_TRUE(difference.has_value());
  EXPECT_EQ(difference->substr(0, difference->find('\n')),
            "scenario \"no Esc\": the key script does not end the viewer: the viewer waited for "
            "a key, but the key script is used up");
}

TEST(Corpus, TheLargestDocumentFillsTheImageToItsLimit) {
  const Document document = largest_document();
  const std::vector<std::uint8_t> text(document.text.begin(), document.text.end());
  EXPECT_FALSE(check_text(text).has_value());
  const auto lines = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n'));
  EXPECT_EQ(image_size_for(static_cast<std::uint32_t>(text.size()), lines), kMaxImageSize);
}

TEST(Listing, ShowsTheBannerAndStopsAtItsClosingByteBeforeTheCode) {
  using namespace image_map;
  const std::string_view text = "x\r\n";
  const std::array<std::uint8_t, kTitleRowSize> title{};
  const auto file = packaged_file(
      build_image(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                  viewer_code_region(), title));
  const auto image = std::span(file).subspan(mz::kHeaderSize);
  const auto bytes_of = [&](const Region& r) {
    const auto part = image.subspan(r.image_offset(), r.size);
    return std::string(part.begin(), part.end());
  };
  EXPECT_EQ(bytes_of(entry_pair), "\xE8\x3A\x01\xCD\x20");
  EXPECT_EQ(bytes_of(banner_view_line), "To view the contents of this file\r\n");
  EXPECT_EQ(bytes_of(banner_name_line), "enter the name of the file from the DOS prompt.\r\n");
  EXPECT_EQ(bytes_of(banner_end_mark), "\x1A");
  // A listing that gets past the header must meet no end-of-text mark before the banner's own.
  const auto first_mark = std::find(image.begin(), image.end(), 0x1A) - image.begin();
  EXPECT_EQ(first_mark, banner_end_mark.image_offset());
}

}  // namespace
}  // namespace selfview::emu
