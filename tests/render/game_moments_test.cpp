// Level 1 of the real game scene played by the scripted finger and drawn by GlRenderer at the
// moments a player remembers: the start, a two-colour dip, the covering, the spray, the
// decoration, the egg in the customer's hand and the win panel. Each frame is checked where
// it must hold (the egg's halves in the dipped colours, the HUD's labels, the percentage)
// and kept as a PNG under <build>/tests/render/out/moments/ for people to look at.
#if EGG_RENDER_GAME

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bot/play_targets.h"
#include "app/headless/headless_app.h"
#include "app/headless/object_point.h"
#include "content/eggs/reference_pictures.h"
#include "content/scene/game_scene.h"
#include "content/scenes.h"
#include "game/decorating/color_container.h"
#include "game/decorating/coloring_first_step.h"
#include "game/decorating/decoration_step_manager.h"
#include "game/decorating/egg.h"
#include "game/decorating/mold_cover_holder.h"
#include "game/decorating/spray_second_step.h"
#include "content/scene/garden_pond.h"
#include "game/progress/charcter_holder.h"
#include "game/progress/charcter_model.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "platform/gl/gl_font.h"
#include "platform/gl/gl_renderer.h"
#include "platform/camera/camera.h"
#include "platform/render/renderers.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/scene/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "render/gl_test_context.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "game/hud/ui_manager.h"
#include "game/hud/win_panel.h"
#include "game/services/screen_capture_util.h"
#include "content/scene/share_stage.h"
#include "platform/prefs/preferences.h"
#include "platform/render/screen_capture.h"
#include "support/png_reader.h"
#include "support/headless_play.h"

namespace egg {
namespace {

using headless::HeadlessApp;
using render_test::GlTestContext;

constexpr int kWidth = 1080;  // pixels: the phone the HUD is laid out for
constexpr int kHeight = 1920;

struct Rgb {
  float r = 0, g = 0, b = 0;  // 0..255
};

// Colour without its brightness: shading changes how light a surface is, not its hue.
Rgb Chroma(Rgb c) {
  const float sum = std::max(c.r + c.g + c.b, 1.0f);
  return {c.r / sum, c.g / sum, c.b / sum};
}

float ChromaDistance(Rgb a, Rgb b) {
  const Rgb x = Chroma(a), y = Chroma(b);
  return std::sqrt((x.r - y.r) * (x.r - y.r) + (x.g - y.g) * (x.g - y.g) + (x.b - y.b) * (x.b - y.b));
}

std::string Describe(Rgb c) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.0f, %.0f, %.0f)", static_cast<double>(c.r), static_cast<double>(c.g),
                static_cast<double>(c.b));
  return text;
}

// One frame read back, rows bottom to top.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  Rgb At(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return {static_cast<float>(rgb[i]), static_cast<float>(rgb[i + 1]), static_cast<float>(rgb[i + 2])};
  }
  // The median of each channel over a square of `radius` pixels around (x, y): a highlight
  // or an edge inside it does not move the answer.
  Rgb Patch(Vec2 at, int radius = 5) const {
    std::vector<float> r, g, b;
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        const Rgb c = At(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
        r.push_back(c.r);
        g.push_back(c.g);
        b.push_back(c.b);
      }
    }
    auto median = [](std::vector<float>& v) {
      std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
      return v[v.size() / 2];
    };
    return {median(r), median(g), median(b)};
  }
};

// Where the main camera sees a world point, pixels from the bottom-left.
Vec2 OnScreen(Vec3 world) {
  const Vec3 p = Camera::main()->WorldToScreenPoint(world);
  return {p.x, p.y};
}

class GameMomentsTest : public ::testing::Test {
 protected:
  GlTestContext context;  // declared first: the engine's GL objects go while it is current
  std::unique_ptr<HeadlessApp> app;
  GlRenderer* renderer = nullptr;
  std::string folder;

  void SetUp() override {
    std::string reason;
    if (!context.Open(kWidth, kHeight, reason)) GTEST_SKIP() << "render tests need a GL ES 3 context: " << reason;
    ASSERT_EQ(context.framebufferWidth(), kWidth);
    ASSERT_EQ(context.framebufferHeight(), kHeight);
    headless::HeadlessDesc desc;
    desc.echoLogToStderr = false;
    desc.screenWidth = kWidth;
    desc.screenHeight = kHeight;
    desc.registerScenes = content::RegisterScenes;
    desc.screenCapture = std::make_shared<GlScreenReadback>();  // the shared picture reads the frame
    app = std::make_unique<HeadlessApp>(desc);
    renderer = &app->engine().System<GlRenderer>();
    renderer->autoRender = false;  // frames are drawn only at the moments below
    ASSERT_TRUE(renderer->Initialize());
    // As the window and web builds do at start-up, before the first level loads.
    content::RenderReferencePictures(
        [this](Camera& camera, Texture2D& target) { return renderer->RenderCameraToTexture(camera, target); });
    GameManager::AdsCount = 0;
    folder = std::string(EGG_RENDER_OUT_DIR) + "/moments";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
  }

  void TearDown() override {
    app.reset();
    context.Close();
  }

  Frame Draw(const std::string& name) {
    renderer->RenderFrame(kWidth, kHeight);
    Frame f;
    f.width = kWidth;
    f.height = kHeight;
    EXPECT_TRUE(renderer->ReadPixels(0, 0, kWidth, kHeight, f.rgb));
    const std::string path = render_test::SavePng("moments/" + name, kWidth, kHeight, 3, f.rgb);
    EXPECT_FALSE(path.empty());
    return f;
  }

  template <class Done>
  bool RunUntil(Done done, double seconds = 30) {
    return test::RunUntil(*app, done, seconds);
  }
  void TapAt(Vec2 p) { test::TapAt(*app, p); }
  void Tap(const GameObject& object) { test::Tap(*app, object); }

