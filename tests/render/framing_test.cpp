// Level 1 of the game scene on five screen shapes, from a 9:21 phone to a landscape window:
// at every step the objects the player works on project inside the view, and no HUD element
// (nor the ad banner's strip) lies over them. Each moment is kept as a PNG under
// <build>/tests/render/out/framing/<size>/, and one contact sheet of them all is written to
// <build>/tests/render/out/framing/contact_sheet.png for reviewers.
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
#include "content/scenes.h"
#include "game/decorating/air_prush.h"
#include "game/decorating/color_container.h"
#include "game/decorating/coloring_first_step.h"
#include "game/decorating/decoration_step_manager.h"
#include "game/decorating/egg.h"
#include "game/decorating/mold_cover_holder.h"
#include "game/decorating/spray_second_step.h"
#include "game/hud/swipe_hint_image.h"
#include "game/hud/ui_manager.h"
#include "game/hud/win_panel.h"
#include "game/progress/charcter_holder.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "platform/ads/local_test_ad_screens.h"
#include "platform/camera/camera.h"
#include "platform/gl/gl_renderer.h"
#include "platform/render/renderers.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "render/gl_test_context.h"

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
};

// A screen rectangle, pixels from the bottom-left.
struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  bool empty() const { return x1 < x0 || y1 < y0; }
  void Add(Vec2 p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  void Add(const Box& b) {
    if (b.empty()) return;
    Add(Vec2{b.x0, b.y0});
    Add(Vec2{b.x1, b.y1});
  }
  bool Overlaps(const Box& b) const { return !empty() && !b.empty() && x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1; }
  std::string Describe() const {
    char text[96];
    std::snprintf(text, sizeof text, "[%.0f..%.0f] x [%.0f..%.0f]", static_cast<double>(x0), static_cast<double>(x1),
                  static_cast<double>(y0), static_cast<double>(y1));
    return text;
  }
};

// Where the main camera draws the renderers of `object`'s tree (active ones), optionally with
// the world bounds moved by `shift`.
Box ScreenBoxOf(const GameObject& object, Vec3 shift = {}) {
  Box box;
  const Camera* camera = Camera::main();
  if (camera == nullptr || !object.activeInHierarchy()) return box;
  for (const MeshRenderer* r : object.GetComponentsInChildren<MeshRenderer>()) {
    if (!r->enabled()) continue;
    const Bounds b = r->bounds();
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner{i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y, i & 4 ? b.max().z : b.min().z};
      const Vec3 s = camera->WorldToScreenPoint(corner + shift);
      if (s.z <= 0) continue;
      box.Add(Vec2{s.x, s.y});
    }
  }
  return box;
}

