// The spray step through the real pointer path: the cover group's arrival and the tap window
// from 0.65 s, the covering and its timings, taps ignored while the covers close, the gun
// under the finger at castDistance and its turn, the 5 ms pulses, paint time adding up across
// strokes to the Next button, the close of the step (its order, the camera's turn, SafeWait)
// and the uncovering, the tutorial hand on hint levels, and missing managers.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound/audio_manager_main.h"
#include "game/decorating/air_prush.h"
#include "game/decorating/egg.h"
#include "game/decorating/mold_cover_holder.h"
#include "game/decorating/rotate.h"
#include "game/decorating/spray_second_step.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/recording/recording_audio_backend.h"
#include "platform/core/log.h"
#include "platform/haptics/vibration.h"
#include "platform/recording/scripted_input.h"
#include "platform/paint/paint_canvas.h"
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
#include "game/hud/swipe_hint_image.h"
#include "game/hud/ui_manager.h"
#include "support/step_scene.h"

namespace egg {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Frame counts. A tween of D seconds ends on the frame D after the one that started it, the
// frame on which a wait of D started with it ends. Opening: from the StartStepPlaying call
// (between frames).
constexpr int kTapsCount = 39;     // 0.65 s: isPlaying, the cover group sets off
constexpr int kCoverIn = 84;       // 1.4 s: its 0.75 s slide is over
constexpr int kCoverHint = 84;     // 1.4 s: the hand over the cover group
// Covering: from the frame that takes the tap.
constexpr int kFlipDone = 15;      // 0.25 s: the upper half's flip
constexpr int kUpperLanded = 48;   // 0.25 s + its 0.55 s jump
constexpr int kLowerLanded = 96;   // 0.6 s + the lower half's 1 s path
constexpr int kJoined = 96;        // 1.6 s: the group joins the egg, which rises
constexpr int kRaised = 135;       // + 0.65 s
constexpr int kCovered = 60;       // 1 s: moldCovered, the gun sets off
constexpr int kGunArrived = 99;    // + its 0.65 s slide
constexpr int kSprayReady = 105;   // 1.75 s: spraying
// Closing: from the StopStepPlaying call (between frames).
constexpr int kCameraTurned = 30;  // 0.5 s
constexpr int kEggSunkFrom = 24;   // 0.4 s: the egg sinks, the halves fly off
constexpr int kEggSunk = 48;       // + 0.4 s
constexpr int kGunOut = 60;        // 1 s
constexpr int kSafeWait = 63;      // 1.05 s
constexpr int kUncovered = 117;    // 0.4 s + 1.55 s: the group is switched off

constexpr int kCoverLayer = 8;

const Vec3 kCameraPosition{0, 7.5f, -20};
const Vec3 kEggStart{0, 4, -10};        // where the colouring step leaves the egg
const Vec3 kEggRaised{0, 7.5f, -7.5f};
const Vec3 kCoverStart{-3, 4, -10};
const Vec3 kGunStart{10, 7.5f, -12};
const Vec3 kGunIn{0, 7.5f, -12};        // 8 straight in front of the camera
const Vec3 kEggSprayAngle{0, 20, 0};    // resetRotationTo
constexpr Color kSprayColor{0.2f, 0.4f, 1, 1};

void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what, float eps = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << what;
  EXPECT_NEAR(actual.y, expected.y, eps) << what;
  EXPECT_NEAR(actual.z, expected.z, eps) << what;
}

// A 2 × 2 quad in the local x/y plane, facing -z (the camera), uv across it.
std::shared_ptr<Mesh> Quad() {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "quad";
  mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  mesh->subMeshes = {{0, 2, 1, 0, 3, 2}};
  mesh->RecalculateBounds();
  return mesh;
}

