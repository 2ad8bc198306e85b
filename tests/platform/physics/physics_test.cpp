// Tests of the physics module: rays against every collider shape (placed, rotated, scaled),
// the query filters, mesh hits with triangle and texture coordinate, sphere overlaps,
// rigidbody motion and trigger enter / exit as pairs start and stop overlapping.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/physics/mesh_bvh.h"
#include "platform/physics/physics.h"
#include "platform/scene/engine.h"
#include "support/near.h"

namespace egg {
namespace {

// A 2 × 2 quad in the local x/y plane whose front faces -z, uv = (x + 1) / 2, (y + 1) / 2.
// Its two triangles sit in two sub-meshes: triangle 0 is the lower-right half (y < x).
std::shared_ptr<Mesh> MakeQuad() {
  // Each call builds a new mesh, so a test may edit its quad without touching another's. The
  // winding decides the front: for triangle {0, 2, 1} the edges from vertex 0 are (2, 2, 0) and
  // (2, 0, 0), and their cross product is (0, 0, -4), which points to -z. Swapping two indices
  // would turn the front face round.
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "quad";
  mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  mesh->subMeshes = {{0, 2, 1}, {0, 3, 2}};
  return mesh;
}

void AddQuad(GameObject& g) {
  // The mesh is set in the callback because a collider's fields are checked while it is being
  // added: a MeshCollider added with no mesh logs a warning straight away, without waiting for a
  // query.
  g.AddComponent<MeshCollider>([](MeshCollider& m) { m.sharedMesh = MakeQuad(); });
}

// The member order matters. Members are destroyed in reverse, so the engine goes down first, while
// the sink is still installed, and the sink itself outlives the scope that points at it.
class PhysicsTest : public ::testing::Test {
 protected:
  RecordingLogSink log;
  ScopedLogSink scoped{log};
  Engine engine;

