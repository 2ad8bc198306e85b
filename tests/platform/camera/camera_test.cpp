// Tests of the perspective camera: screen ↔ world round trips, the edges of the view, the
// matrices the renderer uses (GL clip space), Camera::main and a tap that hits a collider.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/camera/camera.h"
#include "platform/physics/physics.h"
#include "platform/scene/engine.h"
#include "support/near.h"

namespace egg {
namespace {

// Checks a perspective camera's conversions against each other and against geometry worked out by
// hand. The fixture builds a 1080x1920 engine with a camera that is moved and turned, and FromView
// places world points by view-space coordinates, so a test knows in advance which pixel a point
// must land on. Screen conversions, rays and matrices are compared at the same points, so a lens,
// aspect or shift change has to reach them alike. A screen point holds pixels in x and y, from (0,
// 0) at the lower left, and depth along the view direction in z.
EngineDesc Portrait() {
  EngineDesc desc;
  desc.screenWidth = 1080;
  desc.screenHeight = 1920;
  return desc;
}

class CameraTest : public ::testing::Test {
 protected:
  // Declaration order matters: the sink is in place before the engine is built, so messages from
  // its construction are captured too, and the engine is destroyed first, while the sink still
  // exists.
  RecordingLogSink log;
  ScopedLogSink scoped{log};
  Engine engine{Portrait()};
  Camera* camera = nullptr;

  void SetUp() override {
    GameObject& g = engine.CreateGameObject("Main Camera");
    g.tag = "MainCamera";
    // With an offset and turns about two axes, a conversion that skipped the position or the
    // rotation, or swapped axes, would miss its expected point.
    g.transform().SetPosition({1, 2, -10});
    g.transform().SetEulerAngles({10, 20, 0});
    camera = &g.AddComponent<Camera>();
  }

