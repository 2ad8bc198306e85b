// The camera rig through the engine's frame loop: the shake's steps by repeating call and by
// sequence, its stops by name and the rest position, the follower's rigid and smoothed axes,
// the depth-texture switch and the billboard.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "game/effects/camera_rig.h"
#include "game/effects/effect_random.h"
#include "platform/camera/camera.h"
#include "platform/core/log.h"
#include "platform/math/smooth_damp.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"

namespace egg {
namespace {

// Runs camera components frame by frame in an engine and compares where the camera ends up with
// values worked out beside it. The fixture gives the engine a tagged main camera carrying a shake;
// a test then starts something, steps the engine and reads the transform. Random shakes are
// checked by replaying a second stream from the same seed, and smoothing by calling the same
// damping function in step. The static shake instance outlives a single test, so the fixture
// clears it before building its own. A frame of 1/64 s is exact in binary, so its multiples add up
// without rounding.
constexpr double kFrame = 1.0 / 64.0;
const Vec3 kRest{1, 2, -10};

class CameraRigTest : public ::testing::Test {
 protected:
  CameraRigTest() : sink_(log) {
    engine.Frame(kFrame);
    cameraObject.tag = "MainCamera";
    cameraObject.transform().SetPosition(kRest);
  }

  // Members are initialised in the order they are declared, so this must stay above the shake; the
  // comma expression clears the static and then yields the bool.
  bool fresh_ = (CameraShake::instance = nullptr, true);  // before the fixture's own shake wakes
  Engine engine;
  RecordingLogSink log;
  GameObject& cameraObject = engine.CreateGameObject("Main Camera");
  Camera& camera = cameraObject.AddComponent<Camera>();
  CameraShake& shake = cameraObject.AddComponent<CameraShake>();