  // The box is centred on `position`, so its near face for a ray along +z lies half a size in
  // front: a unit box at z = 2 is met at z = 1.5.
  GameObject& Box(const std::string& name, Vec3 position, Vec3 size = Vec3::One()) {
    GameObject& g = engine.CreateGameObject(name);
    g.transform().SetPosition(position);
    g.AddComponent<BoxCollider>([&](BoxCollider& b) { b.size = size; });
    return g;
  }
};

// ---------------------------------------------------------------------------
// Rays against each shape

struct RayCase {
  // One row of the shape table. `point`, `normal` and `distance` are compared only when `hits` is
  // true, so rows that expect a miss leave them empty.
  const char* name;
  std::function<void(GameObject&)> build;  // adds the collider to a fresh object at the origin
  Ray ray;
  bool hits;
  Vec3 point;
  Vec3 normal;
  float distance;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name; without
// it a failure would show the struct as raw bytes.
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

class RayShapeTest : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayShapeTest, HitsWithPointNormalAndDistance) {
  const RayCase& c = GetParam();
  GameObject& g = engine.CreateGameObject("target");
  c.build(g);
  RaycastHit hit;
  bool got = Physics::Raycast(c.ray, hit);
  // This is an ASSERT because the checks below read `hit`, which means nothing after a wrong
  // result.
  ASSERT_EQ(got, c.hits);
  if (!c.hits) return;
  EXPECT_TRUE(Near(hit.point, c.point));
  EXPECT_TRUE(Near(hit.normal, c.normal));
  EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
  ASSERT_NE(hit.collider, nullptr);
  // Some cases put the collider on a child of the target, so the roots are compared, not the
  // collider's own object.
  EXPECT_EQ(&hit.collider->transform().root(), &g.transform());
  // The triangle index and the texture coordinate have a meaning only for meshes; other shapes
  // must report -1 and a zero coordinate.
  if (hit.collider->shape() != ColliderShape::mesh) {
    EXPECT_EQ(hit.triangleIndex, -1);
    EXPECT_EQ(hit.textureCoord, Vec2{});
  }
}

// This is 1/√2, the sine and cosine of 45°, used for the diagonal normals and hit points below.
const float kS = 0.70710678f;

// The build lambdas are only stored here. They run inside the test body, once the fixture's engine
// exists. The last argument turns each row's name into the test's suffix, so names must be unique
// and hold only characters that are valid in a test name.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RayShapeTest,
    ::testing::Values(
        RayCase{"BoxFront", [](GameObject& g) { g.AddComponent<BoxCollider>(); }, Ray({0, 0, -5}, {0, 0, 1}), true,
                {0, 0, -0.5f}, {0, 0, -1}, 4.5f},
        RayCase{"BoxOffCentre",
                [](GameObject& g) {
                  g.AddComponent<BoxCollider>([](BoxCollider& b) {
                    // The centre and size put the box at x from 0 to 2 and at y and z from -1 to
                    // 1. The ray at (1, 0.5) therefore meets z = -1 after 4 units.
                    b.center = {1, 0, 0};
                    b.size = {2, 2, 2};
                  });
                },
                Ray({1, 0.5f, -5}, {0, 0, 1}), true, {1, 0.5f, -1}, {0, 0, -1}, 4},
        RayCase{"BoxRotatedAboutZ",
                [](GameObject& g) {
                  // The quarter turn moves the long side from x to y, so the box reaches y = ±1
                  // but only x = ±0.5. A ray at y = 0.8 hits it, while the unturned box, with its
                  // half height of 0.5, would be missed.
                  g.transform().SetEulerAngles({0, 0, 90});
                  g.AddComponent<BoxCollider>([](BoxCollider& b) { b.size = {2, 1, 1}; });
                },
                Ray({-5, 0.8f, 0}, {1, 0, 0}), true, {-0.5f, 0.8f, 0}, {-1, 0, 0}, 4.5f},
        RayCase{"BoxRotatedAboutY",
                [](GameObject& g) {
                  // After the turn a face looks straight at the ray. The origin is 5√2 = 7.071
                  // away and the face lies 0.5 before it. The direction (1, 0, 1) is longer than
                  // one unit, yet the distance is expected in world units.
                  g.transform().SetEulerAngles({0, 45, 0});
                  g.AddComponent<BoxCollider>();
                },
                Ray({-5, 0, -5}, {1, 0, 1}), true, {-0.5f * kS, 0, -0.5f * kS}, {-kS, 0, -kS}, 7.0710678f - 0.5f},
        RayCase{"BoxScaled",
                [](GameObject& g) {
                  // The half extents become 1, 1.5 and 2. The ray at y = 1.4 passes just inside
                  // the 1.5, and the face at x = -1 is 9 units from the start at x = -10.
                  g.transform().SetLocalScale({2, 3, 4});
                  g.AddComponent<BoxCollider>();
                },
                Ray({-10, 1.4f, 0}, {1, 0, 0}), true, {-1, 1.4f, 0}, {-1, 0, 0}, 9},
        RayCase{"BoxUnderScaledParentThatMissesTheUnscaledSize",
                [](GameObject& g) {
                  // The parent's scale affects both the child's offset and its size: the local x
                  // of 1 becomes 2 and the half size becomes 1, so the box spans x from 1 to 3.
                  // With an unscaled size it would end at 2.5 and the ray at 2.9 would miss.
                  g.transform().SetLocalScale({2, 2, 2});
                  // The build function is given only the object, so it reaches the engine through
                  // Engine::Current(), which here has to be the fixture's engine.
                  GameObject& child = Engine::Current().CreateGameObject("child", &g.transform());
                  child.transform().SetLocalPosition({1, 0, 0});
                  child.AddComponent<BoxCollider>();
                },
                Ray({2.9f, 0, -5}, {0, 0, 1}), true, {2.9f, 0, -1}, {0, 0, -1}, 4},
        // The parent's non-uniform scale shears the turned child: the face normal must use
        // the inverse transpose, not the matrix itself.
        RayCase{"BoxUnderShearingParentReportsTheTrueFaceNormal",
                [](GameObject& g) {
                  // The child's +x face has its centre at 0.5 · (0.7071, 0.7071) = (0.3536,
                  // 0.3536), and doubling y gives the hit point (0.3536, 0.7071). The inverse
                  // transpose halves the normal's y, so (1, 0.5) normalises to (0.894, 0.447). The
                  // matrix itself would give (0.447, 0.894).
                  g.transform().SetLocalScale({1, 2, 1});
                  GameObject& child = Engine::Current().CreateGameObject("child", &g.transform());
                  child.transform().SetLocalEulerAngles({0, 0, 45});
                  child.AddComponent<BoxCollider>();
                },
                Ray(Vec3{0.353553f, 0.707107f, 0} + Vec3{0.894427f, 0.447214f, 0} * 5, {-0.894427f, -0.447214f, 0}),
                true, {0.353553f, 0.707107f, 0}, {0.894427f, 0.447214f, 0}, 5},
        RayCase{"BoxFromInsideIsNotHit", [](GameObject& g) { g.AddComponent<BoxCollider>(); },
                Ray({0, 0, 0}, {0, 0, 1}), false, {}, {}, 0},
        RayCase{"BoxBehindTheRay", [](GameObject& g) { g.AddComponent<BoxCollider>(); }, Ray({0, 0, 5}, {0, 0, 1}),
                false, {}, {}, 0},
        RayCase{"SphereRadiusTakesTheLargestScale",
                [](GameObject& g) {
                  // A sphere stays a sphere under uneven scale: the largest scale by absolute
                  // value counts, so the radius is 0.5 · 3 = 1.5. The minus sign must not shrink
                  // it or turn it inside out.
                  g.transform().SetLocalScale({1, -3, 2});
                  g.AddComponent<SphereCollider>();
                },
                Ray({0, 0, -5}, {0, 0, 1}), true, {0, 0, -1.5f}, {0, 0, -1}, 3.5f},
        RayCase{"SphereOffCentreAtAnAngle",
                [](GameObject& g) {
                  // The object's position and the collider's centre add up to (0, 1, 1). The ray
                  // starts at (-5, 1, -4) and aims straight at that point, so the hit comes one
                  // radius before 5√2.
                  g.transform().SetPosition({0, 1, 0});
                  g.AddComponent<SphereCollider>([](SphereCollider& s) {
                    s.center = {0, 0, 1};
                    s.radius = 1;
                  });
                },
                Ray({-5, 1, 1 - 5}, {1, 0, 1}), true, {-kS, 1, 1 - kS}, {-kS, 0, -kS}, 7.0710678f - 1},
        RayCase{"SphereMissedAbove", [](GameObject& g) { g.AddComponent<SphereCollider>(); },
                Ray({0, 0.6f, -5}, {0, 0, 1}), false, {}, {}, 0},
        RayCase{"SphereFromInsideIsNotHit", [](GameObject& g) { g.AddComponent<SphereCollider>(); },
                Ray({0, 0.1f, 0}, {0, 0, 1}), false, {}, {}, 0},
        RayCase{"CapsuleSide", [](GameObject& g) { g.AddComponent<CapsuleCollider>(); }, Ray({-5, 0.3f, 0}, {1, 0, 0}),
                true, {-0.5f, 0.3f, 0}, {-1, 0, 0}, 4.5f},
        RayCase{"CapsuleTopCap", [](GameObject& g) { g.AddComponent<CapsuleCollider>(); }, Ray({0, 5, 0}, {0, -1, 0}),
                true, {0, 1, 0}, {0, 1, 0}, 4},
        RayCase{"CapsuleAlongXOffTheEndCap",
                [](GameObject& g) {
                  // Direction 0 lays the capsule along x. With height 3 and radius 0.5 the cap's
                  // centre is at x = 1, so the ray at x = 1.2 is 0.2 off it and meets the cap at y
                  // = √(0.25 - 0.04) = 0.458. The normal is that offset divided by the radius:
                  // (0.2, 0.458) / 0.5 = (0.4, 0.917).
                  g.AddComponent<CapsuleCollider>([](CapsuleCollider& c) {
                    c.direction = 0;
                    c.height = 3;
                  });
                },
                Ray({1.2f, 5, 0}, {0, -1, 0}), true, {1.2f, 0.458258f, 0}, {0.4f, 0.916515f, 0}, 4.541742f},
        RayCase{"CapsuleRadiusTakesTheLargerCrossScale",
                [](GameObject& g) {
                  // The capsule stands along y, so x and z are its cross axes. The larger of their
                  // scales, 2, doubles the radius to 1 and brings the hit to x = -1.
                  g.transform().SetLocalScale({2, 1, 1});
                  g.AddComponent<CapsuleCollider>();
                },
                Ray({-5, 0, 0}, {1, 0, 0}), true, {-1, 0, 0}, {-1, 0, 0}, 4},
        // Inside the capsule's bounds, past the rounding of its cap.
        RayCase{"CapsuleMissedBesideTheCap", [](GameObject& g) { g.AddComponent<CapsuleCollider>(); },
                Ray({-5, 0.9f, 0.35f}, {1, 0, 0}), false, {}, {}, 0},
        RayCase{"MeshFrontFace", AddQuad,
                Ray({0.5f, -0.5f, -5}, {0, 0, 1}), true, {0.5f, -0.5f, 0}, {0, 0, -1}, 5},
        RayCase{"MeshBackFaceIsNotHit",
                AddQuad,
                Ray({0.5f, -0.5f, 5}, {0, 0, -1}), false, {}, {}, 0},
        RayCase{"MeshBesideTheQuad",
                AddQuad,
                Ray({1.1f, 0, -5}, {0, 0, 1}), false, {}, {}, 0},
        RayCase{"EdgeWithThickness",
                [](GameObject& g) {
                  // The radius thickens the line on both sides, so the ray coming down from y = 5
                  // meets it at y = 0.25 after 4.75 units. The next case has no such thickness,
                  // and a bare line gives a ray nothing to hit.
                  g.AddComponent<EdgeCollider2D>([](EdgeCollider2D& e) {
                    e.points = {{-2, 0}, {2, 0}};
                    e.edgeRadius = 0.25f;
                  });
                },
                Ray({1, 5, 0}, {0, -1, 0}), true, {1, 0.25f, 0}, {0, 1, 0}, 4.75f},
        RayCase{"EdgeWithoutThicknessLetsRaysPass",
                [](GameObject& g) { g.AddComponent<EdgeCollider2D>(); }, Ray({0, 5, 0}, {0, -1, 0}), false, {}, {},
                0}),
    [](const ::testing::TestParamInfo<RayCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// Filters: layers, distance, triggers, and colliders that do not count

// The strip's bounds are kept while nothing they come from changes: moving it (or its parent),
// editing its points in place and changing its radius each give the fresh bounds.
TEST_F(PhysicsTest, AnEdgeStripsBoundsFollowItsMovesPointsAndRadius) {
  GameObject& parent = engine.CreateGameObject("parent");
  GameObject& g = engine.CreateGameObject("edge", &parent.transform());
  EdgeCollider2D& edge = g.AddComponent<EdgeCollider2D>([](EdgeCollider2D& e) {
    e.points = {{-1, 0}, {1, 0}};
    e.edgeRadius = 0.1f;
  });
  // All the steps below share these six checks, so the trace adds the name of the step to a
  // failure; the line number alone would not tell them apart.
  auto expect = [&](Vec3 min, Vec3 max, const char* after) {
    SCOPED_TRACE(after);
    const Bounds b = edge.bounds();
    const Vec3 lo = b.min(), hi = b.max();
    EXPECT_NEAR(lo.x, min.x, 1e-5f);
    EXPECT_NEAR(lo.y, min.y, 1e-5f);
    EXPECT_NEAR(lo.z, min.z, 1e-5f);
    EXPECT_NEAR(hi.x, max.x, 1e-5f);
    EXPECT_NEAR(hi.y, max.y, 1e-5f);
    EXPECT_NEAR(hi.z, max.z, 1e-5f);
  };
  // The points span x from -1 to 1 at y = z = 0, and the radius pads every axis by 0.1, z
  // included.
  expect({-1.1f, -0.1f, -0.1f}, {1.1f, 0.1f, 0.1f}, "the first ask");
  expect({-1.1f, -0.1f, -0.1f}, {1.1f, 0.1f, 0.1f}, "asked again");
  // Only the parent is moved, so the edge's own local position is the same as before. A check of
  // the local values alone would keep the old bounds.
  parent.transform().SetPosition({0, 2, 0});
  expect({-1.1f, 1.9f, -0.1f}, {1.1f, 2.1f, 0.1f}, "the parent moved");
  // The number of points does not change here, so the edit can be noticed only by looking at the
  // values. The point (3, 1) is at y = 3 in the world, because the parent has moved up by 2, and
  // the padding makes that 3.1.
  edge.points[1] = {3, 1};
  expect({-1.1f, 1.9f, -0.1f}, {3.1f, 3.1f, 0.1f}, "a point edited in place");
  // The new point is at y = -2 + 2 = 0 in the world, which pulls the lower bound down to -0.1 and
  // leaves the upper one as it was.
  edge.points.push_back({3, -2});
  expect({-1.1f, -0.1f, -0.1f}, {3.1f, 3.1f, 0.1f}, "a point added");
  // The points now span x from -1 to 3 and y from 0 to 3, so the wider padding gives -0.5 to 3.5
  // in y.
  edge.edgeRadius = 0.5f;
  expect({-1.5f, -0.5f, -0.5f}, {3.5f, 3.5f, 0.5f}, "a wider radius");
}

TEST_F(PhysicsTest, LayerMaskAndMaxDistanceFilterHits) {
  GameObject& g = Box("box", {0, 0, 0});
  // The mask is a set of bits, one for each layer number: layer 3 is seen by 1 << 3 and hidden by
  // its complement.
  g.layer = 3;
  Ray ray({0, 0, -5}, {0, 0, 1});
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, 1 << 3));
  EXPECT_FALSE(Physics::Raycast(ray, hit, Physics::kInfinity, ~(1 << 3)));
  // The near face is at z = -0.5, which is 4.5 from the start, so 4.4 falls just short.
  EXPECT_FALSE(Physics::Raycast(ray, hit, 4.4f));
  EXPECT_TRUE(Physics::Raycast(ray, hit, 4.5f)) << "a hit exactly at maxDistance counts";
  // A distance of 0 is a valid query that reaches nothing here; a negative one is refused with a
  // log message, as BadQueriesLogAndReturnNothing checks.
  EXPECT_FALSE(Physics::Raycast(ray, hit, 0));
}

TEST_F(PhysicsTest, NearestHitWinsAndRaycastAllIsSortedByDistance) {
  // The boxes are created out of distance order, so a result that merely followed creation order
  // would fail. "aside" starts at x = 2.5, and the ray along x = 0 never reaches it.
  Box("far", {0, 0, 8});
  Box("near", {0, 0, 2});
  Box("middle", {0, 0, 5});
  Box("aside", {3, 0, 5});
  Ray ray({0, 0, -5}, {0, 0, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider->name(), "near");
  EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);

  std::vector<RaycastHit> all = Physics::RaycastAll(ray);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider->name(), "near");
  EXPECT_EQ(all[1].collider->name(), "middle");
  EXPECT_EQ(all[2].collider->name(), "far");
  EXPECT_NEAR(all[2].distance, 12.5f, 1e-4f);