// The spray stage as the colouring step and the level builder leave it: the egg at its spray
// place under the level holder, with its holders, temporary copy and sprayed look; the cover
// group off to the left with two paintable halves on the cover layer; the gun off to the
// right, its nozzle turned half round so that its paint ray runs along +z into the scene.
// `withManagers` false leaves out the audio manager, the HUD and the hand.
class SprayStepTest : public test::StepSceneTest {
 protected:
  explicit SprayStepTest(bool withManagers = true) {
    camera = &MainCamera(kCameraPosition);

    levelHolder = &engine.CreateGameObject("LevelHolder");
    BuildEgg();
    BuildCover();
    BuildGun();
    if (withManagers) BuildManagers();

    step = &engine.CreateGameObject("Steps").AddComponent<SpraySecondStep>([&](SpraySecondStep& s) {
      s.containerLayer = 1 << kCoverLayer;
      s.sprayHolder = *gun;
      s.xyRanges = {-1.5f, 1.5f, 0, 0};
    });
    engine.Frame(kFrame);  // every Start has run: the step took the main camera, the egg its materials
    step->SetSprayMold(*holder, kSprayColor);
  }

  void BuildEgg() {
    GameObject& e = engine.CreateGameObject("Egg", &levelHolder->transform());
    e.transform().SetPosition(kEggStart);
    e.AddComponent<MeshRenderer>([](MeshRenderer& r) {
      r.SetSharedMaterials({std::make_shared<Material>("Top"), std::make_shared<Material>("Bottom")});
    });
    spinner = &e.AddComponent<Rotate>([](Rotate& r) {
      r.speed = 3;
      r.SetEnabled(false);
    });
    GameObject& upperSpray = engine.CreateGameObject("UpperHolderSpray", &e.transform());
    upperSpray.transform().SetLocalPosition({0, -0.8f, 0});
    GameObject& bottomSpray = engine.CreateGameObject("BottomHolderSpray", &e.transform());
    tempEgg = &engine.CreateGameObject("TempEgg", &e.transform());
    tempEgg->tag = "Player";
    tempEgg->AddComponent<MeshRenderer>();
    tempEgg->SetActive(false);
    sprayedLook = &engine.CreateGameObject("SprayedLook", &e.transform());
    sprayedLook->SetActive(false);
    egg = &e.AddComponent<Egg>([&](Egg& g) {
      g.upperHolderSpray = upperSpray;
      g.bottomHolderSpray = bottomSpray;
      g.tempEffect = *tempEgg;
      g.SparayEffect = *sprayedLook;
      g.resetRotationTo = kEggSprayAngle;
    });
  }

  GameObject& CoverHalf(const char* name, bool upper) {
    GameObject& g = engine.CreateGameObject(name, &cover->transform());
    g.transform().SetLocalPosition({0, upper ? 0.3f : -0.3f, 0});
    g.tag = "mold";
    g.layer = kCoverLayer;
    auto mesh = Quad();
    g.AddComponent<MeshFilter>([&](MeshFilter& f) { f.sharedMesh = mesh; });
    g.AddComponent<MeshRenderer>([](MeshRenderer& r) { r.SetSharedMaterials({std::make_shared<Material>("Cover")}); });
    g.AddComponent<BoxCollider>([upper](BoxCollider& b) {
      b.center = {0, upper ? 0.6f : -0.6f, 0};
      b.size = {1.9f, 1.2f, 0.3f};
    });
    g.AddComponent<PaintCanvas>([](PaintCanvas& c) {
      c.textureWidth = 64;
      c.textureHeight = 64;
    });
    return g;
  }

  void BuildCover() {
    cover = &engine.CreateGameObject("CoverMold", &levelHolder->transform());
    cover->transform().SetPosition(kCoverStart);
    upperPart = &CoverHalf("UpperPart", true);
    bottomPart = &CoverHalf("BottomPart", false);
    holder = &cover->AddComponent<MoldCoverHolder>([&](MoldCoverHolder& h) {
      h.upperPart = *upperPart;
      h.bottomPart = *bottomPart;
    });
  }

  void BuildGun() {
    GameObject& g = engine.CreateGameObject("SprayGun");
    g.transform().SetPosition(kGunStart);
    GameObject& nozzle = engine.CreateGameObject("Nozzle", &g.transform());
    nozzle.transform().SetLocalEulerAngles({0, 180, 0});
    GameObject& sprayObject = engine.CreateGameObject("Spray", &g.transform());
    particles = &sprayObject.AddComponent<ParticleSystem>([](ParticleSystem& p) { p.main.playOnAwake = false; });
    AudioSource& hiss = g.AddComponent<AudioSource>([](AudioSource& s) {
      s.clip = AudioClip::Create("hiss", 1.0f);
      s.loop = true;
      s.playOnAwake = false;
    });
    gun = &g.AddComponent<AirPrush>([&](AirPrush& a) {
      a.paintParticles = *particles;
      a.castPoint = nozzle;
      a.paintSound = hiss;
      a.brush.radius = 0.25f;
    });
  }

