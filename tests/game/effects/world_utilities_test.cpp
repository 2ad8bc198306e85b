// World utilities through the engine's frame loop: the drift's per-frame step, the buoyancy
// force, the texture scroll on the object's own material, the pickers (one choice, none,
// again on enabling), the bottom trigger line and the self-destruction timed to the coin
// flight.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/effects/effect_random.h"
#include "game/effects/world_utilities.h"
#include "game/hud/coins_collect_spawner.h"
#include "platform/camera/camera.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"

namespace egg {
namespace {

class WorldUtilitiesTest : public ::testing::Test {
 protected:
  // The registered spawner is a static that can outlive an earlier test's engine. Clearing it lets
  // each test start with none, which the self-destruction test without a spawner depends on.
  WorldUtilitiesTest() : sink_(log) { CoinsCollectSpawner::instance = nullptr; }

  Engine engine;
  RecordingLogSink log;

 private:
  ScopedLogSink sink_;
};

// Each call of rise builds its own engine, so the two frame rates share no scene and this test
// needs no fixture.
TEST(SinWaveMovment, StepsEveryFrameSoTwiceTheFrameRateMovesTwiceAsFar) {
  auto rise = [&](int framesPerSecond) {
    Engine e;
    GameObject& cloud = e.CreateGameObject("cloud");
    SinWaveMovment& wave = cloud.AddComponent<SinWaveMovment>();
    // 15 frames at 30 per second and 30 frames at 60 cover the same half second. As the step is
    // not scaled by the frame time, the number of frames decides the distance.
    e.RunFrames(framesPerSecond / 2, 1.0 / framesPerSecond);  // 0.5 s: the sine stays positive
    EXPECT_GE(wave.waveSpeed(), 0.6f);
    EXPECT_LE(wave.waveSpeed(), 1.1f);
    return cloud.transform().position().y;
  };
  const float at30 = rise(30);
  const float at60 = rise(60);
  EXPECT_GT(at30, 0);
  // The ratio is only close to 2 because the two rates sample the sine at different moments.
  EXPECT_NEAR(at60 / at30, 2, 0.1f);
}

struct FloatCase {
  const char* name;
  float height;    // of the body, world units
  float velocity;  // vertical, world units per second
  float lift;      // the force's upward size, newtons, with gravity 9.81 and the defaults
};

class FloatBoatTest : public WorldUtilitiesTest, public ::testing::WithParamInterface<FloatCase> {};

// Measures the force from outside: with gravity off, the change in vertical speed over one physics
// step, times mass, divided by the step, is the lift.
TEST_P(FloatBoatTest, LiftsByTheDepthUnderTheLineAndDampsTheVerticalSpeed) {
  const FloatCase& c = GetParam();
  GameObject& toy = engine.CreateGameObject("duck");
  toy.transform().SetPosition({0, c.height, 0});
  Rigidbody& body = toy.AddComponent<Rigidbody>([&](Rigidbody& r) {
    r.useGravity = false;  // only the lift changes the speed
    r.velocity = {0, c.velocity, 0};
    // A mass other than 1 tells a force from an acceleration: the same 9.81 N changes the speed by
    // half as much.
    r.mass = 2;
  });
  toy.AddComponent<FloatBoat>([&](FloatBoat& f) { f.rg = &body; });
  engine.Frame(0.02);  // Start; the body moved in that frame's step, so it is put back
  toy.transform().SetPosition({0, c.height, 0});
  body.velocity = {0, c.velocity, 0};
  const float before = body.velocity.y;
  engine.Frame(0.02);  // one step with the lift
  // At the water line the speed grows by 0.0981 in the step, and 0.0981 x 2 / 0.02 = 9.81.
  EXPECT_NEAR((body.velocity.y - before) * 2 / 0.02f, c.lift, 1e-2f);
}

// The heights fix a straight line from factor 1 at height 1 to 0 at 1.5: at 1.49 the factor is
// 0.01 / 0.5 = 0.02 and the lift 0.1962. The last two cases show that, at the line, a vertical
// speed of 2 changes the lift by a tenth, against the motion.
INSTANTIATE_TEST_SUITE_P(Cases, FloatBoatTest,
                         ::testing::Values(FloatCase{"AtTheWaterLine", 1, 0, 9.81f},
                                           FloatCase{"HalfWayUp", 1.25f, 0, 4.905f},
                                           FloatCase{"AtTheTopNoForce", 1.5f, 0, 0},
                                           FloatCase{"AboveNoForce", 2, 0, 0},
                                           FloatCase{"JustBelowTheTop", 1.49f, 0, 0.1962f},
                                           FloatCase{"SinkingGetsMore", 1, -2, 9.81f * 1.1f},
                                           FloatCase{"RisingGetsLess", 1, 2, 9.81f * 0.9f}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(WorldUtilitiesTest, AFloatingToySettlesOnTheWaterUnderGravity) {
  GameObject& toy = engine.CreateGameObject("duck");
  // Starts above 1.5, where the cases above show no lift, so the toy first falls freely and meets
  // the water with speed.
  toy.transform().SetPosition({0, 3, 0});
  // The mass stays at its default. The lift cases give 9.81 N at the line for a mass of 2, so the
  // lift does not grow with the mass and a heavier body would settle lower.
  Rigidbody& body = toy.AddComponent<Rigidbody>();
  toy.AddComponent<FloatBoat>([&](FloatBoat& f) {
    f.rg = &body;
    // Damping takes the energy out of the bobbing; without enough of it the toy would still be
    // swinging when the position and speed are checked after 20 s.
    f.bounceDamp = 0.5f;
  });
  engine.RunFor(20, 0.02);
  // Lift equals weight where the factor is 1: at the water line.
  EXPECT_NEAR(toy.transform().position().y, 1, 0.05f);
  EXPECT_NEAR(body.velocity.y, 0, 0.05f);
}

TEST_F(WorldUtilitiesTest, TheTextureScrollsWithoutBoundOnTheRenderersOwnMaterial) {
  auto water = std::make_shared<Material>("Water", ShaderKind::lit);
  GameObject& pond = engine.CreateGameObject("pond");
  // The test keeps its own pointer to the shared material, so it can later compare that one with
  // the material the renderer hands out.
  MeshRenderer& renderer = pond.AddComponent<MeshRenderer>([&](MeshRenderer& r) { r.SetSharedMaterial(water); });
  pond.AddComponent<TextureOfssetAnim>([&](TextureOfssetAnim& t) {
    t.speed = {0.125f, 0};
    t.meshRenderer = &renderer;
  });
  engine.RunFrames(640, 1.0 / 64);  // 10 s
  // 10 s at 0.125 per second is 1.25, already past one full texture width, so an offset wrapped
  // into 0 to 1 would fail here.
  EXPECT_NEAR(renderer.material()->GetTextureOffset("_MainTex").x, 1.25f, 1e-4f) << "an Update in each of 640 frames";
  EXPECT_EQ(water->mainTextureOffset, (Vec2{0, 0})) << "the shared material is left alone";
  engine.RunFrames(64, 1.0 / 64);
  // After 11 s the offset is 1.375, this time read through the field, which has to agree with the
  // lookup by property name.
  EXPECT_NEAR(renderer.material()->mainTextureOffset.x, 1.375f, 1e-4f) << "not wrapped";
}

TEST_F(WorldUtilitiesTest, PickersAssignTheirOnlyChoiceAndSayOnceWhenThereIsNone) {
  auto onlyMaterial = std::make_shared<Material>("Blue");
  auto onlyMesh = std::make_shared<Mesh>();
  auto onlyController = std::make_shared<AnimatorController>();
  auto onlySprite = std::make_shared<Sprite>();
  GameObject& prop = engine.CreateGameObject("prop");
  MeshRenderer& renderer = prop.AddComponent<MeshRenderer>();
  MeshFilter& filter = prop.AddComponent<MeshFilter>();
  Animator& animator = prop.AddComponent<Animator>();
  // On an object of its own because RandomSprite is handed its target, while the other three
  // pickers get no target and work on the components next to them.
  SpriteRenderer& sprite = engine.CreateGameObject("balloon").AddComponent<SpriteRenderer>();
  // With one entry in the list the random pick is certain, so these checks do not depend on a
  // seed.
  prop.AddComponent<RandomMaterial>([&](RandomMaterial& r) { r.materials = {onlyMaterial}; });
  prop.AddComponent<RandomMesh>([&](RandomMesh& r) { r.meshes = {onlyMesh}; });
  prop.AddComponent<RandomAnimatorController>([&](RandomAnimatorController& r) { r.runtimeAnimatorControllers = {onlyController}; });
  prop.AddComponent<RandomSprite>([&](RandomSprite& r) {
    r.images = {onlySprite};
    r.image = &sprite;
  });
  engine.Frame(1.0 / 60);
  EXPECT_EQ(renderer.sharedMaterial(), onlyMaterial);
  EXPECT_EQ(filter.sharedMesh, onlyMesh);
  EXPECT_EQ(animator.controller, onlyController);
  EXPECT_EQ(sprite.sprite, onlySprite);

  GameObject& empty = engine.CreateGameObject("empty");
  empty.AddComponent<MeshRenderer>();
  empty.AddComponent<RandomMaterial>();
  // Aimed at the balloon that already shows onlySprite, so an empty list that cleared the target
  // would be noticed at the end.
  empty.AddComponent<RandomSprite>([&](RandomSprite& r) { r.image = &sprite; });
  // Several frames, so that a message repeated in each one would push the counts above 1.
  engine.RunFrames(3);
  EXPECT_EQ(log.Count("RandomMaterial on 'empty': no materials to choose from; the look stays as it is"), 1);
  EXPECT_EQ(log.Count("RandomSprite on 'empty': no sprites to choose from; the look stays as it is"), 1);
  EXPECT_EQ(sprite.sprite, onlySprite);
}

TEST_F(WorldUtilitiesTest, RandomSpritePicksAgainOnEveryEnablingTheOthersOnce) {
  std::vector<std::shared_ptr<Sprite>> sprites;
  for (int i = 0; i < 4; ++i) sprites.push_back(std::make_shared<Sprite>());
  GameObject& balloon = engine.CreateGameObject("balloon");
  SpriteRenderer& sprite = balloon.AddComponent<SpriteRenderer>();
  balloon.AddComponent<RandomSprite>([&](RandomSprite& r) {
    r.images = sprites;
    r.image = &sprite;
  });
  // The picks follow the effects' own stream, so the game's sequence is untouched.
  Random::InitState(5);
  // The first number the game's generator gives after seed 5, kept as the reference. Drawing it
  // moves the generator on, hence the second seeding below.
  const uint32_t gameNext = [] {
    Random::InitState(5);
    return Random::NextUInt();
  }();
  Random::InitState(5);
  // Seeded after the component was added, so draws made until then do not matter. The copy starts
  // from the same seed and stays in step only if each enabling draws exactly one Range(0, 4).
  EffectRandom::Stream().InitState(11);
  RandomStream copy(11);
  for (int round = 0; round < 8; ++round) {
    balloon.SetActive(false);
    balloon.SetActive(true);
    EXPECT_EQ(sprite.sprite, sprites[static_cast<size_t>(copy.Range(0, 4))]);
  }
  // The game's generator still gives its first number after eight picks, so none of them drew from
  // it.
  EXPECT_EQ(Random::NextUInt(), gameNext);
}

TEST_F(WorldUtilitiesTest, TheBottomLineIsAnEndTaggedTriggerAlongTheViewsLowerEdge) {
  GameObject& eye = engine.CreateGameObject("Main Camera");
  // The camera and its tag are in place before the edge component is added, because the line is
  // checked right after that with no frame in between.
  eye.tag = "MainCamera";
  eye.transform().SetPosition({0, 1, -10});
  Camera& camera = eye.AddComponent<Camera>();
  GameObject& holder = engine.CreateGameObject("edges");
  // Away from the origin so that the child's world position of zero cannot simply be the one of
  // its parent.
  holder.transform().SetPosition({3, 3, 3});
  holder.AddComponent<ScreenEdgeColliders>();
  ASSERT_EQ(holder.transform().childCount(), 1);
  GameObject& edge = holder.transform().GetChild(0)->gameObject();
  EXPECT_EQ(edge.name, "lowerEdge");
  EXPECT_EQ(edge.tag, "end");
  EXPECT_EQ(edge.transform().position(), Vec3::Zero()) << "stays at the world origin";
  const EdgeCollider2D& line = *edge.GetComponent<EdgeCollider2D>();
  EXPECT_TRUE(line.isTrigger);
  // Opposite corners of the near plane. Both end points take the lower corner's y, which makes the
  // line horizontal across the full width of the view.
  const Vec3 a = camera.ViewportToWorldPoint({0, 0, camera.nearClipPlane});
  const Vec3 b = camera.ViewportToWorldPoint({1, 1, camera.nearClipPlane});
  ASSERT_EQ(line.points.size(), 2u);
  EXPECT_EQ(line.points[0], (Vec2{a.x, a.y}));
  EXPECT_EQ(line.points[1], (Vec2{b.x, a.y}));
  // A ball dropping through the line's plane is seen by the trigger.
  GameObject& ball = engine.CreateGameObject("ball");
  // Half a unit above the line with a radius of 0.1, so the ball does not touch it at the start;
  // one second of free fall, about 4.9 units, carries it well past.
  ball.transform().SetPosition({0, a.y + 0.5f, 0});
  ball.AddComponent<SphereCollider>([](SphereCollider& s) { s.radius = 0.1f; });
  ball.AddComponent<Rigidbody>();
  engine.RunFor(1, 0.02);
  EXPECT_LT(ball.transform().position().y, a.y - 0.5f);
  EXPECT_EQ(engine.System<PhysicsSystem>().triggerPairCount(), 0u) << "entered and left";
}

TEST_F(WorldUtilitiesTest, ACoinDestroysItselfWhenTheSpawnersTimesHavePassed) {
  GameObject& flight = engine.CreateGameObject("CoinsFlight");
  flight.AddComponent<CoinsCollectSpawner>([](CoinsCollectSpawner& s) {
    s.TimeSpwaning = 0.5f;
    s.TimeFlying = 1;
  });
  // Moves the clock on before the coins exist, so a lifetime counted from time zero instead of the
  // coin's first frame would end too early.
  engine.RunFrames(4, 1.0 / 64);
  GameObject& coin = engine.CreateGameObject("coin");
  coin.AddComponent<DestroyMeAfter>();
  GameObject& late = engine.CreateGameObject("late coin");
  late.AddComponent<DestroyMeAfter>([](DestroyMeAfter& d) { d.extraDelay = 0.5f; });
  // 0.5 + 1 s is 96 frames after the coin's first one. These 96 include that first frame, so 95/64
  // s have passed and the next frame is the one that destroys it.
  engine.RunFrames(96, 1.0 / 64);  // the first frame and 1.5 s after it, less a frame
  EXPECT_NE(engine.Find("coin"), nullptr);
  engine.Frame(1.0 / 64);
  EXPECT_EQ(engine.Find("coin"), nullptr) << "1.5 s after its first frame";
  EXPECT_NE(engine.Find("late coin"), nullptr);
  // The extra 0.5 s is 32 frames more, counted from the moment the first coin went.
  engine.RunFrames(32, 1.0 / 64);
  EXPECT_EQ(engine.Find("late coin"), nullptr);
}

TEST_F(WorldUtilitiesTest, WithoutACoinSpawnerTheObjectSaysSoOnceAndStays) {
  GameObject& coin = engine.CreateGameObject("coin");
  coin.AddComponent<DestroyMeAfter>();
  // Long enough for a line logged in each frame to show up in the count, and for a coin with a
  // lifetime of zero to have gone.
  engine.RunFor(3);
  EXPECT_EQ(engine.Find("coin"), &coin);
  EXPECT_EQ(log.Count("DestroyMeAfter on 'coin': no CoinsCollectSpawner is registered, so it stays"), 1);
}

}  // namespace
}  // namespace egg
