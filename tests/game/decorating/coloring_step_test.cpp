// The colouring step through the real pointer path: the dip and its timeline, the splash, the
// stand leaving for the mold set, mold moves, the two-colour recipe, taps ignored while the egg
// or a mold moves, the Next button once per level, the close of the step and its lengths, the
// tutorial hand on hint levels, and no taps taken once the stage has moved on.
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound/audio_manager_main.h"
#include "game/decorating/attachable_mold.h"
#include "game/decorating/color_container.h"
#include "game/decorating/coloring_first_step.h"
#include "game/decorating/egg.h"
#include "game/decorating/splash_particle_effect.h"
#include "game/effects/emoji_particles_manager.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/recording/recording_audio_backend.h"
#include "platform/core/log.h"
#include "platform/haptics/vibration.h"
#include "platform/recording/scripted_input.h"
#include "platform/camera/camera.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/particles/particles.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"
#include "platform/scene/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "game/pool/my_object_pool.h"
#include "game/hud/swipe_hint_image.h"
#include "game/hud/ui_manager.h"
#include "support/step_scene.h"

namespace egg {
namespace {

// Drives a ColoringFirstStep as a player would: a press at an object's projected screen position,
// then a counted number of fixed frames, then checks on the egg, molds, pots, stand, button, hand,
// sounds and vibration pulses. The fixture's constructor builds the whole scene and runs one
// frame. A test then opens the step, taps, and compares the state on exact frames. Mold tests
// first run a whole dip, because the mold set slides in only after the first pot tap. The
// parameterised suites reuse the fixture and pick its objects through member pointers.
constexpr double kFrame = 1.0 / 60.0;

// Frame counts from the frame that takes the tap (waits of the step land on whole frames).
// A tween of D seconds ends on the frame D after the one that started it, as a wait does.
constexpr int kSplash = 30;        // 0.5 s: the jump has landed; splash, sink
constexpr int kColoured = 39;      // 0.65 s: sunk; the egg takes the colour and rises
constexpr int kRisen = 48;         // 0.8 s: risen; off to the waiting place
constexpr int kDipEnd = 78;        // 1.3 s: input back, Next on the first dip
constexpr int kMoldMoveEnd = 30;   // 0.5 s
// Counted from the same tap as kDipEnd and 27 frames later, so waiting this long after the first
// tap also sees the dip through.
constexpr int kMoldSetIn = 105;    // 1.75 s: the stand is switched off, the hand moves on

constexpr int kContainerLayer = 8;
constexpr int kOtherLayer = 9;

const Vec3 kCameraPosition{0, 3, -20};
const Vec3 kStandPosition{-5, 1, 0};
const Vec3 kEggStart{-5, 2, 0};
const Vec3 kWaitPosition{0, 3, -5};
const Vec3 kMoldSetStart{10, 6, 0};
const Vec3 kUpperHolderLocal{0, 0.6f, 0};
const Vec3 kBottomHolderLocal{0, -0.6f, 0};
const Vec3 kSprayPlace{0, 4, -10};

// Compares each axis with a small tolerance, since positions reached through tweens and parent
// transforms carry float rounding. The label is repeated on each axis so that a failure tells
// which stage of the motion it belongs to.
void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// A colouring set-up as the scene and the level builder leave it: three pots in a row, the
// egg on its stand, the waiting place, the mold set off to the right with two upper molds and
// a bottom one, a decoration collider of another tag on the tap layer and a pot on a layer the
// ray does not see. `withManagers` false leaves out the audio, HUD, pool, hand and GameManager.
class ColoringStepTest : public test::StepSceneTest {
 protected:
  // The order matters. The pots come before BuildManagers, which copies them into the GameManager,
  // and the stand, waiting place, mold set and pot holder come before the step, whose set-up
  // refers to them. The closing frame lets the Start methods run before a test touches anything.
  explicit ColoringStepTest(bool withManagers = true) {
    camera = &MainCamera(kCameraPosition);

    red = Paint("Red", {1, 0, 0, 1});
    blue = Paint("Blue", {0, 0, 1, 1});
    green = Paint("Green", {0, 1, 0, 1});

    containerHolder = &engine.CreateGameObject("Containers");
    pots = {&Pot("PotRed", {-3, 0, 0}, red), &Pot("PotBlue", {0, 0, 0}, blue), &Pot("PotGreen", {3, 0, 0}, green)};

    stand = &engine.CreateGameObject("Stand");
    stand->transform().SetPosition(kStandPosition);
    waitPos = &engine.CreateGameObject("WaitPos");
    waitPos->transform().SetPosition(kWaitPosition);

    moldSet = &engine.CreateGameObject("Molds");
    moldSet->transform().SetPosition(kMoldSetStart);
    upper = &Mold("UpperMold", {-2, 0, 0}, MoldPos::upper);
    bottom = &Mold("BottomMold", {0, 0, 0}, MoldPos::bottom);
    secondUpper = &Mold("SecondUpperMold", {2, 0, 0}, MoldPos::upper);

    // Carries what a pot and a mold carry, so that only its tag keeps the step away.
    decor = &Collidable("Decoration", {0, -4, 0}, "Untagged", kContainerLayer);
    decor->AddComponent<ColorContainer>([&](ColorContainer& c) { c.returnMat = red; });
    decor->AddComponent<AttachableMold>();
    // Tagged as a pot and given a material, so that the layer is what keeps the ray from it. It
    // has no parent, so the container holder does not carry it along.
    offLayerPot = &Collidable("OffLayerPot", {-3, -4, 0}, "container", kOtherLayer);
    offLayerPot->AddComponent<ColorContainer>([&](ColorContainer& c) { c.returnMat = green; });

    GameObject& eggObject = engine.CreateGameObject("Egg");
    eggObject.transform().SetPosition(kEggStart);
    shellTop = std::make_shared<Material>("ShellTop");
    shellBottom = std::make_shared<Material>("ShellBottom");
    // Index 0 is the upper half of the shell and index 1 the lower one. Slot() and Drawn() rely on
    // this order.
    eggObject.AddComponent<MeshRenderer>([&](MeshRenderer& r) { r.SetSharedMaterials({shellTop, shellBottom}); });
    GameObject& upperHolder = engine.CreateGameObject("UpperHolder", &eggObject.transform());
    upperHolder.transform().SetLocalPosition(kUpperHolderLocal);
    GameObject& bottomHolder = engine.CreateGameObject("BottomHolder", &eggObject.transform());
    bottomHolder.transform().SetLocalPosition(kBottomHolderLocal);
    egg = &eggObject.AddComponent<Egg>([&](Egg& e) {
      e.upperHolder = upperHolder;
      e.bottomHolder = bottomHolder;
    });

    if (withManagers) BuildManagers();

    step = &engine.CreateGameObject("Steps").AddComponent<ColoringFirstStep>([&](ColoringFirstStep& s) {
      // The field is a bit mask, not a layer number: layer 8 becomes 1 << 8 = 256. Layer 9 would
      // be bit 512, which the mask leaves out.
      s.containerLayer = 1 << kContainerLayer;
      s.waitPos1 = &waitPos->transform();
      s.eggHolder = &stand->transform();
      s.moldHolder = *moldSet;
      s.colorContainerHolder = &containerHolder->transform();
    });
    engine.Frame(kFrame);  // every Start has run: the step took the main camera, molds their places
  }

