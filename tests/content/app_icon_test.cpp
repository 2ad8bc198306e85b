// The app icon: a rounded tile for menus, a full-bleed one for maskable web icons, with the
// egg inside the part every launcher shows.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "content/art/app_icon.h"

namespace egg::content::art {
namespace {

struct Rgba {
  int r, g, b, a;
};

Rgba At(const std::vector<uint8_t>& icon, int size, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
  return {icon[i], icon[i + 1], icon[i + 2], icon[i + 3]};
}

TEST(AppIcon, RoundedTileLeavesItsCornersClearAndMaskableFillsTheSquare) {
  for (int size : {16, 48, 192, 512}) {
    const std::vector<uint8_t> rounded = PaintAppIcon(size, IconShape::rounded);
    const std::vector<uint8_t> maskable = PaintAppIcon(size, IconShape::maskable);
    ASSERT_EQ(rounded.size(), static_cast<size_t>(size * size * 4));
    ASSERT_EQ(maskable.size(), rounded.size());
    for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
      EXPECT_EQ(At(rounded, size, x, y).a, 0) << size << " px corner " << x << "," << y;
      EXPECT_EQ(At(maskable, size, x, y).a, 255) << size << " px corner " << x << "," << y;
    }
    // Opaque all over the middle, where the egg is.
    EXPECT_EQ(At(rounded, size, size / 2, size / 2).a, 255);
  }
}

TEST(AppIcon, TheEggStaysInsideTheMaskableSafeCircle) {
  // Launchers may cut a maskable icon down to the circle of 80 % of its width: outside it only
  // the plain background shows, so every pixel there is a gradient colour (green above blue,
  // no pink or yellow of the egg).
  const int size = 256;
  const std::vector<uint8_t> icon = PaintAppIcon(size, IconShape::maskable);
  int eggPixelsOutside = 0;
  int eggPixelsInside = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Rgba c = At(icon, size, x, y);
      const bool eggColour = c.r > 200 && c.r > c.b + 40;  // pink or yellow
      const float dx = static_cast<float>(x) + 0.5f - size / 2.0f, dy = static_cast<float>(y) + 0.5f - size / 2.0f;
      const bool outside = dx * dx + dy * dy > (0.4f * size) * (0.4f * size);
      (outside ? eggPixelsOutside : eggPixelsInside) += eggColour ? 1 : 0;
    }
  }
  EXPECT_EQ(eggPixelsOutside, 0);
  EXPECT_GT(eggPixelsInside, size * size / 10);
}

TEST(AppIcon, SizesOutsideTheRangeAreClamped) {
  EXPECT_EQ(PaintAppIcon(4, IconShape::rounded).size(), static_cast<size_t>(16 * 16 * 4));
  EXPECT_EQ(PaintAppIcon(5000, IconShape::rounded).size(), static_cast<size_t>(1024 * 1024 * 4));
}

}  // namespace
}  // namespace egg::content::art