  // The colour a pot shows on screen: the middle of its paint surface.
  Rgb PotColour(const Frame& f, const std::string& material) {
    ColorContainer* pot = headless::PotOf(material);
    if (pot == nullptr || !pot->colorRender) {
      ADD_FAILURE() << "no pot holds " << material;
      return {};
    }
    return f.Patch(OnScreen(pot->colorRender->transform().position()));
  }

  // The egg's upper and lower halves on screen, a third of the way from its middle to each
  // pole along its own up axis.
  void ExpectHalves(const Frame& f, Rgb upper, Rgb lower, const char* moment) {
    const Egg& egg = *LevelManager::instance->currentEgg;
    const Transform& t = egg.transform();
    const Rgb top = f.Patch(OnScreen(t.TransformPoint({0, 0.5f, 0})));
    const Rgb bottom = f.Patch(OnScreen(t.TransformPoint({0, -0.5f, 0})));
    EXPECT_LT(ChromaDistance(top, upper), 0.06f)
        << moment << ": the upper half shows " << Describe(top) << ", the pot " << Describe(upper);
    EXPECT_LT(ChromaDistance(bottom, lower), 0.06f)
        << moment << ": the lower half shows " << Describe(bottom) << ", the pot " << Describe(lower);
    EXPECT_GT(ChromaDistance(top, bottom), 0.1f) << moment << ": the two halves look alike";
  }

  // The label is drawn as its text lays out: ink of its colour inside every glyph's box and
  // none in the rest of its rectangle beside the text.
  void ExpectLabel(const Frame& f, const Text& label, const std::string& expected) {
    ASSERT_EQ(label.GetPlainText(), expected);
    const RectTransform& rt = *label.rectTransform();
    const UiRect rect = rt.rect();
    const auto corners = rt.GetScreenCorners();  // bottom-left, top-left, top-right, bottom-right
    const Vec2 origin = corners[0];
    const Vec2 scale{(corners[2].x - corners[0].x) / rect.width(), (corners[2].y - corners[0].y) / rect.height()};
    auto toScreen = [&](Vec2 local) {
      return Vec2{origin.x + (local.x - rect.min.x) * scale.x, origin.y + (local.y - rect.min.y) * scale.y};
    };
    const Color c = label.EffectiveColor();
    const Rgb ink{c.r * 255, c.g * 255, c.b * 255};
    auto isInk = [&](Rgb p) {
      return std::fabs(p.r - ink.r) < 40 && std::fabs(p.g - ink.g) < 40 && std::fabs(p.b - ink.b) < 40;
    };

    GlFont font;
    TextLayoutSettings settings;
    settings.fontSize = static_cast<float>(label.fontSize);
    settings.alignment = label.alignment;
    settings.lineSpacing = label.lineSpacing;
    settings.richText = label.supportRichText;
    const TextLayout layout = font.Layout(label.text, settings, rect);
    ASSERT_FALSE(layout.glyphs.empty());
    float textLeft = 1e9f, textRight = -1e9f;
    for (size_t i = 0; i < layout.glyphs.size(); ++i) {
      const GlyphQuad& g = layout.glyphs[i];
      const Vec2 a = toScreen(g.corners[0]), b = toScreen(g.corners[2]);
      textLeft = std::min(textLeft, a.x);
      textRight = std::max(textRight, b.x);
      bool found = false;
      for (int y = static_cast<int>(a.y); y <= static_cast<int>(b.y) && !found; ++y) {
        for (int x = static_cast<int>(a.x); x <= static_cast<int>(b.x) && !found; ++x) found = isInk(f.At(x, y));
      }
      EXPECT_TRUE(found) << label.name() << ": no ink in glyph " << i << " of \"" << expected << "\"";
    }
    // Beside the text, inside the label's rectangle, there is nothing of its colour.
    const float margin = 0.15f * static_cast<float>(label.fontSize);
    int strayInk = 0;
    const int top = static_cast<int>(corners[1].y), bottom = static_cast<int>(corners[0].y);
    for (int y = bottom; y < top; y += 2) {
      for (int x = static_cast<int>(corners[0].x); x < static_cast<int>(corners[2].x); x += 2) {
        const float fx = static_cast<float>(x);
        if (fx > textLeft - margin && fx < textRight + margin) continue;
        strayInk += isInk(f.At(x, y)) ? 1 : 0;
      }
    }
    EXPECT_EQ(strayInk, 0) << label.name() << ": ink beside \"" << expected << "\"";
  }
};