  // The position is local to the parent, and a world position when there is none. UpperMold at
  // (-2, 0, 0) under the mold set at (10, 6, 0) therefore starts at (8, 6, 0) in the world and
  // moves with the set.
  GameObject& Collidable(const std::string& name, Vec3 position, const char* tag, int layer,
                         Transform* parent = nullptr) {
    GameObject& g = engine.CreateGameObject(name, parent);
    g.transform().SetLocalPosition(position);
    g.tag = tag;
    g.layer = layer;
    g.AddComponent<BoxCollider>();
    return g;
  }

  // The paint surface and the splash point are children of the pot, so they follow when the holder
  // slides away. The component's references are filled in before ChangeMaterial is called with the
  // paint. The splash test looks for the effect at the point half a unit above the pot.
  GameObject& Pot(const std::string& name, Vec3 local, std::shared_ptr<Material> paint) {
    GameObject& pot = Collidable(name, local, "container", kContainerLayer, &containerHolder->transform());
    GameObject& surface = engine.CreateGameObject(name + "Paint", &pot.transform());
    MeshRenderer& paintSurface = surface.AddComponent<MeshRenderer>();
    GameObject& splashAt = engine.CreateGameObject(name + "SplashPoint", &pot.transform());
    splashAt.transform().SetLocalPosition({0, 0.5f, 0});
    ColorContainer& c = pot.AddComponent<ColorContainer>([&](ColorContainer& cc) {
      cc.colorRender = paintSurface;
      cc.particlePlayPos = &splashAt.transform();
    });
    c.ChangeMaterial(std::move(paint));
    return pot;
  }

  // Each mold gets a Plastic material of its own, so MoldPaint can tell which mold has been
  // through the paint. The parent is the mold set, and that is what InMoldSet compares against
  // once a mold is taken back.
  AttachableMold& Mold(const std::string& name, Vec3 local, MoldPos half) {
    GameObject& g = Collidable(name, local, "mold", kContainerLayer, &moldSet->transform());
    g.AddComponent<MeshRenderer>([](MeshRenderer& r) { r.SetSharedMaterials({std::make_shared<Material>("Plastic")}); });
    return g.AddComponent<AttachableMold>([&](AttachableMold& m) { m.moldPos = half; });
  }

  // Needs the pots to exist already, as the GameManager's list is filled from them. It also sets
  // nextButton, hand, handPicture and pool, which stay null when the fixture is built without
  // managers.
  void BuildManagers() {
    AudioManager({"pop", "splash"});

    Transform& canvas = UiCanvas();
    GameObject& next = NextButton(canvas);
    nextButton = &next;
    engine.CreateGameObject("UIManager").AddComponent<UIManager>([&](UIManager& m) { m.nextButton = next; });
    hand = &Hand(canvas, handPicture);

    GameObject& splash = engine.CreateTemplate("Splash");
    GameObject& drops = engine.CreateTemplate("Drops", &splash.transform());
    ParticleSystem& particles = drops.AddComponent<ParticleSystem>([](ParticleSystem& ps) {
      // With playOnAwake off, a drop system found playing in the splash test was started by the
      // dip and not by the copy being switched on.
      ps.main.playOnAwake = false;
      ps.main.loop = false;
    });
    splash.AddComponent<SplashParticleEffect>([&](SplashParticleEffect& s) { s.particles = {Ref<ParticleSystem>(particles)}; });
    pool = &engine.CreateGameObject("ObjectPool").AddComponent<MyObjectPool>([&](MyObjectPool& p) {
      p.pools.push_back({0, splash, 2});
      p.pools.push_back({1, splash, 1});  // a second ring, to show the splash comes from slot 0
    });

    engine.CreateGameObject("GameManager").AddComponent<GameManager>([&](GameManager& g) {
      // Keeps the order of `pots`, so container 1 is PotBlue. The tutorial test counts on this
      // when it expects the hand over PotAt(1).
      for (GameObject* pot : pots) g.colorContainers.emplace_back(pot->GetComponent<ColorContainer>());
    });
  }

  // --- Driving ---
  void Open(bool hint = false) { step->StartStepPlaying(*egg, hint); }
  void Frames(int n) { engine.RunFrames(n, kFrame); }
  // Projects the place where the object is now, so the same mold can be tapped in its set and
  // later on the egg. For a moving target the point is where it stood before the tap's frame.
  Vec3 OnScreen(const GameObject& g) const { return camera->WorldToScreenPoint(g.transform().position()); }
  // Presses over `g` for one frame (the step judges it in that frame's Update); the release
  // reaches the game in the next frame, so another tap needs a frame run in between.
  void Tap(const GameObject& g) {
    Vec3 at = OnScreen(g);
    input->Press(at.x, at.y);
    engine.Frame(kFrame);
    input->Release();
  }
  void Tap(const AttachableMold& m) { Tap(m.gameObject()); }
  // A tap, then frames up to `framesAfter` frames after the tap's own.
  void TapAndRun(const GameObject& g, int framesAfter) {
    // The tap runs a frame itself, so the clock moves by framesAfter + 1 in all. The k... counts
    // leave out the tap's frame: TapAndRun(pot, kDipEnd) stops exactly on the frame where the dip
    // ends.
    Tap(g);
    Frames(framesAfter);
  }
  void TapAndRun(const AttachableMold& m, int framesAfter) { TapAndRun(m.gameObject(), framesAfter); }
  // The first dip (into pot `index`) and the mold set's arrival, all done.
  void FirstDipAndMoldSetIn(int index = 1) {
    // Waits 105 frames, which covers the 78 of the dip as well. Afterwards both halves have the
    // colour of pot `index`, blue by default, the egg is at the waiting place, and the molds can
    // be tapped. One splash and one pulse have been recorded by then, which later counts must
    // include or clear.
    TapAndRun(*pots[static_cast<size_t>(index)], kMoldSetIn);
    ASSERT_TRUE(step->isPlaying);
    ASSERT_FALSE(stand->activeSelf());
  }