  void BuildManagers() {
    AudioManager({"pop"});

    Transform& canvas = UiCanvas();
    GameObject& next = NextButton(canvas);
    nextButton = &next;
    engine.CreateGameObject("UIManager").AddComponent<UIManager>([&](UIManager& m) { m.nextButton = next; });
    hand = &Hand(canvas, handPicture);
  }

  // --- Driving ---
  void Open(bool hint = false) { step->StartStepPlaying(*egg, hint); }
  void Frames(int n) { engine.RunFrames(n, kFrame); }
  Vec3 OnScreen(Vec3 world) const { return camera->WorldToScreenPoint(world); }
  Vec3 UpperBox() const { return upperPart->transform().TransformPoint({0, 0.6f, 0}); }
  // A press for one frame (judged in that frame's Update); the release reaches the game in
  // the next frame.
  void TapAt(Vec3 world) {
    Vec3 at = OnScreen(world);
    input->Press(at.x, at.y);
    engine.Frame(kFrame);
    input->Release();
  }
  void TapCover() { TapAt(UpperBox()); }
  // Opened, the cover group in place, the covering tap taken and spraying ready, with the
  // egg at its raised place; frames are counted from the tap.
  void OpenAndCover(bool hint = false) {
    Open(hint);
    Frames(kCoverIn);
    TapCover();
    Frames(kRaised);
    ASSERT_TRUE(step->isPlaying);
    ASSERT_TRUE(step->moldCovered);
  }
  // The finger goes down over world point `world` (the gun's world point is where that ray
  // is castDistance deep) and stays down for `frames` frames, the press frame included.
  void HoldAt(Vec3 world, int frames) {
    Vec3 at = OnScreen(world);
    input->Press(at.x, at.y);
    Frames(frames);
  }
  void Lift() {
    input->Release();
    engine.Frame(kFrame);
  }
  // Where the finger must be for the gun to stand at `gunPoint` (castDistance deep).
  Vec3 FingerFor(Vec3 gunPoint) const { return OnScreen(gunPoint); }
  // On the upper half, just above the egg's centre, seen from the camera.
  Vec3 CoverAim() const { return kEggRaised + Vec3{0, 0.4f, 0}; }

  Vec3 HandAt() const { return hand->myrect->transform().position(); }
  bool HandShown() const { return handPicture->gameObject().activeSelf(); }

  Camera* camera = nullptr;
  GameObject* levelHolder = nullptr;
  Egg* egg = nullptr;
  Rotate* spinner = nullptr;
  GameObject* tempEgg = nullptr;
  GameObject* sprayedLook = nullptr;
  GameObject* cover = nullptr;
  GameObject* upperPart = nullptr;
  GameObject* bottomPart = nullptr;
  MoldCoverHolder* holder = nullptr;
  ParticleSystem* particles = nullptr;
  AirPrush* gun = nullptr;
  GameObject* nextButton = nullptr;
  SwipeHintImage* hand = nullptr;
  Image* handPicture = nullptr;
  SpraySecondStep* step = nullptr;
};

// --- Opening --------------------------------------------------------------------------------

TEST_F(SprayStepTest, SetSprayMoldHandsTheColourToTheGunsBrushAndParticles) {
  EXPECT_EQ(step->moldCoverHolder.get(), holder);
  EXPECT_EQ(gun->brush.color, kSprayColor);
  EXPECT_EQ(particles->main.startColor, kSprayColor);
}

