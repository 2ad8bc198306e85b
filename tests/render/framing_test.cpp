// Level 1 of the game scene on five phone shapes, from a 9:21 phone to a landscape window, and
// in the desktop window's own 540 × 960: at every step the objects the player works on
// project inside the view, and no HUD element (nor the ad banner's strip) lies over them.
// Each moment is kept as a PNG under <build>/tests/render/out/framing/<size>/, and one
// contact sheet of them all is written to <build>/tests/render/out/framing/contact_sheet.png
// for reviewers.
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
#include "app/bot/screen_boxes.h"
#include "app/headless/headless_app.h"
#include "app/headless/object_point.h"
#include "content/eggs/reference_pictures.h"
#include "content/scenes.h"
#include "game/decorating/air_prush.h"
#include "game/decorating/color_container.h"
#include "game/decorating/coloring_first_step.h"
#include "game/decorating/decoration_step_manager.h"
#include "game/decorating/egg.h"
#include "game/decorating/mold_cover_holder.h"
#include "game/decorating/spray_second_step.h"
#include "game/hud/refrence_image.h"
#include "game/hud/swipe_hint_image.h"
#include "game/hud/ui_manager.h"
#include "game/hud/win_panel.h"
#include "game/progress/charcter_holder.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "platform/ads/local_test_ad_screens.h"
#include "platform/camera/camera.h"
#include "platform/gl/gl_font.h"
#include "platform/gl/gl_renderer.h"
#include "platform/render/renderers.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"
#include "render/gl_test_context.h"
#include "support/headless_play.h"