TEST_F(GameMomentsTest, LevelOnePlayedByTapsLooksRightAtEveryMoment) {
  ASSERT_TRUE(app->LoadScene("game"));
  ASSERT_TRUE(RunUntil([] { return LevelManager::instance && LevelManager::instance->currentEgg; }, 2));
  ASSERT_EQ(GameManager::instance->currentLevel, 1);
  ColoringFirstStep& colouring = *LevelManager::instance->coloringFirstStep;
  app->RunFor(1.6);  // the reference picture has grown and shrunk again

  // 1. The start: the HUD's caption and balance.
  {
    const Frame f = Draw("01_start");
    UIManager& hud = *UIManager::instance;
    ExpectLabel(f, *hud.levelNumberText, "LEVEL 1");
    ASSERT_FALSE(hud.coinsText.empty());
    ExpectLabel(f, *hud.coinsText[0], "0");
  }

  // 2. Two colours: all blue, the bottom mold on, then pink for the upper half.
  auto dip = [&](const char* colour) {
    ASSERT_TRUE(RunUntil([&] { return colouring.isPlaying; }));
    ColorContainer* pot = headless::PotOf(colour);
    ASSERT_NE(pot, nullptr) << colour;
    Tap(pot->gameObject());
    ASSERT_TRUE(RunUntil([&] { return !colouring.isPlaying; }, 2)) << "the dip into " << colour << " did not start";
    ASSERT_TRUE(RunUntil([&] { return colouring.isPlaying; }));
  };
  dip("Blue");
  ASSERT_TRUE(RunUntil([&] { return colouring.isPlaying && !colouring.eggHolder->gameObject().activeSelf(); }));
  AttachableMold* bottomMold = headless::MoldOf(MoldPos::bottom);
  ASSERT_NE(bottomMold, nullptr);
  Tap(bottomMold->gameObject());
  ASSERT_TRUE(RunUntil([&] { return bottomMold->attachedToEgg && colouring.isPlaying; }));
  dip("Pink");
  ASSERT_TRUE(RunUntil([&] { return !IsTweening(LevelManager::instance->currentEgg->transform()); }, 3));
  {
    const Frame f = Draw("02_two_colour_dip");
    const Rgb pink = PotColour(f, "Pink"), blue = PotColour(f, "Blue");
    // The bottom mold hides the lower half; look at the egg's front above it.
    const Egg& egg = *LevelManager::instance->currentEgg;
    EXPECT_EQ(egg.GetSelectedTopMatName(), "Pink");
    EXPECT_EQ(egg.GetSelectedBottomMatName(), "Blue");
    const Rgb top = f.Patch(OnScreen(egg.transform().TransformPoint({0, 0.5f, 0})));
    EXPECT_LT(ChromaDistance(top, pink), 0.06f) << "the upper half shows " << Describe(top) << ", the pot " << Describe(pink);
    // The mold came out of the pink paint too.
    const Rgb mold = f.Patch(OnScreen(bottomMold->transform().TransformPoint({0, -0.5f, 0})));
    EXPECT_LT(ChromaDistance(mold, pink), 0.06f) << "the mold shows " << Describe(mold);
    // Take the mold off again to see the blue half.
    Tap(bottomMold->gameObject());
    ASSERT_TRUE(RunUntil([&] { return !bottomMold->attachedToEgg && colouring.isPlaying; }));
    ASSERT_TRUE(RunUntil([&] { return !IsTweening(bottomMold->transform()); }, 3));
    const Frame g = Draw("03_two_colour_egg");
    ExpectHalves(g, pink, blue, "after the dips");
  }

  // 3. Next; the cover group slides in and closes round the egg on a tap.
  ASSERT_TRUE(RunUntil(headless::NextShown));
  Tap(*UIManager::instance->nextButton);
  SpraySecondStep& spray = *LevelManager::instance->spraySecondStep;
  ASSERT_TRUE(RunUntil([&] { return spray.isPlaying && !IsTweening(spray.moldCoverHolder->transform()); }));
  Vec2 aim;
  ASSERT_TRUE(headless::PointOnObject(spray.moldCoverHolder->gameObject(), aim));
  TapAt(aim);
  ASSERT_TRUE(RunUntil([&] { return spray.isPlaying && spray.moldCovered; }));
  Draw("04_covered");

  // 4. Spray over the covers until Next returns, then Next: the sprayed look shows.
  Vec2 centre;
  std::string why;
  ASSERT_TRUE(headless::ScreenPointOfObject(spray.currentEgg->gameObject(), centre, why)) << why;
  app->input().Press(centre.x, centre.y);
  bool midSpray = false;
  for (long long i = 0; i < app->FramesFor(30) && !headless::NextShown(); ++i) {
    const float t = static_cast<float>(i) * 0.12f;
    app->input().MoveTo(centre.x + 140 * std::sin(t), centre.y + 240 * std::sin(0.37f * t));
    app->Frame();
    if (!midSpray && i == app->FramesFor(1.5)) {
      Draw("05_spraying");
      midSpray = true;
    }
  }
  app->input().Release();
  app->Frame();
  ASSERT_TRUE(headless::NextShown()) << "the spray never reached the covers for long enough";
  Tap(*UIManager::instance->nextButton);
  ASSERT_TRUE(RunUntil([&] { return !spray.moldCoverHolder->gameObject().activeSelf(); }, 4));
  ASSERT_TRUE(RunUntil([&] { return !IsTweening(Camera::main()->transform()); }, 2));
  {
    const Frame f = Draw("06_sprayed");
    // The sprayed look keeps the dipped colours under the paint that came through the cover.
    const Egg& egg = *LevelManager::instance->currentEgg;
    ASSERT_TRUE(egg.SparayEffect && egg.SparayEffect->activeInHierarchy());
    const Rgb top = f.Patch(OnScreen(egg.transform().TransformPoint({0, 0.5f, 0})), 12);
    const Rgb bottom = f.Patch(OnScreen(egg.transform().TransformPoint({0, -0.5f, 0})), 12);
    EXPECT_GT(ChromaDistance(top, bottom), 0.1f) << "after the spray the halves look alike: " << Describe(top)
                                                 << " and " << Describe(bottom);
  }

  // 5. The decoration: tap while it passes over the egg.
  DecorationStep_Manager& decoration = *LevelManager::instance->decorationStep;
  ASSERT_TRUE(RunUntil([&] { return decoration.isPlaying && decoration.decorationTopHolder; }));
  ASSERT_TRUE(RunUntil([&] {
    return !decoration.isPlaying ||
           std::fabs(decoration.decorationTopHolder->transform().position().x) < decoration.posThreshold * 0.4f;
  }));
  TapAt({kWidth * 0.5f, kHeight * 0.5f});
  ASSERT_FALSE(decoration.isPlaying) << "the tap did not place the decoration";
  ASSERT_TRUE(RunUntil(headless::NextShown, 3));
  Draw("07_decorated");

  // 6. Next: the finale carries the egg to the customer.
  Tap(*UIManager::instance->nextButton);
  app->RunFor(5.6);  // the egg is in the hand from 4.95 s; the win panel opens at 6.7 s
  {
    const Frame f = Draw("08_in_hand");
    const Egg& egg = *LevelManager::instance->currentEgg;
    ASSERT_NE(egg.transform().parent(), nullptr);
    EXPECT_EQ(egg.transform().parent()->gameObject().name, "Hand");
    // Everything at the egg is drawn from the door's side: the egg is in view.
    const Vec2 at = OnScreen(egg.transform().position());
    EXPECT_GT(at.x, 0);
    EXPECT_LT(at.x, kWidth);
    EXPECT_GT(at.y, 0);
    EXPECT_LT(at.y, kHeight);
  }

  // 7. The win panel counts the rating up and stops at the percentage.
  ASSERT_TRUE(RunUntil([] { return WinPanel::ins && WinPanel::ins->ReceivedPercent().has_value(); }, 6));
  app->RunFor(3);
  {
    const Frame f = Draw("09_win_panel");
    WinPanel& panel = *WinPanel::ins;
    const int percent = static_cast<int>(*panel.ReceivedPercent());
    ExpectLabel(f, *panel.progressText, std::to_string(percent) + "%");
  }
  std::printf("game moments: %s\n", folder.c_str());
}