  // The world point at view-space (x, y, z) of the test camera.
  Vec3 FromView(Vec3 view) const {
    // Uses position and rotation but leaves out scale, which is also what the view matrix is held
    // to at the end of the matrix test.
    return camera->transform().position() + camera->transform().rotation() * view;
  }
};

TEST_F(CameraTest, ScreenPointsRoundTripThroughTheWorld) {
  // The points include one at the near distance of 0.3 and one outside the screen at (-50, 2100),
  // so the conversions must extrapolate, not clamp to the screen.
  const Vec3 points[] = {{540, 960, 10}, {0, 0, 5}, {1080, 1920, 0.3f}, {200, 1500, 12.5f}, {-50, 2100, 40}};
  for (Vec3 p : points) {
    Vec3 world = camera->ScreenToWorldPoint(p);
    // The tolerance grows with depth, since the error in world units does too: 0.001 up to depth
    // 1, 0.04 at depth 40.
    EXPECT_TRUE(Near(camera->WorldToScreenPoint(world), p, 1e-3f * std::max(1.0f, p.z))) << p.x << ", " << p.y;
  }
  const Vec3 worlds[] = {{0, 0, 0}, {3, -2, 5}, {1, 2, 30}};
  for (Vec3 w : worlds) {
    EXPECT_TRUE(Near(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(w)), w, 1e-3f));
  }
}

TEST_F(CameraTest, TheScreenCentreRayGoesAlongForwardFromTheNearPlane) {
  Ray ray = camera->ScreenPointToRay({540, 960, 0});
  Vec3 forward = camera->transform().forward();
  EXPECT_TRUE(Near(ray.direction, forward, 1e-5f));
  EXPECT_TRUE(Near(ray.origin, camera->transform().position() + forward * 0.3f, 1e-5f));
  // The centre ray runs along forward, so distance and depth add up: 0.3 to the near plane plus 50
  // along the ray gives 50.3.
  EXPECT_NEAR(camera->WorldToScreenPoint(ray.GetPoint(50)).z, 50.3f, 1e-3f);

  // An off-centre ray passes through the world point under that pixel at every depth.
  Ray corner = camera->ScreenPointToRay({100, 1800, 0});
  Vec3 far = camera->ScreenToWorldPoint({100, 1800, 20});
  Vec3 toFar = (far - corner.origin).Normalized();
  EXPECT_TRUE(Near(toFar, corner.direction, 1e-5f));
  // Off centre, 0.3 is the origin's depth and not its distance from the camera, which is longer
  // because the ray leans outwards.
  EXPECT_TRUE(Near(camera->WorldToScreenPoint(corner.origin), {100, 1800, 0.3f}, 1e-3f));
}

TEST_F(CameraTest, TheEdgesOfTheViewMapToTheEdgesOfTheScreen) {
  const float depth = 7;
  // At depth 7 this is 7 * tan 30° = 4.04 units up, and 4.04 * 0.5625 = 2.27 units across.
  float halfHeight = depth * std::tan(30 * kDeg2Rad);  // 60° vertical field of view
  float halfWidth = halfHeight * 1080.0f / 1920.0f;
  EXPECT_NEAR(camera->aspect(), 1080.0f / 1920.0f, 1e-6f);
  struct Case {
    Vec3 view;
    Vec3 screen;
  };
  const Case cases[] = {
      {{halfWidth, 0, depth}, {1080, 960, depth}},
      {{-halfWidth, 0, depth}, {0, 960, depth}},
      {{0, halfHeight, depth}, {540, 1920, depth}},
      {{0, -halfHeight, depth}, {540, 0, depth}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(camera->WorldToScreenPoint(FromView(c.view)), c.screen, 1e-2f));
    EXPECT_TRUE(Near(camera->WorldToViewportPoint(FromView(c.view)),
                     {c.screen.x / 1080, c.screen.y / 1920, depth}, 1e-5f));
  }
  EXPECT_LT(camera->WorldToScreenPoint(FromView({0, 0, -3})).z, 0) << "behind the camera";
}

TEST_F(CameraTest, MatricesGiveGlClipSpaceThatAgreesWithTheScreenConversions) {
  camera->nearClipPlane = 0.5f;
  camera->farClipPlane = 200;
  Mat4 viewProj = camera->projectionMatrix() * camera->worldToCameraMatrix();
  // Clip space becomes normalized device coordinates only after the division by w; the near plane
  // then sits at z = -1 and the far plane at z = 1.
  auto ndc = [&](Vec3 world) {
    Vec4 c = viewProj.Multiply({world.x, world.y, world.z, 1});
    return Vec3{c.x / c.w, c.y / c.w, c.z / c.w};
  };
  EXPECT_NEAR(ndc(FromView({0.1f, 0.1f, 0.5f})).z, -1, 1e-4f) << "near plane";
  EXPECT_NEAR(ndc(FromView({5, -3, 200})).z, 1, 1e-4f) << "far plane";
  Vec3 p = FromView({1.5f, -2, 9});
  Vec3 n = ndc(p);
  Vec3 s = camera->WorldToScreenPoint(p);
  // Maps -1..1 onto 0..1080 pixels; the matrix path and the direct conversion must meet within a
  // hundredth of a pixel.
  EXPECT_NEAR((n.x + 1) * 0.5f * 1080, s.x, 1e-2f);
  EXPECT_NEAR((n.y + 1) * 0.5f * 1920, s.y, 1e-2f);

  Mat4 view = camera->worldToCameraMatrix();
  EXPECT_TRUE(Near(view.MultiplyPoint(camera->transform().position()), {0, 0, 0}, 1e-5f));
  EXPECT_TRUE(Near(view.MultiplyPoint(FromView({0, 0, 1})), {0, 0, 1}, 1e-5f)) << "looks along +z";
  EXPECT_TRUE(Near(view.MultiplyPoint(FromView({0, 1, 0})), {0, 1, 0}, 1e-5f)) << "+y up";
  EXPECT_TRUE(Near(camera->cameraToWorldMatrix().MultiplyPoint({1.5f, -2, 9}), p, 1e-4f));

  // p was computed before the scaling, so a view matrix that took the scale in would no longer
  // bring it back to (1.5, -2, 9).
  camera->transform().SetLocalScale({3, 3, 3});
  EXPECT_TRUE(Near(camera->worldToCameraMatrix().MultiplyPoint(p), {1.5f, -2, 9}, 1e-4f)) << "scale is ignored";
}

TEST_F(CameraTest, AspectFollowsTheScreenSize) {
  // Fixed in world space before the resize, 8.08 units to the right. It can land on pixel 800 only
  // if the aspect is taken from the new screen size.
  Vec3 right = FromView({7 * std::tan(30 * kDeg2Rad) * 2, 0, 7});  // right edge at aspect 2
  engine.SetScreenSize(800, 400);
  EXPECT_NEAR(camera->aspect(), 2, 1e-6f);
  EXPECT_TRUE(Near(camera->WorldToScreenPoint(right), {800, 200, 7}, 1e-2f));
}

// The narrowest horizontal view: on a screen narrower than it allows the vertical angle in
// use grows until the edges of the screen are that far out; on wider screens, or with no
// limit, fieldOfView rules. fieldOfView itself never changes.
TEST_F(CameraTest, MinHorizontalFieldOfViewWidensTheViewOnNarrowScreensOnly) {
  struct Case {
    int width, height;
    float minAcross;      // degrees, 0 = no limit
    float halfAcrossTan;  // tan of half the horizontal view expected
  };
  const float tan30 = std::tan(30 * kDeg2Rad);
  // For example, fieldOfView 60 at 9:16 gives a half-width tangent of 0.577 * 0.5625 = 0.325,
  // about 36° across. A minimum of 30 therefore changes nothing, while 50 needs tan 25° = 0.466
  // and opens the vertical view to about 79°. At 844x390 the view is already about 103° across.
  const Case cases[] = {
      {1080, 1920, 0, tan30 * 1080 / 1920},     // no limit: fieldOfView 60 and the aspect
      {1080, 1920, 30, tan30 * 1080 / 1920},    // 9:16 already shows more than 30 across
      {1080, 1920, 50, std::tan(25 * kDeg2Rad)},  // 9:16 widened to 50 across
      {360, 800, 50, std::tan(25 * kDeg2Rad)},    // 9:20 too
      {844, 390, 50, tan30 * 844 / 390},        // landscape shows more anyway
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.minAcross));
    engine.SetScreenSize(c.width, c.height);
    camera->fieldOfView = 60;
    camera->minHorizontalFieldOfView = c.minAcross;
    // The point on the expected right edge at depth 7 must land at x = width and at half the
    // height.
    const Vec3 edge = FromView({7 * c.halfAcrossTan, 0, 7});
    EXPECT_TRUE(Near(camera->WorldToScreenPoint(edge), {static_cast<float>(c.width), c.height * 0.5f, 7}, 0.05f));
    // The renderer's matrix agrees with the screen conversions.
    const Vec3 view = camera->worldToCameraMatrix().MultiplyPoint(edge);
    const Vec4 clip = camera->projectionMatrix().Multiply({view.x, view.y, view.z, 1});
    EXPECT_NEAR(clip.x / clip.w, 1, 1e-3f);
    EXPECT_EQ(camera->fieldOfView, 60);
  }
}

