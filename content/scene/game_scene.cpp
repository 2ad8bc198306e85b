// The game scene. Objects are created in start-up order: the surviving managers (first load
// only), the camera and the world, the play steps, the stage machine, the pool, the progress
// manager, then the HUD. Where the world's objects stand is in layout.h.
#include "content/scene/game_scene.h"

#include <memory>
#include <string>
#include <vector>

#include "game/sound/audio_manager_main.h"
#include "game/hud/settings_holder.h"
#include "content/art/meshes.h"
#include "content/art/sprites.h"
#include "content/audio/sound_bank.h"
#include "content/content_folder.h"
#include "content/eggs/egg_content.h"
#include "content/eggs/sprayed_look.h"
#include "content/finale/finale.h"
#include "content/scene/hide_when_away.h"
#include "content/scene/garden_pond.h"
#include "content/scene/picture_under_panels.h"
#include "content/scene/layout.h"
#include "content/scene/level_panel.h"
#include "content/scene/screen_fit.h"
#include "content/scene/scene_art.h"
#include "content/scene/scene_effects.h"
#include "content/scene/share_stage.h"
#include "content/scene/spray_stand.h"
#include "content/scene/ui_builder.h"
#include "content/scene_object.h"
#include "game/decorating/air_prush.h"
#include "game/decorating/color_container.h"
#include "game/decorating/coloring_first_step.h"
#include "game/decorating/decoration_step_manager.h"
#include "game/decorating/particles_paint.h"
#include "game/decorating/splash_particle_effect.h"
#include "game/decorating/spray_second_step.h"
#include "game/effects/emoji_particles_manager.h"
#include "game/effects/text_effect.h"
#include "game/progress/charcter_holder.h"
#include "game/progress/egg_basket_holder.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "platform/ads/ad_config.h"
#include "platform/ads/ad_sdk.h"
#include "platform/ads/local_test_ad_screens.h"
#include "platform/core/log.h"
#include "platform/camera/camera.h"
#include "platform/physics/collider.h"
#include "platform/render/renderers.h"
#include "platform/ui/canvas.h"
#include "game/pool/my_object_pool.h"
#include "game/services/game_analytics_manager.h"
#include "game/services/max_manager.h"
#include "game/hud/coins_collect_spawner.h"
#include "game/hud/fortune_wheel_slider_image.h"
#include "game/hud/hint_animate_canvas.h"
#include "game/hud/modal_panel.h"
#include "game/hud/step_prompt.h"
#include "game/hud/wheel_slider_sweep.h"
#include "game/hud/refrence_image.h"
#include "game/hud/second_hint_image.h"
#include "game/hud/spawner.h"
#include "game/hud/swipe_hint_image.h"
#include "game/hud/ui_manager.h"
#include "game/hud/win_panel.h"