// A one-colour egg reads as one smooth surface: its halves are two sub-meshes (the dips
// colour them apart), but down the front the shading changes by as little across the
// middle, where they meet, as anywhere near it. A crease in the normals there shows as a
// line of 5 % in brightness all round the egg.
TEST_F(GameMomentsTest, AOneColourEggShowsNoSeamAtItsMiddle) {
  ASSERT_TRUE(app->LoadScene("game"));
  ASSERT_TRUE(RunUntil([] { return LevelManager::instance && LevelManager::instance->currentEgg; }, 2));
  ColoringFirstStep& colouring = *LevelManager::instance->coloringFirstStep;
  ASSERT_TRUE(RunUntil([&] { return colouring.isPlaying; }));
  ColorContainer* pot = headless::PotOf("Blue");
  ASSERT_NE(pot, nullptr);
  Tap(pot->gameObject());  // no mold on: the whole egg goes blue
  ASSERT_TRUE(RunUntil([&] { return !colouring.isPlaying; }, 2));
  ASSERT_TRUE(RunUntil([&] { return colouring.isPlaying; }));
  const Egg& egg = *LevelManager::instance->currentEgg;
  ASSERT_TRUE(RunUntil([&] { return !IsTweening(egg.transform()); }, 3));
  ASSERT_EQ(egg.GetSelectedTopMatName(), egg.GetSelectedBottomMatName());
  const Frame f = Draw("02_one_colour_egg");

  // Columns down the egg's front (the camera's side, +z), from a fifth of a unit above its
  // middle to a fifth below, clear of the highlight and of the molds beside it.
  const Transform& t = egg.transform();
  const float radius = 0.8f;
  int worstStep = 0, worstY = 0;
  float worstX = 0;
  for (float x : {-0.3f, -0.15f, 0.0f, 0.15f}) {
    const float z = std::sqrt(radius * radius - x * x);
    const Vec2 above = OnScreen(t.TransformPoint({x, 0.2f, z})), below = OnScreen(t.TransformPoint({x, -0.2f, z}));
    ASSERT_GT(above.y - below.y, 20) << "the band is too small on screen to judge";
    const int column = static_cast<int>(std::lround(0.5f * (above.x + below.x)));
    for (int y = static_cast<int>(below.y); y < static_cast<int>(above.y); ++y) {
      const Rgb p = f.At(column, y), q = f.At(column, y + 1);
      const int step = static_cast<int>(std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b));
      if (step > worstStep) {
        worstStep = step;
        worstY = y;
        worstX = x;
      }
    }
  }
  // A smooth gradient moves a pixel's channels by a level or so from one row to the next.
  EXPECT_LE(worstStep, 4) << "a step of " << worstStep << " (channels summed) between rows " << worstY << " and "
                          << worstY + 1 << " in the column at x " << worstX << ": a seam across the egg";
}

// How much a part of the screen changed between two frames: the mean difference of the
// channels over the box (screen pixels), 0..255.
float Change(const Frame& a, const Frame& b, Vec2 min, Vec2 max) {
  double sum = 0;
  int count = 0;
  for (int y = static_cast<int>(min.y); y < static_cast<int>(max.y); ++y) {
    for (int x = static_cast<int>(min.x); x < static_cast<int>(max.x); ++x) {
      const Rgb p = a.At(x, y), q = b.At(x, y);
      sum += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b);
      ++count;
    }
  }
  return count > 0 ? static_cast<float>(sum / (3.0 * count)) : 0.0f;
}

// The screen box of a UI element, grown by `grow` times its size on every side.
void ScreenBox(const GameObject& element, float grow, Vec2& min, Vec2& max) {
  const auto corners = element.GetComponent<RectTransform>()->GetScreenCorners();
  min = max = corners[0];
  for (const Vec2& c : corners) {
    min = {std::min(min.x, c.x), std::min(min.y, c.y)};
    max = {std::max(max.x, c.x), std::max(max.y, c.y)};
  }
  const Vec2 size = max - min;
  min = min - size * grow;
  max = max + size * grow;
}

