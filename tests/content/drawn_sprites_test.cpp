// Tests of the sprites drawn in code: each is painted only when its pixels are first used
// (the renderer's upload or a read), the renderer still sees a changed texture at once, and
// the painting that comes late is the picture: the shape where it belongs, clear around it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/art/sprites.h"
#include "platform/render/texture.h"

namespace egg::content::art {
namespace {

struct DrawnSprite {
  const char* name;
  std::function<std::shared_ptr<Sprite>()> draw;
  bool clearCorners;  // the picture leaves its corners transparent
};

const std::vector<DrawnSprite>& AllDrawn() {
  static const std::vector<DrawnSprite> all = {
      {"TwoToneEgg", [] { return DrawTwoToneEgg("egg", {1, 0, 0, 1}, {0, 0, 1, 1}, 64); }, true},
      {"RoundedRect", [] { return DrawRoundedRect("pill", Color::White(), 96, 32, 16); }, true},
      {"Disc", [] { return DrawDisc("dot", Color::White(), 32); }, true},
      {"CandyButton", [] { return DrawCandyButton("button", 120, 48); }, true},
      {"Panel", [] { return DrawPanel("panel", 80, 100, 20); }, true},
      {"Coin", [] { return DrawCoin("coin", 48); }, true},
      {"StageMarker", [] { return DrawStageMarker("marker", 2, 40); }, true},
      {"GearButton", [] { return DrawGearButton("gear", {1, 0.5f, 0.7f, 1}, 48); }, true},
      {"ToggleTrack", [] { return DrawToggleTrack("track", {0.3f, 0.8f, 0.4f, 1}, 64, 32); }, true},
      {"ToggleKnob", [] { return DrawToggleKnob("knob", Color::White(), 32); }, true},
      {"PointingHand", [] { return DrawPointingHand("hand", 64); }, false},
      {"Emoji", [] { return DrawEmoji("emoji", 1, 48); }, true},
      {"SoftBlob", [] { return DrawSoftBlob("blob", 32, 0.5f); }, true},
      {"Sparkle", [] { return DrawSparkle("sparkle", 32); }, true},
  };
  return all;
}

TEST(DrawnSpritesTest, EachIsPaintedWhenItsPixelsAreFirstUsed) {
  for (const DrawnSprite& drawn : AllDrawn()) {
    SCOPED_TRACE(drawn.name);
    std::shared_ptr<Sprite> sprite = drawn.draw();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->texture, nullptr);
    const Texture2D& texture = *sprite->texture;
    EXPECT_TRUE(texture.hasDeferredWrites());
    EXPECT_GT(texture.version(), 1u);  // the renderer uploads it like any freshly drawn image
    EXPECT_EQ(sprite->rect.width, static_cast<float>(texture.width()));
    EXPECT_EQ(sprite->rect.height, static_cast<float>(texture.height()));

    const std::vector<uint8_t>& bytes = texture.data();  // what an upload reads
    EXPECT_FALSE(texture.hasDeferredWrites());
    ASSERT_EQ(bytes.size(), static_cast<size_t>(texture.width() * texture.height() * 4));
    int covered = 0;
    for (size_t i = 3; i < bytes.size(); i += 4) covered += bytes[i] > 0 ? 1 : 0;
    EXPECT_GT(covered, texture.width() * texture.height() / 8);
    if (drawn.clearCorners) {
      EXPECT_EQ(texture.GetPixel(0, 0).a, 0.0f);
      EXPECT_EQ(texture.GetPixel(texture.width() - 1, texture.height() - 1).a, 0.0f);
    }
  }
}

TEST(DrawnSpritesTest, LatePaintingIsTheSamePictureWhicheverReadComesFirst) {
  for (const DrawnSprite& drawn : AllDrawn()) {
    SCOPED_TRACE(drawn.name);
    std::shared_ptr<Sprite> byUpload = drawn.draw();
    std::shared_ptr<Sprite> byPixel = drawn.draw();
    const Texture2D& pixelRead = *byPixel->texture;
    const Color centre = pixelRead.GetPixel(pixelRead.width() / 2, pixelRead.height() / 2);  // paints it
    EXPECT_FALSE(pixelRead.hasDeferredWrites());
    const Texture2D copy(*byUpload->texture);  // a copy gets the painted pixels too
    EXPECT_EQ(copy.data(), pixelRead.data());
    EXPECT_EQ(byUpload->texture->data(), pixelRead.data());
    EXPECT_EQ(copy.GetPixel(copy.width() / 2, copy.height() / 2).a, centre.a);
  }
}

TEST(DrawnSpritesTest, TwoToneEggHasItsColoursInTheirHalves) {
  std::shared_ptr<Sprite> egg = DrawTwoToneEgg("egg", {1, 0, 0, 1}, {0, 0, 1, 1}, 128);
  const Texture2D& texture = *egg->texture;
  // Row 0 is the bottom: below the middle the egg is blue, above it red (the highlight is up
  // and to the left, so these sample to the right of it).
  const Color low = texture.GetPixel(80, 40);
  const Color high = texture.GetPixel(80, 80);
  EXPECT_GT(low.b, 0.5f);
  EXPECT_LT(low.r, 0.3f);
  EXPECT_GT(high.r, 0.5f);
  EXPECT_LT(high.b, 0.3f);
  EXPECT_EQ(low.a, 1.0f);
  EXPECT_EQ(high.a, 1.0f);
}

TEST(DrawnSpritesTest, PictureReplacedBeforeItsFirstUseIsNeverPaintedOver) {
  // The reference pictures replace the stand-in eggs in place; the late painting must not
  // come after them and spoil the picture.
  std::shared_ptr<Sprite> egg = DrawTwoToneEgg("egg", {1, 0, 0, 1}, {0, 0, 1, 1}, 32);
  Texture2D& texture = *egg->texture;
  std::vector<uint8_t> picture(static_cast<size_t>(32 * 32 * 4), 0);
  for (size_t i = 0; i < picture.size(); i += 4) picture[i + 1] = picture[i + 3] = 255;  // opaque green
  ASSERT_TRUE(texture.SetData(picture));
  EXPECT_FALSE(texture.hasDeferredWrites());
  EXPECT_EQ(texture.data(), picture);
}

}  // namespace
}  // namespace egg::content::art