  // The near faces are 6.5, 9.5 and 12.5 away, so a limit of 10 keeps the first two. The call
  // reuses `all` and returns the number of hits.
  EXPECT_EQ(Physics::RaycastNonAlloc(ray, all, 10), 2) << "maxDistance cuts RaycastAll too";
}

TEST_F(PhysicsTest, TriggersAreHitUnlessTheQueryIgnoresThem) {
  // The flag is set after the collider has been added, and the very next query must already
  // respect it.
  Box("trigger", {0, 0, 0}).GetComponent<BoxCollider>()->isTrigger = true;
  Box("solid", {0, 0, 3});
  Ray ray({0, 0, -5}, {0, 0, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider->name(), "trigger");
  // The same ray now passes through the trigger and goes on to the solid box behind it, so
  // ignoring a trigger does not end the search.
  ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, Physics::kAllLayers, QueryTriggerInteraction::ignore));
  EXPECT_EQ(hit.collider->name(), "solid");
  // The small sphere lies wholly inside the trigger, and the solid box starts at z = 2.5, so
  // nothing else could be found.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f, Physics::kAllLayers, QueryTriggerInteraction::ignore).size(), 0u);
}

// One way of taking a collider out of the queries and, where there is one, the way back. `hide`
// also gets the engine because some cases create a parent or destroy something and run a frame.
struct HiddenCase {
  const char* name;
  std::function<void(Engine&, GameObject& blocker)> hide;
  std::function<void(GameObject& blocker)> show;  // null: it stays hidden
};

void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class HiddenColliderTest : public PhysicsTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenColliderTest, IsSkippedUntilItCountsAgain) {
  const HiddenCase& c = GetParam();
  GameObject& blocker = Box("blocker", {0, 0, 0});
  Box("behind", {0, 0, 4});
  c.hide(engine, blocker);
  Ray ray({0, 0, -5}, {0, 0, 1});
  RaycastHit hit;
  // The blocker stands in front of the other box, so finding "behind" shows that the ray passed
  // through the place where the blocker was.
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider->name(), "behind");
  // The overlap query must agree with the ray: a collider that does not count is missing from
  // both.
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.1f).empty());
  // An empty std::function tests as false. The cases that destroy the object or its collider stop
  // here, as there is nothing left to bring back.
  if (!c.show) return;
  c.show(blocker);
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider->name(), "blocker");
}

INSTANTIATE_TEST_SUITE_P(
    States, HiddenColliderTest,
    ::testing::Values(
        HiddenCase{"InactiveObject", [](Engine&, GameObject& b) { b.SetActive(false); },
                   [](GameObject& b) { b.SetActive(true); }},
        HiddenCase{"InactiveParent",
                   [](Engine& e, GameObject& b) {
                     // The blocker's own active flag is never touched; it is hidden only through
                     // its new parent. Showing it again therefore means activating the parent.
                     GameObject& parent = e.CreateGameObject("parent");
                     b.transform().SetParent(&parent.transform());
                     parent.SetActive(false);
                   },
                   [](GameObject& b) { b.transform().parent()->gameObject().SetActive(true); }},
        HiddenCase{"DisabledCollider", [](Engine&, GameObject& b) { b.GetComponent<BoxCollider>()->SetEnabled(false); },
                   [](GameObject& b) { b.GetComponent<BoxCollider>()->SetEnabled(true); }},
        HiddenCase{"DestroyedObject",
                   [](Engine& e, GameObject& b) {
                     // A frame runs after Destroy, so the test looks at the state after the
                     // destruction has been carried out. The reference to the blocker must not be
                     // used after that.
                     e.Destroy(b);
                     e.Frame(1.0 / 60);
                   },
                   nullptr},
        HiddenCase{"DestroyedCollider",
                   [](Engine& e, GameObject& b) {
                     // Only the component goes; the object stays alive, and without its collider
                     // it must not block the ray.
                     e.Destroy(*b.GetComponent<BoxCollider>());
                     e.Frame(1.0 / 60);
                   },
                   nullptr}),
    [](const ::testing::TestParamInfo<HiddenCase>& p) { return std::string(p.param.name); });