// The loops placed in the HUD: each frame of a cycle's middle differs from its start, and the
// frame one cycle on looks as the start did. The frames are kept beside the moments.
TEST_F(GameMomentsTest, PlacedEffectsMoveAndComeBackAfterOneCycle) {
  PlayerPrefs::SetInt("levelSaveId", 4);  // past the hint levels: no hand over NEXT
  ASSERT_TRUE(app->LoadScene("game"));
  ASSERT_TRUE(RunUntil([] { return LevelManager::instance && LevelManager::instance->currentEgg; }, 2));
  UIManager& hud = *UIManager::instance;
  Transform* coinIcon = hud.inGameHolder->transform().Find("CoinIcon");
  ASSERT_NE(coinIcon, nullptr);
  GameObject& coin = coinIcon->gameObject();
  auto angle = [&] { return std::fabs(std::remainder(coin.transform().rotation().EulerAngles().z, 360.0f)); };
  // The coin rocks for 0.7 s every 3.7 s (real time).
  app->RunFor(1.6);  // the reference picture is back in its corner; the coin rests
  ASSERT_LT(angle(), 1e-3f);
  const Frame rest = Draw("11_effects_coin_rest");
  ASSERT_TRUE(RunUntil([&] { return angle() > 10; }, 4));
  const Frame swing = Draw("12_effects_coin_swing");
  ASSERT_TRUE(RunUntil([&] { return angle() < 1e-3f; }, 2));
  app->RunFor(1);
  const Frame again = Draw("13_effects_coin_after_cycle");
  Vec2 min, max;
  ScreenBox(coin, -0.2f, min, max);  // the coin's own face
  EXPECT_GT(Change(rest, swing, min, max), 8) << "the coin turns";
  EXPECT_LT(Change(rest, again, min, max), 1) << "and rests as before";

  // NEXT pulses while it waits: its rim grows past its rest box and comes back.
  ColorContainer* pot = GameManager::instance->colorContainers.at(0).get();
  ASSERT_NE(pot, nullptr);
  ASSERT_TRUE(RunUntil([] { return LevelManager::instance->coloringFirstStep->isPlaying; }));
  Tap(pot->gameObject());
  ASSERT_TRUE(RunUntil(headless::NextShown, 6));
  GameObject& next = *hud.nextButton;
  auto scale = [&] { return next.transform().localScale().x; };
  ASSERT_TRUE(RunUntil([&] { return scale() == 1.0f; }, 2));
  app->RunFor(0.2);  // inside the wait between pulses
  ASSERT_EQ(scale(), 1.0f);
  const Frame small = Draw("14_effects_next_rest");
  ASSERT_TRUE(RunUntil([&] { return scale() > 1.07f; }, 2));
  const Frame big = Draw("15_effects_next_swollen");
  ASSERT_TRUE(RunUntil([&] { return scale() == 1.0f; }, 2));
  app->RunFor(0.2);
  const Frame back = Draw("16_effects_next_after_cycle");
  ScreenBox(next, 0.04f, min, max);
  EXPECT_GT(Change(small, big, min, max), 4) << "the button swells";
  EXPECT_LT(Change(small, back, min, max), 1) << "and is back to its size";
}

