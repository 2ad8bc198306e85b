// The spray gun and the paint particles: what the gun's paint ray counts and paints (only
// "mold" surfaces it reaches, in the brush colour, at the hit), the paint time adding up
// across strokes to the Next button, switching the spray on and off, the particles painting
// "Player" surfaces where they land, and the finger painter.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/decorating/air_prush.h"
#include "game/decorating/egg_painter_mouse.h"
#include "game/decorating/particles_paint.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/recording/recording_audio_backend.h"
#include "platform/core/log.h"
#include "platform/recording/scripted_input.h"
#include "platform/paint/paint_canvas.h"
#include "platform/camera/camera.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/particles/particles.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"
#include "platform/scene/transform.h"
#include "game/hud/ui_manager.h"
#include "support/step_scene.h"

namespace egg {
namespace {

// A binary-exact frame: paint times summed frame by frame then land exactly on whole
// seconds (1/60 s sums to just under 4 s after 240 frames in single precision).
constexpr double kFrame = 1.0 / 64.0;
// Must stay the reciprocal of kFrame: the tests use it to turn seconds into frame counts, so
// kFramesPerSecond / 2 is 32 frames, or 0.5 s.
constexpr int kFramesPerSecond = 64;

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr int kCoverLayer = 8;

// The tolerance lies between one and two 8-bit colour steps: a channel off by 1/255 passes, one
// off by 2/255 fails. Alpha is not compared.
bool SameColour(Color a, Color b) {
  const float eps = 1.5f / 255;
  return std::abs(a.r - b.r) <= eps && std::abs(a.g - b.g) <= eps && std::abs(a.b - b.b) <= eps;
}

// A 2 × 2 quad in the local x/y plane, facing -z, with uv = ((x + 1) / 2, (y + 1) / 2).
std::shared_ptr<Mesh> Quad() {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "quad";
  mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Seen from -z with x to the right, both triangles run clockwise (bottom left, top right, bottom
  // right for the first). That order makes the quad face the gun, so keep it when changing
  // vertices.
  mesh->subMeshes = {{0, 2, 1, 0, 3, 2}};
  mesh->RecalculateBounds();
  return mesh;
}

// The texel under texture coordinate (u, v).
Color Texel(PaintCanvas& canvas, float u, float v) {
  auto t = canvas.texture();
  // The cast truncates: on a 64-texel canvas u 0.75 reads column 48 and v 0.9 reads row 57. Keep u
  // and v below 1, because 1 gives index 64, one past the last texel.
  return t->GetPixel(static_cast<int>(u * static_cast<float>(t->width())),
                     static_cast<int>(v * static_cast<float>(t->height())));
}

// A paintable 2 × 2 quad at `position` facing the gun (-z), on `layer`, with a thin box
// collider (its front face 0.05 before the quad) or the quad's own mesh as collider.
GameObject& Surface(Engine& engine, const std::string& name, Vec3 position, const char* tag, bool withCanvas,
                    int layer = kCoverLayer, bool meshCollider = false) {
  GameObject& g = engine.CreateGameObject(name);
  g.transform().SetPosition(position);
  g.tag = tag;
  g.layer = layer;
  auto mesh = Quad();
  // The lambdas here capture the local mesh by reference, so they have to run before Surface
  // returns. The filter and the optional mesh collider use the same mesh.
  g.AddComponent<MeshFilter>([&](MeshFilter& f) { f.sharedMesh = mesh; });
  g.AddComponent<MeshRenderer>([](MeshRenderer& r) { r.SetSharedMaterials({std::make_shared<Material>("Plastic")}); });
  if (meshCollider) {
    g.AddComponent<MeshCollider>([&](MeshCollider& c) { c.sharedMesh = mesh; });
  } else {
    g.AddComponent<BoxCollider>([](BoxCollider& b) { b.size = {2, 2, 0.1f}; });
  }
  // Without a canvas GetComponent<PaintCanvas>() yields null, so callers that pass false must not
  // dereference it.
  if (withCanvas) {
    g.AddComponent<PaintCanvas>([](PaintCanvas& c) {
      c.textureWidth = 64;
      c.textureHeight = 64;
    });
  }
  return g;
}

// --- The gun ------------------------------------------------------------------------------

// The gun 5 units in front of a cover half, its nozzle turned half round on it so that the
// paint ray runs along world +z into the cover; a HUD with a hidden Next button.
class AirPrushTest : public test::StepSceneTest {
 protected:
  AirPrushTest() {

    nextButton = &engine.CreateGameObject("NextButton");
    nextButton->SetActive(false);
    engine.CreateGameObject("UIManager").AddComponent<UIManager>([&](UIManager& m) { m.nextButton = *nextButton; });

    cover = &Surface(engine, "UpperPart", {0, 0, 0}, "mold", true);

    GameObject& gunObject = engine.CreateGameObject("SprayGun");
    gunObject.transform().SetPosition({0.5f, 0, -5});
    GameObject& nozzle = engine.CreateGameObject("Nozzle", &gunObject.transform());
    nozzle.transform().SetLocalEulerAngles({0, 180, 0});
    GameObject& sprayObject = engine.CreateGameObject("Spray", &gunObject.transform());
    particles = &sprayObject.AddComponent<ParticleSystem>([](ParticleSystem& p) {
      p.main.playOnAwake = false;
      p.shape.shapeType = ParticleShapeType::forward;
    });
    GameObject& soundObject = engine.CreateGameObject("Hiss", &gunObject.transform());
    sound = &soundObject.AddComponent<AudioSource>([](AudioSource& s) {
      s.clip = AudioClip::Create("hiss", 1.0f);
      s.loop = true;
      s.playOnAwake = false;
    });
    gun = &gunObject.AddComponent<AirPrush>([&](AirPrush& a) {
      a.paintParticles = *particles;
      a.castPoint = nozzle;
      a.paintSound = *sound;
      a.brush.radius = 0.2f;
      a.brush.color = kRed;
    });
    engine.Frame(kFrame);
  }

  PaintCanvas& CoverCanvas() const { return *cover->GetComponent<PaintCanvas>(); }
  void Frames(int n) { engine.RunFrames(n, kFrame); }
  // Time is counted per frame, so a stroke of n frames on a mold surface adds exactly n / 64 s;
  // Stroke(32) adds 0.5 s. The gun is off again on return, so strokes can be chained.
  void Stroke(int frames) {
    gun->StartSpray();
    Frames(frames);
    gun->StopSpray();
  }

  GameObject* nextButton = nullptr;
  GameObject* cover = nullptr;
  ParticleSystem* particles = nullptr;
  AudioSource* sound = nullptr;
  AirPrush* gun = nullptr;
};

TEST_F(AirPrushTest, WhileOffNothingIsCastCountedOrPainted) {
  // An unchanged version stands for no paint anywhere on the texture, which sampling a few texels
  // could not show.
  const uint64_t version = CoverCanvas().texture()->version();
  Frames(kFramesPerSecond);
  EXPECT_EQ(gun->currentPainttime, 0);
  EXPECT_EQ(gun->hit.collider, nullptr) << "no ray was cast";
  EXPECT_EQ(CoverCanvas().texture()->version(), version);
  gun->StartSpray();
  gun->StopSpray();
  Frames(kFramesPerSecond);
  EXPECT_EQ(gun->currentPainttime, 0) << "stopped before any frame ran";
}

TEST_F(AirPrushTest, SprayingTheCoverCountsFrameTimeAndPaintsItInTheBrushColourAtTheHit) {
  // Replaces the red set by the fixture, so a blue texel proves that the brush colour is taken
  // from this call.
  gun->ChangebrushColor({0, 0, 1, 1});
  gun->StartSpray();
  Frames(1);
  EXPECT_FLOAT_EQ(gun->currentPainttime, 1.0f / kFramesPerSecond);
  EXPECT_EQ(gun->hit.collider, cover->GetComponent<BoxCollider>());
  EXPECT_EQ(gun->paintCanvas.get(), &CoverCanvas());
  // The ray runs along +z from x 0.5: the nearest surface point is uv (0.75, 0.5).
  EXPECT_TRUE(SameColour(Texel(CoverCanvas(), 0.75f, 0.5f), {0, 0, 1, 1}));
  // u 0.25 is x -0.5, a whole unit from the hit at x 0.5. The next check looks along the other
  // axis: v 0.9 is y 0.8, with the hit at y 0.
  EXPECT_TRUE(SameColour(Texel(CoverCanvas(), 0.25f, 0.5f), kWhite)) << "only around the hit";
  EXPECT_TRUE(SameColour(Texel(CoverCanvas(), 0.75f, 0.9f), kWhite));
}

TEST_F(AirPrushTest, TheRayKeepsItsWorldDirectionWhateverTheGunsTurn) {
  // Turned 60 degrees, the nozzle points off to the side, where a second cover waits; the
  // ray still goes straight on into the first.
  gun->transform().SetEulerAngles({0, 60, 0});
  // Forward at 60 degrees is about (0.87, 0, 0.5), so the second cover stands near (3.96, 0, -3),
  // well clear of the straight ray at x 0.5.
  const Vec3 asideAt = gun->transform().position() + gun->transform().forward() * 4;
  GameObject& aside = Surface(engine, "Aside", asideAt, "mold", true);
  // Turned square to the gun, so a ray that did follow the gun's turn would meet this cover at its
  // centre.
  aside.transform().SetRotation(gun->transform().rotation());
  const uint64_t asideVersion = aside.GetComponent<PaintCanvas>()->texture()->version();
  Stroke(1);
  EXPECT_EQ(gun->hit.collider, cover->GetComponent<BoxCollider>());
  EXPECT_TRUE(SameColour(Texel(CoverCanvas(), 0.75f, 0.5f), kRed));
  EXPECT_EQ(aside.GetComponent<PaintCanvas>()->texture()->version(), asideVersion);
}

// Counting and painting are separate expectations: the mold tag alone earns paint time, while a
// change of texture also needs a canvas on the target.
struct TargetCase {
  const char* name;
  const char* tag;
  int layer;
  bool canvas;
  // Also true when the time is earned by the cover behind, as happens when the target's layer is
  // ignored.
  bool counts;   // paint time grows
  bool painted;  // the target's texture changes
};

// gtest builds test names from this, so each case name must be unique and hold only letters,
// digits or underscores.
std::string TargetName(const ::testing::TestParamInfo<TargetCase>& p) { return p.param.name; }

class AirPrushTargetTest : public AirPrushTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(AirPrushTargetTest, OnlyMoldSurfacesTheRayReachesCount) {
  const TargetCase& c = GetParam();
  // Stands before the cover, so the ray meets it first unless its layer is ignored.
  GameObject& target = Surface(engine, "Target", {0, 0, -2}, c.tag, c.canvas, c.layer);
  const uint64_t coverVersion = CoverCanvas().texture()->version();
  // The 0 is only a filler for targets without a canvas; the comparison below is skipped for them.
  const uint64_t targetVersion = c.canvas ? target.GetComponent<PaintCanvas>()->texture()->version() : 0;
  Stroke(kFramesPerSecond / 2);
  EXPECT_FLOAT_EQ(gun->currentPainttime, c.counts ? 0.5f : 0.0f);
  if (c.canvas) {
    EXPECT_EQ(target.GetComponent<PaintCanvas>()->texture()->version() != targetVersion, c.painted);
  }
  // A blocking target shields the cover even when it counts nothing itself, so the cover may
  // change only when the ray passes through the ignored layer.
  const bool reachesCover = c.layer == kIgnoreRaycastLayer;
  EXPECT_EQ(CoverCanvas().texture()->version() != coverVersion, reachesCover) << "the cover behind";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, AirPrushTargetTest,
    ::testing::Values(TargetCase{"MoldWithCanvas", "mold", kCoverLayer, true, true, true},
                      TargetCase{"MoldWithoutCanvasStillCounts", "mold", kCoverLayer, false, true, false},
                      TargetCase{"UntaggedBlocksAndCountsNothing", "Untagged", kCoverLayer, true, false, false},
                      TargetCase{"PlayerIsNotForTheGun", "Player", kCoverLayer, true, false, false},
                      TargetCase{"IgnoredLayerLetsTheRayThroughToTheCover", "Untagged", kIgnoreRaycastLayer, true,
                                 true, false}),
    TargetName);

TEST_F(AirPrushTest, NothingInTheWayCountsNothing) {
  // The cover spans x -1 to 1, so a ray at x 5 passes well beside it.
  gun->transform().SetPosition({5, 0, -5});
  Stroke(kFramesPerSecond);
  EXPECT_EQ(gun->currentPainttime, 0);
  EXPECT_FALSE(nextButton->activeSelf());
}

TEST_F(AirPrushTest, StrokesAddUpAndTheNextButtonShowsAtFourSecondsOfPaint) {
  Stroke(2 * kFramesPerSecond);
  EXPECT_FLOAT_EQ(gun->currentPainttime, 2);
  Frames(kFramesPerSecond);
  EXPECT_FLOAT_EQ(gun->currentPainttime, 2) << "nothing counts between strokes";
  // 128 + 127 = 255 frames give 3.984375 s. The next single frame makes 256, exactly 4 s, so the
  // test also fixes that reaching the limit is enough and passing it is not needed.
  Stroke(2 * kFramesPerSecond - 1);
  EXPECT_FALSE(nextButton->activeSelf()) << "one frame short of 4 s";
  Stroke(1);
  EXPECT_TRUE(nextButton->activeSelf()) << "4 s of paint in all";
  EXPECT_EQ(gun->paintTime, 4) << "the default";

  // Every later frame that paints asks for the button again.
  nextButton->SetActive(false);
  Stroke(1);
  EXPECT_TRUE(nextButton->activeSelf());
}

// The frames that make up 4 s reach it at the common frame rates, whose frame lengths a float
// holds only nearly (at 60 Hz, 240 float frames sum to a few millionths under 4): two 2 s
// strokes bring Next back on their last frame, and not a frame sooner.
class AirPrushRateTest : public AirPrushTest, public ::testing::WithParamInterface<int> {};

TEST_P(AirPrushRateTest, TheFramesOfFourSecondsReachFourSeconds) {
  const int rate = GetParam();
  const double frame = 1.0 / rate;
  auto stroke = [&](int frames) {
    gun->StartSpray();
    engine.RunFrames(frames, frame);
    gun->StopSpray();
  };
  stroke(2 * rate);
  stroke(2 * rate - 1);
  EXPECT_FALSE(nextButton->activeSelf()) << "one frame short of 4 s";
  stroke(1);
  EXPECT_TRUE(nextButton->activeSelf()) << "two 2 s strokes make 4 s";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, AirPrushRateTest, ::testing::Values(30, 50, 60, 90, 120, 144),
                         [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param) + "Hz"; });

TEST_F(AirPrushTest, UnevenFramesCountWhatTheyLast) {
  // 0.3 s × 13 = 3.9 s, then a frame of 0.05 s: 3.95 s is short of 4, 0.05 s more reaches it.
  gun->StartSpray();
  engine.RunFrames(13, 0.3);
  engine.Frame(0.05);
  EXPECT_NEAR(gun->currentPainttime, 3.95, 1e-5);
  EXPECT_FALSE(nextButton->activeSelf());
  engine.Frame(0.049);
  EXPECT_FALSE(nextButton->activeSelf()) << "a millisecond short is short";
  engine.Frame(0.001);
  EXPECT_TRUE(nextButton->activeSelf());
}

TEST_F(AirPrushTest, PaintTimeIsTheDesignTimeSetting) {
  // Set after the gun has already started, so the limit must be read while painting and not stored
  // at start-up. 63 frames give 0.984 s, the 64th gives 1 s.
  gun->paintTime = 1;
  Stroke(kFramesPerSecond - 1);
  EXPECT_FALSE(nextButton->activeSelf());
  Stroke(1);
  EXPECT_TRUE(nextButton->activeSelf());
}

TEST_F(AirPrushTest, StartAndStopSwitchTheParticlesAndTheSound) {
  gun->ChangeSprayColor({0.2f, 0.5f, 1, 1});
  EXPECT_EQ(particles->main.startColor, Color(0.2f, 0.5f, 1, 1));
  gun->StartSpray();
  EXPECT_TRUE(gun->startPainting);
  EXPECT_TRUE(particles->isEmitting());
  EXPECT_TRUE(sound->isPlaying());
  Frames(10);
  // An assertion, not an expectation: with no particles the test must stop here, before
  // particles()[0] reads past the end.
  ASSERT_GT(particles->particleCount(), 0);
  EXPECT_EQ(particles->particles()[0].color, Color(0.2f, 0.5f, 1, 1)) << "the spray colour";
  gun->StopSpray();
  EXPECT_FALSE(gun->startPainting);
  EXPECT_FALSE(particles->isEmitting());
  EXPECT_FALSE(sound->isPlaying());
  gun->StartSpray();
  EXPECT_TRUE(particles->isEmitting()) << "a second stroke sprays again";
  EXPECT_TRUE(sound->isPlaying());
}

TEST_F(AirPrushTest, WithoutAHudTheTimeStillCountsAndTheMissingHudIsLoggedOnce) {
  // The frame that follows lets the removal settle, and the assertion makes sure the HUD is gone
  // before the stroke starts.
  Engine::Current().Destroy(UIManager::instance->gameObject());
  Frames(1);
  ASSERT_FALSE(UIManager::instance);
  // 320 frames: the limit is reached at frame 256, so 65 frames want the button while just one
  // message may appear.
  Stroke(5 * kFramesPerSecond);
  EXPECT_FLOAT_EQ(gun->currentPainttime, 5);
  EXPECT_EQ(log.Count("AirPrush 'SprayGun': there is no UIManager, so the Next button cannot be shown"), 1);
}

TEST_F(AirPrushTest, WithoutANozzleNothingCountsAndItIsLoggedOnce) {
  gun->castPoint = nullptr;
  // The missing nozzle is met in 64 spraying frames, yet the message must appear once.
  Stroke(kFramesPerSecond);
  EXPECT_EQ(gun->currentPainttime, 0);
  EXPECT_EQ(log.Count("AirPrush 'SprayGun': castPoint is not set, so the gun paints nothing"), 1);
}

TEST_F(AirPrushTest, WithoutParticlesOrSoundTheGunStillPaints) {
  gun->paintParticles = nullptr;
  gun->paintSound = nullptr;
  // Called with no particles set, so the colour change has to cope with the null reference as well
  // as starting and stopping do.
  gun->ChangeSprayColor(kRed);
  Stroke(kFramesPerSecond);
  EXPECT_FLOAT_EQ(gun->currentPainttime, 1);
  EXPECT_TRUE(log.ContainsFragment("paintParticles is not set"));
  EXPECT_TRUE(log.ContainsFragment("paintSound is not set"));
}

// --- The paint particles --------------------------------------------------------------------

// An emitter 3 units before a paintable quad (its own mesh as collider), shooting single
// particles along +z with collisions on.
class ParticlesPaintTest : public ::testing::Test {
 protected:
  ParticlesPaintTest() {
    player = &Surface(engine, "TempEgg", {0, 0, 0}, "Player", true, 0, true);
    GameObject& e = engine.CreateGameObject("Spray");
    e.transform().SetPosition({0, 0, -3});
    emitter = &e.AddComponent<ParticleSystem>([](ParticleSystem& p) {
      p.main.playOnAwake = false;
      // At speed 10 the 3 units to the quad take 0.3 s, far less than the 2 s lifetime. After the
      // tests' 1 s run, a particle count of 0 therefore means a collision and not old age.
      p.main.startSpeed = 10;
      p.main.startLifetime = 2;
      // World space is needed because ShootFrom moves the emitter between shots; in local space a
      // particle already in flight would be carried along to the new x.
      p.main.simulationSpace = ParticleSimulationSpace::world;
      p.shape.shapeType = ParticleShapeType::forward;
      p.collision.enabled = true;
    });
    painter = &e.AddComponent<ParticlesPaint>([](ParticlesPaint& p) {
      p.brush.color = kRed;
      p.brush.radius = 0.2f;
    });
    // The painter looks up its particle system during this frame, so it is ready before the first
    // shot.
    engine.Frame(kFrame);
  }