TEST_F(PhysicsTest, TemplatesAreNeverHitButTheirCopiesAre) {
  GameObject& prefab = engine.CreateTemplate("prefab");
  prefab.AddComponent<MeshCollider>([](MeshCollider& m) { m.sharedMesh = MakeQuad(); });
  Ray ray({0.5f, -0.5f, -5}, {0, 0, 1});
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(ray, hit));
  // Asking the template's collider directly must fail too, so the rule holds for Collider::Raycast
  // as well as for the search over the scene.
  EXPECT_FALSE(prefab.GetComponent<MeshCollider>()->Raycast(ray, hit));

  // The copy takes over the template's mesh and stands in the same place, so the ray that missed
  // the template now hits.
  GameObject& copy = engine.Instantiate(prefab);
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(&hit.collider->gameObject(), &copy);
  // A count of one shows that making a copy did not bring the template itself into the queries.
  EXPECT_EQ(Physics::RaycastAll(ray).size(), 1u);
}

TEST_F(PhysicsTest, ColliderRaycastTestsThatColliderAloneWhateverItsLayer) {
  GameObject& front = Box("front", {0, 0, 0});
  GameObject& back = Box("back", {0, 0, 3});
  back.layer = 7;
  Ray ray({0, 0, -5}, {0, 0, 1});
  RaycastHit hit;
  // The front box lies in the way and the back one is on layer 7, but neither matters when a
  // single collider is asked. Its near face is at z = 2.5, so the distance is 7.5.
  ASSERT_TRUE(back.GetComponent<BoxCollider>()->Raycast(ray, hit));
  EXPECT_EQ(hit.collider, back.GetComponent<BoxCollider>());
  EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
  // The distance limit still applies to a single collider: the front face is 4.5 away, past the
  // limit of 4.
  EXPECT_FALSE(front.GetComponent<BoxCollider>()->Raycast(ray, hit, 4));
}

TEST_F(PhysicsTest, BadQueriesLogAndReturnNothing) {
  Box("box", {0, 0, 0});
  RaycastHit hit;
  Ray zero;
  // The origin is finite, so it is the direction, left at its default, that makes this ray
  // invalid.
  zero.origin = {0, 0, -5};
  EXPECT_FALSE(Physics::Raycast(zero, hit));
  EXPECT_TRUE(log.ContainsFragment("Physics.Raycast: the ray needs a finite origin and a non-zero direction"));
  EXPECT_TRUE(Physics::RaycastAll(Ray({0, 0, -5}, {0, 0, 1}), -1).empty());
  EXPECT_TRUE(log.ContainsFragment("maxDistance must be 0 or more"));
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, -1).empty());
  EXPECT_TRUE(log.ContainsFragment("Physics.OverlapSphere: the sphere needs"));

  // A direction that is not unit length is normalised: distances stay in world units.
  Ray longRay;
  longRay.origin = {0, 0, -5};
  // If this length were used as it stands, the hit would be reported at 0.45, the multiple of the
  // direction, and not at 4.5 world units.
  longRay.direction = {0, 0, 10};
  ASSERT_TRUE(Physics::Raycast(longRay, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
}

TEST_F(PhysicsTest, BadColliderFieldsLogAndUseSafeShapes) {
  // All three bad colliders share one object, so the last query can tell by its count which of
  // them became real shapes. The warnings are expected before any query has run: they come from
  // adding the components.
  GameObject& g = engine.CreateGameObject("odd");
  g.AddComponent<CapsuleCollider>([](CapsuleCollider& c) { c.direction = 5; });
  g.AddComponent<EdgeCollider2D>([](EdgeCollider2D& e) { e.points = {{0, 0}}; });
  g.AddComponent<MeshCollider>();
  EXPECT_TRUE(log.ContainsFragment("CapsuleCollider on 'odd' has direction 5"));
  EXPECT_TRUE(log.ContainsFragment("EdgeCollider2D on 'odd' has 1 point(s)"));
  EXPECT_TRUE(log.ContainsFragment("MeshCollider on 'odd' has no mesh"));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 5, 0}, {0, -1, 0}), hit)) << "a bad direction falls back to y";
  // An upright capsule of the default size has its top at y = 1. Lying along x or z, its top would
  // be at 0.5, so the height of the hit proves the fallback.
  EXPECT_NEAR(hit.point.y, 1, 1e-4f);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f).size(), 1u) << "only the capsule is a shape";
}

// ---------------------------------------------------------------------------
// Mesh colliders

struct MeshHitCase {
  Vec2 at;  // where the ray crosses the quad's plane (local x, y)
  int triangle;
  Vec2 uv;
};

void PrintTo(const MeshHitCase& c, std::ostream* os) { *os << "(" << c.at.x << ", " << c.at.y << ")"; }

class MeshHitTest : public PhysicsTest, public ::testing::WithParamInterface<MeshHitCase> {};

TEST_P(MeshHitTest, ReportsTriangleAcrossSubMeshesAndInterpolatedUv) {
  const MeshHitCase& c = GetParam();
  GameObject& g = engine.CreateGameObject("quad");
  g.AddComponent<MeshCollider>([](MeshCollider& m) { m.sharedMesh = MakeQuad(); });
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({c.at.x, c.at.y, -3}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.triangleIndex, c.triangle);
  EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-5f);
  EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-5f);
  // The third index is called `d` because `c` already names the case.
  uint32_t a, b, d;
  g.GetComponent<MeshCollider>()->sharedMesh->TriangleVertices(hit.triangleIndex, a, b, d);
  // The second vertex tells the triangles apart: triangle 0 is {0, 2, 1} and triangle 1 is {0, 3,
  // 2}. If the index counted from the start of each sub-mesh, both would be 0 and the second kind
  // of case would fail.
  EXPECT_EQ(b, c.triangle == 0 ? 2u : 3u) << "the index names the mesh's own triangle";
}

// The third and fourth points lie close to each other on either side of the shared diagonal y = x,
// so they must give different triangles. The coordinates follow (x + 1) / 2: for (0.5, -0.5) that
// is (0.75, 0.25).
INSTANTIATE_TEST_SUITE_P(Points, MeshHitTest,
                         ::testing::Values(MeshHitCase{{0.5f, -0.5f}, 0, {0.75f, 0.25f}},
                                           MeshHitCase{{-0.5f, 0.5f}, 1, {0.25f, 0.75f}},
                                           MeshHitCase{{-0.9f, -0.95f}, 0, {0.05f, 0.025f}},
                                           MeshHitCase{{-0.95f, -0.9f}, 1, {0.025f, 0.05f}},
                                           MeshHitCase{{0.99f, 0.2f}, 0, {0.995f, 0.6f}}));

TEST_F(PhysicsTest, MeshUnderRotationAndScaleReportsWorldNormalAndLocalUv) {
  GameObject& g = engine.CreateGameObject("turned");
  g.transform().SetEulerAngles({0, 90, 0});
  g.transform().SetLocalScale({2, 2, 2});
  g.AddComponent<MeshCollider>([](MeshCollider& m) { m.sharedMesh = MakeQuad(); });
  // Local +x points to world -z, local -z (the front) to world -x.
  RaycastHit hit;
  // Undoing the turn and the scale of 2, world z = -1 is local x = 0.5 and world y = 0.5 is local
  // y = 0.25. That point lies in triangle 0 with uv (0.75, 0.625). The distance stays 5, because
  // it must not be measured in the mesh's scaled space.
  ASSERT_TRUE(Physics::Raycast(Ray({-5, 0.5f, -1}, {1, 0, 0}), hit));
  EXPECT_TRUE(Near(hit.point, {0, 0.5f, -1}));
  EXPECT_TRUE(Near(hit.normal, {-1, 0, 0}));
  EXPECT_NEAR(hit.distance, 5, 1e-4f);
  EXPECT_EQ(hit.triangleIndex, 0);
  EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-5f);
  EXPECT_NEAR(hit.textureCoord.y, 0.625f, 1e-5f);
}