// A lens shift moves the whole picture by a fraction of the screen and nothing else: every
// point lands that many pixels over, the conversions still round-trip, the renderer's matrix
// agrees with them, and a tap where a point is drawn still reaches it.
TEST_F(CameraTest, ALensShiftMovesThePictureAndEveryConversionAgrees) {
  struct Case {
    int width, height;
    Vec2 shift;
  };
  // The shift is a fraction of the screen, positive being right and up: 0.078125 * 1920 = 150
  // pixels, and -0.1 * 844 = -84.4 pixels.
  const Case cases[] = {
      {1080, 1920, {0, 0.078125f}},  // up by a banner 150 pixels high
      {360, 800, {0, 0.0625f}},
      {844, 390, {-0.1f, 0.2f}},
      {1080, 1920, {0.25f, -0.3f}},
  };
  const Vec3 points[] = {FromView({0, 0, 7}), FromView({1.5f, -2, 9}), FromView({-3, 4, 20})};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " shifted " + std::to_string(c.shift.x) +
                 ", " + std::to_string(c.shift.y));
    engine.SetScreenSize(c.width, c.height);
    const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    for (const Vec3& p : points) {
      // The shift of the previous round is still set here, so it is cleared to measure where the
      // point lands unshifted.
      camera->lensShift = {};
      const Vec3 centred = camera->WorldToScreenPoint(p);
      camera->lensShift = c.shift;
      const Vec3 s = camera->WorldToScreenPoint(p);
      EXPECT_TRUE(Near(s, {centred.x + c.shift.x * w, centred.y + c.shift.y * h, centred.z}, 1e-2f));
      EXPECT_TRUE(Near(camera->ScreenToWorldPoint(s), p, 1e-3f));
      const Vec3 view = camera->worldToCameraMatrix().MultiplyPoint(p);
      const Vec4 clip = camera->projectionMatrix().Multiply({view.x, view.y, view.z, 1});
      EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * w, s.x, 1e-2f);
      EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * h, s.y, 1e-2f);
      const Ray ray = camera->ScreenPointToRay(s);
      // The dot product of two unit vectors is the cosine of their angle, so this allows the ray
      // to miss by about 0.08° at most.
      EXPECT_GT(Dot((p - ray.origin).Normalized(), ray.direction), 1 - 1e-6f) << "the tap ray passes through the point";
    }
  }
}