  PaintCanvas& Canvas(GameObject& g) const { return *g.GetComponent<PaintCanvas>(); }
  void ShootFrom(float x) {
    emitter->transform().SetPosition({x, 0, -3});
    emitter->Emit(1);
  }

  RecordingLogSink log;
  ScopedLogSink logScope{log};
  Engine engine;
  GameObject* player = nullptr;
  ParticleSystem* emitter = nullptr;
  ParticlesPaint* painter = nullptr;
};

// The fixture leaves `part` unset, so a match shows that the painter found the emitter on its own
// object.
TEST_F(ParticlesPaintTest, TakesTheEmitterOnItsFirstFrame) { EXPECT_EQ(painter->part.get(), emitter); }

TEST_F(ParticlesPaintTest, ParticlesPaintThePlayerSurfaceWhereTheyLand) {
  ShootFrom(-0.5f);
  ShootFrom(0.5f);  // both in flight together: one call with two points
  engine.RunFor(1.0, kFrame);
  EXPECT_EQ(emitter->particleCount(), 0);
  EXPECT_TRUE(SameColour(Texel(Canvas(*player), 0.25f, 0.5f), kRed));
  EXPECT_TRUE(SameColour(Texel(Canvas(*player), 0.75f, 0.5f), kRed));
  // u 0.5 is x 0, half a unit from either landing point and outside both brush marks.
  EXPECT_TRUE(SameColour(Texel(Canvas(*player), 0.5f, 0.5f), kWhite)) << "not between the two points";
  EXPECT_EQ(log.Count("Hit"), 1);
  EXPECT_EQ(painter->paintCanvas.get(), &Canvas(*player));
}

TEST_F(ParticlesPaintTest, OtherTagsAreNotPainted) {
  // Changed after the first frame, so the tag has to be judged at the time of the collision.
  player->tag = "mold";
  const uint64_t version = Canvas(*player).texture()->version();
  ShootFrom(0);
  engine.RunFor(1.0, kFrame);
  EXPECT_EQ(emitter->particleCount(), 0) << "the particle did hit";
  EXPECT_EQ(Canvas(*player).texture()->version(), version);
  EXPECT_EQ(log.Count("Hit"), 0);
}

TEST_F(ParticlesPaintTest, ACallWithoutEventsPaintsNothingAndStillSaysHit) {
  const uint64_t version = Canvas(*player).texture()->version();
  // Called by hand with no particle in flight: the paint positions come from collision events, so
  // the object alone gives nothing to paint.
  painter->OnParticleCollision(*player);
  EXPECT_EQ(Canvas(*player).texture()->version(), version);
  EXPECT_EQ(log.Count("Hit"), 1);
}

TEST_F(ParticlesPaintTest, APlayerSurfaceWithoutACanvasIsLoggedAndSkipped) {
  // At z -1 it stands between the emitter and the paintable quad, so the particle meets it first.
  GameObject& bare = Surface(engine, "Bare", {0, 0, -1}, "Player", false, 0, true);
  ShootFrom(0);
  engine.RunFor(1.0, kFrame);
  EXPECT_TRUE(log.Contains(
      "ParticlesPaint 'Spray': 'Bare' is tagged \"Player\" but has no PaintCanvas, so it takes no paint"));
  EXPECT_EQ(bare.GetComponent<PaintCanvas>(), nullptr);
}

// --- The finger painter ---------------------------------------------------------------------

struct FingerCase {
  const char* name;
  const char* tag;
  // The cases use 10, within the painter's reach, and 101, beyond it.
  float depth;  // world units from the camera to the surface
  bool hold;    // the pointer stays down after the press
  bool painted;
};

std::string FingerName(const ::testing::TestParamInfo<FingerCase>& p) { return p.param.name; }

class EggPainterMouseTest : public test::StepSceneTest, public ::testing::WithParamInterface<FingerCase> {};

TEST_P(EggPainterMouseTest, PaintsThePlayerSurfaceUnderTheHeldFinger) {
  const FingerCase& c = GetParam();
  GameObject& cameraObject = engine.CreateGameObject("Main Camera");
  cameraObject.tag = "MainCamera";
  Camera& camera = cameraObject.AddComponent<Camera>();
  GameObject& surface = Surface(engine, "TempEgg", {0, 0, c.depth}, c.tag, true, 0, true);
  EggPainterMouse& painter = engine.CreateGameObject("Painter").AddComponent<EggPainterMouse>([](EggPainterMouse& p) {
    p.brush.color = kRed;
    p.brush.radius = 0.2f;
  });
  engine.Frame(kFrame);
  EXPECT_EQ(painter.mainCamera.get(), &camera);
  const uint64_t version = surface.GetComponent<PaintCanvas>()->texture()->version();

  const Vec3 at = camera.WorldToScreenPoint({0.5f, 0.5f, c.depth});
  input->Press(at.x, at.y);
  if (!c.hold) input->Release();  // down and up between two frames: pressed in one, released in the next
  engine.Frame(kFrame);
  if (c.hold) {
    // Held on: the press frame painted; a second frame paints again.
    const uint64_t afterPress = surface.GetComponent<PaintCanvas>()->texture()->version();
    engine.Frame(kFrame);
    EXPECT_EQ(surface.GetComponent<PaintCanvas>()->texture()->version() > afterPress, c.painted);
  }
  engine.Frame(kFrame);
  PaintCanvas& canvas = *surface.GetComponent<PaintCanvas>();
  EXPECT_EQ(canvas.texture()->version() != version, c.painted);
  if (c.painted) {
    EXPECT_TRUE(SameColour(Texel(canvas, 0.75f, 0.75f), kRed)) << "at the hit";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fingers, EggPainterMouseTest,
    ::testing::Values(FingerCase{"HeldOverThePlayer", "Player", 10, true, true},
                      FingerCase{"ATapPaintsInItsPressFrame", "Player", 10, false, true},
                      FingerCase{"OtherTag", "mold", 10, true, false},
                      FingerCase{"BeyondOneHundredUnits", "Player", 101, true, false}),
    FingerName);

}  // namespace
}  // namespace egg