Box ScreenBoxOf(const RectTransform& rect) {
  Box box;
  for (const Vec2& c : rect.GetScreenCorners()) box.Add(c);
  return box;
}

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
    for (long long i = app->FramesFor(seconds); i > 0 && !done(); --i) app->Frame();
    return done();
  }

  void TapAt(Vec2 p) {
    app->input().Press(p.x, p.y);
    app->Frame();
    app->input().Release();
    app->Frame();
  }

  void Tap(const GameObject& object) {
    Vec2 p;
    std::string why;
    ASSERT_TRUE(headless::ScreenPointOfObject(object, p, why)) << object.name << ": " << why;
    TapAt(p);
  }

  // Where the banner is drawn when it shows: the bottom of the screen, as high as the ad
  // screens' canvas (laid out for 1080 × 1920, kept in view) makes it.
  Box BannerStrip() const {
    const float scale = std::min(static_cast<float>(width) / 1080, static_cast<float>(height) / 1920);
    Box strip;
    strip.Add(Vec2{0, 0});
    strip.Add(Vec2{static_cast<float>(width), LocalTestAdScreens::kBannerHeight * scale});
    return strip;
  }

  // The HUD's visible elements and the banner's strip, by name, on screen now.
  std::vector<std::pair<std::string, Box>> HudBoxes() const {
    std::vector<std::pair<std::string, Box>> boxes;
    UIManager* ui = UIManager::instance.get();
    std::vector<const Transform*> todo;
    if (ui != nullptr && ui->inGameHolder) todo.push_back(&ui->inGameHolder->transform());
    for (GameObject* object : app->engine().AllObjects()) {
      if (object->name == "SettingsButton" || object->name == "TestAdBanner") todo.push_back(&object->transform());
    }
    boxes.emplace_back("the banner's strip", BannerStrip());
    while (!todo.empty()) {
      const Transform* t = todo.back();
      todo.pop_back();
      const GameObject& g = t->gameObject();
      if (!g.activeInHierarchy()) continue;
      // The tutorial hands point at the objects on purpose.
      if (g.name == "SwipeHintHand" || g.name == "SecondHand") continue;
      const Graphic* graphic = g.GetComponent<Graphic>();
      const RectTransform* rect = g.GetComponent<RectTransform>();
      if (graphic != nullptr && graphic->enabled() && rect != nullptr && graphic->EffectiveColor().a > 0.02f) {
        boxes.emplace_back(g.name, ScreenBoxOf(*rect));
      }
      for (int i = 0; i < t->childCount(); ++i) todo.push_back(t->GetChild(i));
    }
    return boxes;
  }

  // The objects of a step: each inside the view (with `margin` pixels to spare) and clear of
  // every HUD element.
  void ExpectFramed(const std::string& moment, const std::vector<std::pair<std::string, Box>>& objects, float margin = 0) {
    const auto hud = HudBoxes();
    for (const auto& [name, box] : objects) {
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
  }
};

