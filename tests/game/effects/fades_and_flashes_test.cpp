// Fades and flashes through the engine's frame loop: each one's frames, its clock, the object
// it switches off and the overlaps the components allow.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/effects/fades_and_flashes.h"
#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "game/effects/effect_frames.h"

namespace egg {
namespace {

using effects_test::kFrame64;

::testing::AssertionResult Near(Color got, Color want, float tolerance = 1e-4f) {
  // The tolerance is applied to each channel separately. A NaN channel fails the comparison and so
  // counts as a mismatch.
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << got.r << ", " << got.g << ", " << got.b << ", " << got.a
                                       << ") is not (" << want.r << ", " << want.g << ", " << want.b << ", " << want.a << ")";
}

class FadesTest : public ::testing::Test {
 protected:
  FadesTest() : sink_(log) { engine.Frame(kFrame64); }
  // The time scale is static, so a test that stops game time would otherwise pass the stopped
  // clock on to the next one.
  ~FadesTest() override { Time::SetTimeScale(1); }

  Engine engine;
  RecordingLogSink log;

 private:
  ScopedLogSink sink_;
};

TEST_F(FadesTest, APanelFadesInByItselfInRealTimeAlsoWhileGameTimeIsStopped) {
  Time::SetTimeScale(0);
  GameObject& panel = engine.CreateGameObject("panel");
  CanvasGroup& group = panel.AddComponent<CanvasGroup>();
  panel.AddComponent<CanvasGroubAlphaAnim>();
  // While t <= 0.5 the clock goes up first: 1/64 .. 33/64, the last one clamped to 1.
  for (int k = 1; k <= 32; ++k) {
    // The first step is taken while the component is being added, so step 1 is checked before a
    // frame is run here: 1/64 s of a 0.5 s fade is 1/32.
    ASSERT_NEAR(group.alpha, k / 32.0f, 1e-5f) << "step " << k;
    engine.Frame(kFrame64);
  }
  EXPECT_EQ(group.alpha, 1);
  // After the loop the clock stands at 33/64, past the limit of 0.5, so this frame leaves the
  // blend and writes the final value.
  engine.Frame(kFrame64);
  EXPECT_EQ(group.alpha, 1) << "set exactly at the end";
}

TEST_F(FadesTest, AFadeOutDuringTheFadeInRunsBesideItAndSwitchesThePanelOffLast) {
  GameObject& panel = engine.CreateGameObject("panel");
  CanvasGroup& group = panel.AddComponent<CanvasGroup>();
  CanvasGroubAlphaAnim& fade = panel.AddComponent<CanvasGroubAlphaAnim>();
  EXPECT_EQ(fade.ReturnCanvasGroup(), &group) << "the object's own group";
  engine.RunFrames(13, kFrame64);  // 0.2 s
  fade.FadeOut(true);
  int frames = 0, fadeOutAlone = 0;
  // The cap turns a panel that never switches off into a failed check instead of an endless loop.
  while (panel.activeSelf() && frames < 100) {
    engine.Frame(kFrame64);
    ++frames;
    if (engine.runningSequenceCount() == 1) ++fadeOutAlone;
  }
  // A fade lasts 33 frames from its start. The fade-in is 13 frames old when the fade-out begins,
  // so it ends at frame 20 of this loop, and the fade-out is the only sequence after frames 20 to
  // 32.
  EXPECT_EQ(fadeOutAlone, 13) << "the fade-in ends first, about 0.2 s before the fade-out";
  EXPECT_EQ(frames, 33) << "the fade-out ends 0.5 s after it started";
  EXPECT_EQ(group.alpha, 0);
  EXPECT_FALSE(panel.activeSelf());
  panel.SetActive(true);
  EXPECT_NEAR(group.alpha, 1 / 32.0f, 1e-5f) << "enabling again fades in anew";
}

struct BlinkCase {
  const char* name;
  float timeTo;
  int framesOn;  // frames the object stays on after enabling
};

class BlinkTest : public FadesTest, public ::testing::WithParamInterface<BlinkCase> {};

TEST_P(BlinkTest, AnImageBlinksInAndOutOnceThenHidesItself) {
  const BlinkCase& c = GetParam();
  GameObject& g = engine.CreateGameObject("blink");
  // The object stays inactive until the component has its values; SetActive(true) below is what
  // starts the blink, so frames are counted from there.
  g.SetActive(false);
  Image& image = g.AddComponent<Image>([](Image& i) { i.color = {1, 0, 0, 1}; });
  g.AddComponent<AnimateImageAlpha>([&](AnimateImageAlpha& a) {
    a.timeTo = c.timeTo;
    a.image = &image;
  });
  g.SetActive(true);
  int frames = 0;
  std::vector<Color> seen;
  while (g.activeSelf() && frames < 200) {
    // The colour is read before the frame is run, so seen[0] is the step taken on enabling and
    // seen[k - 1] is step k.
    seen.push_back(image.color);
    engine.Frame(kFrame64);
    ++frames;
  }
  EXPECT_EQ(frames, c.framesOn);
  // With a zero time the loop has collected no halfway colours, and half / 2 - 1 would wrap around
  // in size_t.
  if (c.timeTo > 0) {
    const size_t half = static_cast<size_t>(std::lround(c.timeTo / kFrame64));
    // For 0.125 s a half is 8 steps, so seen[3] is step 4 of 8 on the way in, seen[7] is the peak
    // and seen[11] is step 4 of 8 on the way out. The red set above must leave no trace: the blend
    // runs between clear and white.
    EXPECT_TRUE(Near(seen[half / 2 - 1], {0.5f, 0.5f, 0.5f, 0.5f})) << "grey and half transparent halfway in";
    EXPECT_TRUE(Near(seen[half - 1], Color::White()));
    EXPECT_TRUE(Near(seen[half + half / 2 - 1], {0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(Near(image.color, Color::Clear()));
  }
}

// Each way takes timeTo: 0.125 s is 8 frames in and 8 out, 0.5 s is 32 and 32.
INSTANTIATE_TEST_SUITE_P(Cases, BlinkTest,
                         ::testing::Values(BlinkCase{"Screenshot", 0.125f, 16}, BlinkCase{"Default", 0.5f, 64},
                                           BlinkCase{"ZeroTimeHidesAtOnce", 0, 0}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct FlashCase {
  const char* name;
  int flashesCount;
  int frames;  // until the sprite is clear: 52 per flash (26 each way) and 32 for the fade
};

class SpriteFlashTest : public FadesTest, public ::testing::WithParamInterface<FlashCase> {};

TEST_P(SpriteFlashTest, FlashesThenFadesAwayAndStaysActive) {
  const FlashCase& c = GetParam();
  GameObject& g = engine.CreateGameObject("sparkle");
  SpriteRenderer& sprite = g.AddComponent<SpriteRenderer>();
  g.SetActive(false);
  g.AddComponent<SpriteFlashDisappear>([&](SpriteFlashDisappear& f) {
    f.spriteRenderer = &sprite;
    f.flashesCount = c.flashesCount;
  });
  g.SetActive(true);
  // Starts at 1 because the step taken on enabling already counts as a frame.
  int frames = 1;
  float lowest = 1;
  while (sprite.color.a > 0 && frames < 1000) {
    // Only the flashing part is sampled, as the closing fade goes down to 0 and would hide how
    // deep the flashes dip. One flash covers frames 1 to 52.
    if (frames <= c.flashesCount * 52) lowest = std::min(lowest, sprite.color.a);
    engine.Frame(kFrame64);
    ++frames;
  }
  EXPECT_EQ(frames, c.frames);
  if (c.flashesCount > 0) {
    EXPECT_NEAR(lowest, 0.5f, 1e-5f) << "flashes dip to half transparent";
  }
  EXPECT_TRUE(g.activeSelf());
  // The sprite turns clear on the last step, but the sequence needs one more frame to finish.
  engine.Frame(kFrame64);
  EXPECT_EQ(engine.runningSequenceCount(), 0u) << "the run has ended";
  EXPECT_EQ(sprite.color, Color::Clear());
}

// Four flashes give 4 * 52 + 32 = 240 frames, one gives 52 + 32 = 84, and none leaves the 32 of
// the fade.
INSTANTIATE_TEST_SUITE_P(Cases, SpriteFlashTest,
                         ::testing::Values(FlashCase{"Default", 4, 240}, FlashCase{"One", 1, 84},
                                           FlashCase{"NoFlashesOnlyFades", 0, 32}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// In both colour pairs the rest colour differs from the peak only in alpha, so a flash changes
// transparency and not hue. Adding the effect starts nothing; a test calls one of its methods.
class ColourFlashTest : public FadesTest {
 protected:
  GameObject& g = engine.CreateGameObject("flash");
  Image& image = g.AddComponent<Image>();
  DamageImageEffect& effect = g.AddComponent<DamageImageEffect>([](DamageImageEffect& d) {
    d.myColor = {1, 0, 0, 0.5f};
    d.colorTranspaarent = {1, 0, 0, 0};
    d.myColor2 = {1, 0.8f, 0, 0.6f};
    d.colorTranspaarent2 = {1, 0.8f, 0, 0};
  });
};

// 0.2 s halves at 1/64 s: 13 frames each (the clock 0 .. 12/64 when the colour is set).
TEST_F(ColourFlashTest, EachHalfStartsOnItsFirstColourAndTheLastFrameKeepsALittleOfThePeak) {
  // A pointer to member lets one loop run both effects through the same checks.
  struct Scheme {
    void (DamageImageEffect::*start)();
    Color rest, peak;
  };
  for (const Scheme& s : {Scheme{&DamageImageEffect::DamageEffect, {1, 0, 0, 0}, {1, 0, 0, 0.5f}},
                          Scheme{&DamageImageEffect::GoldEffect, {1, 0.8f, 0, 0}, {1, 0.8f, 0, 0.6f}}}) {
    (effect.*s.start)();
    std::vector<Color> seen{image.color};
    // The two halves take 26 steps, so 30 frames let the first effect finish before the second
    // starts on the same image and clock.
    for (int i = 0; i < 30; ++i) {
      engine.Frame(kFrame64);
      seen.push_back(image.color);
    }
    EXPECT_TRUE(Near(seen[0], s.rest)) << "starts exactly on the rest colour";
    // The fraction is 0.1875 / 0.2 = 0.9375, so the damage colour reaches alpha 0.46875 here and
    // not yet 0.5.
    EXPECT_TRUE(Near(seen[12], Lerp(s.rest, s.peak, 12 / 64.0f / 0.2f)));
    EXPECT_TRUE(Near(seen[13], s.peak)) << "the second half starts exactly on the peak";
    // The same fraction on the way back leaves 0.0625 of the peak: alpha 0.03125 for damage and
    // 0.0375 for gold.
    EXPECT_TRUE(Near(seen[25], Lerp(s.peak, s.rest, 12 / 64.0f / 0.2f))) << "the last frame";
    EXPECT_TRUE(Near(seen[29], seen[25])) << "and it ends there";
    EXPECT_GT(seen[25].a, s.rest.a);
  }
}

TEST_F(ColourFlashTest, ASecondFlashResetsTheSharedClockAndBothRunsAdvanceIt) {
  effect.DamageEffect();
  engine.RunFrames(5, kFrame64);  // the clock at 5/64
  effect.DamageEffect();
  EXPECT_EQ(effect.flashClock(), 1 / 64.0f) << "reset, then the new run's first step at once";
  EXPECT_EQ(engine.runningSequenceCount(), 2u);
  engine.Frame(kFrame64);
  // The clock stood at 1/64, and one frame adds 1/64 from each of the two runs.
  EXPECT_NEAR(effect.flashClock(), 3 / 64.0f, 1e-6f) << "both runs step the one clock";
  int frames = 0;
  while (engine.runningSequenceCount() > 0 && frames < 100) {
    engine.Frame(kFrame64);
    ++frames;
  }
  EXPECT_LT(frames, 26) << "two runs on one clock finish sooner than one alone";
}

TEST_F(FadesTest, AMaterialFadesInOnItsOwnInstanceAndTheSharedOneIsLeftAlone) {
  auto shared = std::make_shared<Material>("Cloud", ShaderKind::transparent);
  // A colour that is neither clear nor white, so a write to the shared material would show in the
  // check at the end.
  shared->color = {0.2f, 0.3f, 0.4f, 1};
  GameObject& g = engine.CreateGameObject("cloud");
  MeshRenderer& renderer = g.AddComponent<MeshRenderer>([&](MeshRenderer& r) { r.SetSharedMaterial(shared); });
  g.AddComponent<LerpMatColor>();
  const Material& own = *renderer.material();
  // 0.4 s is 25.6 frames, so step 25 is at about 0.977 and step 26 passes the end.
  for (int k = 1; k <= 26; ++k) {
    ASSERT_TRUE(Near(own.color, Lerp(Color::Clear(), Color::White(), k / 64.0f / 0.4f))) << "step " << k;
    engine.Frame(kFrame64);
  }
  EXPECT_EQ(own.color, Color::White());
  EXPECT_EQ(shared->color, (Color{0.2f, 0.3f, 0.4f, 1}));
  EXPECT_NE(renderer.sharedMaterial(), shared) << "the renderer draws its own instance";
}

TEST_F(FadesTest, MissingVisualsAreReportedOnceAndNothingBreaks) {
  GameObject& g = engine.CreateGameObject("bare");
  g.AddComponent<CanvasGroubAlphaAnim>();
  g.AddComponent<SpriteFlashDisappear>();
  // The image flash reports its missing image when it is asked to play; the other three components
  // start by themselves.
  g.AddComponent<DamageImageEffect>().DamageEffect();
  g.AddComponent<LerpMatColor>();
  engine.RunFrames(3, kFrame64);
  EXPECT_TRUE(log.ContainsFragment("CanvasGroubAlphaAnim on 'bare': no canvas group to fade"));
  EXPECT_TRUE(log.ContainsFragment("SpriteFlashDisappear on 'bare': no sprite renderer to flash"));
  EXPECT_TRUE(log.ContainsFragment("DamageImageEffect on 'bare': no image to flash"));
  EXPECT_TRUE(log.ContainsFragment("LerpMatColor on 'bare': no renderer to fade in"));
}

}  // namespace
}  // namespace egg
