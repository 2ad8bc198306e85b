// The visual-feedback components placed in the game scene. They only look: none of them
// changes when anything of the game happens (the taps, the waits, the coins), and their
// random numbers come from the effects' own stream.
#include "content/scene/scene_effects.h"

#include <string>

#include "content/art/sprites.h"
#include "content/scene/ui_builder.h"
#include "game/decorating/decoration_step_manager.h"
#include "game/effects/camera_rig.h"
#include "game/effects/fades_and_flashes.h"
#include "game/effects/ui_loop_effects.h"
#include "game/effects/world_utilities.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"

namespace egg::content {

namespace {

constexpr Color kGold{1.0f, 0.8f, 0.25f, 1};
constexpr Color kHurt{1.0f, 0.3f, 0.35f, 1};
// The rays behind the earned coins: 12 of them turning 22.5° a second, so the picture repeats
// every 1⅓ s.
constexpr int kRayCount = 12;
constexpr float kRaySpeed = 22.5f;

GameObject* Under(GameObject& root, const char* path) {
  Transform* t = root.transform().Find(path);
  if (t == nullptr) Debug::Log(std::string("scene effects: no '") + path + "' to place an effect on");
  return t != nullptr ? &t->gameObject() : nullptr;
}

// A screen-sized tint over everything below it in `parent`, clear at rest; it never takes a tap.
Image& Overlay(GameObject& parent, const char* name) {
  Image& image = UiImage(parent, name, {{0.5f, 0.5f}, {0, 0}, {4000, 4000}}, nullptr, Color::Clear());
  image.raycastTarget = false;
  return image;
}

// NEXT swells gently while it waits for a press; the balance's coin rocks now and then.
void PlaceHudLoops(GameObject& hud) {
  if (GameObject* next = Under(hud, "InGame/NextButton")) {
    next->AddComponent<UIPulsingEffect>([](UIPulsingEffect& p) {
      p.duration = 0.9f;
      p.delay = 0.5f;
      p.scaleMultiplier = 1.08f;
      p.startAutomaticly = true;
    });
  }
  if (GameObject* coin = Under(hud, "InGame/CoinIcon")) {
    coin->AddComponent<UIShaker>([](UIShaker& s) {
      s.duration = 0.7f;
      s.delay = 3;
      s.fromAngle = -14;
      s.toAngle = 14;
      s.startAutomaticly = true;
    });
  }
}

// The win panel's extras: warm rays turning slowly behind the earned-coin badge, a strip of
// sparkles twinkling over the title as the panel opens, and the x2 button swelling now and
// then, which says where the better reward is.
void PlaceWinPanelLoops(GameObject& panel) {
  static const std::shared_ptr<Sprite> rays = art::DrawRays("WinRays", kRayCount, 256);
  static const std::vector<std::shared_ptr<Sprite>> twinkles = art::DrawTwinkleFrames("WinTwinkle", 6, 480, 80);
  if (GameObject* badge = Under(panel, "EarnedCoinIcon")) {
    Image& glow = UiImage(panel, "EarnedCoinRays", {{0.5f, 0.5f}, {-80, 45}, {210, 210}}, rays, {1.0f, 0.82f, 0.3f, 0.55f});
    glow.raycastTarget = false;
    glow.transform().SetSiblingIndex(badge->transform().GetSiblingIndex());  // under the badge
    glow.gameObject().AddComponent<UIRotateConstant>([&](UIRotateConstant& r) {
      r.rectTransform = glow.rectTransform();
      r.speed = kRaySpeed;
    });
  }
  if (GameObject* title = Under(panel, "WinTitle")) {
    Image& strip = UiImage(panel, "WinTitleSparkles", {{0.5f, 0.5f}, {0, 355}, {880, 147}}, twinkles.front());
    strip.raycastTarget = false;
    strip.transform().SetSiblingIndex(title->transform().GetSiblingIndex() + 1);  // over the title
    strip.gameObject().AddComponent<UITextureAnimate>([&](UITextureAnimate& a) {
      a.sprites = twinkles;
      a.duration = 1.6f;
      a.image = strip;
    });
  }
  if (GameObject* twice = Under(panel, "NextLevelButtonsHolder/DoubleCoinsButton")) {
    twice->AddComponent<UIExpand>([](UIExpand& e) {
      e.duration = 0.4f;
      e.delay = 1.4f;
      e.toSize = {1.06f, 1.06f, 1};
    });
  }
}

// The win panel fades in, its earned-coin badge spins in, and a press of NEXT (which takes the
// coins) flashes the panel gold.
void PlaceWinPanelEffects(GameObject& hud) {
  GameObject* panel = Under(hud, "WinPanel");
  if (panel == nullptr) return;
  panel->AddComponent<CanvasGroup>();
  panel->AddComponent<CanvasGroubAlphaAnim>([](CanvasGroubAlphaAnim& f) { f.timeAll = 0.35f; });
  if (GameObject* badge = Under(*panel, "EarnedCoinIcon")) {
    Image* image = badge->GetComponent<Image>();
    badge->AddComponent<UIRotateScale>([&](UIRotateScale& r) {
      r.duration = 0.9f;
      r.image = image;
    });
  }
  Image& gold = Overlay(*panel, "GoldFlash");
  gold.rectTransform()->SetSizeDelta({900, 1100});
  DamageImageEffect& flash = gold.gameObject().AddComponent<DamageImageEffect>([](DamageImageEffect& d) {
    d.duration = 0.18f;
    d.myColor2 = {kGold.r, kGold.g, kGold.b, 0.45f};
    d.colorTranspaarent2 = {kGold.r, kGold.g, kGold.b, 0};
  });
  if (GameObject* next = Under(*panel, "NextLevelButtonsHolder/NextLevelButton")) {
    if (Button* button = next->GetComponent<Button>()) button->onClick.AddListener(flash, &DamageImageEffect::GoldEffect);
  }
  PlaceWinPanelLoops(*panel);
}

// A miss of the decoration: a short red flash of the screen and a small shake of the camera.
void PlaceMissFeedback(GameObject& hud, Camera& camera, DecorationStep_Manager& decoration) {
  GameObject* inGame = Under(hud, "InGame");
  if (inGame == nullptr) return;
  DamageImageEffect& flash = Overlay(*inGame, "DamageFlash").gameObject().AddComponent<DamageImageEffect>(
      [](DamageImageEffect& d) {
        d.duration = 0.12f;
        d.myColor = {kHurt.r, kHurt.g, kHurt.b, 0.28f};
        d.colorTranspaarent = {kHurt.r, kHurt.g, kHurt.b, 0};
      });
  CameraShake& shake = camera.gameObject().AddComponent<CameraShake>([](CameraShake& s) {
    s.shakeTime = 0.25f;
    s.shakeMagnetude = 0.012f;
  });
  decoration.onMiss.AddListener(flash, &DamageImageEffect::DamageEffect);
  decoration.onMiss.AddListener(shake, &CameraShake::WeakShake);
}

// A white blink when the screenshot is taken: it starts on the press, goes with the HUD while
// the picture is taken and blinks in full when the HUD comes back.
void PlaceCaptureBlink(GameObject& hud) {
  GameObject* share = Under(hud, "WinPanel/NextLevelButtonsHolder/ShareButton");
  if (share == nullptr) return;
  Image& blink = Overlay(hud, "CaptureBlink");
  blink.gameObject().AddComponent<AnimateImageAlpha>([&](AnimateImageAlpha& a) {
    a.timeTo = 0.12f;
    a.image = blink;
  });
  blink.gameObject().SetActive(false);
  Ref<GameObject> blinkRef = blink.gameObject();
  if (Button* button = share->GetComponent<Button>()) {
    button->onClick.AddListener([blinkRef] {
      if (GameObject* g = blinkRef.get()) g->SetActive(true);
    });
  }
}

// The clouds bob slowly over the hills.
void PlaceCloudBob() {
  GameObject* backdrop = Engine::Current().Find("Backdrop");
  if (backdrop == nullptr) return;
  for (int i = 0; i < backdrop->transform().childCount(); ++i) {
    GameObject& child = backdrop->transform().GetChild(i)->gameObject();
    // About a unit up and down at 60 frames a second.
    if (child.name == "Cloud") child.AddComponent<SinWaveMovment>([](SinWaveMovment& w) { w.magnitude = 0.008f; });
  }
}

}  // namespace

void AuthorSceneEffects(GameObject& canvas, Camera& camera, DecorationStep_Manager& decoration) {
  GameObject* hud = Under(canvas, "HUD");
  if (hud == nullptr) return;
  PlaceHudLoops(*hud);
  PlaceWinPanelEffects(*hud);
  PlaceMissFeedback(*hud, camera, decoration);
  PlaceCaptureBlink(*hud);
  PlaceCloudBob();
  // The bottom of the view, tagged "end" for what may fall out of it.
  Engine::Current().CreateGameObject("ScreenEdges").AddComponent<ScreenEdgeColliders>();
}

void AddCoinCleanup(GameObject& coinTemplate) {
  // A coin drifts for 1 s and then jumps for TimeFlying; the spawner's times (TimeFlying +
  // TimeSpwaning = 1.5 s) leave 0.5 s of that out.
  coinTemplate.AddComponent<DestroyMeAfter>([](DestroyMeAfter& d) { d.extraDelay = 0.5f; });
}

}  // namespace egg::content