TEST_F(PhysicsTest, MeshNormalsAreInterpolatedWhenTheMeshHasThem) {
  auto mesh = MakeQuad();
  Vec3 left = Vec3{-1, 0, -1}.Normalized(), right = Vec3{1, 0, -1}.Normalized();
  // There is one normal for each vertex, in vertex order: 0 and 3 are on the left edge, 1 and 2 on
  // the right.
  mesh->normals = {left, right, right, left};
  engine.CreateGameObject("bent").AddComponent<MeshCollider>([&](MeshCollider& m) { m.sharedMesh = mesh; });
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0.5f, -0.5f, -3}, {0, 0, 1}), hit));
  // At x = 0.5 the right-hand normals weigh 0.75 and the left-hand ones 0.25. The x parts give
  // (0.75 - 0.25) · kS = 0.5 · kS, while z stays -kS. The blend is shorter than one unit, so it
  // has to be normalised again. The flat face normal would be (0, 0, -1).
  EXPECT_TRUE(Near(hit.normal, Vec3{0.5f * kS, 0, -kS}.Normalized()));
}

TEST_F(PhysicsTest, BackFacesAreHitOnlyWhenAskedAndFaceTheRay) {
  engine.CreateGameObject("quad").AddComponent<MeshCollider>([](MeshCollider& m) { m.sharedMesh = MakeQuad(); });
  Ray fromBehind({0.5f, -0.5f, 5}, {0, 0, -1});
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(fromBehind, hit));
  Physics::SetQueriesHitBackfaces(true);
  ASSERT_TRUE(Physics::Raycast(fromBehind, hit));
  // The triangle's own normal is (0, 0, -1), so for a back face it is reversed to look towards the
  // ray's origin. The index still names the same triangle.
  EXPECT_TRUE(Near(hit.normal, {0, 0, 1}));
  EXPECT_EQ(hit.triangleIndex, 0);
}

TEST_F(PhysicsTest, MeshEditsAreSeenAfterMarkChangedAndShrinkingNeverReadsPastTheArrays) {
  auto mesh = MakeQuad();
  GameObject& g = engine.CreateGameObject("quad");
  g.AddComponent<MeshCollider>([&](MeshCollider& m) { m.sharedMesh = mesh; });
  Ray ray({0.5f, -0.5f, -5}, {0, 0, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_NEAR(hit.distance, 5, 1e-4f);

  // The pointer identifies the tree in use, so comparing it later shows whether the collider kept
  // its tree or built another.
  const MeshBvh* first = g.GetComponent<MeshCollider>()->tree();
  // MarkChanged says only that the mesh may differ. Since the arrays are as before, the collider
  // must not pay for a new tree.
  mesh->MarkChanged();
  EXPECT_EQ(g.GetComponent<MeshCollider>()->tree(), first) << "same geometry, same tree";

  // Moving every vertex leaves the counts as they were, so this edit is announced with
  // MarkChanged. The quad moves from z = 0 to z = 2, and the distance grows from 5 to 7.
  for (Vec3& v : mesh->vertices) v.z = 2;
  mesh->MarkChanged();
  EXPECT_NE(g.GetComponent<MeshCollider>()->tree(), first);
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_NEAR(hit.distance, 7, 1e-4f);
  EXPECT_NEAR(g.GetComponent<MeshCollider>()->bounds().center.z, 2, 1e-5f);

  // Edited without MarkChanged: the changed counts still force a rebuild.
  mesh->subMeshes.pop_back();
  // Triangle 1 was the only one using vertex 3, so after both are removed the remaining triangle
  // {0, 2, 1} is still valid. An old tree would still look for the removed triangle and read past
  // the end of the arrays.
  mesh->vertices.pop_back();
  EXPECT_FALSE(Physics::Raycast(Ray({-0.5f, 0.5f, -5}, {0, 0, 1}), hit));
  EXPECT_TRUE(Physics::Raycast(ray, hit));
}

TEST_F(PhysicsTest, OutOfRangeTriangleIndicesAreLeftOutWithAWarning) {
  auto mesh = MakeQuad();
  // Index 9 is past the four vertices, so the lower-right half cannot be built, and a ray through
  // it has to miss.
  mesh->subMeshes[0] = {0, 2, 9};
  engine.CreateGameObject("broken").AddComponent<MeshCollider>([&](MeshCollider& m) { m.sharedMesh = mesh; });
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Ray({0.5f, -0.5f, -5}, {0, 0, 1}), hit));
  ASSERT_TRUE(Physics::Raycast(Ray({-0.5f, 0.5f, -5}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.triangleIndex, 1) << "the indices of the other triangles do not shift";
  EXPECT_TRUE(log.ContainsFragment("mesh 'quad' has 1 triangle(s) with vertex indices past its 4 vertices"));
}

// A grid mesh large enough for a deep tree: every cell gives the triangle a brute-force
// search over all triangles would.
TEST_F(PhysicsTest, MeshTreeAgreesWithBruteForceOverABumpyGrid) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "grid";
  // The grid has 41 × 41 = 1681 vertices and 40 · 40 · 2 = 3200 triangles, spread over a square of
  // side 4.
  const int n = 40;
  for (int y = 0; y <= n; ++y) {
    for (int x = 0; x <= n; ++x) {
      float h = 0.3f * std::sin(x * 0.7f) * std::cos(y * 0.5f);
      mesh->vertices.push_back({x * 0.1f, y * 0.1f, h});
    }
  }
  mesh->subMeshes.emplace_back();
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Vertices are stored row by row with n + 1 = 41 in a row, so the next vertex in x is i + 1
      // and the one above it is i + 41.
      uint32_t i = static_cast<uint32_t>(y * (n + 1) + x);
      uint32_t right = i + 1, up = i + static_cast<uint32_t>(n + 1);
      // The two triangles of a cell are wound like the quad's, so their front faces look to -z,
      // where the rays come from.
      mesh->subMeshes[0].insert(mesh->subMeshes[0].end(), {i, up + 1, right, i, up, up + 1});
    }
  }
  engine.CreateGameObject("grid").AddComponent<MeshCollider>([&](MeshCollider& m) { m.sharedMesh = mesh; });
  for (int k = 0; k < 60; ++k) {
    // The starts run along the diagonal of the grid, and the rays lean towards +x. The last one
    // starts at x = 4.003, already past the edge at x = 4, so misses are compared as well as hits.
    Vec3 origin{0.05f + 0.067f * k, 0.13f + 0.061f * k, -3};
    Vec3 dir = Vec3{0.1f, -0.05f, 1}.Normalized();
    RaycastHit hit;
    bool got = Physics::Raycast(Ray(origin, dir), hit);

    float best = Physics::kInfinity;
    int bestIndex = -1;
    for (int t = 0; t < mesh->triangleCount(); ++t) {
      uint32_t a, b, c;
      mesh->TriangleVertices(t, a, b, c);
      Vec3 va = mesh->vertices[a];
      float dist, u, v;
      // The triangle is passed as one corner and the two edges leaving it. The comparison keeps
      // the nearest hit, because a slanted ray can cross the bumpy surface more than once.
      if (geometry::RayTriangle(origin, dir, va, mesh->vertices[b] - va, mesh->vertices[c] - va, false, dist, u, v) &&
          dist < best) {
        best = dist;
        bestIndex = t;
      }
    }
    // Hit or miss is settled first; the index and the distance are compared only when both
    // searches found something.
    ASSERT_EQ(got, bestIndex >= 0) << "ray " << k;
    if (!got) continue;
    EXPECT_EQ(hit.triangleIndex, bestIndex) << "ray " << k;
    EXPECT_NEAR(hit.distance, best, 1e-4f) << "ray " << k;
  }
}

// ---------------------------------------------------------------------------
// Sphere overlaps