// The effects placed round the finale and the win panel: the customer's bubble and the glow
// round the delivered egg, the pond's water with its soft edge, the rays behind the earned
// coins, the title's sparkles and the x2 button's swell. The frames are kept beside the
// moments (17_… to 25_…).
TEST_F(GameMomentsTest, FinaleAndWinPanelEffectsShowAndLoopBack) {
  PlayerPrefs::SetInt("levelSaveId", 4);  // past the hint levels
  ASSERT_TRUE(app->LoadScene("game"));
  ASSERT_TRUE(RunUntil([] { return LevelManager::instance && LevelManager::instance->currentEgg; }, 2));
  Camera& camera = *Camera::main();
  EXPECT_EQ(camera.depthTextureMode, kDepthTextureNone) << "the play steps pay for no depth pass";
  // Through the steps the short way, Next pressed as soon as each step opens, and the
  // decoration placed over the egg.
  LevelManager& level = *LevelManager::instance;
  ASSERT_TRUE(RunUntil([&] { return level.coloringFirstStep->isPlaying; }));
  level.OnNextButtonPressed();
  ASSERT_TRUE(RunUntil([&] { return level.spraySecondStep->isPlaying; }, 4));
  level.OnNextButtonPressed();
  DecorationStep_Manager& decoration = *level.decorationStep;
  ASSERT_TRUE(RunUntil([&] {
    return decoration.isPlaying && decoration.decorationTopHolder &&
           std::fabs(decoration.decorationTopHolder->transform().position().x) < decoration.posThreshold * 0.4f;
  }, 6));
  TapAt({kWidth * 0.5f, kHeight * 0.5f});
  ASSERT_TRUE(RunUntil(headless::NextShown, 3));
  Tap(*UIManager::instance->nextButton);

  CharcterModel* customer = level.charcterHolder->charcterModel.get();
  ASSERT_NE(customer, nullptr);
  Transform* bubble = customer->transform().Find("Body/DelightBubble");
  Transform* glow = customer->transform().Find("Body/ArmR/DeliveryGlow");
  ASSERT_NE(bubble, nullptr);
  ASSERT_NE(glow, nullptr);
  const Transform& egg = level.currentEgg->transform();
  auto inHand = [&] { return egg.parent() != nullptr && egg.parent()->gameObject().name == "Hand"; };
  ASSERT_TRUE(RunUntil([&] { return !inHand() && egg.position().x < -20; }, 6));  // at the door
  EXPECT_FALSE(bubble->gameObject().activeSelf()) << "the bubble waits for the egg";
  EXPECT_FALSE(glow->gameObject().activeSelf());
  ASSERT_TRUE(RunUntil(inHand, 3));
  EXPECT_TRUE(bubble->gameObject().activeSelf());
  EXPECT_TRUE(glow->gameObject().activeSelf());
  app->RunFor(0.6);  // the glow has come up; the bubble is in its first flash
  Draw("17_delight_bubble_and_glow");

  // The bubble, beside the head, faces the camera and shows a happy face that nothing hides;
  // the glow shines out round the egg (its heart is behind the egg).
  const SpriteRenderer& face = *bubble->gameObject().GetComponent<SpriteRenderer>();
  ASSERT_NE(face.sprite, nullptr);
  EXPECT_GT(Dot(bubble->forward(), (camera.transform().position() - bubble->position()).Normalized()), 0.999f);
  MeshRenderer& glowCard = *glow->gameObject().GetComponent<MeshRenderer>();
  SpriteRenderer& faceRenderer = *bubble->gameObject().GetComponent<SpriteRenderer>();
  faceRenderer.SetEnabled(false);
  glowCard.SetEnabled(false);
  const Frame without = Draw("18_delight_hidden_for_comparison");
  faceRenderer.SetEnabled(true);
  glowCard.SetEnabled(true);
  const Frame with = Draw("17_delight_bubble_and_glow");
  const Vec2 bubbleAt = OnScreen(bubble->position());
  EXPECT_GT(Change(without, with, bubbleAt - Vec2{30, 30}, bubbleAt + Vec2{30, 30}), 40) << "the bubble shows";
  const Vec2 eggAt = OnScreen(egg.position());
  EXPECT_GT(Change(without, with, eggAt - Vec2{70, 70}, eggAt + Vec2{70, 70}), 6) << "the glow shines round the egg";
  EXPECT_LT(Change(without, with, eggAt - Vec2{12, 12}, eggAt + Vec2{12, 12}), 2) << "the egg stays in front of its glow";

  // The pond as the camera stands at the door: the depth pass is on now, and the water goes
  // clear towards its shallow edge, where without it the water would be as blue as elsewhere.
  EXPECT_EQ(camera.depthTextureMode, kDepthTextureDepth);
  GameObject* water = app->engine().Find("PondWater");
  ASSERT_NE(water, nullptr);
  const Vec3 middle = water->transform().position();
  const Vec2 edge = OnScreen(middle + Vec3{0, 0, -1.6f});  // near the shore, across from the camera
  camera.depthTextureMode = kDepthTextureNone;
  const Frame hard = Draw("19_pond_without_depth");
  camera.depthTextureMode = kDepthTextureDepth;
  const Frame soft = Draw("20_pond_soft_edge");
  EXPECT_GT(ChromaDistance(hard.Patch(edge, 3), soft.Patch(edge, 3)), 0.02f)
      << "the edge looks the same with and without the depth texture: " << Describe(hard.Patch(edge, 3)) << " and "
      << Describe(soft.Patch(edge, 3));
  EXPECT_LT(Change(hard, soft, OnScreen(middle) - Vec2{10, 10}, OnScreen(middle) + Vec2{10, 10}), 6)
      << "the deep middle looks the same either way";
  app->RunFor(1);
  const Frame later = Draw("21_pond_ripples_moved");
  EXPECT_GT(Change(soft, later, OnScreen(middle) - Vec2{60, 20}, OnScreen(middle) + Vec2{60, 20}), 1) << "the ripples scroll";

  // The bubble blinks three times and fades out; the glow stays.
  ASSERT_TRUE(RunUntil([&] { return face.color.a == 0; }, 4));
  EXPECT_TRUE(glow->gameObject().activeSelf());

  // The win panel: the sparkles twinkle over the title while it opens, then go.
  ASSERT_TRUE(RunUntil([] { return WinPanel::ins && WinPanel::ins->gameObject().activeInHierarchy(); }, 4));
  GameObject& panel = WinPanel::ins->gameObject();
  Transform* sparkles = panel.transform().Find("WinTitleSparkles");
  Transform* rays = panel.transform().Find("EarnedCoinRays");
  Transform* twice = panel.transform().Find("NextLevelButtonsHolder/DoubleCoinsButton");
  ASSERT_NE(sparkles, nullptr);
  ASSERT_NE(rays, nullptr);
  ASSERT_NE(twice, nullptr);
  app->RunFor(0.5);  // the panel has faded in
  ASSERT_TRUE(sparkles->gameObject().activeSelf());
  const Frame twinkling = Draw("22_win_title_sparkles");
  ASSERT_TRUE(RunUntil([&] { return !sparkles->gameObject().activeSelf(); }, 2));
  Vec2 min, max;
  ScreenBox(sparkles->gameObject(), 0, min, max);

  // The rays turn and look the same again after 30° (1⅓ s); the x2 button swells and comes
  // back to its size.
  auto scale = [&] { return twice->localScale().x; };
  ASSERT_TRUE(RunUntil([&] { return std::fabs(scale() - 1) < 1e-5f; }, 3));
  app->RunFor(0.1);  // inside the wait between swells
  const Frame rest = Draw("23_win_rays_and_x2_rest");
  EXPECT_GT(Change(twinkling, rest, min, max), 1) << "the sparkles have gone";
  const float restAngle = rays->rotation().EulerAngles().z;
  ASSERT_TRUE(RunUntil([&] { return scale() > 1.055f; }, 2));
  const Frame swollen = Draw("24_win_rays_turned_x2_swollen");
  const float turned = std::remainder(rays->rotation().EulerAngles().z - restAngle, 30.0f);
  EXPECT_GT(std::fabs(turned), 3) << "the rays turn";
  ASSERT_TRUE(RunUntil([&] { return std::fabs(std::remainder(rays->rotation().EulerAngles().z - restAngle, 30.0f)) < 0.2f; }, 2));
  ASSERT_TRUE(RunUntil([&] { return std::fabs(scale() - 1) < 1e-5f; }, 3));
  const Frame back = Draw("25_win_after_one_cycle");
  Vec2 rayMin, rayMax, twiceMin, twiceMax;
  ScreenBox(rays->gameObject(), 0, rayMin, rayMax);
  ScreenBox(twice->gameObject(), 0.04f, twiceMin, twiceMax);
  EXPECT_GT(Change(rest, swollen, rayMin, rayMax), 2) << "the rays have turned";
  EXPECT_GT(Change(rest, swollen, twiceMin, twiceMax), 4) << "the x2 button swells";
  EXPECT_LT(Change(rest, back, twiceMin, twiceMax), 1) << "and is back to its size";
  EXPECT_LT(Change(rest, back, rayMin, rayMax), 3) << "the rays look as they did a turn of 30° ago";
}

