// A small game scene for the win panel's tests: the surviving ad and audio managers, the
// progress manager, a HUD with its fade, and the win panel fully authored with its labels,
// bar, buttons, coin flight and multiplier slider. Refs are refreshed on every load.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/sound/audio_manager_main.h"
#include "game/progress/game_manager.h"
#include "game/hud/hud_scene.h"
#include "platform/ads/ad_config.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "game/services/max_manager.h"
#include "game/hud/coins_collect_spawner.h"
#include "game/hud/fortune_wheel_slider_image.h"
#include "game/hud/spawner.h"
#include "game/hud/ui_manager.h"
#include "game/hud/win_panel.h"

namespace egg::testing {

inline constexpr const char* kRewardedUnit = "test-rewarded";

// Content that outlives scene loads: sounds, sprites and the coin template.
struct WinPanelAssets {
  std::shared_ptr<AudioClip> coin = AudioClip::Create("coin", 1.0f);
  std::shared_ptr<AudioClip> win = AudioClip::Create("win", 1.5f);
  std::shared_ptr<Sprite> coinSprite = NamedSprite("coin");
  std::shared_ptr<Sprite> inState = NamedSprite("marker.inState");
  std::shared_ptr<Sprite> completed = NamedSprite("marker.completed");
  Ref<GameObject> coinTemplate;
};

// What one load of the scene built.
struct WinPanelScene {
  Ref<GameManager> game;
  Ref<UIManager> ui;
  Ref<GameObject> inGameHolder;
  Ref<Text> hudCoins;
  Ref<Image> fadeImage;
  Ref<WinPanel> panel;
  Ref<GameObject> buttons;
  Ref<Button> nextLevelButton;
  Ref<Button> doubleCoinsButton;
  Ref<Text> progressText;
  Ref<Image> progressBar;
  Ref<Text> earnedCoins;
  Ref<Text> isEnough;
  Ref<GameObject> collectCoins;
  Ref<GameObject> coinsParent;
  Ref<Slider> wheel;
  Ref<RectTransform> wheelPointer;
};

inline AdSettings WinPanelAdSettings() {
  AdSettings settings;
  settings.sdkKey = "test-key";
  settings.android = {"test-banner", "test-interstitial", kRewardedUnit, "", ""};
  return settings;
}

// A UI element placed at `position` (canvas units, from the parent's centre) with `size`.
inline GameObject& Placed(Engine& engine, const std::string& name, Transform& parent, Vec2 position, Vec2 size,
                          bool active = true) {
  GameObject& object = UiObject(engine, name, parent, active);
  RectTransform& rect = *object.GetComponent<RectTransform>();
  rect.SetAnchoredPosition(position);
  rect.SetSizeDelta(size);
  return object;
}

// The coin of the flight: a small picture that lets taps through, with its Spawner.
inline Ref<GameObject> MakeCoinTemplate(Engine& engine, const WinPanelAssets& assets) {
  GameObject& coin = engine.CreateTemplate("Coin");
  coin.AddComponent<RectTransform>([](RectTransform& r) { r.SetSizeDelta({60, 60}); });
  coin.AddComponent<Image>([&](Image& i) {
    i.sprite = assets.coinSprite;
    i.raycastTarget = false;
  });
  coin.AddComponent<Spawner>();
  return coin;
}

// The scene, in start-up order: ad manager, audio, progress manager, then the canvas with
// the HUD and the win panel.
inline WinPanelScene AuthorWinPanelScene(Engine& engine, const WinPanelAssets& assets) {
  WinPanelScene s;
  GameObject& debugButton = engine.CreateGameObject("MediationDebuggerButton");
  Button& debug = debugButton.AddComponent<Button>();
  engine.CreateGameObject("MaxManager").AddComponent<MaxManager>([&](MaxManager& m) {
    m.Configure(WinPanelAdSettings());
    m.mediationDebuggerButton = debug;
  });
  AuthorAudioManager(engine, {{"coin", assets.coin}, {"win", assets.win}});
  s.game = engine.CreateGameObject("GameManager").AddComponent<GameManager>();

  GameObject& canvasObject = engine.CreateGameObject("Canvas");
  canvasObject.AddComponent<RectTransform>();
  canvasObject.AddComponent<Canvas>();
  Transform& canvas = canvasObject.transform();

  GameObject& inGame = UiObject(engine, "InGame", canvas);
  s.inGameHolder = inGame;
  s.hudCoins = Label(engine, "CoinsText", inGame.transform(), "?");
  std::vector<Ref<Image>> markers;
  for (int i = 0; i < 3; ++i) markers.push_back(Picture(engine, "Stage" + std::to_string(i), inGame.transform()));
  GameObject& match = Label(engine, "MatchText", inGame.transform(), "Match the picture!").gameObject();

  // The panel, authored hidden with its buttons hidden too: showing it must offer them.
  GameObject& panelObject = Placed(engine, "WinPanel", canvas, {0, 0}, {900, 1100}, false);
  Transform& panel = panelObject.transform();
  s.progressText = Label(engine, "ProgressText", panel, "?%");
  Image& bar = Picture(engine, "ProgressBar", panel);
  bar.type = ImageType::filled;
  bar.fillMethod = FillMethod::horizontal;
  bar.fillAmount = 0;
  s.progressBar = bar;
  s.earnedCoins = Label(engine, "EarnedCoinsText", panel, "?");
  s.isEnough = Label(engine, "IsEnoughText", panel, "?");
  GameObject& pointEnd = Placed(engine, "TotalCoinsIcon", panel, {300, 480}, {70, 70});
  pointEnd.AddComponent<Image>();

  GameObject& wheelObject = Placed(engine, "FortuneWheelSlider", panel, {0, 150}, {400, 60});
  GameObject& pointer = Placed(engine, "Pointer", wheelObject.transform(), {0, 40}, {40, 40});
  s.wheelPointer = pointer.GetComponent<RectTransform>();
  s.wheel = wheelObject.AddComponent<Slider>();
  FortuneWheelSliderImage& wheelImage = wheelObject.AddComponent<FortuneWheelSliderImage>(
      [&](FortuneWheelSliderImage& f) { f.rectTransform = s.wheelPointer; });
  s.wheel->onValueChanged.AddListener(wheelImage, &FortuneWheelSliderImage::OnWheelSliderValueChanged);

  GameObject& holder = Placed(engine, "NextLevelButtonsHolder", panel, {0, -300}, {900, 300}, false);
  s.buttons = holder;
  GameObject& next = Placed(engine, "NextLevelButton", holder.transform(), {-220, 0}, {380, 140});
  next.AddComponent<Image>();
  s.nextLevelButton = next.AddComponent<Button>();
  GameObject& twice = Placed(engine, "DoubleCoinsButton", holder.transform(), {220, 0}, {380, 140});
  twice.AddComponent<Image>();
  s.doubleCoinsButton = twice.AddComponent<Button>();

  // The coins fly under their own holder, so the spawner switching off does not hide them.
  GameObject& coinsParent = Placed(engine, "CoinsParent", panel, {0, 0}, {900, 1100});
  s.coinsParent = coinsParent;
  GameObject& pointStart = Placed(engine, "CoinsPointStart", coinsParent.transform(), {0, -100}, {10, 10});
  GameObject& flight = Placed(engine, "CollectCoins", panel, {0, 0}, {10, 10}, false);
  flight.AddComponent<CoinsCollectSpawner>([&](CoinsCollectSpawner& c) {
    c.pointStart = pointStart.GetComponent<RectTransform>();
    c.pointEnd = pointEnd.GetComponent<RectTransform>();
    c.parent = coinsParent;
    c.numberOfCoins = 10;
    c.TimeSpwaning = 0.5f;
    c.SpawnDistance = 60;
    c.RandSpeed = true;
    c.coin = assets.coinTemplate;
  });
  s.collectCoins = flight;

  s.panel = panelObject.AddComponent<WinPanel>([&](WinPanel& p) {
    p.collectCoins = flight;
    p.nextLevelButtonsHolder = holder;
    p.progressText = s.progressText;
    p.progresssSlider = bar;
    p.earnedCoinsText = s.earnedCoins;
    p.isEnouphText = s.isEnough;
  });
  s.nextLevelButton->onClick.AddListener(*s.panel, &WinPanel::OnNextLevelButtonPressed);
  s.doubleCoinsButton->onClick.AddListener(*s.panel, &WinPanel::OnDoubleCoinsButtonPressed);

  Image& fade = Picture(engine, "Fade", canvas, nullptr, false);
  fade.color = Color::Clear();
  fade.raycastTarget = false;
  s.fadeImage = fade;

  s.ui = UiObject(engine, "HUD", canvas).AddComponent<UIManager>([&](UIManager& m) {
    m.coinsText = {s.hudCoins};
    m.inGameHolder = inGame;
    m.stateImages = markers;
    m.inStateSprite = assets.inState;
    m.completedSprite = assets.completed;
    m.fadeImage = fade;
    m.winPanel = s.panel;
    m.matchText = match;
    m.fortuneWheelSlider = s.wheel;
  });
  return s;
}

}  // namespace egg::testing
