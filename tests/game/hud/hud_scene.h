// A small game scene for the HUD's tests: the surviving audio manager, the progress manager
// and a canvas with a HUD whose labels, markers, buttons and panels are all set, as the game
// scene authors them. Refs are refreshed on every load of the scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/sound/audio_manager_main.h"
#include "game/progress/game_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/render/sprite.h"
#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "game/hud/refrence_image.h"
#include "game/hud/ui_manager.h"
#include "game/hud/win_panel.h"

namespace egg::testing {

// Builds the HUD test scene in code, with no assertions of its own. AuthorHudScene is the entry
// point: it authors the audio manager and the GameManager, then the canvas and its elements, and
// keeps a Ref to what it makes in a HudScene. The UIManager comes last, because its fields are
// filled from that HudScene and would be unset if it were added earlier. Label and Picture both go
// through UiObject, which gives each element its RectTransform. Sprites and clips are passed in by
// the caller, so the same ones can serve several loads.
inline std::shared_ptr<Sprite> NamedSprite(const std::string& name) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  return sprite;
}

// Pictures the HUD is authored with; they outlive scene loads.
struct HudSprites {
  std::shared_ptr<Sprite> authoredMarker = NamedSprite("marker.authored");
  std::shared_ptr<Sprite> inState = NamedSprite("marker.inState");
  std::shared_ptr<Sprite> completed = NamedSprite("marker.completed");
  std::shared_ptr<AudioClip> win = AudioClip::Create("win", 1.5f);
  std::shared_ptr<AudioClip> pop = AudioClip::Create("pop", 2.0f);
  std::shared_ptr<AudioClip> music = AudioClip::Create("music", 60.0f);
};

// What one load of the scene built.
struct HudScene {
  Ref<GameManager> game;
  Ref<Canvas> canvas;
  Ref<UIManager> ui;
  Ref<GameObject> inGameHolder;
  std::vector<Ref<Text>> coinLabels;
  Ref<Text> levelLabel;
  std::vector<Ref<Image>> markers;
  Ref<RefrenceImage> reference;
  Ref<Image> referenceImage;
  Ref<GameObject> nextButton;
  Ref<GameObject> tracker;
  Ref<Text> remainLabel;
  Ref<Image> counterFill;
  Ref<Image> sliderImage;
  Ref<GameObject> secondHand;
  Ref<GameObject> bottomArrows;
  Ref<GameObject> matchText;
  Ref<WinPanel> winPanel;
  Ref<Image> fadeImage;
  Ref<GameObject> levelSelection;
  Ref<GameObject> noAdText;
};

// A UI element: a RectTransform on a new object under `parent`.
inline GameObject& UiObject(Engine& engine, const std::string& name, Transform& parent, bool active = true) {
  GameObject& object = engine.CreateGameObject(name, &parent);
  object.AddComponent<RectTransform>();
  // Components that a caller adds after this call land on an object that is already inactive when
  // active is false, as with the Image of a hidden Picture.
  object.SetActive(active);
  return object;
}

inline Text& Label(Engine& engine, const std::string& name, Transform& parent, const std::string& shown) {
  return UiObject(engine, name, parent).AddComponent<Text>([&](Text& t) { t.text = shown; });
}

inline Image& Picture(Engine& engine, const std::string& name, Transform& parent,
                      std::shared_ptr<Sprite> sprite = nullptr, bool active = true) {
  // The callback moves from this function's own by-value parameter, so it may run once at most and
  // not after the call returns. A null sprite leaves the Image without a picture.
  return UiObject(engine, name, parent, active).AddComponent<Image>([&](Image& i) { i.sprite = std::move(sprite); });
}

// A named sound of the audio manager.
struct NamedClip {
  std::string name;
  std::shared_ptr<AudioClip> clip;
};

// The audio manager with the effect sounds `sounds` and a music source that loops `music`
// (silent without one). Each load authors one; the first load's survives and later ones give
// way (AudioManagerMain::instance).
inline void AuthorAudioManager(Engine& engine, const std::vector<NamedClip>& sounds,
                               std::shared_ptr<AudioClip> music = nullptr) {
  GameObject& root = engine.CreateGameObject("AudioManager");
  GameObject& musicObject = engine.CreateGameObject("Music", &root.transform());
  AudioSource& musicSource = musicObject.AddComponent<AudioSource>([&](AudioSource& s) {
    // Read before the next line moves the pointer away. In the other order music would already be
    // null here and the source would not be set to play.
    s.playOnAwake = music != nullptr;
    s.clip = std::move(music);
    s.loop = true;
  });
  GameObject& effectsObject = engine.CreateGameObject("Effects", &root.transform());
  AudioSource& effects = effectsObject.AddComponent<AudioSource>([](AudioSource& s) { s.playOnAwake = false; });
  // Added after both sources exist, since the callback stores them in the manager.
  root.AddComponent<AudioManagerMain>([&](AudioManagerMain& m) {
    for (const NamedClip& sound : sounds) {
      SoundClips entry;
      entry.clip = sound.clip;
      entry.clipName = sound.name;
      // Keeps the order of the list, so the manager's indices follow it: with win and pop as given
      // by AuthorHudScene, soundClips[1] is pop, which a settings test relies on.
      m.soundClips.push_back(entry);
    }
    m.effectsSource = effects;
    m.musicSource = musicSource;
  });
}