TEST_F(PhysicsTest, OverlapSphereUsesTheExactShapesNotTheirBounds) {
  Box("box", {0, 0, 0});
  GameObject& quad = engine.CreateGameObject("quad");
  quad.transform().SetPosition({5, 0, 0});
  quad.AddComponent<MeshCollider>([](MeshCollider& m) { m.sharedMesh = MakeQuad(); });
  GameObject& capsule = engine.CreateGameObject("capsule");
  capsule.transform().SetPosition({-5, 0, 0});
  capsule.AddComponent<CapsuleCollider>();

  struct Case {
    Vec3 center;
    float radius;
    const char* expect;  // name of the one collider touched, or "" for none
  };
  // For the capsule, the cap's centre is at (-5, 0.5). The point (-5.4, 0.9) is 0.4 · √2 = 0.566
  // from it, so 0.066 outside the radius of 0.5 and out of reach of a 0.05 sphere. The quad is
  // flat, so its distance from z = -0.3 is simply 0.3.
  const Case cases[] = {
      {{0.9f, 0.9f, 0.9f}, 0.6f, ""},     // inside the box's bounds test, off its corner
      {{0.9f, 0.9f, 0.9f}, 0.7f, "box"},  // the corner is 0.69 away
      {{5, 0, -0.3f}, 0.2f, ""},
      {{5, 0, -0.3f}, 0.4f, "quad"},
      {{-5.4f, 0.9f, 0}, 0.05f, ""},  // beside the capsule's cap, inside its bounds
      {{-5, 1.05f, 0}, 0.1f, "capsule"},
  };
  for (const Case& c : cases) {
    std::vector<Collider*> got = Physics::OverlapSphere(c.center, c.radius);
    if (std::string(c.expect).empty()) {
      EXPECT_TRUE(got.empty()) << c.center.x << "," << c.center.y << " r " << c.radius;
    } else {
      // The count is asserted first because the next line reads got[0].
      ASSERT_EQ(got.size(), 1u) << c.expect;
      EXPECT_EQ(got[0]->name(), c.expect);
    }
  }
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1, ~1).empty()) << "layer 0 is masked out";
}

// ---------------------------------------------------------------------------
// Rigidbodies

TEST_F(PhysicsTest, BodiesFallUnderGravityUnlessKinematicOrWeightless) {
  auto body = [&](const char* name, std::function<void(Rigidbody&)> setup) -> GameObject& {
    GameObject& g = engine.CreateGameObject(name);
    g.AddComponent<Rigidbody>(setup);
    return g;
  };
  GameObject& falling = body("falling", [](Rigidbody&) {});
  GameObject& kinematic = body("kinematic", [](Rigidbody& r) {
    // The velocity is set on purpose: a kinematic body must stay where it is even though it has
    // one.
    r.isKinematic = true;
    r.velocity = {1, 0, 0};
  });
  GameObject& drifting = body("drifting", [](Rigidbody& r) {
    r.useGravity = false;
    r.velocity = {1, 0, 0};
  });
  GameObject& disabled = body("disabled", [](Rigidbody&) {});
  // The body is switched off before the first frame, so it should never have moved at all.
  disabled.GetComponent<Rigidbody>()->SetEnabled(false);

  for (int i = 0; i < 50; ++i) engine.Frame(0.02);  // one physics step each, 1 s in all
  // Velocity first, then position, every 0.02 s step.
  EXPECT_NEAR(falling.GetComponent<Rigidbody>()->velocity.y, -9.81f, 1e-3f);
  // Step k adds a velocity of k · 9.81 · 0.02, and each velocity moves the body for 0.02 s, which
  // gives the sum 1 + … + 50 = 1275. The fall is 5.003, where the exact formula ½gt² would give
  // 4.905, far outside the tolerance.
  EXPECT_NEAR(falling.transform().position().y, -9.81f * 0.02f * 0.02f * (50 * 51 / 2), 1e-3f);
  EXPECT_TRUE(Near(kinematic.transform().position(), {0, 0, 0}));
  EXPECT_TRUE(Near(drifting.transform().position(), {1, 0, 0}, 1e-3f));
  EXPECT_TRUE(Near(disabled.transform().position(), {0, 0, 0}));

  // Without gravity the speed of 9.81 stays, so the next step moves the body by another 0.196.
  Physics::SetGravity({0, 0, 0});
  Vec3 before = falling.transform().position();
  engine.Frame(0.02);
  EXPECT_NEAR(falling.transform().position().y - before.y, -9.81f * 0.02f, 1e-4f) << "keeps its velocity";
}

// Pushes its body with `force` in every FixedUpdate: a lasting, continuous force.
class Pusher final : public Component {
  EGG_COMPONENT(Pusher)
  Vec3 force;
  // A force counts for one step only, so a lasting push has to be added again in every
  // FixedUpdate. The object must carry a Rigidbody.
  void FixedUpdate() override { GetComponent<Rigidbody>()->AddForce(force); }
};

// The expected speed is force / mass · steps · 0.02. For "FourKilograms" that is 10 / 4 · 1 s =
// 2.5, and for "Sideways" 3 / 0.5 · 0.2 s = 1.2.
struct ForceCase {
  const char* name;
  float mass;
  Vec3 force;     // newtons, every step
  int steps;      // of 0.02 s
  float speed;    // the velocity along the force afterwards, world units per second
};

class ForceTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceTest, AContinuousForceAcceleratesByForceOverMass) {
  const ForceCase& c = GetParam();
  GameObject& g = engine.CreateGameObject("pushed");
  g.AddComponent<Rigidbody>([&](Rigidbody& r) {
    r.useGravity = false;
    r.mass = c.mass;
  });
  g.AddComponent<Pusher>([&](Pusher& p) { p.force = c.force; });
  engine.Frame(0.02);  // the physics step comes before Start: no push in the first frame
  for (int i = 0; i < c.steps; ++i) engine.Frame(0.02);
  const Rigidbody& body = *g.GetComponent<Rigidbody>();
  // Gravity is off and the body starts at rest, so its whole velocity lies along the force, and
  // the length works for every direction in the table.
  EXPECT_NEAR(body.velocity.Length(), c.speed, 1e-4f);
  // Semi-implicit steps: the position sums the velocities after each step.
  const float distance = c.speed / static_cast<float>(c.steps) * 0.02f * static_cast<float>(c.steps * (c.steps + 1) / 2);
  // For "FourKilograms" each step adds 0.05 to the speed, so the distance is 0.05 · 0.02 · 1275 =
  // 1.275.
  EXPECT_NEAR(g.transform().position().Length(), distance, 1e-4f);
  // Nothing may be left over at this point, which also shows that within a frame FixedUpdate runs
  // before the physics step that uses its force.
  EXPECT_EQ(body.pendingForce(), (Vec3{})) << "each step uses up its forces";
}