TEST_P(FramingTest, EveryStepOfLevelOneIsInViewAndClearOfTheHud) {
  ASSERT_TRUE(app->LoadScene("game"));
  ASSERT_TRUE(RunUntil([] { return LevelManager::instance && LevelManager::instance->currentEgg; }, 2));
  LevelManager& level = *LevelManager::instance;
  ColoringFirstStep& colouring = *level.coloringFirstStep;
  GameManager& game = *GameManager::instance;
  app->RunFor(2.2);  // the reference picture has grown and shrunk again

  auto pots = [&] {
    std::vector<std::pair<std::string, Box>> list;
    for (const auto& pot : game.colorContainers) list.emplace_back(pot->gameObject().name, ScreenBoxOf(pot->gameObject()));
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
    const Box box = ScreenBoxOf(*button->GetComponent<RectTransform>());
    EXPECT_FALSE(box.Overlaps(BannerStrip())) << GetParam().name << ": " << name << " at " << box.Describe()
                                              << " lies in the banner's strip " << BannerStrip().Describe();
  }

  // Colouring: the egg on its stand and every pot.
  {
    auto objects = pots();
    objects.emplace_back("egg", ScreenBoxOf(egg.gameObject()));
    Draw("1_colouring");
    ExpectFramed("colouring", objects);
  }

  // The first dip brings the mold set in: the pots, the egg waiting and both molds.
  const EggVariationData& variation = *level.eggVariationData;
  ASSERT_TRUE(RunUntil([&] { return colouring.isPlaying; }));
  Tap(headless::PotOf(variation.topMat->name)->gameObject());
  ASSERT_TRUE(RunUntil([&] { return colouring.isPlaying && !colouring.eggHolder->gameObject().activeSelf(); }, 5));
  ASSERT_TRUE(RunUntil([&] { return !IsTweening(colouring.moldHolder->transform()); }, 3));
  {
    auto objects = pots();
    objects.emplace_back("egg", ScreenBoxOf(egg.gameObject()));
    objects.emplace_back("mold set", ScreenBoxOf(*colouring.moldHolder));
    Draw("2_molds");
    ExpectFramed("molds", objects);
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
  SpraySecondStep& spray = *level.spraySecondStep;
  ASSERT_TRUE(RunUntil([&] { return spray.isPlaying && !IsTweening(spray.moldCoverHolder->transform()); }, 5));
  {
    Draw("3_cover_waiting");
    ExpectFramed("cover waiting", {{"egg", ScreenBoxOf(egg.gameObject())},
                                   {"cover group", ScreenBoxOf(spray.moldCoverHolder->gameObject())}});
  }
  Vec2 aim;
  ASSERT_TRUE(headless::PointOnObject(spray.moldCoverHolder->gameObject(), aim));
  TapAt(aim);
  ASSERT_TRUE(RunUntil([&] { return spray.isPlaying && spray.moldCovered; }, 5));
  ASSERT_TRUE(RunUntil([&] { return !IsTweening(egg.transform()) && !IsTweening(Camera::main()->transform()); }, 3));
  const float room = 0.04f * static_cast<float>(std::min(width, height));
  {
    Draw("4_covered");
    ExpectFramed("covered", {{"covered egg", ScreenBoxOf(egg.gameObject())}}, room);
  }
  // Spraying where the egg is, sweeping across it; the gun is in view beside the finger.
  Vec2 centre;
  std::string why;
  ASSERT_TRUE(headless::ScreenPointOfObject(egg.gameObject(), centre, why)) << why;
  const Box eggBox = ScreenBoxOf(egg.gameObject());
  const float reach = 0.3f * (eggBox.x1 - eggBox.x0);
  app->input().Press(centre.x, centre.y);
  bool drawn = false;
  for (long long i = 0; i < app->FramesFor(20) && !headless::NextShown(); ++i) {
    const float t = static_cast<float>(i) * 0.1f;
    app->input().MoveTo(centre.x + reach * std::sin(t), centre.y + 0.5f * reach * std::sin(0.37f * t));
    app->Frame();
    if (!drawn && i == app->FramesFor(1.5)) {
      Draw("5_spraying");
      ExpectFramed("spraying", {{"covered egg", ScreenBoxOf(egg.gameObject())},
                                {"spray gun", ScreenBoxOf(spray.sprayHolder->gameObject())}});
      drawn = true;
    }
  }
  app->input().Release();
  app->Frame();
  ASSERT_TRUE(headless::NextShown()) << "spraying over the egg gave " << spray.sprayHolder->currentPainttime << " s of paint";
  Tap(*UIManager::instance->nextButton);

  // Decoration: the egg and the decoration at both ends of its sweep.
  DecorationStep_Manager& decoration = *level.decorationStep;
  ASSERT_TRUE(RunUntil([&] { return decoration.isPlaying; }, 4));
  ASSERT_TRUE(RunUntil([&] { return !IsTweening(Camera::main()->transform()); }, 2));
  {
    GameObject& top = *decoration.decorationTopHolder;
    const float x = top.transform().position().x;
    Draw("6_decoration");
    ExpectFramed("decoration",
                 {{"egg", ScreenBoxOf(egg.gameObject())},
                  {"sweep's one end", ScreenBoxOf(top, {decoration.decorationMoveRange.x - x, 0, 0})},
                  {"sweep's other end", ScreenBoxOf(top, {decoration.decorationMoveRange.y - x, 0, 0})}});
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
    ExpectFramed("finale", {{"door", ScreenBoxOf(level.doorTransform->gameObject())}, {"customer", ScreenBoxOf(customer)}});
  }

  // The win panel leaves the customer's head in sight.
  ASSERT_TRUE(RunUntil([] { return WinPanel::ins && WinPanel::ins->ReceivedPercent().has_value(); }, 6));
  app->RunFor(2);
  {
    Draw("8_win_panel");
    const Box body = ScreenBoxOf(customer);
    Box head = body;
    head.y0 = body.y1 - 0.3f * (body.y1 - body.y0);
    const Box panel = ScreenBoxOf(*WinPanel::ins->gameObject().GetComponent<RectTransform>());
    EXPECT_FALSE(panel.Overlaps(head)) << GetParam().name << ": the win panel " << panel.Describe()
                                       << " covers the customer's head " << head.Describe();
    EXPECT_EQ(static_cast<int>(*WinPanel::ins->ReceivedPercent()), 100) << "level 1 played as the picture shows";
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