// The shared picture is the staged egg alone: no HUD, no settings button, no ad banner, and
// every part of the egg, the avocado's stone on its front included. Kept beside the moments.
TEST_F(GameMomentsTest, TheSharedPictureShowsTheWholeEggAndNothingOverIt) {
  // The picture goes to a cache folder of this run's own, not one that other runs share.
  test::TempFolder cache("egg-moments-cache");
  ASSERT_FALSE(cache.path().empty());
  test::ScopedEnv cacheHome{"XDG_CACHE_HOME", cache.path().c_str()};
  PlayerPrefs::SetInt("levelSaveId", 6);  // level 6: the avocado
  ASSERT_TRUE(app->LoadScene("game"));
  ASSERT_TRUE(RunUntil([] { return LevelManager::instance && LevelManager::instance->ReturnCurrentEgg(); }));
  for (long long i = app->FramesFor(2); i > 0; --i) app->Frame();  // the ad SDK starts and the banner shows
  ASSERT_EQ(LevelManager::instance->eggVariationData->name, "avocado-green-yellow");
  const Frame game = Draw("10_before_sharing");

  ScreenCaptureUtil* capture = app->engine().FindObjectOfType<ScreenCaptureUtil>();
  ASSERT_NE(capture, nullptr);
  capture->CaptureScreen();
  for (int i = 0; i < 60 && app->shares().requests().empty(); ++i) {
    app->Frame();
    renderer->RenderFrame(kWidth, kHeight);  // what the window shows, and the capture reads
  }
  ASSERT_FALSE(app->shares().requests().empty());
  ASSERT_FALSE(app->shares().requests().back().request.files().empty());
  const test::DecodedPng png = test::ReadPngFile(app->shares().requests().back().request.files()[0].path);
  ASSERT_TRUE(png.ok);
  ASSERT_EQ(png.width, kWidth);
  ASSERT_EQ(png.height, kHeight);
  ASSERT_EQ(png.channels, 3);
  Frame shared;
  shared.width = png.width;
  shared.height = png.height;
  // The file's rows run top to bottom; Frame's from the bottom up.
  shared.rgb.resize(png.pixels.size());
  const size_t row = static_cast<size_t>(png.width) * 3;
  for (int y = 0; y < png.height; ++y) {
    std::copy_n(&png.pixels[static_cast<size_t>(png.height - 1 - y) * row], row, &shared.rgb[static_cast<size_t>(y) * row]);
  }
  EXPECT_FALSE(render_test::SavePng("moments/10_shared", kWidth, kHeight, 3, shared.rgb).empty());

  // The corners where the settings button and the banner are drawn show the backdrop.
  const Rgb backdrop{content::share_layout::kBackground.r * 255, content::share_layout::kBackground.g * 255,
                     content::share_layout::kBackground.b * 255};
  auto difference = [](Rgb a, Rgb b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); };
  for (Vec2 corner : {Vec2{100, kHeight - 100.0f}, Vec2{kWidth * 0.5f, 60}, Vec2{60, 60}, Vec2{kWidth - 100.0f, 60}}) {
    const Rgb seen = shared.Patch(corner, 8);
    EXPECT_LT(difference(seen, backdrop), 12) << "something is drawn over the picture at " << corner.x << ", "
                                              << corner.y << ": " << Describe(seen);
  }
  EXPECT_GT(difference(game.Patch({100, kHeight - 100.0f}, 8), backdrop), 40)
      << "the game's frame shows the settings button there";

  // The stone's brown, which nothing else of the unsprayed avocado has.
  const Rgb stone{0.45f * 255, 0.28f * 255, 0.12f * 255};
  int stonePixels = 0;
  for (int y = 0; y < kHeight; y += 2) {
    for (int x = 0; x < kWidth; x += 2) stonePixels += ChromaDistance(shared.At(x, y), stone) < 0.04f;
  }
  EXPECT_GT(stonePixels, 500) << "the avocado's stone is not in the picture";
}

// The backdrop's large surfaces are closed surfaces (every edge shared, wound outward), so
// the renderer skips their back faces: a lost edge costs a frame some milliseconds on a
// software rasteriser without changing a pixel, which no picture would show.
TEST_F(GameMomentsTest, TheBackdropsLargeSurfacesAreClosed) {
  ASSERT_TRUE(app->LoadScene("game"));
  app->Frame();
  renderer->RenderFrame(kWidth, kHeight);
  for (const char* name : {"WorkTable", "GardenWall", "Lawn", "Hill"}) {
    SCOPED_TRACE(name);
    const MeshFilter* filter = nullptr;
    for (GameObject* object : app->engine().AllObjects()) {
      if (object->name == name && object->GetComponent<MeshFilter>() != nullptr) filter = object->GetComponent<MeshFilter>();
    }
    ASSERT_NE(filter, nullptr);
    const GlMeshCache::GpuMesh* gpu = renderer->meshCache().Get(filter->sharedMesh);
    ASSERT_NE(gpu, nullptr);
    EXPECT_TRUE(gpu->closed);
  }
}