TEST_F(SprayStepTest, OpeningTurnsTheEggAndSlidesTheCoverInFromZeroPointSixFiveSeconds) {
  egg->transform().SetLocalEulerAngles({0, 90, 0});
  Open();
  EXPECT_FALSE(step->isPlaying);
  Frames(30);
  EXPECT_LT(Angle(egg->transform().localRotation(), Quat::Euler(kEggSprayAngle)), 1e-2f)
      << "the egg turned to its spray angle over 0.5 s";
  Frames(kTapsCount - 1 - 30);
  EXPECT_FALSE(step->isPlaying) << "one frame before 0.65 s";
  ExpectNear(cover->transform().position(), kCoverStart, "the cover group has not moved yet");
  Frames(1);
  EXPECT_TRUE(step->isPlaying);
  ExpectNear(cover->transform().position(), kCoverStart, "the slide starts from here");
  Frames(1);
  EXPECT_GT(cover->transform().position().x, kCoverStart.x) << "on its way";
  Frames(kCoverIn - 2 - kTapsCount);
  EXPECT_GT(std::fabs(cover->transform().position().x + 1.25f), 1e-5f);
  Frames(1);
  ExpectNear(cover->transform().position(), {-1.25f, kCoverStart.y, kCoverStart.z}, "in place beside the egg");
  EXPECT_FALSE(step->moldCovered);
}

struct WindowCase {
  const char* name;
  int framesBeforeTap;  // frames run after opening; the tap lands in the next one
  bool taken;
};

class SprayStepWindowTest : public SprayStepTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(SprayStepWindowTest, TheCoverTapCountsFromZeroPointSixFiveSecondsWhereverTheGroupIsOnItsWay) {
  const WindowCase& c = GetParam();
  Open();
  Frames(c.framesBeforeTap);
  TapCover();
  Frames(kFlipDone);
  EXPECT_EQ(pulses->Durations(), c.taken ? std::vector<int>{25} : std::vector<int>{});
  EXPECT_EQ(sounds->PlayCount("pop"), c.taken ? 1 : 0);
  EXPECT_EQ(step->isPlaying, !c.taken) << "a taken tap switches the input off for the covering";
  const bool flipped = Angle(upperPart->transform().localRotation(), Quat::Euler(0, 0, 40)) < 1e-2f;
  EXPECT_EQ(flipped, c.taken) << "the upper half tipped open";
}

INSTANTIATE_TEST_SUITE_P(Window, SprayStepWindowTest,
                         ::testing::Values(WindowCase{"OneFrameBeforeIsIgnored", kTapsCount - 1, false},
                                           WindowCase{"FirstFrameIsTaken", kTapsCount, true}),
                         [](const ::testing::TestParamInfo<WindowCase>& p) { return std::string(p.param.name); });

TEST_F(SprayStepTest, TapsBeforeTheStepOpensOrOffTheCoverLayerDoNothing) {
  TapCover();
  Frames(kTapsCount + 5);
  Open();
  Frames(kCoverIn);
  GameObject& other = engine.CreateGameObject("Decoration");
  other.transform().SetPosition({1.5f, 4, -10});
  other.layer = 9;
  other.AddComponent<BoxCollider>();
  TapAt(other.transform().position());
  TapAt({1.5f, 6, -10});  // on nothing at all
  Frames(kCovered + 1);
  EXPECT_TRUE(pulses->Durations().empty());
  EXPECT_EQ(sounds->PlayCount("pop"), 0);
  EXPECT_TRUE(step->isPlaying);
  EXPECT_FALSE(step->moldCovered);
}

// --- Covering -------------------------------------------------------------------------------

TEST_F(SprayStepTest, CoveringSetsMoldCoveredAfterOneSecondAndSpraysAfterOnePointSevenFive) {
  Open();
  Frames(kCoverIn);
  TapCover();
  EXPECT_FALSE(step->isPlaying);
  Frames(kCovered - 1);
  EXPECT_FALSE(step->moldCovered) << "one frame before 1 s";
  ExpectNear(gun->transform().position(), kGunStart, "the gun waits");
  Frames(1);
  EXPECT_TRUE(step->moldCovered);
  ExpectNear(gun->transform().position(), kGunStart, "the gun's slide starts from here");
  Frames(1);
  EXPECT_LT(gun->transform().position().x, kGunStart.x) << "the gun sets off";
  Frames(kGunArrived - 2 - kCovered);
  EXPECT_GT(gun->transform().position().x, 1e-4f);
  Frames(1);
  ExpectNear(gun->transform().position(), kGunIn, "the gun in front of the egg after 0.65 s");
  Frames(kSprayReady - 1 - kGunArrived);
  EXPECT_FALSE(step->isPlaying) << "one frame before 1.75 s";
  EXPECT_FALSE(tempEgg->activeSelf());
  EXPECT_FALSE(spinner->enabled());
  Frames(1);
  EXPECT_TRUE(step->isPlaying);
  EXPECT_TRUE(tempEgg->activeSelf()) << "the temporary copy shows the dipped colours";
  EXPECT_TRUE(spinner->enabled()) << "the egg spins";
  EXPECT_FLOAT_EQ(step->castDistance, Distance(kCameraPosition, kGunIn));
  EXPECT_FALSE(gun->startPainting) << "nothing sprays before the finger goes down";
}