 private:
  // Declared after the log it refers to, so it is built later and destroyed earlier than that log.
  ScopedLogSink sink_;
};

struct ShakeCase {
  const char* name;
  void (*start)(CameraShake&);
  float time;       // seconds the shake lasts
  float magnitude;  // of one step
};

class ShakeTest : public CameraRigTest, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(ShakeTest, StepsAboutTwoHundredTimesASecondOnXAndYThenReturnsExactly) {
  const ShakeCase& c = GetParam();
  // Has to equal the time of the ShakeItDeath case; the other two cases rely on the component's
  // default duration.
  shake.endshakeTime = 0.75f;
  c.start(shake);
  EXPECT_EQ(shake.restPosition(), kRest);
  Transform& t = cameraObject.transform();
  int frames = 0;
  float farthest = 0;
  while (t.position() == kRest && frames < 5) {
    engine.Frame(kFrame);
    ++frames;
  }
  EXPECT_EQ(frames, 1) << "the first steps come in the next frame";
  const double shakeFrames = c.time / kFrame;
  // 0.5 s is 32 frames and 0.75 s is 48. With the frame already run above, this loop stops after
  // 31 or 47 frames, just short of the end, so the camera must still be off its rest place. The
  // three frames after it carry the shake past its end.
  for (int i = 1; i < static_cast<int>(shakeFrames) - 1; ++i) {
    ASSERT_NE(t.position(), kRest) << "frame " << i;
    ASSERT_EQ(t.position().z, kRest.z) << "z is never touched";
    farthest = std::max(farthest, Distance(t.position(), kRest));
    engine.Frame(kFrame);
  }
  engine.RunFrames(3, kFrame);
  EXPECT_EQ(t.position(), kRest) << "back exactly, however far it wandered (" << farthest << ")";
  EXPECT_FALSE(shake.IsInvoking("")) << "no step is left";
}

INSTANTIATE_TEST_SUITE_P(Cases, ShakeTest,
                         ::testing::Values(ShakeCase{"ShakeIt", [](CameraShake& s) { s.ShakeIt(); }, 0.5f, 0.05f},
                                           ShakeCase{"WeakShake", [](CameraShake& s) { s.WeakShake(); }, 0.5f, 0.05f},
                                           ShakeCase{"ShakeItDeath", [](CameraShake& s) { s.ShakeItDeath(); }, 0.75f, 0.1f}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(CameraRigTest, ARepeatingStepRunsAsOftenAsItIsDueWithinAFrame) {
  // 0.005 s steps in 1/64 s frames: 3 or 4 a frame, 200 a second, whatever the frame rate.
  shake.shakeTime = 10;
  // Ten seconds keep the shake from ending inside the one second measured here, so the final
  // position is the plain sum of the steps.
  shake.shakeMagnetude = 0.01f;
  EffectRandom::Stream().InitState(7);
  shake.ShakeIt();
  int steps = 0;
  Vec3 last = cameraObject.transform().position();
  RandomStream copy(7);
  for (int f = 0; f < 64; ++f) {
    engine.Frame(kFrame);
    // Each step draws two numbers; the walk ends where those steps add up to.
    const Vec3 now = cameraObject.transform().position();
    ASSERT_NE(now, last);
    last = now;
  }
  Vec3 walk = kRest;
  for (;;) {
    // Separate declarators are evaluated left to right, which keeps the draw for x before the draw
    // for y.
    const float r1 = copy.value(), r2 = copy.value();
    // A draw of 0 moves an axis by -0.01, 0.5 leaves it in place and 1 moves it by +0.01.
    walk = {walk.x + 2 * r1 * 0.01f - 0.01f, walk.y + 2 * r2 * 0.01f - 0.01f, walk.z};
    ++steps;
    // The number of steps is not visible from outside, so the replay walks on until both axes meet
    // the camera's last position; the limit of 400 ends a search that never meets it.
    if (std::abs(walk.x - last.x) < 1e-5f && std::abs(walk.y - last.y) < 1e-5f) break;
    ASSERT_LT(steps, 400);
  }
  EXPECT_EQ(steps, 201) << "the steps due at 0, 0.005, ... 1.0 s";
}

TEST_F(CameraRigTest, StopShakingGivesTheOpenShakeATenthOfASecondMore) {
  shake.StartShaking();
  engine.RunFrames(64, kFrame);
  EXPECT_NE(cameraObject.transform().position(), kRest) << "still shaking after 1 s";
  shake.StopShaking();
  // Six frames are 0.09375 s, just under the tenth of a second; two more make 0.125 s, just over
  // it.
  engine.RunFrames(6, kFrame);
  EXPECT_NE(cameraObject.transform().position(), kRest) << "0.094 s later";
  engine.RunFrames(2, kFrame);
  EXPECT_EQ(cameraObject.transform().position(), kRest);
}

TEST_F(CameraRigTest, StopShakingStopsNeitherTheEndShakeNorTheSequence) {
  shake.endshakeTime = 2;
  shake.shakeTime = 2;
  shake.ShakeItDeath();
  shake.ShakeItIEnumerator();
  shake.StopShaking();
  // Twenty frames are 0.3125 s, well past the tenth of a second that StopShaking leaves and well
  // short of both 2 s durations.
  engine.RunFrames(20, kFrame);
  EXPECT_TRUE(shake.IsInvoking("StartEndCameraShaking"));
  EXPECT_EQ(engine.runningSequenceCount(), 1u);
}

TEST_F(CameraRigTest, AShakeStartedDuringAnotherLeavesTheCameraDisplaced) {
  shake.ShakeIt();
  engine.RunFrames(10, kFrame);
  const Vec3 displaced = cameraObject.transform().position();
  shake.ShakeIt();
  EXPECT_EQ(shake.restPosition(), displaced) << "the second start takes the displaced place as rest";
  // One second outlasts both half-second shakes, so the two returns have run and both used the
  // overwritten rest position.
  engine.RunFrames(64, kFrame);
  EXPECT_EQ(cameraObject.transform().position(), displaced);
  EXPECT_NE(displaced, kRest);
}

TEST_F(CameraRigTest, TheSequenceShakeStepsOncePerFrameAndAZeroTimeOnlyRests) {
  shake.shakeTime = 0.25f;
  EffectRandom::Stream().InitState(3);
  RandomStream copy(3);
  shake.ShakeItIEnumerator();  // the first step at once
  Vec3 walk = kRest;
  // The position is compared before the frame is run, because step 0 was already taken inside the
  // call. The last pass therefore checks step 15 and then runs the frame that restores the camera,
  // the 17th if the call's own frame is counted.
  for (int step = 0; step < 16; ++step) {  // 0.25 s of 1/64 s frames
    const float r1 = copy.value(), r2 = copy.value();
    walk = {walk.x + 2 * r1 * 0.05f - 0.05f, walk.y + 2 * r2 * 0.05f - 0.05f, walk.z};
    ASSERT_TRUE(Distance(cameraObject.transform().position(), walk) < 1e-5f) << "one step a frame, step " << step;
    engine.Frame(kFrame);
  }
  EXPECT_EQ(cameraObject.transform().position(), kRest) << "the 17th frame puts it back";
  shake.shakeTime = 0;
  cameraObject.transform().SetPosition({5, 5, 5});
  shake.ShakeItIEnumerator();
  EXPECT_EQ(cameraObject.transform().position(), (Vec3{5, 5, 5}));
  EXPECT_EQ(engine.runningSequenceCount(), 0u);
}

TEST_F(CameraRigTest, ASecondShakeDestroysItsOwnObject) {
  GameObject& other = engine.CreateGameObject("Second Camera");
  other.AddComponent<CameraShake>();
  engine.Frame(kFrame);
  EXPECT_EQ(CameraShake::instance.get(), &shake);
  // The second object is looked up by name, since the reference to it is no longer valid once it
  // is destroyed.
  EXPECT_EQ(engine.Find("Second Camera"), nullptr);
}

TEST_F(CameraRigTest, TheFollowerKeepsXRigidAndSmoothsYAndZPerPhysicsStep) {
  GameObject& target = engine.CreateGameObject("egg");
  target.transform().SetPosition({0, 0, 0});
  CameraFollow& follow = cameraObject.AddComponent<CameraFollow>([&](CameraFollow& f) { f.target = &target; });
  engine.Frame(0.02);
  EXPECT_EQ(follow.followOffset(), kRest) << "captured on the first frame";
  target.transform().SetPosition({3, 1, 2});
  float yVelocity = 0, zVelocity = 0, y = kRest.y, z = kRest.z;
  for (int step = 0; step < 10; ++step) {
    engine.Frame(0.02);  // one physics step
    // The target's move to (3, 1, 2) plus the offset (1, 2, -10) gives the goal (4, 3, -8). The
    // velocities are carried from step to step, so this replay needs exactly one call per axis and
    // frame.
    y = SmoothDamp(y, 1 + kRest.y, yVelocity, 0.1f, 0.02f);
    z = SmoothDamp(z, 2 + kRest.z, zVelocity, 0.1f, 0.02f);
    const Vec3 p = cameraObject.transform().position();
    ASSERT_FLOAT_EQ(p.x, 3 + kRest.x) << "sideways at once";
    ASSERT_NEAR(p.y, y, 1e-5f);
    ASSERT_NEAR(p.z, z, 1e-5f);
  }
  EXPECT_LT(cameraObject.transform().position().y, 1 + kRest.y) << "still lagging after 0.2 s";
  // A new target keeps the follower where it is.
  GameObject& other = engine.CreateGameObject("customer");
  other.transform().SetPosition({-4, 0, 8});
  const Vec3 here = cameraObject.transform().position();
  follow.SetTarget(other);
  engine.Frame(0.02);
  // With the old offset, x would jump at once from 4 to -4 + 1 = -3, far outside this tolerance.
  EXPECT_NEAR(Distance(cameraObject.transform().position(), here), 0, 0.05f);
}

TEST_F(CameraRigTest, TheDepthSwitchSetsItsCameraOnTheFirstFrame) {
  cameraObject.AddComponent<CameraDepthEnable>([](CameraDepthEnable& d) { d.depthTextureMode = kDepthTextureDepth; });
  EXPECT_EQ(camera.depthTextureMode, kDepthTextureNone);
  engine.Frame(kFrame);
  EXPECT_EQ(camera.depthTextureMode, kDepthTextureDepth);
  GameObject& bare = engine.CreateGameObject("no camera");
  bare.AddComponent<CameraDepthEnable>();
  engine.Frame(kFrame);
  EXPECT_TRUE(log.ContainsFragment("CameraDepthEnable on 'no camera': no camera to set the depth-texture mode of"));
}

TEST_F(CameraRigTest, ABillboardFacesTheCameraAfterTheFramesUpdates) {
  GameObject& tag = engine.CreateGameObject("name tag");
  tag.transform().SetPosition({4, 0, 0});
  tag.AddComponent<BillBoard>();
  // The last eye is almost straight above the tag, where the direction to it is nearly vertical.
  for (Vec3 eye : {Vec3{1, 2, -10}, Vec3{-6, 3, 4}, Vec3{4, 9, 0.5f}}) {
    cameraObject.transform().SetPosition(eye);
    engine.Frame(kFrame);
    const Vec3 toEye = (eye - tag.transform().position()).Normalized();
    EXPECT_NEAR(Dot(tag.transform().forward(), toEye), 1, 1e-4f);
  }
}

}  // namespace
}  // namespace egg
