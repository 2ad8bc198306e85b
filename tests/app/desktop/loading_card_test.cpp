// The window's loading card as painted (no GL needed): the page's colours where its egg,
// title and bar are, and a bar that fills with the progress. The pictures are left in the
// folder EGG_CARD_OUT names (when set) for people to look at.
#if EGG_DESKTOP

#include "app/desktop/loading_card.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/png.h"

namespace egg {
namespace {

struct CardPixel {
  int r, g, b;
};

CardPixel At(const std::vector<uint8_t>& rgba, int width, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

bool Near(CardPixel p, CardPixel q, int tolerance = 3) {
  return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
}

constexpr CardPixel kCard{0xf7, 0xd6, 0xe0};
constexpr CardPixel kFill{0xff, 0x7f, 0xa3};

// Columns of row `y` (from the top) with the bar's fill colour.
int FilledColumns(const std::vector<uint8_t>& rgba, int width, int y) {
  int count = 0;
  for (int x = 0; x < width; ++x) count += Near(At(rgba, width, x, y), kFill, 6) ? 1 : 0;
  return count;
}

struct CardCase {
  const char* name;
  int width, height;
};

class LoadingCardTest : public ::testing::TestWithParam<CardCase> {};

TEST_P(LoadingCardTest, ShowsTheEggTheTitleAndABarThatFillsWithTheProgress) {
  const int w = GetParam().width, h = GetParam().height;
  const std::vector<uint8_t> quarter = PaintLoadingCard(w, h, 0.25f);
  const std::vector<uint8_t> most = PaintLoadingCard(w, h, 0.75f);
  ASSERT_EQ(quarter.size(), static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  if (const char* out = std::getenv("EGG_CARD_OUT")) {
    std::vector<uint8_t> upward(quarter.size());  // the PNG writer takes rows from the bottom
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
      std::copy_n(&quarter[static_cast<size_t>(y) * row], row, &upward[static_cast<size_t>(h - 1 - y) * row]);
    }
    std::string problem;
    WritePngFile(std::string(out) + "/loading_card_" + GetParam().name + ".png", upward, w, h, 4, problem);
  }
  EXPECT_TRUE(Near(At(quarter, w, 2, 2), kCard)) << "the card's colour fills the window";
  EXPECT_TRUE(Near(At(quarter, w, w - 3, h - 3), kCard));

  // Down the middle from the top: the egg's pink upper half, its yellow lower half, then the
  // title's dark ink, then the bar.
  int pink = -1, yellow = -1, ink = -1, bar = -1;
  for (int y = 0; y < h; ++y) {
    const CardPixel p = At(quarter, w, w / 2, y);
    if (pink < 0 && Near(p, {0xff, 0xb3, 0xc7}, 8)) pink = y;
    if (pink >= 0 && yellow < 0 && Near(p, {0xff, 0xe0, 0x8a}, 12)) yellow = y;
    if (yellow >= 0 && ink < 0 && p.r < 0x90 && p.g < 0x70) ink = y;
    if (ink >= 0 && bar < 0 && FilledColumns(quarter, w, y) > 0) bar = y;
  }
  ASSERT_GE(pink, 0) << "the egg's upper half";
  ASSERT_GT(yellow, pink) << "the egg's lower half under it";
  ASSERT_GT(ink, yellow) << "the title under the egg";
  ASSERT_GT(bar, ink) << "the bar under the title";
  EXPECT_GT(pink, h / 4) << "the column sits in the middle of the window";
  EXPECT_LT(bar, 3 * h / 4);

  // The fill grows with the progress, three times as wide at 0.75 as at 0.25.
  const int row = bar + 2;
  const int filledQuarter = FilledColumns(quarter, w, row), filledMost = FilledColumns(most, w, row);
  EXPECT_GT(filledQuarter, 0);
  EXPECT_NEAR(static_cast<double>(filledMost) / filledQuarter, 3.0, 0.35);
}

INSTANTIATE_TEST_SUITE_P(Windows, LoadingCardTest,
                         ::testing::Values(CardCase{"540x960", 540, 960}, CardCase{"360x800", 360, 800},
                                           CardCase{"1080x1920", 1080, 1920}, CardCase{"844x390", 844, 390}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace egg

#endif
