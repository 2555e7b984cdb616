#include "emu/differential.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>

#include "dos/code_region.h"
#include "emu/corpus.h"
#include "image/document_image.h"
#include "image/image_map.h"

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

class BothViewers : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(BothViewers, AgreeOnEveryScreenTheImageAndTheFiles) {
  const Document& document = documents()[std::get<0>(GetParam())];
  const Script& script = scripts()[std::get<1>(GetParam())];
  const Scenario scenario{document.name + ", " + script.name, document.text, keys(script.keys)};
  const auto difference = compare_viewers(scenario);
  EXPECT_FALSE(difference.has_value()) << *difference;
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, BothViewers,
    ::testing::Combine(::testing::Range<std::size_t>(0, corpus_documents().size()),
                       ::testing::Range<std::size_t>(0, corpus_scripts().size())),
    [](const auto& test) {
      return test_name(documents()[std::get<0>(test.param)].name + "__" +
                       scripts()[std::get<1>(test.param)].name);
    });

// Fixed seeds, so a failure comes back on every run; tools/emu_fuzz.sh tries fresh ones.
constexpr std::uint32_t kSeeds[] = {1, 2, 3, 5, 8, 13, 21, 34};
constexpr int kRandomKeys = 60;

class RandomKeys : public ::testing::TestWithParam<std::tuple<std::size_t, std::uint32_t>> {};

TEST_P(RandomKeys, LeaveBothViewersAgreeing) {
  const Document& document = documents()[std::get<0>(GetParam())];
  const std::uint32_t seed = std::get<1>(GetParam());
  const Scenario scenario{document.name + ", seed " + std::to_string(seed), document.text,
                          random_keys(seed, kRandomKeys)};
  const auto difference = compare_viewers(scenario);
  EXPECT_FALSE(difference.has_value()) << *difference;
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, RandomKeys,
    ::testing::Combine(::testing::Range<std::size_t>(0, corpus_documents().size()),
                       ::testing::ValuesIn(kSeeds)),
    [](const auto& test) {
      return test_name(documents()[std::get<0>(test.param)].name) + "__seed_" +
             std::to_string(std::get<1>(test.param));
    });

TEST(Corpus, TheLargestDocumentFillsTheImageToItsLimit) {
  const Document document = largest_document();
  const std::vector<std::uint8_t> text(document.text.begin(), document.text.end());
  EXPECT_FALSE(check_text(text).has_value());
  const auto lines = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n'));
  EXPECT_EQ(image_size_for(static_cast<std::uint32_t>(text.size()), lines), kMaxImageSize);
}

TEST(Listing, ShowsTheBannerAndStopsAtItsClosingByteBeforeTheCode) {
  const std::string_view text = "x\r\n";
  const std::array<std::uint8_t, kTitleRowSize> title{};
  const auto image =
      build_image(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                  viewer_code_region(), title);
  using namespace image_map;
  const std::vector<std::uint8_t> entry(image.begin(), image.begin() + entry_pair.size);
  EXPECT_EQ(entry, (std::vector<std::uint8_t>{0xE8, 0x3A, 0x01, 0xCD, 0x20}));
  const auto bytes_of = [&](const Region& r) {
    return std::string(image.begin() + r.image_offset(), image.begin() + r.image_offset() + r.size);
  };
  EXPECT_EQ(bytes_of(banner_view_line), "To view the contents of this file\r\n");
  EXPECT_EQ(bytes_of(banner_name_line), "enter the name of the file from the DOS prompt.\r\n");
  EXPECT_EQ(bytes_of(banner_end_mark), "\x1A");
  // A listing starts at the image (the header's end) and must meet no end-of-text mark earlier.
  const auto first_mark = std::find(image.begin(), image.end(), 0x1A) - image.begin();
  EXPECT_EQ(first_mark, banner_end_mark.image_offset());
}

}  // namespace
}  // namespace selfview::emu