INSTANTIATE_TEST_SUITE_P(Forces, ForceTest,
                         ::testing::Values(ForceCase{"OneKilogram", 1, {0, 10, 0}, 50, 10},
                                           ForceCase{"FourKilograms", 4, {0, 10, 0}, 50, 2.5f},
                                           ForceCase{"Sideways", 0.5f, {3, 0, 0}, 10, 1.2f}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PhysicsTest, ForcesAddUpAgainstGravityAndActOnlyInTheNextStep) {
  GameObject& g = engine.CreateGameObject("floating");
  // With a mass of 2 the weight is twice the gravity vector, so two forces of one gravity each are
  // needed to balance it. If only the last one counted, the body would fall at half the
  // acceleration.
  Rigidbody& body = g.AddComponent<Rigidbody>([](Rigidbody& r) { r.mass = 2; });
  // Two halves of the weight, added between frames: they hold the body for one step only.
  body.AddForce(-Physics::gravity() * 1.0f);
  body.AddForce(-Physics::gravity() * 1.0f);
  engine.Frame(0.02);
  EXPECT_NEAR(body.velocity.y, 0, 1e-5f) << "weight and lift cancel";
  engine.Frame(0.02);
  EXPECT_NEAR(body.velocity.y, -9.81f * 0.02f, 1e-4f) << "no force in the step after";
}

TEST_F(PhysicsTest, KinematicBodiesIgnoreForcesAndABadMassCountsAsOneWithAWarning) {
  GameObject& k = engine.CreateGameObject("kinematic");
  Rigidbody& kinematic = k.AddComponent<Rigidbody>([](Rigidbody& r) { r.isKinematic = true; });
  // The force is far too large to be lost in rounding, so an unchanged velocity means it was not
  // applied.
  kinematic.AddForce({100, 0, 0});
  GameObject& w = engine.CreateGameObject("weightless");
  Rigidbody& weightless = w.AddComponent<Rigidbody>([](Rigidbody& r) {
    // Dividing by this mass would give an infinite velocity. Counted as 1, a force of 1 over 0.02
    // s gives the 0.02 checked below.
    r.mass = 0;
    r.useGravity = false;
  });
  weightless.AddForce({1, 0, 0});
  // The force that is not a number is dropped with a warning, and the valid one added just before
  // it must still count. Added to the sum, it would turn the velocity and then the position into
  // NaN.
  weightless.AddForce({NAN, 0, 0});
  engine.Frame(0.02);
  EXPECT_EQ(kinematic.velocity, (Vec3{}));
  EXPECT_NEAR(weightless.velocity.x, 0.02f, 1e-6f);
  EXPECT_TRUE(log.ContainsFragment("Rigidbody on 'weightless': AddForce with a force that is not finite"));
}

// ---------------------------------------------------------------------------
// Triggers

// Writes every trigger message its object gets as "<object> enter|exit <other>".
class TriggerLog final : public Component {
  EGG_COMPONENT(TriggerLog)
  std::vector<std::string>* lines = nullptr;
  // An optional reaction that runs after the line has been written, so the record keeps the enter
  // even when the reaction changes the scene.
  std::function<void(Collider&)> onEnter;
  void OnTriggerEnter(Collider& other) override {
    // `other` is the collider on the far side, so its name is that of the object holding the
    // shape, even if the rigidbody sits on an ancestor.
    lines->push_back(name() + " enter " + other.name());
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(Collider& other) override { lines->push_back(name() + " exit " + other.name()); }
};

// Its own fixture so that `lines` outlives the engine: tearing the engine down destroys the
// objects one by one, and those still alive hear OnTriggerExit for pairs that end.
class TriggerTest : public ::testing::Test {
 protected:
  RecordingLogSink log;
  ScopedLogSink scoped{log};
  std::vector<std::string> lines;
  Engine engine;

  GameObject& Box(const std::string& name, Vec3 position) {
    GameObject& g = engine.CreateGameObject(name);
    g.transform().SetPosition(position);
    g.AddComponent<BoxCollider>();
    return g;
  }

  TriggerLog& Listen(GameObject& g) {
    // The component is returned so that a test can also give it an `onEnter` reaction.
    return g.AddComponent<TriggerLog>([&](TriggerLog& t) { t.lines = &lines; });
  }
  // A trigger box of unit size at the origin.
  GameObject& Zone() {
    GameObject& zone = Box("zone", {0, 0, 0});
    zone.GetComponent<BoxCollider>()->isTrigger = true;
    Listen(zone);
    return zone;
  }
  // A ball of radius 0.25 moving at `velocity` without gravity.
  GameObject& Ball(Vec3 position, Vec3 velocity, bool withBody = true) {
    GameObject& ball = engine.CreateGameObject("ball");
    ball.transform().SetPosition(position);
    ball.AddComponent<SphereCollider>([](SphereCollider& s) { s.radius = 0.25f; });
    if (withBody) {
      ball.AddComponent<Rigidbody>([&](Rigidbody& r) {
        r.useGravity = false;
        r.velocity = velocity;
      });
    }
    Listen(ball);
    return ball;
  }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) engine.Frame(0.02);
  }
  // Taking the lines also empties the list, so each check sees only what came after the one before
  // it.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
  // The tests do not fix which of the two objects hears first, so the lines are sorted before they
  // are compared.
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(TriggerTest, EnterAndExitComeOncePerOverlapToBothObjects) {
  Zone();
  // Touching from z = -0.75, that is after 0.25 s; leaving past z = 0.75, after 0.55 s.
  Ball({0, 0, -2}, {0, 0, 5});
  // The ball moves 0.1 a step and touches when the centres are 0.25 + 0.5 = 0.75 apart. Step 12
  // puts it at -0.8 and step 13 at -0.7, so the border falls midway between two steps, where
  // rounding cannot shift the result.
  Steps(12);
  EXPECT_TRUE(lines.empty()) << "0.24 s: still 0.05 away";
  Steps(1);
  EXPECT_EQ(Sorted(Take()), (std::vector<std::string>{"ball enter zone", "zone enter ball"}));
  // After 27 steps the ball is at 0.7, still touching, and step 28 takes it to 0.8. The silence in
  // between shows that an overlap that lasts sends no further enter.
  Steps(14);
  EXPECT_TRUE(lines.empty()) << "0.54 s: still inside";
  Steps(1);
  EXPECT_EQ(Sorted(Take()), (std::vector<std::string>{"ball exit zone", "zone exit ball"}));
  Steps(20);
  EXPECT_TRUE(lines.empty());
  // No pair is kept once its exit has been sent.
  EXPECT_EQ(engine.System<PhysicsSystem>().triggerPairCount(), 0u);
}

TEST_F(TriggerTest, NoEventsWithoutARigidbodyOnEitherSide) {
  Zone();
  // The ball sits in the middle of the zone, so the overlap is certain and only the missing body
  // explains the silence.
  Ball({0, 0, 0}, {}, false);
  GameObject& other = Box("other trigger", {0.2f, 0, 0});
  other.GetComponent<BoxCollider>()->isTrigger = true;
  Steps(5);
  EXPECT_TRUE(lines.empty());
  // One body is enough, even between two triggers.
  other.AddComponent<Rigidbody>([](Rigidbody& r) { r.isKinematic = true; });
  Steps(1);
  // The new body allows just the pairs that include "other trigger". The ball and the zone still
  // overlap without a body between them, so neither hears of the other. "other trigger" has no
  // listener, so its own messages leave no line.
  EXPECT_EQ(Sorted(Take()), (std::vector<std::string>{"ball enter other trigger", "zone enter other trigger"}));
}

TEST_F(TriggerTest, ARigidbodyOnAnAncestorCountsAndItsObjectHearsToo) {
  Zone();
  GameObject& cart = engine.CreateGameObject("cart");
  cart.transform().SetPosition({0, 0, -3});
  cart.AddComponent<Rigidbody>([](Rigidbody& r) {
    r.useGravity = false;
    r.velocity = {0, 0, 10};
  });
  Listen(cart);
  GameObject& wheel = engine.CreateGameObject("wheel", &cart.transform());
  wheel.AddComponent<SphereCollider>([](SphereCollider& s) { s.radius = 0.25f; });
  Listen(wheel);
  // The cart moves 0.2 a step and carries the wheel from z = -3 to about 0, well past the contact
  // at -0.75 and short of the exit.
  Steps(15);
  // The zone hears once, with the wheel that holds the shape, while on the other side both the
  // wheel and the cart with the body are told.
  EXPECT_EQ(Sorted(Take()), (std::vector<std::string>{"cart enter zone", "wheel enter zone", "zone enter wheel"}));
}

// The step asks whether any body carries a collider only when a body, a tree or what is
// switched on has changed: each way a body comes to carry one, or stops, shows in the next step.
TEST_F(TriggerTest, ABodyThatComesToCarryAColliderMeetsTheTrigger) {
  Zone();
  GameObject& toy = engine.CreateGameObject("toy");
  toy.AddComponent<Rigidbody>([](Rigidbody& r) { r.useGravity = false; });
  Listen(toy);
  GameObject& fin = engine.CreateGameObject("fin", &toy.transform());
  fin.AddComponent<SphereCollider>([](SphereCollider& s) { s.radius = 0.25f; });
  // The collider starts hidden, so at first the body is in the zone but carries nothing that could
  // touch it.
  fin.SetActive(false);
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> heard;
  };
  // The rows run in order on the same objects, and each builds on the state left by the one
  // before. "fin" has no listener, so the "toy" lines show the body's object hearing for its
  // child. In the last row the shape and the body share one object, which must hear only once.
  const Case cases[] = {
      {"a body whose only collider is hidden", [] {}, {}},
      {"the collider shown", [&] { fin.SetActive(true); }, {"toy enter zone", "zone enter fin"}},
      {"the collider's object destroyed", [&] { engine.Destroy(fin); }, {"toy exit zone", "zone exit fin"}},
      {"a collider added to the body's own object", [&] {
         toy.AddComponent<SphereCollider>([](SphereCollider& s) { s.radius = 0.25f; });
       },
       {"toy enter zone", "zone enter toy"}},
  };
  for (const Case& c : cases) {
    // These quiet steps come before the change, so its effect must show although the preceding
    // steps had nothing new to look at.
    Steps(3);
    EXPECT_TRUE(Take().empty()) << c.what << ": before";
    c.change();
    Steps(2);
    EXPECT_EQ(Sorted(Take()), c.heard) << c.what;
  }
}

