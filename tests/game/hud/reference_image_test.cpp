// Tests of the reference picture on a small HUD: the picture with its Image, its Button and
// RefrenceImage on one object under a canvas. Taps go through UiSystem::Click, the same hit
// test and press-release path as the pointer; timings are checked one frame either side of
// each deadline.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/math/vec.h"
#include "platform/render/sprite.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"
#include "game/hud/refrence_image.h"
#include "game/hud/ui_manager.h"

namespace egg {
namespace {

// Frames of a power-of-two length keep every clock value exact.
constexpr double kFrame = 1.0 / 64;
constexpr float kTolerance = 1e-4f;
// At 1/64 s per frame: a 0.25 s scale step makes 16 passes and sets its end value exactly
// in the frame after; the introduction's 0.5 s pause ends 32 frames after SetStartScale.
constexpr int kStepFrames = 16;
constexpr int kIntroGrow = 32;                        // first pass of the growth
constexpr int kIntroHeld = kIntroGrow + kStepFrames;  // at large; the 1 s hold starts
constexpr int kIntroShrink = kIntroHeld + 64;         // first pass of the shrink
constexpr int kIntroEnd = kIntroShrink + kStepFrames;  // normal again, taps accepted

std::shared_ptr<Sprite> NamedSprite(const std::string& name) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  return sprite;
}

class ReferenceImageTest : public ::testing::Test {
 protected:
  ReferenceImageTest() {
    GameObject& canvasObject = engine.CreateGameObject("Canvas");
    canvasObject.AddComponent<RectTransform>();
    canvasObject.AddComponent<Canvas>();
    canvas = &canvasObject.transform();
    AuthorPicture();
    engine.Frame(kFrame);  // the picture's first frame: it takes its rectangle
    log.Clear();
  }

  // The picture as the HUD authors it: top left, its button calling OnImagePressed.
  void AuthorPicture() {
    GameObject& object = engine.CreateGameObject("RefrenceImage", canvas);
    object.AddComponent<RectTransform>([](RectTransform& r) {
      r.SetAnchorMin({0, 1});
      r.SetAnchorMax({0, 1});
      r.SetAnchoredPosition({150, -330});
      r.SetSizeDelta({220, 220});
    });
    image = object.AddComponent<Image>();
    button = object.AddComponent<Button>();
    picture = object.AddComponent<RefrenceImage>([&](RefrenceImage& r) { r.refImage = image; });
    button->onClick.AddListener(*picture, &RefrenceImage::OnImagePressed);
  }