namespace egg::content {
namespace {

// Registration loads the catalogue and ad settings, draws the sprites, builds meshes and
// templates, and keeps them in one static store. The authoring function it registers reads that
// store and creates the scene's objects, skipping the audio, ad and analytics managers whose
// static instance is already set. Authoring runs in dependency order: what a component refers to
// is created first, or its field is filled in later once the target exists. Press handlers run
// after authoring has returned, so their lambdas hold Refs or look up a static instance, and test
// it before use.
constexpr int kContainerCount = layout::kPotCount;

// The HUD's sprites, drawn once (content/art/sprites.h). White parts take the tint of the
// Image that shows them; each panel and button is drawn at its own proportions.
struct HudSprites {
  std::shared_ptr<Sprite> panel = art::DrawPanel("Panel", 300, 400, 40);
  std::shared_ptr<Sprite> winPanel = art::DrawPanel("WinPanel", 450, 550, 44);
  std::shared_ptr<Sprite> settingsPanel = art::DrawPanel("SettingsPanel", 220, 240, 30);
  std::shared_ptr<Sprite> pill = art::DrawRoundedRect("Pill", Color::White(), 256, 48, 24);
  std::shared_ptr<Sprite> button = art::DrawCandyButton("Button", 285, 105);
  std::shared_ptr<Sprite> smallButton = art::DrawCandyButton("SmallButton", 200, 94);
  std::shared_ptr<Sprite> dot = art::DrawDisc("Dot", Color::White(), 64);
  std::shared_ptr<Sprite> pending = art::DrawStageMarker("StagePending", 0, 96);
  std::shared_ptr<Sprite> inState = art::DrawStageMarker("StageInProgress", 1, 96);
  std::shared_ptr<Sprite> completed = art::DrawStageMarker("StageCompleted", 2, 96);
  std::shared_ptr<Sprite> coin = art::DrawCoin("Coin", 128);
  std::shared_ptr<Sprite> gear = art::DrawGearButton("SettingsIcon", {1.0f, 0.55f, 0.7f, 1}, 128);
  std::shared_ptr<Sprite> holderGrey = art::DrawToggleTrack("ToggleGrey", {0.78f, 0.78f, 0.82f, 1});
  std::shared_ptr<Sprite> holderGreen = art::DrawToggleTrack("ToggleGreen", {0.35f, 0.8f, 0.45f, 1});
  std::shared_ptr<Sprite> knobOn = art::DrawToggleKnob("KnobOn", Color::White());
  std::shared_ptr<Sprite> knobOff = art::DrawToggleKnob("KnobOff", {0.94f, 0.94f, 0.95f, 1});
  std::shared_ptr<Sprite> hand = art::DrawPointingHand("Hand", 160);
  std::vector<std::shared_ptr<Sprite>> goodEmojis = {art::DrawEmoji("EmojiSmile", 0), art::DrawEmoji("EmojiLove", 1),
                                                     art::DrawEmoji("EmojiStars", 2)};
  std::vector<std::shared_ptr<Sprite>> badEmojis = {art::DrawEmoji("EmojiSad", 3), art::DrawEmoji("EmojiDizzy", 4)};
  std::shared_ptr<Sprite> sparkle = art::DrawSparkle("Sparkle", 64);
  std::shared_ptr<Sprite> blob = art::DrawSoftBlob("Blob", 64, 0.55f);
  std::shared_ptr<Sprite> card = art::DrawPanel("Card", 200, 200, 36);
  std::shared_ptr<Sprite> padlock = art::DrawPadlock("Padlock", Color::White(), 128);
  std::shared_ptr<Sprite> magnifier = art::DrawMagnifier("Magnifier", Color::White(), 96);
};

// Content that outlives scene loads: the catalogue, the scene's own templates and sprites.
struct SceneAssets {
  std::vector<EggVariationData> catalogue;
  // Both templates are filled in by RegisterGameScene. The pool and the win panel's coin flight
  // are given them when the scene is authored.
  Ref<GameObject> splashTemplate;
  Ref<GameObject> coinTemplate;
  // The text effect keeps a pointer to this member rather than a copy, so it has to outlive every
  // scene; the static store in Assets() sees to that.
  TextEffectData phrases{{"Nice!", "Great!", "Lovely!", "Perfect!", "Wow!", "Sweet!"}};
  std::shared_ptr<Material> potMaterial;  // an empty pot's paint, until the level colours it
  std::shared_ptr<Mesh> potMesh;
  std::shared_ptr<Mesh> paintMesh;
  AdSettings adSettings;
  // Held by pointer because constructing HudSprites draws all the pictures. It stays null until
  // RegisterGameScene fills it, and the authoring code dereferences it without a test, so
  // registration has to come first.
  std::unique_ptr<HudSprites> sprites;
};

SceneAssets& Assets() {
  // Built on the first call and kept until the program ends, so callers share one store and
  // nothing depends on the order in which other statics are initialised.
  static SceneAssets assets;
  return assets;
}

ParticleSystem& AddBurst(GameObject& g, Color color, int count, bool playOnAwake = false) {
  return g.AddComponent<ParticleSystem>([&](ParticleSystem& p) {
    p.main.playOnAwake = playOnAwake;
    p.main.loop = false;
    p.main.duration = 0.5f;
    p.main.startLifetime = 0.8f;
    p.main.startSpeed = 4;
    p.main.startSize = 0.2f;
    p.main.startColor = color;
    p.main.gravityModifier = 1;
    // The steady rate is zero, so the particles come from the one burst at time 0: a play throws
    // out `count` of them at once. They live 0.8 seconds, longer than the system's 0.5 second
    // duration, so some are still in the air when emission has ended.
    p.emission.rateOverTime = 0;
    p.emission.bursts = {{0, count}};
  });
}

// A burst that the UI renderer draws: sizes and speeds in canvas units, each particle
// showing `sprite` (its colours kept: the tint is white).
ParticleSystem& AddUiBurst(GameObject& g, const std::shared_ptr<Sprite>& sprite, int count, float size, float speed,
                           const char* material) {
  ParticleSystem& particles = g.AddComponent<ParticleSystem>([&](ParticleSystem& p) {
    p.main.playOnAwake = false;
    p.main.loop = false;
    p.main.duration = 0.5f;
    p.main.startLifetime = 1.1f;
    // Speed times lifetime gives the reach before gravity pulls the particles down: an emoji burst
    // at speed 900 with a lifetime of 1.1 can travel about 990 canvas units, roughly nine times
    // its size of 110.
    p.main.startSpeed = speed;
    p.main.startSize = size;
    p.main.startColor = Color::White();
    p.main.gravityModifier = 140;  // canvas units are pixels: a fall that reads on screen
    p.emission.rateOverTime = 0;
    p.emission.bursts = {{0, count}};
    p.shape.shapeType = ParticleShapeType::sphere;  // spread over the screen's plane
    p.shape.radius = 30;
  });
  g.AddComponent<ParticleSystemRenderer>(
      [&](ParticleSystemRenderer& r) { r.SetSharedMaterials({scene_art::ParticleMaterial(material, sprite)}); });
  return particles;
}

// --- The two managers that survive loads ------------------------------------------------

void AuthorAudioManager() {
  if (AudioManagerMain::instance) return;  // the first load's manager is still playing
  GameObject& g = Create("AudioManager");
  const SoundBank& sounds = GameSounds();
  // The music and effects sources are children of the manager's object, so they stay with it when
  // it is carried over a scene load. The music starts by itself and loops at half volume, while
  // the effects source is silent until something plays it.
  GameObject& music = Create("Music", &g.transform());
  AudioSource& musicSource = music.AddComponent<AudioSource>([&](AudioSource& s) {
    s.clip = sounds.music;
    s.loop = true;
    s.playOnAwake = true;
    s.volume = 0.5f;
  });
  GameObject& effects = Create("Effects", &g.transform());
  AudioSource& effectsSource = effects.AddComponent<AudioSource>([](AudioSource& s) { s.playOnAwake = false; });
  g.AddComponent<AudioManagerMain>([&](AudioManagerMain& m) {
    for (const auto& [name, clip] : sounds.singles) m.soundClips.push_back({clip, name, 1, nullptr});
    m.clipsRandom.push_back({sounds.thanks, "thank", 1, nullptr});
    m.effectsSource = effectsSource;
    m.musicSource = musicSource;
    m.normalMixer = AudioMixerGroup::Create("Music");
    m.lowMixer = AudioMixerGroup::Create("MusicLow");
  });
}

void AuthorAdManager() {
  if (MaxManager::ins) return;  // the first load's manager keeps the SDK and the loaded ads
  // The manager survives loads, so it carries its own small canvas for the mediation
  // debugger's button: an invisible spot in the bottom-left corner, as in test builds.
  GameObject& g = Create("AdManager");
  g.AddComponent<Canvas>([](Canvas& c) { c.sortingOrder = 20; });
  g.AddComponent<CanvasScaler>();
  Button& debugger = UiButton(g, "MediationDebuggerButton", {{0, 0}, {40, 40}, {60, 60}},
                              art::DrawDisc("DebugDot", {1, 1, 1, 0}, 32), [] {});
  g.AddComponent<MaxManager>([&](MaxManager& m) {
    m.Configure(Assets().adSettings);
    m.mediationDebuggerButton = debugger;
  });
}

void AuthorAnalyticsManager() {
  if (GameAnalyticsManager::instance) return;  // the first load's manager has sent the launch
  GameObject& g = Create("GameAnalyticsManager");
  g.AddComponent<GameAnalyticsManager>();
  // Keeps the object when the scene is replaced. The early return above relies on this: without it
  // the manager would go with its scene.
  Engine::Current().DontDestroyOnLoad(g);
}

// --- The world --------------------------------------------------------------------------

Camera& AuthorCamera() {
  GameObject& g = Create("Main Camera", nullptr, layout::kCameraPosition);
  g.tag = "MainCamera";
  g.transform().SetEulerAngles(layout::kCameraEuler);
  g.AddComponent<StepFraming>([](StepFraming& f) {
    f.sprayEuler = layout::kSprayCameraEuler;
    f.turnSeconds = layout::kSprayCameraTurnSeconds;
    f.sprayMinHorizontalFieldOfView = layout::kSprayMinHorizontalFieldOfView;
    f.sprayMaxHorizontalFieldOfView = layout::kSprayMaxHorizontalFieldOfView;
    f.coveredMaxHorizontalFieldOfView = layout::kSprayCoveredMaxHorizontalFieldOfView;
    f.coveredZoomSeconds = layout::kSprayCoveredZoomSeconds;
  });
  return g.AddComponent<Camera>([](Camera& c) {
    c.fieldOfView = layout::kCameraFieldOfView;
    c.minHorizontalFieldOfView = layout::kCameraMinHorizontalFieldOfView;
    c.backgroundColor = scene_art::SkyHorizon();
  });
}

std::vector<Ref<ColorContainer>> AuthorContainers(GameObject& holder) {
  std::vector<Ref<ColorContainer>> containers;
  const SceneAssets& assets = Assets();
  for (int i = 0; i < kContainerCount; ++i) {
    // Pot 0 is on the screen's left (world +x, the camera looks along −z).
    float x = ((kContainerCount - 1) * 0.5f - static_cast<float>(i)) * layout::kPotSpacing;
    // The pot's origin is its rim, where the egg lands before it sinks into the paint.
    GameObject& pot = Create("ColorContainer" + std::to_string(i), &holder.transform(), {x, 0, 0});
    pot.tag = "container";
    pot.layer = kContainerLayer;
    pot.AddComponent<BoxCollider>([](BoxCollider& b) {
      b.size = {1.4f, 1.3f, 1.4f};
      b.center = {0, -0.45f, 0};
    });
    AddMesh(pot, assets.potMesh, scene_art::PotMaterials());
    GameObject& paint = Create("Paint", &pot.transform(), {0, -0.08f, 0});
    MeshRenderer& surface = AddMesh(paint, assets.paintMesh, {assets.potMaterial});
    GameObject& splashAt = Create("SplashPoint", &pot.transform(), {0, 0.05f, 0});
    containers.emplace_back(pot.AddComponent<ColorContainer>([&](ColorContainer& c) {
      c.colorRender = surface;
      c.particlePlayPos = &splashAt.transform();
    }));
  }
  return containers;
}

struct Steps {
  // The three steps are handed back together because they are wired further after creation: the
  // spray step still needs its gun, and the level manager takes all three.
  Ref<ColoringFirstStep> coloring;
  Ref<SpraySecondStep> spray;
  Ref<DecorationStep_Manager> decoration;
};

Steps AuthorSteps(Camera& camera, GameObject& stand, GameObject& waitPos, GameObject& containerHolder) {
  Steps steps;
  GameObject& g = Create("Steps");
  steps.coloring = g.AddComponent<ColoringFirstStep>([&](ColoringFirstStep& s) {
    s.mainCamera = camera;
    // The field takes a bit mask, while kContainerLayer is a layer index; layer 3, for example,
    // becomes 1 << 3 = 8. Passing the index itself would select the wrong layers.
    s.containerLayer = 1 << kContainerLayer;
    s.waitPos1 = &waitPos.transform();
    s.eggHolder = &stand.transform();
    s.colorContainerHolder = &containerHolder.transform();
  });
  steps.spray = g.AddComponent<SpraySecondStep>([&](SpraySecondStep& s) {
    s.mainCamera = camera;
    s.containerLayer = 1 << kContainerLayer;
    s.castDistance = 9;
  });
  steps.decoration = g.AddComponent<DecorationStep_Manager>();
  return steps;
}

// The spray gun: off screen until the covers close; its nozzle casts the paint ray and its
// emitter throws paint particles that colour what they hit.
AirPrush& AuthorGun() {
  GameObject& gun = Create("SprayGun", nullptr, layout::kGunStart);
  gun.transform().SetEulerAngles({24, 53.5f, -7});
  AddMesh(gun, scene_art::GunMesh(), scene_art::GunMaterials());
  GameObject& nozzle = Create("Nozzle", &gun.transform(), {0, 0.05f, 0.6f});
  GameObject& sound = Create("SpraySound", &gun.transform());
  AudioSource& hiss = sound.AddComponent<AudioSource>([](AudioSource& a) {
    a.clip = GameSounds().spray;
    a.loop = true;
    a.playOnAwake = false;
    a.volume = 0.45f;  // a steady hiss under the pops and voices
  });
  GameObject& spray = Create("PaintParticles", &gun.transform(), {0, 0.05f, 0.6f});
  spray.transform().SetRotation(Quat::LookRotation({0, 0.05f, -1}));
  ParticleSystem& particles = spray.AddComponent<ParticleSystem>([](ParticleSystem& p) {
    p.main.playOnAwake = false;
    p.main.loop = true;
    p.main.startLifetime = 1.2f;
    p.main.startSpeed = 9;
    p.main.startSize = 0.08f;
    p.main.simulationSpace = ParticleSimulationSpace::world;
    p.emission.rateOverTime = 80;
    p.shape.shapeType = ParticleShapeType::cone;
    p.shape.angle = 18;
    p.shape.radius = 0.05f;
    p.collision.enabled = true;
    p.collision.collidesWith = 1 << 0;  // the egg's copy and the set; the mist passes the covers
  });
  spray.AddComponent<ParticleSystemRenderer>([](ParticleSystemRenderer& r) {
    r.SetSharedMaterials({scene_art::ParticleMaterial("SprayDrop", Assets().sprites->blob)});
  });
  // A small brush, so that the cover's cut-outs land on the egg as shapes rather than blurs.
  // The mist passes the covers and lands on the egg, which keeps it only where the cover is
  // open (content/eggs/sprayed_look.h), so the shapes come out crisp in the spray colour.
  spray.AddComponent<ParticlesPaint>([](ParticlesPaint& p) { p.brush.radius = 0.2f; });
  spray.AddComponent<content::eggs::SprayPaintColor>();
  return gun.AddComponent<AirPrush>([&](AirPrush& a) {
    a.paintParticles = particles;
    a.castPoint = nozzle;
    a.paintSound = hiss;
    a.paintTime = 4;
    a.brush.radius = 0.2f;
    a.brush.hardness = 0.6f;
  });
}

void AuthorPool() {
  GameObject& g = Create("ObjectPool");
  // The pool belongs to the scene and is authored again with it, while the template lives outside
  // the scene, so a new pool still finds something to copy. The template must exist by now, which
  // RegisterGameScene ensures.
  g.AddComponent<MyObjectPool>([](MyObjectPool& pool) { pool.pools.push_back({0, Assets().splashTemplate, 4}); });
}

// --- The HUD ----------------------------------------------------------------------------


const Color kInk{0.25f, 0.17f, 0.3f, 1};
const Color kHudPink{1.0f, 0.55f, 0.7f, 1};

// A settings toggle in its on look; returns the background and the knob.
std::pair<Ref<Image>, Ref<Image>> AuthorToggle(GameObject& panel, std::string name, float y, const HudSprites& s,
                                               std::function<void()> onPress) {
  // The name serves both as the caption and as the prefix of the object names: "Sound" gives
  // SoundLabel, SoundToggle and SoundKnob.
  UiText(panel, name + "Label", {{0.5f, 0.5f}, {-90, y}, {220, 60}}, name, 40, kInk);
  Button& toggle = UiButton(panel, name + "Toggle", {{0.5f, 0.5f}, {110, y}, {140, 70}}, s.holderGreen,
                            std::move(onPress));
  Image& knob = UiImage(toggle.gameObject(), name + "Knob", {{0.5f, 0.5f}, {35, 0}, {60, 60}}, s.knobOn);
  // The knob lies on top of the button, so it must not catch the pointer; the press then reaches
  // the toggle beneath. At x = 35 and 60 wide it covers 5 to 65 of the track's right half, which
  // ends at 70.
  knob.raycastTarget = false;
  return {Ref<Image>(toggle.gameObject().GetComponent<Image>()), Ref<Image>(knob)};
}

void AuthorSettings(GameObject& canvas, const HudSprites& s) {
  GameObject& root = UiStretched(canvas, "Settings");
  SettingsHolder& settings = root.AddComponent<SettingsHolder>([&](SettingsHolder& h) {
    h.holderGrey = s.holderGrey;
    h.holderGreen = s.holderGreen;
    h.activeSprite = s.knobOn;
    h.notActiveSprite = s.knobOff;
  });
  Ref<SettingsHolder> holder = settings;
  UiButton(root, "SettingsButton", {{0, 1}, {90, -90}, {110, 110}}, s.gear,
           [holder] { if (holder) holder->OnSettingsButtonPressed(); });
  // Under the settings button, over the reference card (which it covers whole).
  Image& panel = UiImage(root, "SettingsPanel", {{0, 1}, {240, -400}, {440, 480}}, s.settingsPanel);
  GameObject& p = panel.gameObject();
  p.AddComponent<ModalPanel>();
  auto [sfxBg, sfxKnob] = AuthorToggle(p, "Sound", 150, s, [holder] { if (holder) holder->OnSFXSoundButtonPressed(); });
  auto [musicBg, musicKnob] = AuthorToggle(p, "Music", 60, s, [holder] { if (holder) holder->OnMusicButtonPressed(); });
  auto [vibBg, vibKnob] = AuthorToggle(p, "Vibrate", -30, s, [holder] { if (holder) holder->OnVibrateButtonPressed(); });
  Button& reload = UiButton(p, "ReloadButton", {{0.5f, 0.5f}, {-95, -150}, {170, 80}}, s.smallButton,
                            [holder] { if (holder) holder->OnReloadButtonPressed(); }, kHudPink);
  UiText(reload.gameObject(), "ReloadLabel", {{0.5f, 0.5f}, {0, 4}, {170, 80}}, "RETRY", 32, Color::White());
  Button& levels = UiButton(p, "LevelsButton", {{0.5f, 0.5f}, {95, -150}, {170, 80}}, s.smallButton,
                            [holder] {
                              if (!holder) return;
                              holder->OnLevelSelectionButtonPressed();
                              holder->CloseSettings();  // closing the level panel returns to the play
                            },
                            kHudPink);
  UiText(levels.gameObject(), "LevelsLabel", {{0.5f, 0.5f}, {0, 4}, {170, 80}}, "LEVELS", 32, Color::White());
  settings.buttonsHolder = p;
  settings.volumeImage = sfxBg;
  settings.volumeStateImage = sfxKnob;
  settings.musicImage = musicBg;
  settings.musicStateImage = musicKnob;
  settings.vibrateImage = vibBg;
  settings.vibrateStateImage = vibKnob;
  p.SetActive(false);
}

std::vector<Ref<ParticleSystem>> AuthorEmojis(GameObject& parent, const std::string& prefix,
                                               const std::vector<std::shared_ptr<Sprite>>& faces) {
  std::vector<Ref<ParticleSystem>> list;
  for (size_t i = 0; i < faces.size(); ++i) {
    GameObject& g = UiElement(parent, prefix + std::to_string(i), {{0.5f, 0.5f}, {0, 0}, {100, 100}});
    // The index keeps object and material names apart, as in GoodEmoji0 and GoodEmojiFace0. The
    // c_str() pointer refers to a temporary string that ends with this statement, so it may be
    // used during the call but not stored.
    list.emplace_back(AddUiBurst(g, faces[i], 9, 110, 900, (prefix + "Face" + std::to_string(i)).c_str()));
  }
  return list;
}

void AuthorFeedback(GameObject& canvas, Camera& camera, const HudSprites& s) {
  GameObject& emojiRoot = UiStretched(canvas, "Emojis");
  emojiRoot.AddComponent<EmojiParticles_Manager>([&](EmojiParticles_Manager& m) {
    // The emitters are created while the manager is being configured and become children of the
    // same root, in the order of the sprite list.
    m.goodEmojiParticles = AuthorEmojis(emojiRoot, "GoodEmoji", s.goodEmojis);
    m.badEmojiParticles = AuthorEmojis(emojiRoot, "BadEmoji", s.badEmojis);
  });

  GameObject& textRoot = Create("TextEffectCanvas");
  Canvas& textCanvas = textRoot.AddComponent<Canvas>([&](Canvas& c) {
    c.renderMode = CanvasRenderMode::screenSpaceCamera;
    // This canvas is drawn through the scene's camera, so the camera has to be authored before the
    // feedback objects.
    c.worldCamera = camera;
    c.sortingOrder = 5;
  });
  textRoot.AddComponent<CanvasScaler>();
  GameObject& holder = UiElement(textRoot, "TextHolder", {{0.5f, 0.5f}, {0, 0}, {600, 160}});
  Text& label = UiText(holder, "EffectText", {{0.5f, 0.5f}, {0, 0}, {600, 160}}, "", 96, kHudPink);
  GameObject& bg = UiElement(holder, "WordsBurst", {{0.5f, 0.5f}, {0, 0}, {100, 100}});
  ParticleSystem& burst = AddUiBurst(bg, s.sparkle, 14, 70, 600, "WordsSparkle");
  textRoot.AddComponent<TextEffect>([&](TextEffect& t) {
    t.canvas = textCanvas;
    t.effectText = label;
    t.holder = holder.GetComponent<RectTransform>();
    t.textEffectData = &Assets().phrases;
    t.wordsBgParticles = {Ref<ParticleSystem>(burst)};
  });
  // The label and the sparkle burst are both children of the holder, so this hides them together,
  // while the canvas object with the TextEffect component stays active and can show them again.
  holder.SetActive(false);
}

// The level-complete panel: a title, the rating counted up with its caption, the coins
// earned, the reward slider whose pointer sweeps, the two buttons and the coin flight to the
// balance. It sits in the lower part of the screen, above the banner's strip, so that the
// customer holding the egg stays in sight above it.
void AuthorWinPanel(GameObject& hudRoot, UIManager& ui, const HudSprites& s) {
  const Color light{0.9f, 0.9f, 0.93f, 1};
  const Color green{0.35f, 0.8f, 0.45f, 1};
  Image& card = UiImage(hudRoot, "WinPanel", {{0.5f, 0}, {0, 170 + 0.86f * 430}, {900, 860}}, s.winPanel);
  GameObject& win = card.gameObject();
  win.transform().SetLocalScale({0.86f, 0.86f, 1});
  win.AddComponent<ModalPanel>();
  UiText(win, "WinTitle", {{0.5f, 0.5f}, {0, 355}, {800, 90}}, "Egg delivered!", 64, kHudPink).raycastTarget = false;
  Image& totalCoins = UiImage(win, "TotalCoinsIcon", {{1, 1}, {-80, -80}, {80, 80}}, s.coin);
  Text& progress = UiText(win, "ProgressText", {{0.5f, 0.5f}, {0, 255}, {500, 120}}, "0%", 100, kInk);
  UiText(win, "ProgressCaption", {{0.5f, 0.5f}, {0, 178}, {700, 56}}, "picture match", 40, kInk).raycastTarget = false;
  Image& barBack = UiImage(win, "ProgressBarBack", {{0.5f, 0.5f}, {0, 120}, {700, 44}}, s.pill, light);
  Image& bar = UiImage(barBack.gameObject(), "ProgressBar", {{0.5f, 0.5f}, {0, 0}, {700, 44}}, s.pill, kHudPink);
  bar.type = ImageType::filled;
  bar.fillMethod = FillMethod::horizontal;
  bar.fillAmount = 0;
  UiImage(win, "EarnedCoinIcon", {{0.5f, 0.5f}, {-80, 45}, {80, 80}}, s.coin);
  Text& earned = UiText(win, "EarnedCoinsText", {{0.5f, 0.5f}, {50, 45}, {200, 90}}, "0", 72, kInk);
  Text& enough = UiText(win, "IsEnoughText", {{0.5f, 0.5f}, {0, -20}, {700, 56}}, "0 is enough", 40, kInk);

  Image& wheelBack = UiImage(win, "FortuneWheelSlider", {{0.5f, 0.5f}, {0, -95}, {400, 40}}, s.pill, light);
  Image& pointer = UiImage(wheelBack.gameObject(), "Pointer", {{0.5f, 0.5f}, {0, 0}, {54, 54}}, s.dot, kHudPink);
  pointer.raycastTarget = false;
  FortuneWheelSliderImage& wheel = wheelBack.gameObject().AddComponent<FortuneWheelSliderImage>(
      [&](FortuneWheelSliderImage& w) { w.rectTransform = pointer.rectTransform(); });
  Slider& slider = wheelBack.gameObject().AddComponent<Slider>([&](Slider& sl) {
    sl.onValueChanged.AddListener(wheel, &FortuneWheelSliderImage::OnWheelSliderValueChanged);
  });
  ui.fortuneWheelSlider = slider;
  wheelBack.gameObject().AddComponent<WheelSliderSweep>([&](WheelSliderSweep& w) { w.slider = slider; });

  GameObject& buttons = UiElement(win, "NextLevelButtonsHolder", {{0.5f, 0.5f}, {0, -265}, {900, 300}});
  WinPanel& panel = win.AddComponent<WinPanel>();
  Ref<WinPanel> panelRef = panel;
  Button& twice = UiButton(buttons, "DoubleCoinsButton", {{0.5f, 0.5f}, {0, 65}, {560, 120}}, s.button,
                           [panelRef] { if (panelRef) panelRef->OnDoubleCoinsButtonPressed(); }, green);
  UiText(twice.gameObject(), "DoubleCoinsLabel", {{0.5f, 0.5f}, {0, 0}, {560, 120}}, "x2 COINS", 56, Color::White());
  Button& next = UiButton(buttons, "NextLevelButton", {{0.5f, 0.5f}, {0, -90}, {400, 120}}, s.button,
                          [panelRef] { if (panelRef) panelRef->OnNextLevelButtonPressed(); }, kHudPink);
  UiText(next.gameObject(), "NextLevelLabel", {{0.5f, 0.5f}, {0, 0}, {400, 120}}, "NEXT", 56, Color::White());

  GameObject& coinsHolder = UiStretched(win, "CoinsHolder");
  GameObject& coinsStart = UiElement(coinsHolder, "CoinsPointStart", {{0.5f, 0.5f}, {-80, 45}, {10, 10}});
  GameObject& flight = UiElement(win, "CollectCoins", {{0.5f, 0.5f}, {0, 0}, {10, 10}});
  flight.AddComponent<CoinsCollectSpawner>([&](CoinsCollectSpawner& c) {
    c.pointStart = coinsStart.GetComponent<RectTransform>();
    c.pointEnd = totalCoins.rectTransform();
    c.parent = coinsHolder;
    c.numberOfCoins = 10;
    c.TimeSpwaning = 0.5f;
    c.TimeFlying = 1;
    c.SpawnDistance = 80;
    c.RandSpeed = true;
    c.speedOfCoinRotation = 180;
    c.JumpPower = 150;
    c.numberOfJumps = 1;
    c.coin = Assets().coinTemplate;
  });
  flight.SetActive(false);

  panel.collectCoins = flight;
  panel.nextLevelButtonsHolder = buttons;
  panel.progressText = progress;
  panel.progresssSlider = bar;
  panel.earnedCoinsText = earned;
  panel.isEnouphText = enough;
  ui.winPanel = panel;
  win.SetActive(false);
}

UIManager& AuthorHud(GameObject& canvas, const HudSprites& s) {
  GameObject& hudRoot = UiStretched(canvas, "HUD");
  UIManager& ui = hudRoot.AddComponent<UIManager>([&](UIManager& m) {
    m.inStateSprite = s.inState;
    m.completedSprite = s.completed;
  });

  GameObject& inGame = UiStretched(hudRoot, "InGame");
  ui.inGameHolder = inGame;
  // Top bar: level caption in the middle, coins on the right.
  ui.levelNumberText = UiText(inGame, "LevelText", {{0.5f, 1}, {0, -90}, {420, 90}}, "LEVEL 1", 64, kInk);
  UiImage(inGame, "CoinIcon", {{1, 1}, {-230, -90}, {70, 70}}, s.coin);
  ui.coinsText.emplace_back(UiText(inGame, "CoinsText", {{1, 1}, {-120, -90}, {160, 80}}, "0", 56, kInk));
  // Stage markers under the coins, clear of the egg, which rises to the top in the spray step.
  for (int i = 0; i < 3; ++i) {
    Image& marker = UiImage(inGame, "Stage" + std::to_string(i), {{1, 1}, {-260 + i * 90.0f, -170}, {60, 60}},
                            s.pending);
    ui.stateImages.emplace_back(marker);
  }
  // The prompt of the step under way, on its own pill under the level caption, between the
  // reference picture and below the stage markers; the longest prompt keeps to one line with
  // room to spare at the pill's round ends.
  // A faint dark rim round the white pill keeps its edge in sight over a cloud or the wall's
  // white cap.
  Image& promptCard = UiImage(inGame, "MatchText", {{0.5f, 1}, {0, -250}, {528, 80}}, s.pill,
                              {kInk.r, kInk.g, kInk.b, 0.28f});
  promptCard.raycastTarget = false;
  Image& promptPill = UiImage(promptCard.gameObject(), "PromptPill", {{0.5f, 0.5f}, {0, 0}, {520, 72}}, s.pill,
                              {1, 1, 1, 0.96f});
  promptPill.raycastTarget = false;
  Text& promptLabel = UiText(promptPill.gameObject(), "PromptLabel", {{0.5f, 0.5f}, {0, 2}, {476, 72}},
                             "Match the picture!", 30, kInk);
  promptLabel.raycastTarget = false;
  ui.matchText = promptCard.gameObject();
  // The spray meter, under the covered egg: it fills over the seconds of paint the covers
  // need and is full when Next comes up. Its fill is the HUD's progress bar.
  GameObject& meter = UiElement(inGame, "SprayMeter", {{0.5f, 0.5f}, {0, -330}, {520, 56}});
  Image& meterBack = UiImage(meter, "SprayMeterBack", {{0.5f, 0.5f}, {0, 0}, {520, 56}}, s.pill, {1, 1, 1, 0.92f});
  meterBack.raycastTarget = false;
  Image& bar = UiImage(meter, "ProgressBar", {{0.5f, 0.5f}, {0, 0}, {496, 36}}, s.pill, kHudPink);
  bar.type = ImageType::filled;
  bar.fillMethod = FillMethod::horizontal;
  bar.fillAmount = 0;
  bar.raycastTarget = false;
  ui.sliderImage = bar;
  meter.SetActive(false);
  inGame.AddComponent<StepPrompt>([&](StepPrompt& p) {
    p.prompt = promptCard.gameObject();
    p.label = promptLabel;
    p.sprayMeter = meter;
    p.sprayFill = bar;
  });
  GameObject& tracker = UiElement(inGame, "ProgressTracker", {{0.5f, 1}, {0, -320}, {200, 80}});
  Image& trackerFill = UiImage(tracker, "TrackerFill", {{0.5f, 0.5f}, {0, 0}, {200, 80}}, s.pill, kHudPink);
  trackerFill.type = ImageType::filled;
  trackerFill.fillMethod = FillMethod::horizontal;
  ui.counterFillImage = trackerFill;
  ui.remainProgressText = UiText(tracker, "RemainText", {{0.5f, 0.5f}, {0, 0}, {200, 80}}, "0", 48, kInk);
  tracker.SetActive(false);
  // Next: shown by the steps, hidden by its own press so each showing gives one press.
  Button& next = UiButton(inGame, "NextButton", {{0.5f, 0}, {0, 260}, {380, 140}}, s.button, {}, kHudPink);
  Ref<GameObject> nextRef = next.gameObject();
  next.onClick.RemoveAllListeners();
  next.onClick.AddListener([nextRef] {
    if (GameObject* g = nextRef.get()) g->SetActive(false);
    if (LevelManager* level = LevelManager::instance.get()) level->OnNextButtonPressed();
  });
  UiText(next.gameObject(), "NextLabel", {{0.5f, 0.5f}, {0, 0}, {380, 140}}, "NEXT", 64, Color::White());
  next.gameObject().SetActive(false);
  ui.nextButton = next.gameObject();
  // Skip, bottom right, above the banner's strip (150 units at the bottom) so that a tap on
  // it is never the banner's.
  Button& skip = UiButton(inGame, "SkipButton", {{1, 0}, {-110, 235}, {160, 80}}, s.smallButton,
                          [] { if (UIManager* m = UIManager::instance.get()) m->OnSkipButtonPressed(); },
                          {0.8f, 0.8f, 0.85f, 1});
  UiText(skip.gameObject(), "SkipLabel", {{0.5f, 0.5f}, {0, 4}, {160, 80}}, "SKIP", 36, Color::White()).raycastTarget =
      false;
  GameObject& arrows = UiElement(inGame, "BottomArrows", {{0.5f, 0}, {0, 120}, {600, 120}});
  arrows.SetActive(false);
  ui.bottomArrows = arrows;
  // The reference picture, top left under the settings button, on a card with a magnifier
  // that says a tap enlarges it; authored after the other labels so that it grows over them
  // (from its top-left corner) rather than under them.
  Image& referenceCard = UiImage(inGame, "RefrenceImage", {{0, 1}, {30, -165}, {240, 240}}, s.card);
  referenceCard.rectTransform()->SetPivot({0, 1});
  Image& reference = UiImage(referenceCard.gameObject(), "RefrencePicture", {{0.5f, 0.5f}, {0, 0}, {224, 224}}, nullptr);
  reference.preserveAspect = true;
  reference.raycastTarget = false;
  Image& cue = UiImage(referenceCard.gameObject(), "RefrenceTapCue", {{1, 0}, {-14, 14}, {64, 64}}, s.dot, kHudPink);
  cue.raycastTarget = false;
  UiImage(cue.gameObject(), "RefrenceTapGlass", {{0.5f, 0.5f}, {0, 0}, {46, 46}}, s.magnifier).raycastTarget = false;
  RefrenceImage& picture =
      referenceCard.gameObject().AddComponent<RefrenceImage>([&](RefrenceImage& r) { r.refImage = reference; });
  ui.refrenceImage = picture;
  referenceCard.gameObject().AddComponent<Button>(
      [&](Button& b) { b.onClick.AddListener(picture, &RefrenceImage::OnImagePressed); });
  CanvasGroup& referenceGroup = referenceCard.gameObject().AddComponent<CanvasGroup>();
  referenceCard.gameObject().AddComponent<content::PictureUnderPanels>([&](content::PictureUnderPanels& u) {
    u.picture = picture;
    u.group = referenceGroup;
  });

  // The hands, last so that they draw over the Next button, in a frame that BannerFit lifts
  // with the 3D picture (their sweeps are laid out from its middle). They never take a tap.
  GameObject& hintFrame = UiStretched(inGame, "HintFrame");
  // The second hand: an empty holder that the HUD shows; its hand sweeps left and right.
  GameObject& secondHolder = UiElement(hintFrame, "SecondHand", {{0.5f, 0.5f}, {0, 0}, {140, 140}});
  GameObject& secondHand = UiElement(secondHolder, "SecondHintHand", {{0.5f, 0.5f}, {0, 0}, {140, 140}});
  Image& secondImage = UiImage(secondHand, "SecondHandImage", {{0.5f, 0.5f}, {25, -50}, {140, 140}}, s.hand, Color::Clear());
  secondImage.raycastTarget = false;
  secondHand.AddComponent<SecondHintImage>([&](SecondHintImage& h) { h.targetImgRect = secondImage; });
  secondHolder.SetActive(false);
  ui.secondHandHolder = secondHolder;

  // The tutorial hand.
  GameObject& hand = UiElement(hintFrame, "SwipeHintHand", {{0.5f, 0.5f}, {0, 0}, {160, 160}});
  CanvasGroup& handGroup = hand.AddComponent<CanvasGroup>([](CanvasGroup& g) {
    g.blocksRaycasts = false;
    g.interactable = false;
  });
  hand.AddComponent<HintAnimateCanvas>([&](HintAnimateCanvas& h) { h.canvasGroup = handGroup; });
  Image& handImage = UiImage(hand, "HandImage", {{0.5f, 0.5f}, {25, -50}, {140, 140}}, s.hand, Color::Clear());
  handImage.raycastTarget = false;
  handImage.preserveAspect = true;
  // At full strength when shown: a see-through hand is lost over a pot of similar paint.
  hand.AddComponent<SwipeHintImage>([&](SwipeHintImage& h) {
    h.targetImgRect = handImage;
    h.whiteColor = Color::White();
  });
  handImage.gameObject().SetActive(false);

  // Panels over the play HUD (the level selection is authored last, over everything).
  GameObject& noAd = UiText(hudRoot, "NoAdText", {{0.5f, 0.5f}, {0, 200}, {700, 100}}, "No ad available", 52, kInk)
                         .gameObject();
  noAd.SetActive(false);
  ui.noAdText = noAd;
  AuthorWinPanel(hudRoot, ui, s);
  Image& fade = UiImage(hudRoot, "Fade", {{0.5f, 0.5f}, {0, 0}, {4000, 4000}}, nullptr, Color::Clear());
  fade.raycastTarget = false;
  fade.gameObject().SetActive(false);
  ui.fadeImage = fade;
  return ui;
}

}  // namespace

void AuthorGameScene() {
  SceneAssets& assets = Assets();
  GameObject& canvas = Create("Canvas");
  canvas.AddComponent<Canvas>();
  canvas.AddComponent<CanvasScaler>();

  AuthorAudioManager();
  AuthorAdManager();
  AuthorAnalyticsManager();

  Camera& camera = AuthorCamera();
  scene_art::AuthorBackdrop();
  GameObject& levelHolder = Create("LevelHolder");
  GameObject& spawn = Create("EggSpawnPos", nullptr, layout::kEggSpawn);
  GameObject& stand = Create("EggStand", nullptr, layout::kStand);
  AddMesh(stand, scene_art::StandMesh(layout::kStand.y), scene_art::StandMaterials());
  GameObject& waitPos = Create("EggWaitPos", nullptr, layout::kWaitPos);
  GameObject& containerHolder = Create("ColorContainers", nullptr, layout::kPotRow);
  std::vector<Ref<ColorContainer>> containers = AuthorContainers(containerHolder);
  // Once slid away (to x -15) the pots are not drawn: the finale pans past that spot.
  containerHolder.AddComponent<content::HideWhenAway>([](content::HideWhenAway& h) { h.awayX = -12; });
  Steps steps = AuthorSteps(camera, stand, waitPos, containerHolder);
  // The gun comes after the step, so that a stroke's first frame already follows the finger.
  AirPrush& gun = AuthorGun();
  steps.spray->sprayHolder = gun;
  // The stand the covered egg sits on while it is sprayed, down inside the table until then.
  {
    constexpr float kCupTop = 6.1f;  // under the bottom cover half of the egg at the spray place
    GameObject& sprayStand = Create("SprayStand", nullptr, {0, scene_art::kTableTop - 0.6f, -7.5f});
    AddMesh(sprayStand, scene_art::StandMesh(kCupTop), scene_art::StandMaterials());
    sprayStand.AddComponent<content::SprayStand>([&](content::SprayStand& s) {
      s.step = steps.spray;
      s.raisedY = kCupTop;
      s.loweredY = scene_art::kTableTop - 0.6f;
    });
  }
  steps.spray->xyRanges = {2, -2, 0, 0};  // world +x is the screen's left: turn inward on both sides

  const finale::FinaleObjects finaleObjects = finale::BuildFinale(camera);
  AuthorGardenPond(camera, finaleObjects.basket ? &finaleObjects.basket->transform() : nullptr);

  GameObject& levelObject = Create("LevelManager");
  levelObject.AddComponent<LevelManager>([&](LevelManager& m) {
    m.mainCamera = camera;
    m.eggBasket = finaleObjects.basket;
    m.charcterHolder = finaleObjects.charcterHolder;
    m.doorTransform = finaleObjects.door;
    m.coloringFirstStep = steps.coloring;
    m.spraySecondStep = steps.spray;
    m.decorationStep = steps.decoration;
    m.endParticles = finaleObjects.endParticles;
    m.showerParticles = finaleObjects.showerParticles;
  });

  AuthorPool();

  GameObject& gameObject = Create("GameManager");
  gameObject.AddComponent<GameManager>([&](GameManager& m) {
    m.levelHolder = &levelHolder.transform();
    m.eggSpawnPos = &spawn.transform();
    m.eggVariationDatas = assets.catalogue;
    m.colorContainers = containers;
  });

  const HudSprites& sprites = *assets.sprites;
  UIManager& ui = AuthorHud(canvas, sprites);
  AuthorSettings(canvas, sprites);
  AuthorFeedback(canvas, camera, sprites);
  ui.levelSelectionHolder =
      AuthorLevelPanel(canvas, {sprites.panel, sprites.card, sprites.smallButton, sprites.padlock});
  canvas.AddComponent<SafeAreaFit>([&](SafeAreaFit& f) {
    f.canvas = canvas.GetComponent<Canvas>();
    for (const char* name : {"HUD", "Settings"}) {
      for (int i = 0; i < canvas.transform().childCount(); ++i) {
        GameObject& child = canvas.transform().GetChild(i)->gameObject();
        if (child.name == name) f.roots.emplace_back(child.GetComponent<RectTransform>());
      }
    }
  });
  canvas.AddComponent<HudScaleFit>([&](HudScaleFit& f) {
    f.scaler = canvas.GetComponent<CanvasScaler>();
    // Landscape: the win panel and Next go to the right, clear of the customer and the pots.
    if (ui.winPanel) f.placements.push_back({ui.winPanel->gameObject().GetComponent<RectTransform>(), {1, 0.5f}, {-450, 0}, {}, {}});
    if (ui.nextButton) f.placements.push_back({ui.nextButton->GetComponent<RectTransform>(), {1, 0}, {-440, 260}, {}, {}});
    // The prompt goes up into the top bar, left of the level caption: a short landscape view
    // shows the egg large in the middle, up to where the prompt would hang.
    if (ui.matchText) f.placements.push_back({ui.matchText->GetComponent<RectTransform>(), {0.5f, 1}, {-720, -110}, {}, {}});
  });
  camera.gameObject().AddComponent<BannerFit>([&](BannerFit& f) {
    f.camera = camera;
    f.canvas = canvas.GetComponent<Canvas>();
    if (GameObject* frame = Engine::Current().Find("HintFrame")) f.hintFrame = frame->GetComponent<RectTransform>();
    f.bannerHeight = LocalTestAdScreens::kBannerHeight;
  });
  AuthorShareStage(camera);
  AuthorSceneEffects(canvas, camera, *steps.decoration);
}

// Gives access to the stored list itself and not to a copy. A change made through it is picked up
// the next time the scene is authored, because the game manager is given the list then.
std::vector<EggVariationData>& GameCatalogue() { return Assets().catalogue; }

void RegisterGameScene(Engine& engine) {
  SceneAssets& assets = Assets();
  ContentLibrary& library = EggContent();
  LevelCatalogueResult catalogue = LoadGameCatalogue(library, kContainerCount);
  assets.catalogue = catalogue.ok ? std::move(catalogue.variations) : std::vector<EggVariationData>{};
  // The ad settings (SDK key, ad units, the local test network's behaviour); a bad file is
  // reported and the built-in test settings are used.
  AdConfigResult ads = LoadAdConfig(ContentFilePath("ads.json"));
  assets.adSettings = ads.settings;
  Ads::ConfigureTestNetwork(ads.settings.testNetwork);
  if (!assets.sprites) assets.sprites = std::make_unique<HudSprites>();
  assets.potMaterial = scene_art::EmptyPaint();
  assets.potMesh = scene_art::PotMesh(layout::kPotRow.y);
  assets.paintMesh = scene_art::PaintMesh();

  // The splash of pool slot 0: a template outside the scene, copied by the pool.
  GameObject& splash = engine.CreateTemplate("Splash");
  GameObject& drops = engine.CreateTemplate("Drops", &splash.transform());
  ParticleSystem& particles = AddBurst(drops, Color::White(), 24);
  drops.AddComponent<ParticleSystemRenderer>([&](ParticleSystemRenderer& r) {
    r.SetSharedMaterials({scene_art::ParticleMaterial("SplashDrop", assets.sprites->blob)});
  });
  splash.AddComponent<SplashParticleEffect>([&](SplashParticleEffect& s) { s.particles = {Ref<ParticleSystem>(particles)}; });
  assets.splashTemplate = splash;

  // A coin of the win panel's flight to the balance; it never takes a tap.
  GameObject& coin = engine.CreateTemplate("Coin");
  coin.AddComponent<RectTransform>([](RectTransform& r) { r.SetSizeDelta({64, 64}); });
  coin.AddComponent<Image>([&](Image& image) {
    image.sprite = assets.sprites->coin;
    image.raycastTarget = false;
  });
  coin.AddComponent<Spawner>();
  AddCoinCleanup(coin);
  assets.coinTemplate = coin;

  engine.RegisterScene(kGameSceneName, AuthorGameScene);
}

}  // namespace egg::content