TEST_F(SprayStepTest, CoverHalvesCloseAroundTheEggInOnePointSixSecondsThenTheEggRises) {
  Open();
  Frames(kCoverIn);
  const Vec3 bottomStart = bottomPart->transform().position();
  TapCover();
  Frames(kFlipDone);
  Transform& upper = upperPart->transform();
  ExpectNear(upper.localPosition(), {-0.62f, 1.33f, 0}, "the upper half tipped open");
  EXPECT_LT(Angle(upper.localRotation(), Quat::Euler(0, 0, 40)), 1e-2f);
  ExpectNear(bottomPart->transform().position(), bottomStart, "the lower half waits");

  Frames(kUpperLanded - kFlipDone);
  ExpectNear(upper.position(), kEggStart, "on the egg: 0.8 above its upper spray holder");
  EXPECT_LT(Angle(upper.localRotation(), Quat::Identity()), 1e-2f) << "closed again";
  EXPECT_EQ(cover->transform().parent(), &levelHolder->transform());

  Frames(kLowerLanded - 1 - kUpperLanded);
  EXPECT_GT(Distance(bottomPart->transform().position(), kEggStart), 1e-4f) << "the lower half a frame away";
  EXPECT_EQ(cover->transform().parent(), &levelHolder->transform()) << "one frame before 1.6 s";
  Frames(1);
  ExpectNear(bottomPart->transform().position(), kEggStart, "the lower half at the bottom spray holder");
  EXPECT_EQ(cover->transform().parent(), &egg->transform()) << "the group joins the egg";
  ExpectNear(upper.position(), egg->transform().position(), "riding on the egg, which sets off in the same frame");

  Frames(kRaised - 1 - kJoined);
  EXPECT_GT(Distance(egg->transform().position(), kEggRaised), 1e-4f);
  Frames(1);
  ExpectNear(egg->transform().position(), kEggRaised, "risen to the spray place after 0.65 s");
  ExpectNear(upper.position(), kEggRaised, "the halves rise with it");
  ExpectNear(bottomPart->transform().position(), kEggRaised, "");
}

TEST_F(SprayStepTest, TapsAndPressesDuringTheCoveringAreIgnored) {
  Open();
  Frames(kCoverIn);
  TapCover();
  for (int i = 0; i < 4; ++i) {
    Frames(20);
    TapCover();
  }
  Frames(kSprayReady - 1 - 4 * 21);
  EXPECT_EQ(pulses->Durations(), std::vector<int>{25}) << "one covering, no spray pulses";
  EXPECT_EQ(sounds->PlayCount("pop"), 1);
  EXPECT_FALSE(gun->startPainting);
  EXPECT_EQ(gun->currentPainttime, 0);
}

// --- Spraying -------------------------------------------------------------------------------

struct YawCase {
  const char* name;
  float x;    // world x the gun is sent to
  float yaw;  // degrees
};

class SprayStepYawTest : public SprayStepTest, public ::testing::WithParamInterface<YawCase> {};

TEST_P(SprayStepYawTest, TheGunStandsUnderTheFingerAndTurnsWithItsWorldX) {
  const YawCase& c = GetParam();
  OpenAndCover();
  const Vec3 target{c.x, 7.9f, kGunIn.z};
  const Vec3 finger = FingerFor(target);
  input->Press(finger.x, finger.y);
  engine.Frame(kFrame);
  ExpectNear(step->newPos, camera->ScreenToWorldPoint({finger.x, finger.y, step->castDistance}), "newPos");
  ExpectNear(gun->transform().position(), target, "at the finger's world point, castDistance deep", 1e-3f);
  EXPECT_LT(Angle(gun->transform().rotation(), Quat::Euler(24, c.yaw, -7)), 0.05f)
      << "yaw " << gun->transform().eulerAngles().y;
}