// The whole scene: audio manager, progress manager, then the canvas with the HUD.
inline HudScene AuthorHudScene(Engine& engine, const HudSprites& assets) {
  HudScene s;
  AuthorAudioManager(engine, {{"win", assets.win}, {"pop", assets.pop}}, assets.music);
  s.game = engine.CreateGameObject("GameManager").AddComponent<GameManager>();

  GameObject& canvasObject = engine.CreateGameObject("Canvas");
  canvasObject.AddComponent<RectTransform>();
  s.canvas = canvasObject.AddComponent<Canvas>();
  Transform& canvas = canvasObject.transform();

  GameObject& inGame = UiObject(engine, "InGame", canvas);
  Transform& hud = inGame.transform();
  s.inGameHolder = inGame;
  // The question marks are placeholders: a label still showing one has not been written to since
  // it was authored.
  s.coinLabels = {Label(engine, "Coins", hud, "coins?"), Label(engine, "CoinsShop", hud, "coins?")};
  s.levelLabel = Label(engine, "Level", hud, "LEVEL ?");
  // All three markers, Marker0 to Marker2, start with the same sprite pointer, so a marker whose
  // sprite differs from authoredMarker has been changed.
  for (int i = 0; i < 3; ++i) s.markers.push_back(Picture(engine, "Marker" + std::to_string(i), hud, assets.authoredMarker));
  Image& referencePicture = Picture(engine, "Reference", hud);
  s.referenceImage = referencePicture;
  // Sits on the same object as the Image it is given, so rescaling that object rescales the
  // picture.
  s.reference = referencePicture.gameObject().AddComponent<RefrenceImage>([&](RefrenceImage& r) { r.refImage = referencePicture; });
  GameObject& next = UiObject(engine, "NextButton", hud, false);
  next.AddComponent<Image>();
  next.AddComponent<Button>();
  s.nextButton = next;
  // Remain and CounterFill hang under the tracker rather than directly under the in-game holder.
  GameObject& tracker = UiObject(engine, "Tracker", hud);
  s.tracker = tracker;
  s.remainLabel = Label(engine, "Remain", tracker.transform(), "?");
  s.counterFill = Picture(engine, "CounterFill", tracker.transform());
  s.sliderImage = Picture(engine, "Slider", hud);
  s.secondHand = UiObject(engine, "SecondHand", hud, false);
  s.bottomArrows = UiObject(engine, "Arrows", hud, false);
  s.matchText = Label(engine, "Match", hud, "MATCH THE PICTURE").gameObject();

  // A child of the canvas, beside InGame rather than inside it, so hiding the in-game holder does
  // not touch the panel. The wheel below is active itself but sits under this inactive parent.
  GameObject& panel = UiObject(engine, "WinPanel", canvas, false);
  s.winPanel = panel.AddComponent<WinPanel>();
  Slider& wheel = UiObject(engine, "Wheel", panel.transform()).AddComponent<Slider>();
  s.fadeImage = Picture(engine, "Fade", canvas, nullptr, false);
  // Picture takes no colour, so it is set afterwards: the fade starts both inactive and fully
  // transparent.
  s.fadeImage->color = Color::Clear();
  s.levelSelection = UiObject(engine, "LevelSelection", canvas, false);
  s.noAdText = Label(engine, "NoAd", canvas, "NO AD AVAILABLE").gameObject();
  // Label has no active parameter, so the object is switched off after it is built.
  s.noAdText->SetActive(false);

  // The manager's own object is also a sibling of InGame, so it stays active when the in-game
  // holder is hidden. A new HUD element needs creating above this point, and a field here if the
  // manager uses it.
  s.ui = UiObject(engine, "HUD", canvas).AddComponent<UIManager>([&](UIManager& m) {
    m.coinsText = s.coinLabels;
    m.refrenceImage = s.reference;
    m.inGameHolder = s.inGameHolder;
    m.levelNumberText = s.levelLabel;
    m.secondHandHolder = s.secondHand;
    m.sliderImage = s.sliderImage;
    m.stateImages = s.markers;
    m.inStateSprite = assets.inState;
    m.completedSprite = assets.completed;
    m.counterFillImage = s.counterFill;
    m.remainProgressText = s.remainLabel;
    m.nextButton = s.nextButton;
    m.fadeImage = s.fadeImage;
    m.winPanel = s.winPanel;
    m.matchText = s.matchText;
    m.levelSelectionHolder = s.levelSelection;
    m.noAdText = s.noAdText;
    m.bottomArrows = s.bottomArrows;
    // The wheel has no field in HudScene, so a test reaches it through the UIManager.
    m.fortuneWheelSlider = wheel;
  });
  return s;
}

}  // namespace egg::testing