// Every level's reference picture is its target egg on a transparent background: both
// target colours show on it, and on the plain egg the upper colour holds the upper half and
// the lower colour the lower. The pictures are saved beside the moments.
TEST_F(GameMomentsTest, ReferencePicturesShowEachLevelsTargetEgg) {
  std::vector<EggVariationData>& levels = content::GameCatalogue();
  ASSERT_FALSE(levels.empty());
  auto rgb = [](Color c) { return Rgb{c.r * 255, c.g * 255, c.b * 255}; };
  for (const EggVariationData& level : levels) {
    SCOPED_TRACE(level.name);
    ASSERT_TRUE(level.itemSprite && level.itemSprite->texture);
    const Texture2D& picture = *level.itemSprite->texture;
    render_test::SavePng("moments/reference_" + level.name, picture.width(), picture.height(), 4, picture.data());
    const int w = picture.width(), h = picture.height();
    EXPECT_EQ(picture.GetPixel(1, 1).a, 0) << "the corners stay transparent";
    EXPECT_EQ(picture.GetPixel(w - 2, h - 2).a, 0);

    // The share of the pixels in rows [from, to) near `want` in hue, and nearer it than
    // `rival`; of each row only the middle half of its opaque run counts (not the white
    // outline nor the shaded rim).
    auto share = [&](int from, int to, Color want, Color rival) {
      int near = 0, all = 0;
      for (int y = std::max(from, 0); y < std::min(to, h); ++y) {
        int left = w, right = -1;
        for (int x = 0; x < w; ++x) {
          if (picture.GetPixel(x, y).a < 0.99f) continue;
          left = std::min(left, x);
          right = std::max(right, x);
        }
        const int quarter = (right - left) / 4;
        for (int x = left + quarter; x <= right - quarter; ++x) {
          const Color c = picture.GetPixel(x, y);
          if (c.a < 0.99f) continue;
          near += ChromaDistance(rgb(c), rgb(want)) < std::min(0.12f, ChromaDistance(rgb(c), rgb(rival))) ? 1 : 0;
          ++all;
        }
      }
      return all > 0 ? static_cast<float>(near) / static_cast<float>(all) : 0.0f;
    };
    const Color upper = level.topMat->color, lower = level.bottomMat->color;
    const Color rival = upper == lower ? level.sprayColor : lower;
    EXPECT_GT(share(0, h, upper, rival), 0.04f) << "the upper colour shows";
    EXPECT_GT(share(0, h, lower, upper == lower ? level.sprayColor : upper), 0.04f) << "the lower colour shows";

    if (level.eggPrefab->name != "Egg") continue;
    // The plain egg stands on the picture's lowest opaque row; it is 2 units tall and its
    // decoration is shorter than half of that, so the egg's middle is above a third of the
    // opaque height and below a half.
    int bottom = h, top = -1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (picture.GetPixel(x, y).a < 0.99f) continue;
        bottom = std::min(bottom, y);
        top = std::max(top, y);
      }
    }
    ASSERT_GT(top - bottom, h / 3) << "the egg fills the picture";
    const int span = top - bottom;
    // Patterns of the spray cover part of each half, so the halves are told apart by which
    // target colour holds more of each.
    const int lowerFrom = bottom + span / 20, lowerTo = bottom + span / 4;
    const int upperFrom = bottom + span / 2, upperTo = bottom + span * 3 / 5;
    if (upper == lower) {
      EXPECT_GT(share(lowerFrom, upperTo, upper, level.sprayColor), 0.4f) << "the egg's colour";
      continue;
    }
    // A spray of nearly a target's hue cannot be told from that half.
    if (std::min(ChromaDistance(rgb(level.sprayColor), rgb(upper)), ChromaDistance(rgb(level.sprayColor), rgb(lower))) <
        0.1f) {
      continue;
    }
    EXPECT_GT(share(lowerFrom, lowerTo, lower, upper), 2 * share(lowerFrom, lowerTo, upper, lower)) << "the lower half";
    EXPECT_GT(share(upperFrom, upperTo, upper, lower), 2 * share(upperFrom, upperTo, lower, upper)) << "the upper half";
  }
}

// The page draws the pictures on the GPU and never reads them back: drawn, filtered down
// and outlined there, each must come out as the CPU's filter makes it from the same draw
// (the window's way, which SetUp took), texel for texel within rounding, and the pictures'
// own pixels stay the stand-ins.
TEST_F(GameMomentsTest, PicturesDrawnOnTheGpuMatchTheFilteredReadBack) {
  std::vector<EggVariationData> levels = content::GameCatalogue();
  ASSERT_FALSE(levels.empty());
  std::vector<std::vector<uint8_t>> standIns;
  for (EggVariationData& level : levels) {
    ASSERT_TRUE(level.itemSprite && level.itemSprite->texture);
    const Texture2D& cpu = *level.itemSprite->texture;
    level.itemSprite = Sprite::FromTexture(std::make_shared<Texture2D>(cpu.width(), cpu.height(), "GPU " + level.name));
    level.itemSprite->texture->Fill(Color{0.2f, 0.4f, 0.6f, 1});
    standIns.push_back(level.itemSprite->texture->data());
  }
  content::ReferencePictureQueue queue(levels);
  queue.SetGpuDraw([this](Camera& camera, const std::shared_ptr<Texture2D>& target, int supersample, int outline) {
    GlRenderer::PictureFilter filter;
    filter.supersample = supersample;
    filter.outlinePixels = outline;
    return renderer->RenderCameraToGpuTexture(camera, target, filter);
  });
  while (queue.RenderNext({})) {
  }
  EXPECT_EQ(queue.rendered(), static_cast<int>(levels.size()));

  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE(levels[i].name);
    const std::shared_ptr<Texture2D>& gpu = levels[i].itemSprite->texture;
    const Texture2D& cpu = *content::GameCatalogue()[i].itemSprite->texture;
    // The texture the renderers sample for the picture: the GPU's, not an upload of the stand-in.
    const uint64_t uploads = renderer->textureCache().uploads();
    const GLuint texture = renderer->textureCache().Get(gpu);
    EXPECT_EQ(renderer->textureCache().uploads(), uploads) << "the stand-in was uploaded over the GPU picture";
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> read(static_cast<size_t>(gpu->width()) * static_cast<size_t>(gpu->height()) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, gpu->width(), gpu->height(), GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    render_test::SavePng("moments/reference_gpu_" + levels[i].name, gpu->width(), gpu->height(), 4, read);
    const std::vector<uint8_t>& want = cpu.data();
    ASSERT_EQ(read.size(), want.size());
    // Colour only counts where the texel is not clear: a clear texel's colour is never seen.
    int worst = 0, opaque = 0;
    for (size_t t = 0; t < read.size(); t += 4) {
      worst = std::max(worst, std::abs(read[t + 3] - want[t + 3]));
      opaque += want[t + 3] == 255 ? 1 : 0;
      if (want[t + 3] < 8) continue;
      for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(read[t + c] - want[t + c]));
    }
    EXPECT_LE(worst, 3) << "a texel differs from the CPU's filter by " << worst << " of 255";
    EXPECT_GT(opaque, cpu.width() * cpu.height() / 8) << "the egg fills the picture";
    EXPECT_EQ(gpu->data(), standIns[i]) << "the picture's own pixels stay the stand-in";
  }
  glDeleteFramebuffers(1, &framebuffer);
}

}  // namespace
}  // namespace egg

#endif  // EGG_RENDER_GAME