  // --- Reading ---
  std::shared_ptr<Material> Slot(int i) const { return egg->cachedMaterials()[static_cast<size_t>(i)]; }
  std::shared_ptr<Material> Drawn(int i) const {
    return egg->GetComponent<MeshRenderer>()->sharedMaterials()[static_cast<size_t>(i)];
  }
  std::shared_ptr<Material> MoldPaint(const AttachableMold& m) const {
    return m.GetComponent<MeshRenderer>()->sharedMaterials()[0];
  }
  Vec3 EggAt() const { return egg->transform().position(); }
  Vec3 PotAt(int i) const { return pots[static_cast<size_t>(i)]->transform().position(); }
  // A mold put on is parented to the egg itself. The holder gives the place it moves to, not its
  // parent.
  bool OnEgg(const AttachableMold& m) const { return m.transform().parent() == &egg->transform(); }
  bool InMoldSet(const AttachableMold& m) const { return m.transform().parent() == &moldSet->transform(); }
  Vec3 HandAt() const { return hand->myrect->transform().position(); }
  bool HandShown() const { return handPicture->gameObject().activeSelf(); }

 public:  // the parameterised suites below pick these by member pointer
  Camera* camera = nullptr;
  std::shared_ptr<Material> red, blue, green, shellTop, shellBottom;
  GameObject* containerHolder = nullptr;
  std::vector<GameObject*> pots;
  GameObject* stand = nullptr;
  GameObject* waitPos = nullptr;
  GameObject* moldSet = nullptr;
  AttachableMold* upper = nullptr;
  AttachableMold* bottom = nullptr;
  AttachableMold* secondUpper = nullptr;
  GameObject* decor = nullptr;
  GameObject* offLayerPot = nullptr;
  Egg* egg = nullptr;
  GameObject* nextButton = nullptr;
  SwipeHintImage* hand = nullptr;
  Image* handPicture = nullptr;
  MyObjectPool* pool = nullptr;
  ColoringFirstStep* step = nullptr;
};

// --- The first dip --------------------------------------------------------------------------

TEST_F(ColoringStepTest, FirstDipJumpsSinksColoursBothHalvesRisesAndWaitsForTheNextTap) {
  Open();
  ASSERT_TRUE(step->isPlaying);
  // The shell must not be blue beforehand, or the colour checks below would pass without a dip.
  ASSERT_NE(Slot(0), blue);
  Tap(*pots[1]);
  EXPECT_FALSE(step->isPlaying);
  EXPECT_FALSE(step->inContaner);
  EXPECT_EQ(pulses->Durations(), std::vector<int>{25});

  // Timed stages are looked at one frame early and again on their own frame: 29 and 30 for the
  // landing, 38 and 39 for the colour, 77 and 78 for the end. A wait that is one frame too long or
  // too short fails one of the pair. Pot 1 stands at the origin, so the egg's height goes 0, then
  // -1, then 1, before it leaves for the waiting place.
  Frames(kSplash - 1);
  EXPECT_GT(EggAt().y, PotAt(1).y + 1e-3f) << "still in the air a frame before 0.5 s";
  Frames(1);
  ExpectNear(EggAt(), PotAt(1), "the jump lands on the pot after 0.5 s");
  Frames(kColoured - 1 - kSplash);
  EXPECT_NE(Slot(0), blue) << "not coloured before 0.65 s";
  Frames(1);
  ExpectNear(EggAt(), PotAt(1) - Vec3{0, 1, 0}, "sunk one unit into the paint at 0.65 s");
  EXPECT_EQ(Slot(0), blue) << "no mold: both halves";
  EXPECT_EQ(Slot(1), blue);
  EXPECT_EQ(Drawn(0), blue) << "the renderer shows it";
  EXPECT_EQ(Drawn(1), blue);
  Frames(kRisen - kColoured);
  ExpectNear(EggAt(), PotAt(1) + Vec3{0, 1, 0}, "risen two units at 0.8 s");
  Frames(kDipEnd - 1 - kRisen);
  EXPECT_FALSE(step->isPlaying) << "one frame before 1.3 s";
  EXPECT_FALSE(nextButton->activeSelf());
  Frames(1);
  ExpectNear(EggAt(), kWaitPosition, "at the waiting place at 1.3 s");
  EXPECT_TRUE(step->isPlaying);
  EXPECT_TRUE(nextButton->activeSelf()) << "shown at the end of the first dip";
  EXPECT_TRUE(step->nextButtonActivated);
}

// The frames run are 29, then 105 - 3 - 29 = 73 to reach 102 (1.7 s), then 2 to reach 104, then 1
// to reach 105. The later dip is followed for 78 + 60 = 138 frames, longer than the 105 that the
// first arrival took, so a slide started a second time would have shown up.
TEST_F(ColoringStepTest, FirstTapSendsTheStandAwayAndBringsTheMoldSetInAfterOnePointSevenFiveSeconds) {
  Open();
  Tap(*pots[0]);
  Frames(kSplash - 1);
  EXPECT_FLOAT_EQ(stand->transform().position().x, kStandPosition.x) << "nothing moves in the first 0.5 s";
  EXPECT_FLOAT_EQ(moldSet->transform().position().x, kMoldSetStart.x);
  Frames(kMoldSetIn - 3 - (kSplash - 1));  // 1.7 s
  EXPECT_GT(moldSet->transform().position().x, 0.0f) << "still on its way";
  EXPECT_LT(moldSet->transform().position().x, kMoldSetStart.x);
  Frames(2);
  EXPECT_TRUE(stand->activeSelf()) << "one frame before 1.75 s";
  Frames(1);
  EXPECT_FALSE(stand->activeSelf()) << "switched off at 1.75 s";
  EXPECT_FLOAT_EQ(stand->transform().position().x, -7.0f);
  EXPECT_FLOAT_EQ(moldSet->transform().position().x, 0.0f);
  EXPECT_FLOAT_EQ(moldSet->transform().position().y, kMoldSetStart.y) << "only x moves";

  // Later dips leave the stand and the mold set alone.
  TapAndRun(*pots[2], kDipEnd + 60);
  EXPECT_FLOAT_EQ(moldSet->transform().position().x, 0.0f);
  EXPECT_FALSE(stand->activeSelf());
  EXPECT_EQ(Slot(0), green);
}

TEST_F(ColoringStepTest, DipSplashComesFromPoolSlotZeroInThePotsColourWithTheSplashSound) {
  Open();
  Tap(*pots[0]);
  // Copied at the tap, so ring[0] and ring[1] go on meaning the first and second copy of that
  // moment, whatever the pool does with its own order when it hands one out.
  const std::vector<Ref<GameObject>> ring(pool->poolDictionary[0].begin(), pool->poolDictionary[0].end());
  ASSERT_EQ(ring.size(), 2u);
  Frames(kSplash - 1);
  EXPECT_FALSE(ring[0]->activeSelf()) << "no splash during the jump";
  EXPECT_EQ(sounds->PlayCount("splash"), 0);
  Frames(1);
  GameObject& splash = *ring[0];
  EXPECT_TRUE(splash.activeSelf()) << "the front copy of slot 0";
  EXPECT_FALSE(pool->poolDictionary[1].front()->activeSelf()) << "not slot 1";
  ExpectNear(splash.transform().position(), PotAt(0) + Vec3{0, 0.5f, 0}, "at the pot's splash point");
  ParticleSystem& drops = *splash.GetComponent<SplashParticleEffect>()->particles[0];
  EXPECT_EQ(drops.main.startColor, red->color);
  EXPECT_TRUE(drops.isPlaying());
  EXPECT_EQ(sounds->PlayCount("splash"), 1);
  EXPECT_EQ(sounds->PlayCount("pop"), 0) << "pots do not pop";

  // The next dip takes the next copy of the ring, in the new pot's colour.
  Frames(kDipEnd);
  // 30 + 78 = 108 frames have passed since the first tap, beyond both the end of the dip at 78 and
  // the mold set's arrival at 105, so this tap starts a new dip.
  TapAndRun(*pots[2], kSplash);
  ParticleSystem& second = *ring[1]->GetComponent<SplashParticleEffect>()->particles[0];
  EXPECT_EQ(second.main.startColor, green->color);
  EXPECT_EQ(sounds->PlayCount("splash"), 2);
}

// The first dip shows the button and the test hides it again, so any later dip that showed it
// would be caught. The three dips that follow use pots 0, 1 and 2 in turn. The green left at the
// end comes from pot 2, which proves that the button stayed hidden although the dips ran.
TEST_F(ColoringStepTest, NextButtonIsShownOncePerLevelHoweverManyDips) {
  Open();
  TapAndRun(*pots[0], kDipEnd);
  ASSERT_TRUE(nextButton->activeSelf());
  nextButton->SetActive(false);  // as the HUD would once it is pressed
  for (int i = 0; i < 3; ++i) {
    TapAndRun(*pots[static_cast<size_t>(i)], kDipEnd + 1);
    EXPECT_FALSE(nextButton->activeSelf()) << "dip " << i + 2;
  }
  EXPECT_EQ(Slot(0), green) << "the dips themselves went through";
}

// --- Taps ignored -----------------------------------------------------------------------------

TEST_F(ColoringStepTest, TapsBeforeTheStepOpensDoNothing) {
  Tap(*pots[0]);
  Frames(kDipEnd);
  // inContaner starts out true and turns false at the first pot tap that is taken, so true here
  // means that no dip began.
  EXPECT_TRUE(step->inContaner);
  EXPECT_NE(Slot(0), red);
  ExpectNear(EggAt(), kEggStart, "the egg stays on its stand");
  EXPECT_TRUE(pulses->pulses().empty());
}

TEST_F(ColoringStepTest, TapsDuringADipAreIgnoredOnEveryPotAndMold) {
  Open();
  FirstDipAndMoldSetIn(0);
  pulses->Clear();
  // Tapping a mold that is accepted plays "pop", so an unchanged count is a second proof that the
  // mold taps were dropped.
  const int popsBefore = sounds->PlayCount("pop");
  Tap(*pots[1]);
  // One tap per target across the dip, the last in the frame before its end. The first can
  // come two frames after the dip's tap: the frame between takes that tap's release.
  const std::vector<GameObject*> targets{pots[1], pots[0], pots[2], &upper->gameObject(), &bottom->gameObject(),
                                         &secondUpper->gameObject()};
  // The frame of the latest tap, counted from the tap that started the dip.
  int frame = 0;
  for (size_t i = 0; i < targets.size(); ++i) {
    // The taps fall on frames 2, 14, 26, 38, 50 and 77, which spreads them over the jump, the
    // sinking, the rise and the trip to the waiting place.
    int at = i + 1 == targets.size() ? kDipEnd - 1 : 2 + static_cast<int>(i) * 12;
    // One frame less than the gap, because Tap runs a frame of its own: from frame 2 to the tap at
    // 14 this runs 11 and Tap adds the twelfth.
    Frames(at - 1 - frame);
    Tap(*targets[i]);
    frame = at;
  }
  EXPECT_FALSE(step->isPlaying);
  Frames(kDipEnd - frame);
  EXPECT_TRUE(step->isPlaying);
  EXPECT_EQ(pulses->Durations(), std::vector<int>{25}) << "only the dip's own tap was felt";
  EXPECT_EQ(sounds->PlayCount("pop"), popsBefore);
  EXPECT_EQ(sounds->PlayCount("splash"), 2) << "one splash per dip";
  EXPECT_EQ(Slot(0), blue) << "only the tapped pot's colour";
  EXPECT_EQ(Slot(1), blue);
  for (AttachableMold* m : {upper, bottom, secondUpper}) {
    EXPECT_FALSE(m->attachedToEgg) << m->name();
    EXPECT_TRUE(InMoldSet(*m)) << m->name();
  }
  EXPECT_FALSE(egg->hasUpperCover || egg->hasBottomcover);

  // The frame after the dip a tap counts again.
  Frames(1);
  Tap(*pots[2]);
  EXPECT_FALSE(step->isPlaying);
  EXPECT_EQ(pulses->Durations(), (std::vector<int>{25, 25}));
}

TEST_F(ColoringStepTest, TapsDuringAMoldMoveAreIgnoredOnEveryPotAndMold) {
  Open();
  FirstDipAndMoldSetIn();
  pulses->Clear();
  Tap(*upper);
  EXPECT_FALSE(step->isPlaying);
  EXPECT_EQ(sounds->PlayCount("pop"), 1);
  const std::vector<GameObject*> targets{&upper->gameObject(), &bottom->gameObject(), &secondUpper->gameObject(),
                                         pots[0], pots[2]};
  for (GameObject* target : targets) {
    Frames(4);
    Tap(*target);
  }
  // The loop used five rounds of four frames and a tap frame, 25 in all. Four more reach frame 29,
  // so the tap that follows is judged in frame 30, the one in which the move ends.
  Frames(kMoldMoveEnd - 1 - 5 * 5);
  EXPECT_FALSE(step->isPlaying) << "one frame before 0.5 s";
  // A tap in the frame the move ends still finds the input off: taps are judged before the
  // sequences run.
  Tap(*bottom);
  EXPECT_TRUE(step->isPlaying) << "input back at 0.5 s";
  EXPECT_EQ(pulses->Durations(), std::vector<int>{25});
  EXPECT_EQ(sounds->PlayCount("pop"), 1);
  // The single splash belongs to the dip in FirstDipAndMoldSetIn. The pulses were cleared after
  // that dip, but the sound counts were not.
  EXPECT_EQ(sounds->PlayCount("splash"), 1) << "no dip started";
  EXPECT_TRUE(upper->attachedToEgg) << "the first tap's mold went on";
  EXPECT_FALSE(bottom->attachedToEgg);
  EXPECT_FALSE(secondUpper->attachedToEgg);
  EXPECT_EQ(egg->upperMold.get(), upper);
  EXPECT_FALSE(egg->hasBottomcover);
  ExpectNear(EggAt(), kWaitPosition, "the egg did not dip");
}

struct StrayTapCase {
  const char* name;
  // A pointer to a member instead of to an object, because the parameter values are made before
  // the fixture, and so the scene, exists.
  GameObject* ColoringStepTest::*target;  // null: empty space
};

class ColoringStrayTapTest : public ColoringStepTest, public ::testing::WithParamInterface<StrayTapCase> {};

TEST_P(ColoringStrayTapTest, TapOnNeitherAPotNorAMoldDoesNothing) {
  Open();
  // The null check has to come first, as a null member pointer must not be applied.
  // GetParam().target binds tighter than ->*, so the field is read from the parameter and then
  // looked up in this fixture.
  GameObject* target = GetParam().target != nullptr ? this->*GetParam().target : nullptr;
  if (target != nullptr) {
    Tap(*target);
  } else {
    input->Press(5, 5);  // the bottom-left corner: the ray meets nothing
    engine.Frame(kFrame);
    input->Release();
  }
  // A dip shows its colour at frame 39 and ends at 78, so this wait is long enough for a tap
  // wrongly taken to leave a trace.
  Frames(kDipEnd);
  EXPECT_TRUE(step->isPlaying);
  EXPECT_TRUE(step->inContaner);
  EXPECT_TRUE(stand->activeSelf());
  ExpectNear(EggAt(), kEggStart, "the egg stays on its stand");
  // The egg holds an instance of the shell material and not shellTop itself, hence the check by
  // name. After a dip the slot would hold the pot's paint.
  EXPECT_EQ(Slot(0)->name, "ShellTop (Instance)");
  EXPECT_TRUE(pulses->pulses().empty());
  EXPECT_EQ(sounds->PlayCount("pop") + sounds->PlayCount("splash"), 0);
  EXPECT_FALSE(nextButton->activeSelf());
}

// The first two cases each differ from a valid pot in what the step looks at: the decoration is on
// the right layer with the wrong tag, the other has the right tag on the wrong layer.
INSTANTIATE_TEST_SUITE_P(Targets, ColoringStrayTapTest,
                         ::testing::Values(StrayTapCase{"OtherTagOnTheTapLayer", &ColoringStepTest::decor},
                                           StrayTapCase{"PotOnALayerTheRaySkips", &ColoringStepTest::offLayerPot},
                                           StrayTapCase{"EmptySpace", nullptr}),
                         [](const ::testing::TestParamInfo<StrayTapCase>& p) { return std::string(p.param.name); });

// --- Molds ----------------------------------------------------------------------------------

struct MoldCase {
  const char* what;
  AttachableMold* ColoringStepTest::*mold;
  Vec3 holderLocal;
};

class ColoringMoldTest : public ColoringStepTest, public ::testing::WithParamInterface<MoldCase> {};

// Follows one mold through both directions. Parent, flags and the egg's references change in the
// tap's own frame, while the mold takes 30 more frames to travel. Code that reads the state in
// mid-move thus sees the final answer, not the place where the mold still is.
TEST_P(ColoringMoldTest, SameMoldTwiceAttachesThenTakesItBack) {
  Open();
  FirstDipAndMoldSetIn();
  AttachableMold& m = *(this->*GetParam().mold);
  const bool isUpper = m.moldPos == MoldPos::upper;
  const Vec3 home = m.transform().localPosition();
  // The way home ends at startLocalPos, so it has to match the place in the set before the first
  // tap. Both are local, which keeps them valid although the set itself has slid from x = 10 to 0.
  ASSERT_EQ(home, m.startLocalPos);

  Tap(m);
  EXPECT_TRUE(OnEgg(m)) << "parented to the egg at once";
  EXPECT_TRUE(m.attachedToEgg);
  EXPECT_TRUE(isUpper ? egg->hasUpperCover : egg->hasBottomcover);
  EXPECT_EQ(isUpper ? egg->upperMold.get() : egg->bootomMold.get(), &m);
  EXPECT_FALSE(isUpper ? egg->hasBottomcover : egg->hasUpperCover) << "the other half is untouched";
  Frames(kMoldMoveEnd - 1);
  EXPECT_FALSE(step->isPlaying);
  Frames(1);
  // The holder's offset is local to the egg, so it is turned into a world point through the egg's
  // current transform rather than added to its position.
  ExpectNear(m.transform().position(), egg->transform().TransformPoint(GetParam().holderLocal), "on its holder");
  ASSERT_TRUE(step->isPlaying);

  Frames(1);
  Tap(m);
  EXPECT_TRUE(InMoldSet(m)) << "back under the mold set at once";
  EXPECT_FALSE(m.attachedToEgg);
  EXPECT_FALSE(egg->hasUpperCover || egg->hasBottomcover);
  EXPECT_EQ(egg->upperMold.get(), nullptr);
  EXPECT_EQ(egg->bootomMold.get(), nullptr);
  Frames(kMoldMoveEnd);
  ExpectNear(m.transform().localPosition(), home, "home in the set");
  EXPECT_TRUE(step->isPlaying);
  EXPECT_EQ(sounds->PlayCount("pop"), 2);
  // One pulse for the pot tap that opened the test and one for each of the two mold taps. The
  // molds account for both pops.
  EXPECT_EQ(pulses->Durations(), (std::vector<int>{25, 25, 25}));
}

INSTANTIATE_TEST_SUITE_P(Halves, ColoringMoldTest,
                         ::testing::Values(MoldCase{"upper", &ColoringStepTest::upper, kUpperHolderLocal},
                                           MoldCase{"bottom", &ColoringStepTest::bottom, kBottomHolderLocal}),
                         [](const ::testing::TestParamInfo<MoldCase>& p) { return std::string(p.param.what); });

// A mold shields its half and takes the paint instead. From green all over, the upper mold goes on
// and red reaches only the lower slot. Then the upper mold comes off, the bottom one goes on, and
// blue reaches only the upper slot. Between the dips the order of the two mold taps does not
// matter, but both must be done before blue.
TEST_F(ColoringStepTest, TwoColourRecipeGivesEachHalfItsOwnColour) {
  Open();
  FirstDipAndMoldSetIn(2);  // green all over
  TapAndRun(*upper, kMoldMoveEnd + 1);
  TapAndRun(*pots[0], kDipEnd + 1);  // colour A
  EXPECT_EQ(Slot(0), green) << "the upper half is shielded";
  EXPECT_EQ(Slot(1), red) << "only the lower slot changes";
  EXPECT_EQ(MoldPaint(*upper), red) << "the mold came out of the paint red";

  // The second tap on the same mold takes it off. Left on, it would shield the upper half from the
  // blue as well.
  TapAndRun(*upper, kMoldMoveEnd + 1);
  TapAndRun(*bottom, kMoldMoveEnd + 1);
  TapAndRun(*pots[1], kDipEnd + 1);  // colour B
  EXPECT_EQ(Slot(0), blue) << "only the upper slot changes";
  EXPECT_EQ(Slot(1), red);
  EXPECT_EQ(Drawn(0), blue);
  EXPECT_EQ(Drawn(1), red);
  EXPECT_EQ(MoldPaint(*bottom), blue);
  EXPECT_EQ(MoldPaint(*upper), red) << "a mold taken off keeps its colour";
  EXPECT_EQ(egg->GetSelectedTopMatName(), "Blue");
  EXPECT_EQ(egg->GetSelectedBottomMatName(), "Red");
}

// The starting green is what makes this test tell something: both slots keep it through a red dip,
// so neither half let the paint in, while red on both molds proves that the dip really ran.
TEST_F(ColoringStepTest, BothMoldsOnShieldTheWholeEggButTheMoldsTakeTheColour) {
  Open();
  FirstDipAndMoldSetIn(2);
  TapAndRun(*upper, kMoldMoveEnd + 1);
  TapAndRun(*bottom, kMoldMoveEnd + 1);
  TapAndRun(*pots[0], kDipEnd + 1);
  EXPECT_EQ(Slot(0), green);
  EXPECT_EQ(Slot(1), green);
  EXPECT_EQ(MoldPaint(*upper), red);
  EXPECT_EQ(MoldPaint(*bottom), red);
  EXPECT_TRUE(OnEgg(*upper) && OnEgg(*bottom)) << "the molds rode along in the dip";
}

// The egg keeps one flag and one reference per half. A second upper mold replaces the reference,
// and taking off either one clears both, even though the other is still parented to the egg. Being
// on the egg is therefore not enough to shield a half, and the next dip turns slot 0 red.
TEST_F(ColoringStepTest, SecondMoldOfTheSameHalfAlsoGoesOnAndTakingEitherOffOpensThatHalf) {
  Open();
  FirstDipAndMoldSetIn(2);
  TapAndRun(*upper, kMoldMoveEnd + 1);
  TapAndRun(*secondUpper, kMoldMoveEnd + 1);
  EXPECT_TRUE(OnEgg(*upper) && OnEgg(*secondUpper));
  EXPECT_EQ(egg->upperMold.get(), secondUpper) << "the newer one";
  TapAndRun(*upper, kMoldMoveEnd + 1);  // the older one off
  EXPECT_FALSE(egg->hasUpperCover);
  EXPECT_EQ(egg->upperMold.get(), nullptr);
  EXPECT_TRUE(OnEgg(*secondUpper)) << "still sits on the egg";
  TapAndRun(*pots[0], kDipEnd + 1);
  EXPECT_EQ(Slot(0), red) << "the half is coloured although a mold sits on it";
  EXPECT_EQ(Slot(1), red);
}

// --- The close of the step ------------------------------------------------------------------------

struct CloseCase {
  const char* what;
  std::vector<AttachableMold* ColoringStepTest::*> molds;  // attached before the close
  // 60 frames (1 s) with no mold, plus 39 (0.65 s) for each one attached: 99 for one and 138 for
  // two.
  int frames;                                              // SafeWait's length
};

class ColoringCloseTest : public ColoringStepTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ColoringCloseTest, SafeWaitSendsMoldsHomeThenTheEggAndTheSetsAway) {
  const CloseCase& c = GetParam();
  Open();
  FirstDipAndMoldSetIn();
  std::vector<AttachableMold*> molds;
  for (auto field : c.molds) {
    molds.push_back(this->*field);
    TapAndRun(*molds.back(), kMoldMoveEnd + 1);
  }
  const Vec3 eggBefore = EggAt();
  const float potsX = containerHolder->transform().position().x;