TEST_F(CameraTest, MainIsTheFirstActiveEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), camera);
  GameObject& other = engine.CreateGameObject("other");
  Camera& untagged = other.AddComponent<Camera>();
  GameObject& spare = engine.CreateGameObject("spare");
  spare.tag = "MainCamera";
  Camera& second = spare.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), camera);

  // Disabling the component and deactivating the object are tried separately; either one must take
  // a camera out of the search.
  camera->SetEnabled(false);
  EXPECT_EQ(Camera::main(), &second);
  spare.SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr) << "an untagged camera is never main";
  camera->SetEnabled(true);
  EXPECT_EQ(Camera::main(), camera);
  camera->gameObject().tag = "Untagged";
  EXPECT_EQ(Camera::main(), nullptr) << "the tag is read at each call";

  // Two cameras remain: the untagged one and the original, whose tag is gone but which is still
  // enabled. The spare's object is inactive. The untagged one was created later, so it comes first
  // by its depth of -1 and not by creation order.
  untagged.depth = -1;
  std::vector<Camera*> all = Camera::allCameras();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], &untagged);

  GameObject& prefab = engine.CreateTemplate("prefab");
  prefab.tag = "MainCamera";
  prefab.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), nullptr) << "templates never count";
}

TEST_F(CameraTest, BadLensSettingsLogOnceAndUseTheDefaults) {
  // Taken with the default lens as the reference: a fieldOfView of 0 must give exactly this
  // matrix.
  Mat4 good = camera->projectionMatrix();
  camera->fieldOfView = 0;
  Mat4 bad = camera->projectionMatrix();
  // Asks again with the same bad value; a renderer does so each frame, and the log must still hold
  // a single entry.
  camera->projectionMatrix();
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) EXPECT_FLOAT_EQ(bad.m[c][r], good.m[c][r]);
  }
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_TRUE(log.ContainsFragment("Camera on 'Main Camera': fieldOfView 0"));

  camera->fieldOfView = 60;
  camera->nearClipPlane = 5;
  camera->farClipPlane = 1;
  // The projection takes view-space points, so (0, 0, 5) lies on the near plane and must give z =
  // -1 even though farClipPlane is smaller.
  Vec4 clip = camera->projectionMatrix().Multiply({0, 0, 5, 1});
  EXPECT_NEAR(clip.z / clip.w, -1, 1e-4f) << "the near plane stays; the far plane moves beyond it";
}

TEST_F(CameraTest, ATapRayHitsTheColliderDrawnUnderIt) {
  GameObject& target = engine.CreateGameObject("target");
  target.transform().SetPosition({2, 1, 3});
  target.AddComponent<SphereCollider>();
  Vec3 screen = camera->WorldToScreenPoint(target.transform().position());
  RaycastHit hit;
  // No frame or physics step runs after the target is placed, so the cast has to see its current
  // position.
  ASSERT_TRUE(Physics::Raycast(camera->ScreenPointToRay(screen), hit));
  EXPECT_EQ(hit.collider->name(), "target");
  // The ray aims at the sphere's centre and meets the surface one radius, 0.5, earlier. The
  // distance counts from the ray's origin on the near plane, not from the camera.
  EXPECT_NEAR(hit.distance, Distance(target.transform().position(), camera->ScreenPointToRay(screen).origin) - 0.5f,
              1e-3f);
  // At this depth of about 12 units, 300 pixels are some 2 units, well outside the sphere.
  EXPECT_FALSE(Physics::Raycast(camera->ScreenPointToRay(screen + Vec3{300, 0, 0}), hit));
}

}  // namespace
}  // namespace egg