INSTANTIATE_TEST_SUITE_P(Yaws, SprayStepYawTest,
                         ::testing::Values(YawCase{"AtRangeStart", -1.5f, 75}, YawCase{"AtRangeEnd", 1.5f, 32},
                                           YawCase{"Midway", 0, 53.5f}, YawCase{"ThreeQuarters", 0.75f, 42.75f},
                                           YawCase{"ClampedBeforeTheRange", -3, 75},
                                           YawCase{"ClampedBeyondTheRange", 3, 32}),
                         [](const ::testing::TestParamInfo<YawCase>& p) { return std::string(p.param.name); });

TEST_F(SprayStepTest, AReversedRangeTurnsTheGunTheOtherWay) {
  // The scene may give the range from high x to low (world +x is the screen's left there).
  step->xyRanges = {1.5f, -1.5f, 0, 0};
  OpenAndCover();
  for (auto [x, yaw] : {std::pair{1.5f, 75.0f}, std::pair{-1.5f, 32.0f}, std::pair{-0.75f, 42.75f}}) {
    const Vec3 finger = FingerFor({x, 7.9f, kGunIn.z});
    if (input->isDown()) {
      input->MoveTo(finger.x, finger.y);
    } else {
      input->Press(finger.x, finger.y);
    }
    engine.Frame(kFrame);
    EXPECT_LT(Angle(gun->transform().rotation(), Quat::Euler(24, yaw, -7)), 0.05f) << "at x " << x;
  }
  Lift();
}

TEST_F(SprayStepTest, TheGunFollowsTheHeldFingerAndKeepsItsDepth) {
  OpenAndCover();
  HoldAt(CoverAim(), 1);
  for (Vec3 target : {Vec3{-1, 7, kGunIn.z}, Vec3{0.5f, 8.2f, kGunIn.z}, Vec3{1.2f, 7.6f, kGunIn.z}}) {
    const Vec3 finger = FingerFor(target);
    input->MoveTo(finger.x, finger.y);
    engine.Frame(kFrame);
    ExpectNear(gun->transform().position(), target, "following the finger", 1e-3f);
  }
  Lift();
  const Vec3 restingAt = gun->transform().position();
  const Vec3 finger = FingerFor({-1, 7, kGunIn.z});
  input->MoveTo(finger.x, finger.y);
  Frames(3);
  ExpectNear(gun->transform().position(), restingAt, "a lifted finger moves nothing");
}

TEST_F(SprayStepTest, EverySprayingFrameVibratesFiveMilliseconds) {
  OpenAndCover();
  pulses->Clear();
  HoldAt(CoverAim(), 10);
  EXPECT_TRUE(step->sprayStarted);
  EXPECT_TRUE(gun->startPainting);
  EXPECT_TRUE(particles->isEmitting()) << "the paint particles play while spraying";
  Lift();
  EXPECT_EQ(pulses->Durations(), std::vector<int>(10, 5)) << "the press frame and nine held ones; none on release";
  EXPECT_FALSE(step->sprayStarted);
  EXPECT_FALSE(gun->startPainting);
  EXPECT_FALSE(particles->isEmitting());
}

TEST_F(SprayStepTest, PaintTimeAddsUpAcrossStrokesAndTheNextButtonShowsAfterFourSeconds) {
  OpenAndCover();
  PaintCanvas& upperCanvas = *upperPart->GetComponent<PaintCanvas>();
  const uint64_t version = upperCanvas.texture()->version();

  HoldAt(CoverAim(), 120);
  Lift();
  EXPECT_NEAR(gun->currentPainttime, 2, 1e-4f) << "2 s on the cover";
  EXPECT_GT(upperCanvas.texture()->version(), version) << "the cover took paint";
  EXPECT_GT(upperCanvas.Coverage(kSprayColor, 0.02f), 0) << "in the spray colour";

  // Off the cover the gun sprays into nothing: no time counts.
  HoldAt({3.5f, 7.9f, -7.5f}, 60);
  Lift();
  EXPECT_NEAR(gun->currentPainttime, 2, 1e-4f) << "only paint that reaches the cover counts";
  Frames(60);

  // The gun updates before the step here (creation order), so in the press frame it still
  // casts from off the cover, where the last stroke left it: that frame counts nothing.
  HoldAt(CoverAim(), 120);
  EXPECT_FALSE(nextButton->activeSelf()) << "3.98 s of paint";
  Frames(2);  // 240 frames of 1/60 s add up to just under 4 s in single precision
  EXPECT_TRUE(nextButton->activeSelf()) << "4 s of paint in all";
  Lift();
}