  float Scale() const { return picture->transform().localScale().x; }
  bool Tap() { return UiSystem::Click(*button); }
  void Begin() { offset = 0; }
  void RunTo(int target) {
    ASSERT_GE(target, offset) << "the timeline runs forwards";
    for (; offset < target; ++offset) engine.Frame(kFrame);
  }

  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  Engine engine;
  Transform* canvas = nullptr;
  Ref<Image> image;
  Ref<Button> button;
  Ref<RefrenceImage> picture;
  int offset = 0;
};

TEST_F(ReferenceImageTest, TheIntroductionGrowsHoldsAndShrinksAndIgnoresTapsThroughout) {
  EXPECT_EQ(picture->rectTransform.get(), picture->GetComponent<RectTransform>());
  struct Row {
    int offset;
    float scale;
  };
  const std::vector<Row> rows = {
      {0, 1},                                    // the pause already blocks
      {kIntroGrow - 1, 1},
      {kIntroGrow, 1 + 2.0f / kStepFrames},      // grows at fraction 4t
      {kIntroHeld - 2, 3 - 2.0f / kStepFrames},
      {kIntroHeld - 1, 3},
      {kIntroHeld, 3},
      {kIntroShrink - 1, 3},                     // held for 1 s
      {kIntroShrink, 3 - 2.0f / kStepFrames},
      {kIntroEnd - 1, 1},
  };
  picture->SetStartScale();
  Begin();
  for (const Row& r : rows) {
    RunTo(r.offset);
    SCOPED_TRACE("frame offset " + std::to_string(r.offset));
    EXPECT_TRUE(picture->isAnimating);
    EXPECT_TRUE(Tap()) << "the button itself takes the tap";
    EXPECT_FALSE(picture->isBig) << "the picture ignores it";
    EXPECT_NEAR(Scale(), r.scale, kTolerance);
  }
  RunTo(kIntroEnd);
  EXPECT_FALSE(picture->isAnimating);
  EXPECT_EQ(picture->transform().localScale(), Vec3::One());
  EXPECT_FALSE(picture->isBig) << "the introduction leaves isBig alone";

  Tap();
  EXPECT_TRUE(picture->isBig) << "the first tap after it enlarges";
  EXPECT_TRUE(picture->isAnimating);
}

TEST_F(ReferenceImageTest, ATapTogglesTheSizeInAQuarterSecondAndATapMeanwhileIsIgnored) {
  Tap();
  Begin();
  EXPECT_TRUE(picture->isBig);
  EXPECT_NEAR(Scale(), 1 + 2.0f / kStepFrames, kTolerance) << "the first pass comes with the tap";
  RunTo(kStepFrames - 1);
  EXPECT_NEAR(Scale(), 3, kTolerance);
  Tap();  // within 0.25 s of the first
  EXPECT_TRUE(picture->isBig);
  EXPECT_TRUE(picture->isAnimating);
  RunTo(kStepFrames);
  EXPECT_FALSE(picture->isAnimating);
  EXPECT_EQ(picture->transform().localScale(), Vec3(3, 3, 3));

  Tap();
  Begin();
  EXPECT_FALSE(picture->isBig);
  EXPECT_NEAR(Scale(), 3 - 2.0f / kStepFrames, kTolerance);
  RunTo(kStepFrames);
  EXPECT_FALSE(picture->isAnimating);
  EXPECT_EQ(picture->transform().localScale(), Vec3::One());
}

TEST_F(ReferenceImageTest, ANewLevelsPictureIsSetDuringATapButItsIntroductionIsNot) {
  UIManager& hud = engine.CreateGameObject("HUD", canvas).AddComponent<UIManager>(
      [&](UIManager& m) { m.refrenceImage = picture; });
  Tap();
  const auto sprite = NamedSprite("level 4");
  hud.ChangeRefrenceImage(sprite);
  EXPECT_EQ(image->sprite, sprite);
  engine.RunFrames(kStepFrames, kFrame);
  EXPECT_FALSE(picture->isAnimating);
  engine.RunFrames(kIntroEnd, kFrame);
  EXPECT_EQ(picture->transform().localScale(), Vec3(3, 3, 3)) << "no introduction ran";
}

TEST_F(ReferenceImageTest, BothSizesAreAbsoluteTargets) {
  Tap();
  engine.RunFrames(kStepFrames, kFrame);
  ASSERT_TRUE(picture->isBig);
  // Enlarged by a tap, then the introduction: it grows from normal, not from the current size.
  picture->SetStartScale();
  Begin();
  RunTo(kIntroGrow - 1);
  EXPECT_NEAR(Scale(), 3, kTolerance);
  RunTo(kIntroGrow);
  EXPECT_NEAR(Scale(), 1 + 2.0f / kStepFrames, kTolerance);
  RunTo(kIntroEnd);
  EXPECT_NEAR(Scale(), 1, kTolerance);
  EXPECT_TRUE(picture->isBig);
  // Still "big", so the next tap shrinks from large to normal: it jumps up first.
  Tap();
  EXPECT_FALSE(picture->isBig);
  EXPECT_NEAR(Scale(), 3 - 2.0f / kStepFrames, kTolerance);
}

TEST_F(ReferenceImageTest, WithMultiplierOneNothingGrowsButTapsAreStillBlocked) {
  picture->scaleMultiplier = 1;
  picture->SetStartScale();
  Begin();
  for (int k : {0, kIntroGrow, kIntroHeld, kIntroShrink, kIntroEnd - 1}) {
    RunTo(k);
    EXPECT_EQ(picture->transform().localScale(), Vec3::One()) << "frame offset " << k;
    Tap();
    EXPECT_FALSE(picture->isBig) << "frame offset " << k;
  }
  RunTo(kIntroEnd);
  EXPECT_FALSE(picture->isAnimating);
  Tap();
  EXPECT_TRUE(picture->isBig);
  engine.RunFrames(kStepFrames - 1, kFrame);
  EXPECT_TRUE(picture->isAnimating) << "a tap blocks for its 0.25 s too";
  EXPECT_EQ(picture->transform().localScale(), Vec3::One());
}

TEST_F(ReferenceImageTest, TheIntroductionAskedForBeforeThePicturesFirstFrameStillScales) {
  engine.DestroyImmediate(picture->gameObject());
  AuthorPicture();
  ASSERT_FALSE(picture->rectTransform) << "not fetched before its first frame";
  picture->SetStartScale();  // as the HUD does from the scene's first frame
  Begin();
  RunTo(kIntroGrow);
  EXPECT_NEAR(Scale(), 1 + 2.0f / kStepFrames, kTolerance);
  EXPECT_FALSE(log.ContainsFragment("RefrenceImage"));
}

TEST(ReferenceImageWithNothingSet, LogsAndStillTakesItsTime) {
  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  Engine engine;
  RefrenceImage& picture = engine.CreateGameObject("Picture").AddComponent<RefrenceImage>();
  engine.Frame(kFrame);
  picture.SetImageValue(NamedSprite("level 1"));
  EXPECT_TRUE(log.Contains("RefrenceImage: refImage is not set, so the level's picture is not shown"));
  picture.SetStartScale();
  engine.RunFrames(kIntroEnd - 1, kFrame);
  EXPECT_TRUE(picture.isAnimating);
  engine.Frame(kFrame);
  EXPECT_FALSE(picture.isAnimating);
  EXPECT_EQ(log.Count("RefrenceImage on 'Picture': there is no RectTransform, so the picture is not rescaled"), 2)
      << "once for each scale step";
}

}  // namespace
}  // namespace egg