  // What the stage machine does on Next.
  step->isPlaying = false;
  // The coroutine runs up to its first wait inside this call: with a mold attached, the loop below
  // finds it back under the set before any further frame has run.
  SequenceHandle close = step->StartCoroutine(step->SafeWait());
  // The bottom mold goes first, then the upper one, 0.65 s each, before the egg moves.
  int frame = 0;
  // The order is fixed here as bottom, then upper, and not taken from the order of attachment. The
  // BothMolds case puts the upper one on first and still expects the bottom one to leave first.
  for (AttachableMold* m : {bottom, upper}) {
    if (std::find(molds.begin(), molds.end(), m) == molds.end()) continue;
    EXPECT_TRUE(InMoldSet(*m)) << m->name() << " is back under the set when its turn begins";
    // 38 frames stop one short of the mold's 39, to catch the egg or the pots leaving too early.
    Frames(38);
    ExpectNear(EggAt(), eggBefore, std::string("the egg waits for ") + m->name());
    EXPECT_FLOAT_EQ(containerHolder->transform().position().x, potsX) << "the pots wait for " << m->name();
    Frames(1);
    frame += 39;
    ExpectNear(m->transform().localPosition(), m->startLocalPos, m->name() + " home");
  }
  // Whatever the case, this leaves 59 frames after the last mold: 60 - 1 - 0, 99 - 1 - 39 or 138 -
  // 1 - 78. The egg needs 39 of them, so it has already arrived when the close is about to end.
  Frames(c.frames - 1 - frame);
  EXPECT_TRUE(close.IsRunning()) << "one frame before the end";
  ExpectNear(EggAt(), kSprayPlace, "the egg reached the spray place in 0.65 s");
  Frames(1);
  EXPECT_FALSE(close.IsRunning());
  EXPECT_FALSE(step->isPlaying);
  // The wait ends 60 frames after the sets start to move, and their tweens take 1.25 * 60 = 75, so
  // they go on for 15 frames after the coroutine is done.
  Frames(15);  // the sets' 1.25 s tweens
  EXPECT_FLOAT_EQ(moldSet->transform().position().x, 17.0f);
  EXPECT_FLOAT_EQ(containerHolder->transform().position().x, -15.0f);
  // After a close the flag and the parent disagree: the mold is back under the set while
  // attachedToEgg still says true. To learn where a mold is, look at its parent.
  for (AttachableMold* m : molds) {
    EXPECT_TRUE(m->attachedToEgg) << "left as it was: " << m->name();
  }
  EXPECT_EQ(egg->hasUpperCover, egg->upperMold.get() != nullptr) << "the egg's references are left as they were";
  EXPECT_EQ(egg->hasBottomcover, egg->bootomMold.get() != nullptr);
  EXPECT_EQ(egg->hasUpperCover || egg->hasBottomcover, !molds.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Molds, ColoringCloseTest,
    ::testing::Values(CloseCase{"NoMold", {}, 60}, CloseCase{"UpperMold", {&ColoringStepTest::upper}, 99},
                      CloseCase{"BottomMold", {&ColoringStepTest::bottom}, 99},
                      CloseCase{"BothMolds", {&ColoringStepTest::upper, &ColoringStepTest::bottom}, 138}),
    [](const ::testing::TestParamInfo<CloseCase>& p) { return std::string(p.param.what); });

// --- No taps once the stage has moved on ------------------------------------------------------

enum class Closer { stopStepPlaying, nextButton };

// GoogleTest finds this overload through the namespace of Closer and uses it to print the
// parameter in messages. Without it an enum class value would not appear by name.
void PrintTo(Closer c, std::ostream* out) {
  *out << (c == Closer::stopStepPlaying ? "StopStepPlaying" : "the stage machine's Next");
}

class ColoringAfterCloseTest : public ColoringStepTest, public ::testing::WithParamInterface<Closer> {
 protected:
  // Ends the step in one of two ways, directly or through a LevelManager, so that every test of
  // this suite holds for both. The manager is created at the first such close, with the step and
  // the egg already in place, and no frame runs between its creation and the press.
  void Close() {
    if (GetParam() == Closer::stopStepPlaying) {
      step->StopStepPlaying();
      return;
    }
    if (level == nullptr) {
      level = &engine.CreateGameObject("LevelManager").AddComponent<LevelManager>([&](LevelManager& l) {
        l.coloringFirstStep = *step;
        l.currentEgg = *egg;
      });
    }
    level->OnNextButtonPressed();
  }
  // Taps on every pot and mold, a frame apart; none may be taken.
  void ExpectTapsIgnored(const char* when) {
    // The state is noted first and compared after the taps, so the check works whatever the test
    // did before. Five taps of two frames each and the wait make 10 + 78 = 88 frames. The wait is
    // needed because a dip started by mistake would splash only at frame 30 and colour the egg at
    // 39.
    const std::vector<int> pulsesBefore = pulses->Durations();
    const int pops = sounds->PlayCount("pop");
    const int splashes = sounds->PlayCount("splash");
    const bool upperOn = upper->attachedToEgg, bottomOn = bottom->attachedToEgg;
    const auto top = Slot(0), low = Slot(1);
    for (GameObject* target : {pots[0], pots[1], pots[2], &upper->gameObject(), &bottom->gameObject()}) {
      Tap(*target);
      Frames(1);
    }
    Frames(kDipEnd);
    EXPECT_FALSE(step->isPlaying) << when;
    EXPECT_EQ(pulses->Durations(), pulsesBefore) << when;
    EXPECT_EQ(sounds->PlayCount("pop"), pops) << when;
    EXPECT_EQ(sounds->PlayCount("splash"), splashes) << when;
    EXPECT_EQ(upper->attachedToEgg, upperOn) << when;
    EXPECT_EQ(bottom->attachedToEgg, bottomOn) << when;
    EXPECT_EQ(Slot(0), top) << when;
    EXPECT_EQ(Slot(1), low) << when;
  }
  LevelManager* level = nullptr;
};

TEST_P(ColoringAfterCloseTest, DipStartedJustBeforeNextFinishesButLeavesTheInputOff) {
  Open();
  FirstDipAndMoldSetIn(2);
  TapAndRun(*pots[0], 6);
  Close();  // 0.1 s into the dip: the close (1 s) ends before the dip (1.3 s)
  // Set as soon as the step is closed, while the dip is still running. The dip ends on its frame
  // 78, after the close has ended on frame 66, so the input has to stay off beyond the close
  // itself.
  EXPECT_TRUE(step->stepStopped);
  Frames(kDipEnd - 6);
  EXPECT_EQ(Slot(0), red) << "the dip still coloured the egg";
  EXPECT_EQ(Slot(1), red);
  // One for the opening dip and one for this dip, whose splash comes on frame 30, that is 24
  // frames after the close began.
  EXPECT_EQ(sounds->PlayCount("splash"), 2);
  EXPECT_FALSE(step->isPlaying) << "the dip's end does not switch the input back on";
  const Vec3 at = egg->transform().position();
  EXPECT_NEAR(at.x, 0, 1e-3);
  EXPECT_NEAR(at.y, 4, 1e-3) << "the egg stays where the close sent it, not back at the pots";
  EXPECT_NEAR(at.z, -10, 1e-3);
  ExpectTapsIgnored("after the late dip");
}

TEST_P(ColoringAfterCloseTest, MoldMoveRunningAtNextFinishesButLeavesTheInputOff) {
  Open();
  FirstDipAndMoldSetIn();
  TapAndRun(*upper, 6);
  Close();
  Frames(kMoldMoveEnd - 6);
  EXPECT_TRUE(upper->attachedToEgg) << "the move went through";
  EXPECT_FALSE(step->isPlaying) << "the move's end does not switch the input back on";
  // Still inside the close (0.65 s for the mold, then 1 s): the gap the flag closes.
  Frames(2);
  ExpectTapsIgnored("during the close");
  // 24 + 2 + 88 = 114 frames have now passed since Close, more than the 99 that a close with one
  // mold takes. The first call made its taps between frames 27 and 35, well inside it.
  ExpectTapsIgnored("after the close");
}

TEST_P(ColoringAfterCloseTest, ClosedStepTakesNoTapsInTheSprayStage) {
  Open();
  FirstDipAndMoldSetIn();
  Close();
  // 2 s, longer than both the 60 frames of a close without molds and the 75 of the sets' slide, so
  // nothing of the close is still running.
  Frames(120);
  ExpectTapsIgnored("in the spray stage");
}

INSTANTIATE_TEST_SUITE_P(Closers, ColoringAfterCloseTest,
                         ::testing::Values(Closer::stopStepPlaying, Closer::nextButton),
                         [](const ::testing::TestParamInfo<Closer>& p) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so the text from PrintTo, with its spaces and apostrophe,
                           // could not be used here.
                           return std::string(p.param == Closer::stopStepPlaying ? "StopStepPlaying" : "NextButton");
                         });

// --- The tutorial hand ----------------------------------------------------------------------

TEST_F(ColoringStepTest, HintLevelLeadsTheHandFromPotOneToTheMoldSet) {
  Open(true);
  EXPECT_TRUE(step->isPlaying);
  ASSERT_TRUE(HandShown()) << "on colour container 1 at the start";
  Vec3 potOne = camera->WorldToScreenPoint(PotAt(1));
  EXPECT_NEAR(HandAt().x, potOne.x, 1e-2f);
  EXPECT_NEAR(HandAt().y, potOne.y, 1e-2f);

  // The hand points at pot 1 but the tap goes to pot 0: a tap on another pot ends the hint too.
  Tap(*pots[0]);
  EXPECT_FALSE(HandShown()) << "stopped at the first pot tap";
  Frames(kMoldSetIn - 1);
  EXPECT_FALSE(HandShown());
  Frames(1);
  EXPECT_TRUE(HandShown()) << "next to the mold set once it has arrived";
  // The set has arrived at (0, 6, 0), so the hand belongs over (-1.5, 6, 0). Both sides are
  // compared as screen points, in pixels, which is why the tolerance is wider than for world
  // positions.
  Vec3 besideMolds = camera->WorldToScreenPoint(moldSet->transform().position() - Vec3{1.5f, 0, 0});
  EXPECT_NEAR(HandAt().x, besideMolds.x, 1e-2f);
  EXPECT_NEAR(HandAt().y, besideMolds.y, 1e-2f);

  Tap(*upper);
  Frames(kMoldMoveEnd - 1);
  EXPECT_TRUE(HandShown()) << "during the first mold move";
  Frames(1);
  EXPECT_FALSE(HandShown()) << "stopped at the end of the first mold move";
}

TEST_F(ColoringStepTest, OtherLevelsLeaveTheHandAlone) {
  Open(false);
  TapAndRun(*pots[0], kMoldSetIn + 1);
  TapAndRun(*upper, kMoldMoveEnd + 1);
  EXPECT_FALSE(HandShown());
  EXPECT_FALSE(hand->rotine) << "no hint was ever started";
}

// --- Without the managers ---------------------------------------------------------------------

class ColoringStepBareTest : public ColoringStepTest {
 protected:
  // nextButton, hand, handPicture and pool stay null here, so tests of this suite must not use
  // HandShown or HandAt.
  ColoringStepBareTest() : ColoringStepTest(false) {}
};

// Opened with the hint on so that the missing hand is asked for as well. Each absent manager has
// to leave its own log message, while the dip, the colour and the mold move go through as usual.
TEST_F(ColoringStepBareTest, WithoutAudioHudPoolHandOrGameManagerTheStepStillDipsAndMovesMolds) {
  Open(true);
  TapAndRun(*pots[0], kMoldSetIn + 1);
  EXPECT_TRUE(step->isPlaying);
  EXPECT_EQ(Slot(0), red);
  EXPECT_TRUE(step->nextButtonActivated) << "the once-only flag still flips";
  TapAndRun(*upper, kMoldMoveEnd + 1);
  EXPECT_TRUE(upper->attachedToEgg);
  EXPECT_TRUE(step->isPlaying);
  EXPECT_TRUE(log.ContainsFragment("no object pool"));
  EXPECT_TRUE(log.ContainsFragment("no UIManager"));
  EXPECT_TRUE(log.ContainsFragment("no audio manager"));
  EXPECT_TRUE(log.ContainsFragment("no GameManager"));
  EXPECT_TRUE(log.ContainsFragment("no tutorial hand"));
}

TEST_F(ColoringStepTest, PotWithoutAMaterialIsLoggedAndIgnored) {
  // Cleared before the tap. The pot is then refused before anything has changed: the input stays
  // on, inContaner keeps its starting value and there is no pulse.
  pots[0]->GetComponent<ColorContainer>()->returnMat = nullptr;
  Open();
  Tap(*pots[0]);
  EXPECT_TRUE(step->isPlaying);
  EXPECT_TRUE(step->inContaner);
  EXPECT_TRUE(pulses->pulses().empty());
  EXPECT_TRUE(log.ContainsFragment("gives no material"));
  Frames(1);
  Tap(*pots[1]);
  EXPECT_FALSE(step->isPlaying) << "other pots still work";
}

}  // namespace
}  // namespace egg