// --- Closing --------------------------------------------------------------------------------

TEST_F(SprayStepTest, StopStepPlayingUncoversBeforeTheEggIsSetUprightAndStopsTheGun) {
  OpenAndCover();
  HoldAt(CoverAim(), 30);
  const Quat spun = egg->transform().rotation();
  ASSERT_GT(Angle(spun, Quat::Identity()), 1.0f);
  const Quat coverTurn = cover->transform().rotation();
  const Vec3 upperAt = upperPart->transform().position();
  pulses->Clear();

  step->StopStepPlaying();  // the finger is still down, as on the Next press
  EXPECT_FALSE(step->isPlaying);
  EXPECT_FALSE(step->sprayStarted);
  EXPECT_FALSE(gun->startPainting);
  EXPECT_FALSE(particles->isEmitting());
  EXPECT_TRUE(step->moldCovered) << "stays set";
  EXPECT_EQ(cover->transform().parent(), &levelHolder->transform()) << "the group left the egg for its parent";
  EXPECT_LT(Angle(cover->transform().rotation(), coverTurn), 1e-2f)
      << "it left before the egg was set upright, so it keeps the egg's turn";
  ExpectNear(upperPart->transform().position(), upperAt, "keeping its place");
  EXPECT_EQ(egg->transform().localRotation(), Quat::Identity());
  EXPECT_FALSE(spinner->enabled());
  EXPECT_FALSE(tempEgg->activeSelf()) << "the temporary copy off";
  EXPECT_TRUE(sprayedLook->activeSelf()) << "the sprayed look on";

  Frames(kCameraTurned - 1);
  EXPECT_GT(Angle(camera->transform().rotation(), Quat::Euler(8, 180, 0)), 1e-2f);
  EXPECT_TRUE(pulses->Durations().empty()) << "the held finger no longer sprays";
  Frames(1);
  EXPECT_LT(Angle(camera->transform().rotation(), Quat::Euler(8, 180, 0)), 1e-2f)
      << "turned for the decoration step in 0.5 s";
  Frames(kGunOut - 1 - kCameraTurned);
  EXPECT_LT(gun->transform().position().x, 10 - 1e-4f);
  Frames(1);
  EXPECT_FLOAT_EQ(gun->transform().position().x, 10) << "the gun left in 1 s";
  Lift();
  EXPECT_FALSE(step->isPlaying);
}

TEST_F(SprayStepTest, SafeWaitStopsTheGunOnceMoreOnePointZeroFiveSecondsAfterTheClose) {
  OpenAndCover();
  step->StopStepPlaying();
  gun->StartSpray();  // something set it off again after the close
  step->isPlaying = true;
  Frames(kSafeWait - 1);
  EXPECT_TRUE(gun->startPainting);
  EXPECT_TRUE(step->isPlaying);
  Frames(1);
  EXPECT_FALSE(gun->startPainting);
  EXPECT_FALSE(step->isPlaying);
}