namespace egg {
namespace {

using headless::HeadlessApp;
using render_test::GlTestContext;

struct ScreenShape {
  int width, height;
  const char* name;
};

const ScreenShape kShapes[] = {
    {360, 800, "360x800"}, {390, 844, "390x844"}, {1080, 1920, "1080x1920"}, {768, 1024, "768x1024"}, {844, 390, "844x390"},
    {540, 960, "540x960"},  // the desktop window's own size
};

using headless::BannerStrip;
using headless::NamedBox;
using headless::ScreenBoxOfObject;
using headless::ScreenBoxOfRect;
using Box = headless::ScreenBox;

// One thumbnail of the contact sheet: the frame scaled to fit a cell.
struct Thumb {
  std::string label;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows bottom to top
};

constexpr int kCell = 240;  // pixels of a contact-sheet cell's longer side

Thumb MakeThumb(const std::string& label, int w, int h, const std::vector<uint8_t>& rgb) {
  Thumb t;
  t.label = label;
  const float scale = static_cast<float>(kCell) / static_cast<float>(std::max(w, h));
  t.width = std::max(1, static_cast<int>(static_cast<float>(w) * scale));
  t.height = std::max(1, static_cast<int>(static_cast<float>(h) * scale));
  t.rgb.resize(static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 3);
  for (int y = 0; y < t.height; ++y) {
    for (int x = 0; x < t.width; ++x) {
      const int sx = std::min(w - 1, static_cast<int>(static_cast<float>(x) / scale));
      const int sy = std::min(h - 1, static_cast<int>(static_cast<float>(y) / scale));
      for (int c = 0; c < 3; ++c) {
        t.rgb[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 3 + static_cast<size_t>(c)] =
            rgb[(static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 3 + static_cast<size_t>(c)];
      }
    }
  }
  return t;
}

std::vector<std::vector<Thumb>>& Sheet() {
  static std::vector<std::vector<Thumb>> rows;
  return rows;
}

class FramingTest : public ::testing::TestWithParam<ScreenShape> {
 protected:
  GlTestContext context;
  std::unique_ptr<HeadlessApp> app;
  GlRenderer* renderer = nullptr;
  GlFont font;  // the renderer's layout, to measure labels
  int width = 0, height = 0;
  std::vector<Thumb> row;

  void SetUp() override {
    width = GetParam().width;
    height = GetParam().height;
    std::string reason;
    if (!context.Open(width, height, reason)) GTEST_SKIP() << "render tests need a GL ES 3 context: " << reason;
    headless::HeadlessDesc desc;
    desc.echoLogToStderr = false;
    desc.screenWidth = width;
    desc.screenHeight = height;
    desc.registerScenes = content::RegisterScenes;
    app = std::make_unique<HeadlessApp>(desc);
    renderer = &app->engine().System<GlRenderer>();
    renderer->autoRender = false;
    ASSERT_TRUE(renderer->Initialize());
    content::RenderReferencePictures(
        [this](Camera& camera, Texture2D& target) { return renderer->RenderCameraToTexture(camera, target); });
    GameManager::AdsCount = 0;
  }

  void TearDown() override {
    if (!row.empty()) Sheet().push_back(std::move(row));
    app.reset();
    context.Close();
  }

  void Draw(const std::string& moment) {
    renderer->RenderFrame(width, height);
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(renderer->ReadPixels(0, 0, width, height, rgb));
    std::error_code error;
    std::filesystem::create_directories(std::string(EGG_RENDER_OUT_DIR) + "/framing/" + GetParam().name, error);
    const std::string path =
        render_test::SavePng(std::string("framing/") + GetParam().name + "/" + moment, width, height, 3, rgb);
    EXPECT_FALSE(path.empty());
    row.push_back(MakeThumb(moment, width, height, rgb));
  }

  template <class Done>
  bool RunUntil(Done done, double seconds = 30) {
    return test::RunUntil(*app, done, seconds);
  }
  void TapAt(Vec2 p) { test::TapAt(*app, p); }
  void Tap(const GameObject& object) { test::Tap(*app, object); }

  void ToggleSettings() {
    GameObject* gear = app->engine().Find("SettingsButton");
    ASSERT_NE(gear, nullptr);
    Tap(*gear);
  }
  float PictureScale() const {
    return UIManager::instance->refrenceImage->gameObject().transform().localScale().x;
  }
  // With the settings open, no part of a reference picture grown past its resting size shows
  // beside or under the panel.
  void ExpectPanelClearOfPicture(const std::string& moment) {
    GameObject* panel = app->engine().Find("SettingsPanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->activeInHierarchy()) << moment << ": the settings did not open";
    const Box panelBox = ScreenBoxOfRect(*panel->GetComponent<RectTransform>());
    SCOPED_TRACE(std::string(GetParam().name) + " " + moment);
    Box view;
    view.Add(Vec2{0, 0});
    view.Add(Vec2{static_cast<float>(width), static_cast<float>(height)});
    EXPECT_GE(panelBox.x0, 0) << "the settings panel " << panelBox.Describe() << " leaves the view";
    EXPECT_LE(panelBox.x1, static_cast<float>(width)) << "the settings panel " << panelBox.Describe() << " leaves the view";
    EXPECT_GE(panelBox.y0, 0) << "the settings panel " << panelBox.Describe() << " leaves the view";
    EXPECT_LE(panelBox.y1, static_cast<float>(height)) << "the settings panel " << panelBox.Describe() << " leaves the view";
    GameObject& card = UIManager::instance->refrenceImage->gameObject();
    if (PictureScale() < 1.01f) return;
    std::string shown;
    for (const Graphic* g : card.GetComponentsInChildren<Graphic>()) {
      if (!g->gameObject().activeInHierarchy() || !g->enabled() || g->EffectiveColor().a <= 0.02f) continue;
      if (ScreenBoxOfRect(*g->gameObject().GetComponent<RectTransform>()).Overlaps(view)) shown += " " + g->gameObject().name;
    }
    EXPECT_TRUE(shown.empty()) << shown << " show at " << PictureScale() << " times their size beside the open settings panel "
                               << panelBox.Describe();
  }

  // The frame as drawn, rows bottom to top.
  std::vector<uint8_t> Pixels() {
    renderer->RenderFrame(width, height);
    std::vector<uint8_t> rgb;
    EXPECT_TRUE(renderer->ReadPixels(0, 0, width, height, rgb));
    return rgb;
  }

  // The objects of a step: each inside the view (with `margin` pixels to spare) and clear of
  // every HUD element.
  void ExpectFramed(const std::string& moment, const std::vector<NamedBox>& objects, float margin = 0,
                    bool playing = true) {
    // What the browser test is told about the moment is checked alike.
    std::vector<NamedBox> all = objects;
    const std::vector<NamedBox> step = headless::StepObjects();
    EXPECT_FALSE(step.empty()) << GetParam().name << " " << moment << ": the moment's objects are not reported";
    for (const NamedBox& b : step) all.push_back({"reported " + b.name, b.box});
    const auto hud = headless::HudBoxes();
    for (const auto& [name, box] : all) {
      SCOPED_TRACE(std::string(GetParam().name) + " " + moment + ": " + name + " at " + box.Describe());
      ASSERT_FALSE(box.empty()) << "is not drawn";
      EXPECT_GE(box.x0, margin) << "leaves the view on the left";
      EXPECT_LE(box.x1, static_cast<float>(width) - margin) << "leaves the view on the right";
      EXPECT_GE(box.y0, margin) << "leaves the view at the bottom";
      EXPECT_LE(box.y1, static_cast<float>(height) - margin) << "leaves the view at the top";
      for (const auto& [element, rect] : hud) {
        EXPECT_FALSE(rect.Overlaps(box)) << element << " at " << rect.Describe() << " covers it";
      }
    }
    if (playing) ExpectFinaleOffStage(moment);
    ExpectLabelsFit(moment);
    ExpectHudBlocksApart(moment);
  }

  // The HUD's blocks (the corner buttons, the level caption, the coin counter, the stage
  // markers, the prompt, the reference card at its resting size, Skip, Next and the spray
  // meter) each keep to their own place: none lies over another.
  void ExpectHudBlocksApart(const std::string& moment) {
    const std::vector<std::pair<const char*, std::vector<const char*>>> blocks = {
        {"settings button", {"SettingsButton"}}, {"level caption", {"LevelText"}},
        {"coin counter", {"CoinIcon", "CoinsText"}}, {"stage markers", {"Stage0", "Stage1", "Stage2"}},
        {"prompt", {"MatchText"}}, {"reference card", {"RefrenceImage"}}, {"Skip", {"SkipButton"}},
        {"Next", {"NextButton"}}, {"spray meter", {"SprayMeterBack"}}};
    std::vector<NamedBox> placed;
    for (const auto& [block, names] : blocks) {
      Box box;
      for (GameObject* object : app->engine().AllObjects()) {
        if (!object->activeInHierarchy() || std::find_if(names.begin(), names.end(), [&](const char* n) {
                                              return object->name == n;
                                            }) == names.end()) {
          continue;
        }
        const RectTransform* rect = object->GetComponent<RectTransform>();
        if (rect == nullptr || std::fabs(rect->transform().localScale().x - 1) > 0.01f) continue;  // enlarged or on its way
        box.Add(ScreenBoxOfRect(*rect));
      }
      if (!box.empty()) placed.push_back({block, box});
    }
    for (size_t i = 0; i < placed.size(); ++i) {
      for (size_t j = i + 1; j < placed.size(); ++j) {
        EXPECT_FALSE(placed[i].box.Overlaps(placed[j].box))
            << GetParam().name << " " << moment << ": the " << placed[i].name << " " << placed[i].box.Describe()
            << " and the " << placed[j].name << " " << placed[j].box.Describe() << " lie over each other";
      }
    }
  }

  // Every label on screen, laid out as the renderer lays it out, fits its rectangle: a line
  // that wraps past the rectangle's height spills out of the card or pill behind it.
  void ExpectLabelsFit(const std::string& moment) {
    for (GameObject* object : app->engine().AllObjects()) {
      const Text* label = object->activeInHierarchy() ? object->GetComponent<Text>() : nullptr;
      if (label == nullptr || !label->enabled() || label->text.empty() || label->EffectiveColor().a <= 0.02f) continue;
      const RectTransform* rect = object->GetComponent<RectTransform>();
      ASSERT_NE(rect, nullptr) << object->name;
      TextLayoutSettings settings;
      settings.fontSize = static_cast<float>(label->fontSize);
      settings.lineSpacing = label->lineSpacing;
      settings.richText = label->supportRichText;
      const Vec2 room = rect->size();
      const Vec2 block = font.Measure(label->text, settings, room.x);
      EXPECT_LE(block.y, room.y + 0.5f) << GetParam().name << " " << moment << ": \"" << label->text << "\" on "
                                        << object->name << " takes " << block.y << " units down in a rectangle "
                                        << room.y << " high";
      EXPECT_LE(block.x, room.x + 0.5f) << GetParam().name << " " << moment << ": \"" << label->text << "\" on "
                                        << object->name << " is wider than its rectangle";
    }
  }

  // The finale's counter and basket wait out of sight until the finale brings the camera to
  // them: during play not a pixel of them pokes in at the edge of the view.
  void ExpectFinaleOffStage(const std::string& moment) {
    Box view;
    view.Add(Vec2{0, 0});
    view.Add(Vec2{static_cast<float>(width), static_cast<float>(height)});
    for (const char* name : {"Counter", "EggBasket"}) {
      const GameObject* prop = nullptr;
      for (GameObject* object : app->engine().AllObjects()) {
        if (object->name == name && object->activeInHierarchy()) prop = object;
      }
      ASSERT_NE(prop, nullptr) << name;
      const Box box = ScreenBoxOfObject(*prop);
      EXPECT_FALSE(box.Overlaps(view)) << GetParam().name << " " << moment << ": the " << name << " at "
                                       << box.Describe() << " shows in the view";
    }
  }
};

TEST_P(FramingTest, EveryStepOfLevelOneIsInViewAndClearOfTheHud) {
  ASSERT_TRUE(app->LoadScene("game"));
  ASSERT_TRUE(RunUntil([] { return LevelManager::instance && LevelManager::instance->currentEgg; }, 2));
  LevelManager& level = *LevelManager::instance;
  ColoringFirstStep& colouring = *level.coloringFirstStep;
  GameManager& game = *GameManager::instance;
  // The settings opened while the level's introduction holds the picture enlarged: the panel
  // is not left lying over a large picture.
  app->RunFor(1.1);
  ASSERT_GT(PictureScale(), 2) << "the introduction enlarges the picture";
  ToggleSettings();
  app->RunFor(0.1);
  Draw("0_settings_over_introduction");
  ExpectPanelClearOfPicture("settings opened during the introduction");
  ToggleSettings();
  app->RunFor(1.1);  // the reference picture has grown and shrunk again
  ASSERT_NEAR(PictureScale(), 1, 0.01f);

  auto pots = [&] {
    std::vector<NamedBox> list;
    for (const auto& pot : game.colorContainers) list.emplace_back(pot->gameObject().name, ScreenBoxOfObject(pot->gameObject()));
    return list;
  };
  Egg& egg = *level.currentEgg;

  // The buttons at the bottom stay above the banner's strip: a tap on them is theirs.
  for (const char* name : {"SkipButton", "NextButton"}) {
    GameObject* button = nullptr;
    for (GameObject* object : app->engine().AllObjects()) {
      if (object->name == name) button = object;
    }
    ASSERT_NE(button, nullptr) << name;
    const Box box = ScreenBoxOfRect(*button->GetComponent<RectTransform>());
    EXPECT_FALSE(box.Overlaps(BannerStrip())) << GetParam().name << ": " << name << " at " << box.Describe()
                                              << " lies in the banner's strip " << BannerStrip().Describe();
  }

  // Colouring: the egg on its stand and every pot; the spray step's cover group and gun wait
  // out of sight.
  SpraySecondStep& spray = *level.spraySecondStep;
  auto outOfView = [&](const char* moment, const std::vector<NamedBox>& props) {
    Box view;
    view.Add(Vec2{0, 0});
    view.Add(Vec2{static_cast<float>(width), static_cast<float>(height)});
    for (const auto& [name, box] : props) {
      EXPECT_FALSE(box.Overlaps(view)) << GetParam().name << " " << moment << ": the " << name << " at "
                                       << box.Describe() << " shows in the view";
    }
  };
  auto sprayPropsWait = [&](const char* moment) {
    outOfView(moment, {{"cover group", ScreenBoxOfObject(spray.moldCoverHolder->gameObject())},
                       {"spray gun", ScreenBoxOfObject(spray.sprayHolder->gameObject())}});
  };
  // From the spray step on, the mold set parks beside the play, out of sight; so does the gun
  // once the spraying is over.
  auto moldSetParked = [&](const char* moment) {
    outOfView(moment, {{"mold set", ScreenBoxOfObject(*colouring.moldHolder)}});
  };
  {
    auto objects = pots();
    objects.emplace_back("egg", ScreenBoxOfObject(egg.gameObject()));
    Draw("1_colouring");
    ExpectFramed("colouring", objects);
    sprayPropsWait("colouring");
    outOfView("colouring", {{"mold set waiting for the first dip", ScreenBoxOfObject(*colouring.moldHolder)}});
  }

  // The hint hand reads against the pot it points at: at the top of a flash, a good part of
  // the pixels it covers differ from what lies behind them by a luminance contrast of 3:1
  // or more (its outline, dark against light and light against dark), whatever the paint.
  {
    SwipeHintImage& hint = *SwipeHintImage::instance;
    Image& hand = *hint.targetImgRect;
    ASSERT_TRUE(RunUntil([&] { return hand.gameObject().activeInHierarchy() && hand.color.a >= hint.whiteColor.a - 0.01f; }, 3));
    Draw("1a_hint_hand");
    const std::vector<uint8_t> with = Pixels();
    hand.SetEnabled(false);
    const std::vector<uint8_t> without = Pixels();
    hand.SetEnabled(true);
    auto luminance = [](const uint8_t* c) {
      auto linear = [](uint8_t v) {
        const float f = static_cast<float>(v) / 255;
        return f <= 0.04045f ? f / 12.92f : std::pow((f + 0.055f) / 1.055f, 2.4f);
      };
      return 0.2126f * linear(c[0]) + 0.7152f * linear(c[1]) + 0.0722f * linear(c[2]);
    };
    int covered = 0, strong = 0;
    for (size_t i = 0; i + 2 < with.size(); i += 3) {
      if (std::abs(with[i] - without[i]) + std::abs(with[i + 1] - without[i + 1]) + std::abs(with[i + 2] - without[i + 2]) < 24) {
        continue;
      }
      ++covered;
      const float a = luminance(&with[i]), b = luminance(&without[i]);
      if ((std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f) >= 3) ++strong;
    }
    ASSERT_GT(covered, 0) << GetParam().name << ": the hint hand is not drawn";
    const float share = static_cast<float>(strong) / static_cast<float>(covered);
    EXPECT_GE(share, 0.35f) << GetParam().name << ": only " << share << " of the hint hand's " << covered
                            << " pixels stand out from the pot behind it";
  }

  // The reference picture: about a fifth of a portrait phone's width, with a tap enlarging
  // it over every other label (it is the top-most element where it lies) and a second tap
  // shrinking it again.
  {
    UIManager& hud = *UIManager::instance;
    RectTransform& card = *hud.refrenceImage->gameObject().GetComponent<RectTransform>();
    const Box normal = ScreenBoxOfRect(card);
    if (height > width) {
      const float share = (normal.x1 - normal.x0) / static_cast<float>(width);
      if (static_cast<float>(height) / static_cast<float>(width) >= 16.0f / 9.0f - 0.01f) {
        EXPECT_GT(share, 0.18f) << GetParam().name << ": the reference picture is too small to read";
      }
      EXPECT_LT(share, 0.3f) << GetParam().name << ": the reference picture takes too much of the top";
    }
    Tap(hud.refrenceImage->gameObject());
    app->RunFor(0.4);
    const Box big = ScreenBoxOfRect(card);
    EXPECT_GT(big.x1 - big.x0, 2.5f * (normal.x1 - normal.x0)) << "a tap enlarges the picture";
    const Graphic* top = app->engine().System<UiSystem>().Raycast({(big.x0 + big.x1) / 2, (big.y0 + big.y1) / 2});
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->transform().IsChildOf(card.transform())) << "the enlarged picture lies under " << top->gameObject().name;
    // Drawn after every label it can grow over (later in the canvas's draw order).
    const Canvas* canvas = nullptr;
    for (const Transform* t = &card.transform(); t != nullptr && canvas == nullptr; t = t->parent()) {
      canvas = t->gameObject().GetComponent<Canvas>();
    }
    ASSERT_NE(canvas, nullptr);
    const auto order = app->engine().System<UiSystem>().GraphicsInDrawOrder(*canvas);
    size_t pictureAt = order.size();
    for (size_t i = 0; i < order.size(); ++i) {
      if (order[i]->transform().IsChildOf(card.transform()) && pictureAt == order.size()) pictureAt = i;
    }
    ASSERT_LT(pictureAt, order.size());
    for (size_t i = pictureAt; i < order.size(); ++i) {
      const Graphic& g = *order[i];
      if (g.transform().IsChildOf(card.transform()) || dynamic_cast<const Text*>(&g) == nullptr) continue;
      EXPECT_FALSE(ScreenBoxOfRect(*g.gameObject().GetComponent<RectTransform>()).Overlaps(big))
          << g.gameObject().name << " is drawn over the enlarged picture";
    }
    Draw("1b_reference_enlarged");
    Tap(hud.refrenceImage->gameObject());
    app->RunFor(0.4);
    EXPECT_NEAR(ScreenBoxOfRect(card).x1, normal.x1, 1) << "a second tap shrinks it";

    // The settings opened over the enlarged picture, and closed again.
    Tap(hud.refrenceImage->gameObject());
    app->RunFor(0.4);
    ToggleSettings();
    app->RunFor(0.4);
    Draw("1c_settings_over_enlarged");
    ExpectPanelClearOfPicture("settings opened over the enlarged picture");
    ToggleSettings();
    app->RunFor(0.4);
    if (hud.refrenceImage->isBig) {
      Tap(hud.refrenceImage->gameObject());
      app->RunFor(0.4);
    }
    EXPECT_NEAR(ScreenBoxOfRect(card).x1, normal.x1, 1) << "the picture is back at its size";
  }

  // The first dip brings the mold set in: the pots, the egg waiting and both molds.
  const EggVariationData& variation = *level.eggVariationData;
  ASSERT_TRUE(RunUntil([&] { return colouring.isPlaying; }));
  Tap(headless::PotOf(variation.topMat->name)->gameObject());
  ASSERT_TRUE(RunUntil([&] { return colouring.isPlaying && !colouring.eggHolder->gameObject().activeSelf(); }, 5));
  ASSERT_TRUE(RunUntil([&] { return !IsTweening(colouring.moldHolder->transform()); }, 3));
  {
    auto objects = pots();
    objects.emplace_back("egg", ScreenBoxOfObject(egg.gameObject()));
    objects.emplace_back("mold set", ScreenBoxOfObject(*colouring.moldHolder));
    Draw("2_molds");
    ExpectFramed("molds", objects);
    sprayPropsWait("molds");
  }
  AttachableMold* upperMold = headless::MoldOf(MoldPos::upper);
  ASSERT_NE(upperMold, nullptr);
  Tap(upperMold->gameObject());
  ASSERT_TRUE(RunUntil([&] { return upperMold->attachedToEgg && colouring.isPlaying; }, 3));
  Tap(headless::PotOf(variation.bottomMat->name)->gameObject());
  ASSERT_TRUE(RunUntil([&] { return !colouring.isPlaying; }, 2));
  ASSERT_TRUE(RunUntil(headless::NextShown, 5));
  ASSERT_TRUE(RunUntil([&] { return colouring.isPlaying; }, 5));
  Tap(*UIManager::instance->nextButton);

  // Spray: the cover group beside the egg, then the covered egg with room around it.
  ASSERT_TRUE(RunUntil([&] { return spray.isPlaying && !IsTweening(spray.moldCoverHolder->transform()); }, 5));
  {
    Draw("3_cover_waiting");
    ExpectFramed("cover waiting", {{"egg", ScreenBoxOfObject(egg.gameObject())},
                                   {"cover group", ScreenBoxOfObject(spray.moldCoverHolder->gameObject())}});
    moldSetParked("cover waiting");
  }
  Vec2 aim;
  ASSERT_TRUE(headless::PointOnObject(spray.moldCoverHolder->gameObject(), aim));
  TapAt(aim);
  ASSERT_TRUE(RunUntil([&] { return spray.isPlaying && spray.moldCovered; }, 5));
  ASSERT_TRUE(RunUntil([&] { return !IsTweening(egg.transform()) && !IsTweening(Camera::main()->transform()); }, 3));
  const float room = 0.04f * static_cast<float>(std::min(width, height));
  {
    Draw("4_covered");
    ExpectFramed("covered", {{"covered egg", ScreenBoxOfObject(egg.gameObject())}}, room);
    moldSetParked("covered");
  }
  // Spraying where the egg is, sweeping across it; the gun is in view beside the finger.
  Vec2 centre;
  std::string why;
  ASSERT_TRUE(headless::ScreenPointOfObject(egg.gameObject(), centre, why)) << why;
  const Box eggBox = ScreenBoxOfObject(egg.gameObject());
  const float reach = 0.3f * (eggBox.x1 - eggBox.x0);
  app->input().Press(centre.x, centre.y);
  bool drawn = false;
  for (long long i = 0; i < app->FramesFor(20) && !headless::NextShown(); ++i) {
    const float t = static_cast<float>(i) * 0.1f;
    app->input().MoveTo(centre.x + reach * std::sin(t), centre.y + 0.5f * reach * std::sin(0.37f * t));
    app->Frame();
    if (!drawn && i == app->FramesFor(1.5)) {
      Draw("5_spraying");
      ExpectFramed("spraying", {{"covered egg", ScreenBoxOfObject(egg.gameObject())},
                                {"spray gun", ScreenBoxOfObject(spray.sprayHolder->gameObject())}});
      drawn = true;
    }
  }
  app->input().Release();
  app->Frame();
  ASSERT_TRUE(headless::NextShown()) << "spraying over the egg gave " << spray.sprayHolder->currentPainttime << " s of paint";
  Tap(*UIManager::instance->nextButton);
  // The cover halves fly off to either side: mid-flight, and out of the view by the end of
  // their flight, before they are switched off (nowhere do they stop in sight and vanish).
  {
    MoldCoverHolder& covers = *spray.moldCoverHolder;
    app->RunFor(1.0);
    Draw("5b_uncovering");
    app->RunFor(0.85);
    Draw("5c_covers_flown");
    std::vector<NamedBox> last;
    for (long long i = 0; i < app->FramesFor(3) && covers.gameObject().activeInHierarchy(); ++i) {
      last = {{"upper cover half", ScreenBoxOfObject(*covers.upperPart)},
              {"lower cover half", ScreenBoxOfObject(*covers.bottomPart)}};
      app->Frame();
    }
    ASSERT_FALSE(covers.gameObject().activeInHierarchy()) << "the halves are switched off after their flight";
    outOfView("last frame of the cover halves", last);
  }

  // Decoration: the egg and the decoration at both ends of its sweep.
  DecorationStep_Manager& decoration = *level.decorationStep;
  ASSERT_TRUE(RunUntil([&] { return decoration.isPlaying; }, 4));
  ASSERT_TRUE(RunUntil([&] { return !IsTweening(Camera::main()->transform()); }, 2));
  {
    GameObject& top = *decoration.decorationTopHolder;
    const float x = top.transform().position().x;
    Draw("6_decoration");
    ExpectFramed("decoration",
                 {{"egg", ScreenBoxOfObject(egg.gameObject())},
                  {"sweep's one end", ScreenBoxOfObject(top, {decoration.decorationMoveRange.x - x, 0, 0})},
                  {"sweep's other end", ScreenBoxOfObject(top, {decoration.decorationMoveRange.y - x, 0, 0})}});
    moldSetParked("decoration");
    ASSERT_TRUE(RunUntil([&] { return !IsTweening(spray.sprayHolder->transform()); }, 3));
    outOfView("decoration", {{"parked spray gun", ScreenBoxOfObject(spray.sprayHolder->gameObject())}});
  }
  ASSERT_TRUE(RunUntil([&] {
    return std::fabs(decoration.decorationTopHolder->transform().position().x) < decoration.posThreshold * 0.4f;
  }));
  TapAt({static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f});
  ASSERT_FALSE(decoration.isPlaying) << "the tap did not place the decoration";
  ASSERT_TRUE(RunUntil(headless::NextShown, 3));
  Tap(*UIManager::instance->nextButton);

  // The finale: the door and the customer holding the egg.
  app->RunFor(5.6);
  GameObject& customer = level.charcterHolder->gameObject();
  {
    Draw("7_finale");
    ExpectFramed("finale", {{"door", ScreenBoxOfObject(level.doorTransform->gameObject())}, {"customer", ScreenBoxOfObject(customer)}}, 0, false);
    // The pond with its flowers, in front of the house, stands clear of the screen's edges.
    GameObject* pond = app->engine().Find("GardenPond");
    ASSERT_NE(pond, nullptr);
    const Box box = ScreenBoxOfObject(*pond);
    const float air = 0.04f * static_cast<float>(std::min(width, height));
    EXPECT_GE(box.x0, air) << GetParam().name << ": the pond " << box.Describe() << " is at the left edge";
    EXPECT_LE(box.x1, static_cast<float>(width) - air) << GetParam().name << ": the pond " << box.Describe() << " is at the right edge";
    EXPECT_GE(box.y0, air) << GetParam().name << ": the pond " << box.Describe() << " is at the bottom";
  }

  // The win panel leaves the customer's head in sight.
  ASSERT_TRUE(RunUntil([] { return WinPanel::ins && WinPanel::ins->ReceivedPercent().has_value(); }, 6));
  app->RunFor(2);
  {
    Draw("8_win_panel");
    const Box body = ScreenBoxOfObject(customer);
    Box head = body;
    head.y0 = body.y1 - 0.3f * (body.y1 - body.y0);
    const Box panel = ScreenBoxOfRect(*WinPanel::ins->gameObject().GetComponent<RectTransform>());
    EXPECT_FALSE(panel.Overlaps(head)) << GetParam().name << ": the win panel " << panel.Describe()
                                       << " covers the customer's head " << head.Describe();
    EXPECT_EQ(static_cast<int>(*WinPanel::ins->ReceivedPercent()), 100) << "level 1 played as the picture shows";
    ExpectLabelsFit("win panel");
  }
}

INSTANTIATE_TEST_SUITE_P(ScreenShapes, FramingTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ScreenShape>& shape) { return std::string("s") + shape.param.name; });

// Writes the contact sheet once every shape has run: one row per shape, one column per moment.
class ContactSheetWriter : public ::testing::Environment {
 public:
  void TearDown() override {
    const auto& rows = Sheet();
    if (rows.empty()) return;
    size_t columns = 0;
    for (const auto& r : rows) columns = std::max(columns, r.size());
    const int pad = 8;
    const int w = static_cast<int>(columns) * (kCell + pad) + pad;
    const int h = static_cast<int>(rows.size()) * (kCell + pad) + pad;
    std::vector<uint8_t> sheet(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 40);
    for (size_t r = 0; r < rows.size(); ++r) {
      // Rows are bottom to top in the file: the first shape goes on top.
      const int top = h - pad - static_cast<int>(r) * (kCell + pad);
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const Thumb& t = rows[r][c];
        const int left = pad + static_cast<int>(c) * (kCell + pad) + (kCell - t.width) / 2;
        const int bottom = top - kCell + (kCell - t.height) / 2;
        for (int y = 0; y < t.height; ++y) {
          for (int x = 0; x < t.width; ++x) {
            const size_t to = (static_cast<size_t>(bottom + y) * static_cast<size_t>(w) + static_cast<size_t>(left + x)) * 3;
            const size_t from = (static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 3;
            for (int k = 0; k < 3; ++k) sheet[to + static_cast<size_t>(k)] = t.rgb[from + static_cast<size_t>(k)];
          }
        }
      }
    }
    const std::string path = render_test::SavePng("framing/contact_sheet", w, h, 3, sheet);
    std::printf("framing contact sheet: %s\n", path.c_str());
  }
};

const ::testing::Environment* const kSheet = ::testing::AddGlobalTestEnvironment(new ContactSheetWriter);

}  // namespace
}  // namespace egg

#endif  // EGG_RENDER_GAME