TEST_F(TriggerTest, PartsOfOneBodyDoNotTriggerEachOther) {
  GameObject& body = engine.CreateGameObject("body");
  body.AddComponent<Rigidbody>([](Rigidbody& r) { r.useGravity = false; });
  GameObject& sensor = engine.CreateGameObject("sensor", &body.transform());
  sensor.AddComponent<BoxCollider>([](BoxCollider& b) { b.isTrigger = true; });
  // The sphere lies in the middle of the sensor's box, so the shapes do overlap; only the body
  // they share keeps them from forming a pair.
  engine.CreateGameObject("hull", &body.transform()).AddComponent<SphereCollider>();
  Listen(sensor);
  Steps(3);
  EXPECT_TRUE(lines.empty());
}

TEST_F(TriggerTest, ExactShapesDecideNotJustBounds) {
  GameObject& zone = engine.CreateGameObject("zone");
  zone.AddComponent<SphereCollider>([](SphereCollider& s) { s.isTrigger = true; });
  Listen(zone);
  // Bounds overlap on every axis, but the spheres are 0.78 apart centre to centre (radii 0.75).
  Ball({0.45f, 0.45f, 0.45f}, {});
  Steps(3);
  EXPECT_TRUE(lines.empty());
  // At 0.6 from the zone's centre this ball is within the 0.75. The new name is in time because
  // lines are written only when a message arrives. The first ball stays in place and must remain
  // silent.
  Ball({0, 0.6f, 0}, {}).name = "touching";
  Steps(1);
  EXPECT_EQ(Sorted(Take()), (std::vector<std::string>{"touching enter zone", "zone enter touching"}));
}

TEST_F(TriggerTest, DisablingOrDestroyingASideEndsThePairAtOnce) {
  Zone();
  GameObject& ball = Ball({0, 0, 0}, {});
  Steps(1);
  ASSERT_EQ(Take().size(), 2u);

  ball.GetComponent<SphereCollider>()->SetEnabled(false);
  // No frame has run since the collider was disabled, so the exits come from SetEnabled itself.
  // The ball still hears its own, because its object is active.
  EXPECT_EQ(Sorted(Take()), (std::vector<std::string>{"ball exit zone", "zone exit ball"}));
  ball.GetComponent<SphereCollider>()->SetEnabled(true);
  EXPECT_TRUE(lines.empty()) << "enter waits for the next step";
  Steps(1);
  EXPECT_EQ(Take().size(), 2u);

  ball.SetActive(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"zone exit ball"})) << "an inactive object hears nothing";
  ball.SetActive(true);
  Steps(1);
  EXPECT_EQ(Take().size(), 2u);

  engine.Destroy(ball);
  // This frame is a twentieth of a physics step, so the destruction has to end the pair without
  // waiting for a full step.
  engine.Frame(0.001);
  std::vector<std::string> got = Take();
  // Only the zone's line is required; whether the dying ball still hears its own exit is left
  // open.
  EXPECT_NE(std::find(got.begin(), got.end(), "zone exit ball"), got.end());
  Steps(2);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(engine.System<PhysicsSystem>().triggerPairCount(), 0u);
}

TEST_F(TriggerTest, LosingTheRigidbodyEndsThePairAtTheNextStep) {
  Zone();
  GameObject& ball = Ball({0, 0, 0}, {});
  Steps(1);
  Take();
  // Unlike the collider, the body is not a side of the pair, so losing it is noticed when the next
  // step looks at the pairs again. The ball has not moved and still overlaps the zone.
  ball.GetComponent<Rigidbody>()->SetEnabled(false);
  Steps(1);
  EXPECT_EQ(Sorted(Take()), (std::vector<std::string>{"ball exit zone", "zone exit ball"}));
}

TEST_F(TriggerTest, AHandlerThatDeactivatesTheOtherSideGetsAnExitAndNoStaleEnter) {
  GameObject& zone = Zone();
  GameObject& first = Ball({0, 0, 0}, {});
  GameObject& second = Ball({0.1f, 0, 0}, {});
  second.name = "second";
  // Whichever ball the zone hears of first, it switches off the other at once.
  zone.GetComponent<TriggerLog>()->onEnter = [&](Collider& other) {
    // The order in which the zone hears of the two balls is not fixed, so the victim is chosen
    // from whichever one has just entered.
    GameObject& victim = &other.gameObject() == &first ? second : first;
    victim.SetActive(false);
  };
  // Both overlaps begin in this one step, so the second enter is already due when the handler
  // switches its ball off.
  Steps(1);
  std::vector<std::string> got = Take();
  int enters = 0, exits = 0;
  for (const auto& l : got) {
    // rfind with a start of 0 can match only at the beginning, so this counts the zone's own lines
    // and not those of the balls.
    enters += l.rfind("zone enter", 0) == 0 ? 1 : 0;
    exits += l.rfind("zone exit", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(enters, 1) << "the switched-off ball never enters";
  EXPECT_EQ(exits, 0) << "and so never exits";
  // The ball that was left active is still inside, so exactly its pair remains.
  EXPECT_EQ(engine.System<PhysicsSystem>().triggerPairCount(), 1u);
}

TEST_F(TriggerTest, ABallFallingThroughTheBottomEdgeEntersOnceAndLeaves) {
  GameObject& bottom = engine.CreateGameObject("bottom");
  bottom.transform().SetPosition({0, -3, 0});
  bottom.AddComponent<EdgeCollider2D>([](EdgeCollider2D& e) {
    e.isTrigger = true;
    e.points = {{-5, 0}, {5, 0}};
  });
  Listen(bottom);
  GameObject& ball = Ball({1, 0, 0}, {});
  // Ball switches gravity off, so it is switched on again here, before the first step.
  ball.GetComponent<Rigidbody>()->useGravity = true;
  // Without an edge radius the contact lasts from y = -2.75 to y = -3.25. The ball is moving at
  // about 7.7 units a second there, or 0.15 a step, so several steps fall inside that band and the
  // enter cannot be skipped. After 2 s the ball is nearly 20 units down.
  Steps(100);
  EXPECT_EQ(Sorted(Take()), (std::vector<std::string>{"ball enter bottom", "ball exit bottom", "bottom enter ball",
                                                      "bottom exit ball"}));
  EXPECT_LT(ball.transform().position().y, -3.25f);
}

}  // namespace
}  // namespace egg