TEST_F(SprayStepTest, LeaveEggAnimPartsTheHalvesThenSinksTheEggAndSendsThemOffInOnePointNineFiveSeconds) {
  OpenAndCover();
  const float eggY = egg->transform().position().y;
  const float upperLocalY = upperPart->transform().localPosition().y;
  const float bottomLocalY = bottomPart->transform().localPosition().y;
  step->StopStepPlaying();
  Frames(kEggSunkFrom - 1);
  EXPECT_GT(upperPart->transform().localPosition().y, upperLocalY + 1) << "the halves part";
  EXPECT_LT(bottomPart->transform().localPosition().y, bottomLocalY - 1);
  EXPECT_FLOAT_EQ(egg->transform().position().y, eggY) << "one frame before 0.4 s";
  const float upperX = upperPart->transform().position().x;
  const float bottomX = bottomPart->transform().position().x;

  Frames(kEggSunk - kEggSunkFrom);
  EXPECT_GT(egg->transform().position().y, eggY - 2.5f + 1e-4f);
  Frames(1);
  EXPECT_FLOAT_EQ(egg->transform().position().y, eggY - 2.5f) << "sunk 2.5 in 0.4 s";

  Frames(kUncovered - 1 - kEggSunk);
  EXPECT_TRUE(cover->activeSelf()) << "one frame before 1.95 s";
  EXPECT_GT(upperPart->transform().position().x, upperX + 9.9f) << "all but there";
  Frames(1);
  EXPECT_NEAR(upperPart->transform().position().x, upperX + 10, 1e-3f) << "10 to the right in 1.55 s";
  EXPECT_NEAR(bottomPart->transform().position().x, bottomX - 10, 1e-3f) << "10 to the left";
  EXPECT_FALSE(cover->activeSelf()) << "switched off as they arrive";
}

// --- The tutorial hand ----------------------------------------------------------------------

TEST_F(SprayStepTest, HintLevelShowsTheHandOnTheCoverThenTheSwipeUntilTheFirstPress) {
  Open(true);
  Frames(kCoverHint - 1);
  EXPECT_FALSE(HandShown());
  Frames(1);
  ASSERT_TRUE(HandShown()) << "over the cover group 1.4 s after opening";
  const Vec3 coverOnScreen = OnScreen(cover->transform().position());
  EXPECT_NEAR(HandAt().x, coverOnScreen.x, 1e-2f);
  EXPECT_NEAR(HandAt().y, coverOnScreen.y, 1e-2f);

  TapCover();
  EXPECT_FALSE(HandShown()) << "stopped by the covering tap";
  Frames(kSprayReady - 1);
  EXPECT_FALSE(HandShown());
  Frames(1);
  EXPECT_TRUE(HandShown()) << "the left-right swipe once spraying is ready";
  EXPECT_TRUE(hand->moveBetween);
  Frames(kRaised - kSprayReady);
  HoldAt(CoverAim(), 1);
  EXPECT_FALSE(HandShown()) << "stopped by the first press";
  Lift();
}

TEST_F(SprayStepTest, OtherLevelsLeaveTheHandAlone) {
  OpenAndCover(false);
  HoldAt(CoverAim(), 5);
  Lift();
  EXPECT_FALSE(HandShown());
  EXPECT_FALSE(hand->rotine) << "no hint was ever started";
}

// --- Without the managers or references ---------------------------------------------------------

class SprayStepBareTest : public SprayStepTest {
 protected:
  SprayStepBareTest() : SprayStepTest(false) {}
};

TEST_F(SprayStepBareTest, WithoutAudioHudOrHandTheStepStillCoversSpraysAndCloses) {
  OpenAndCover(true);
  HoldAt(CoverAim(), 300);
  Lift();
  EXPECT_GT(gun->currentPainttime, 4);
  step->StopStepPlaying();
  Frames(kUncovered);
  EXPECT_FALSE(cover->activeSelf());
  EXPECT_TRUE(log.ContainsFragment("no audio manager"));
  EXPECT_TRUE(log.ContainsFragment("no tutorial hand"));
  EXPECT_TRUE(log.ContainsFragment("no UIManager"));
}

TEST_F(SprayStepTest, WithoutAGunOrACoverGroupTheStepLogsAndGoesOn) {
  step->sprayHolder = nullptr;
  step->moldCoverHolder = nullptr;
  Open();
  Frames(kTapsCount);
  EXPECT_TRUE(step->isPlaying);
  TapCover();  // the halves' colliders are still there to hit
  Frames(kSprayReady);
  EXPECT_TRUE(step->moldCovered);
  EXPECT_TRUE(step->isPlaying);
  HoldAt(CoverAim(), 3);
  Lift();
  step->StopStepPlaying();
  Frames(kSafeWait);
  EXPECT_TRUE(log.ContainsFragment("moldCoverHolder is not set"));
  EXPECT_TRUE(log.ContainsFragment("nothing closes around the egg"));
  EXPECT_TRUE(log.ContainsFragment("sprayHolder is not set"));
  EXPECT_TRUE(log.ContainsFragment("nothing is uncovered"));
}

}  // namespace
}  // namespace egg
