// Ray queries made quick for many rays: a batch's snapshot of the colliders, its narrowed box
// and its list of rays that may hit must answer exactly as single queries do; colliders keep
// their bounds only while nothing they depend on moves; mesh trees are shared per mesh; and
// particles cast through the physics system's own query land exactly where a plain query
// function makes them land.
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/physics/mesh_bvh.h"
#include "platform/physics/physics.h"
#include "platform/particles/particles.h"
#include "platform/scene/engine.h"

namespace egg {
namespace {

constexpr double kFrame = 1.0 / 60.0;

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A 2 × 2 grid of quads (8 triangles) facing -z in the local x/y plane around the origin.
std::shared_ptr<Mesh> Sheet() {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "sheet";
  for (int y = 0; y <= 2; ++y) {
    for (int x = 0; x <= 2; ++x) mesh->vertices.push_back({x - 1.0f, y - 1.0f, 0});
  }
  mesh->subMeshes.emplace_back();
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 2; ++x) {
      const uint32_t i = y * 3 + x;
      mesh->subMeshes[0].insert(mesh->subMeshes[0].end(), {i, i + 4, i + 1, i, i + 3, i + 4});
    }
  }
  return mesh;
}

class QueryBatchTest : public ::testing::Test {
 protected:
  QueryBatchTest() {
    Place(engine.CreateGameObject("box"), {0, 0, 5}).AddComponent<BoxCollider>([](BoxCollider& b) { b.size = {2, 1, 1}; });
    Place(engine.CreateGameObject("ball"), {3, 0, 5}).AddComponent<SphereCollider>();
    Place(engine.CreateGameObject("pill"), {-3, 0, 5}).AddComponent<CapsuleCollider>([](CapsuleCollider& c) {
      c.direction = 0;
    });
    GameObject& sheet = Place(engine.CreateGameObject("sheet"), {0, 3, 6});
    sheet.transform().SetEulerAngles({0, 20, 0});
    sheet.AddComponent<MeshCollider>([](MeshCollider& m) { m.sharedMesh = Sheet(); });
    GameObject& trigger = Place(engine.CreateGameObject("trigger"), {0, -3, 5});
    trigger.AddComponent<BoxCollider>([](BoxCollider& b) { b.isTrigger = true; });
    GameObject& far = Place(engine.CreateGameObject("far layer"), {0, 0, 9});
    far.layer = 3;
    far.AddComponent<BoxCollider>([](BoxCollider& b) { b.size = {8, 8, 1}; });
  }
  GameObject& Place(GameObject& g, Vec3 at) {
    g.transform().SetPosition(at);
    return g;
  }
  PhysicsSystem& physics() { return engine.System<PhysicsSystem>(); }

  struct RayCase {
    const char* what;
    Vec3 origin, direction;
    float maxDistance;
    int mask;
    QueryTriggerInteraction triggers;
  };
  // Rays that hit each shape, miss, start inside, run parallel to faces, stop short, reach
  // exactly to a face, see or ignore the trigger and the far layer.
  std::vector<RayCase> Rays() const {
    const QueryTriggerInteraction see = QueryTriggerInteraction::collide, skip = QueryTriggerInteraction::ignore;
    return {
        {"box face on", {0, 0, 0}, {0, 0, 1}, 100, Physics::kAllLayers, see},
        {"box, stopping short", {0, 0, 0}, {0, 0, 1}, 4.4f, Physics::kAllLayers, see},
        {"box, reaching its face", {0, 0, 0}, {0, 0, 1}, 4.5f, Physics::kAllLayers, see},
        {"box, a short step nearby", {0.9f, 0.4f, 4.3f}, {0, 0, 1}, 0.18f, Physics::kAllLayers, see},
        {"ball, slanted", {2, 1, 0}, {0.2f, -0.2f, 1}, 100, Physics::kAllLayers, see},
        {"pill from the side", {-8, 0, 5}, {1, 0, 0}, 100, Physics::kAllLayers, see},
        {"sheet", {0.2f, 3.1f, 0}, {0, 0, 1}, 100, Physics::kAllLayers, see},
        {"sheet from behind", {0.2f, 3.1f, 12}, {0, 0, -1}, 100, Physics::kAllLayers, see},
        {"trigger seen", {0, -3, 0}, {0, 0, 1}, 100, Physics::kAllLayers, see},
        {"trigger ignored", {0, -3, 0}, {0, 0, 1}, 100, Physics::kAllLayers, skip},
        {"far layer only", {0, 0, 0}, {0, 0, 1}, 100, 1 << 3, see},
        {"far layer masked out", {6, 6, 0}, {0, 0, 1}, 100, 1, see},
        {"inside the box", {0, 0, 5}, {1, 0, 0}, 100, Physics::kAllLayers, see},
        {"along the box's top face", {-5, 0.5f, 5}, {1, 0, 0}, 100, Physics::kAllLayers, see},
        {"everything missed", {20, 20, 0}, {0, 0, 1}, 100, Physics::kAllLayers, see},
        {"no length at all", {0, 0, 4.5f}, {0, 0, 1}, 0, Physics::kAllLayers, see},
        {"no end", {0, 0, 0}, {0, 0, 1}, Physics::kInfinity, Physics::kAllLayers, see},
    };
  }

  Engine engine;
};

struct Answer {
  bool found = false;
  RaycastHit hit;
};

Answer Cast(PhysicsSystem& system, const Ray& ray, float maxDistance, int mask, QueryTriggerInteraction triggers) {
  Answer a;
  a.found = system.Raycast(ray, a.hit, maxDistance, mask, triggers);
  return a;
}

::testing::AssertionResult Same(const Answer& a, const Answer& b) {
  if (a.found != b.found) return ::testing::AssertionFailure() << "found " << a.found << " vs " << b.found;
  if (!a.found) return ::testing::AssertionSuccess();
  if (a.hit.collider != b.hit.collider) return ::testing::AssertionFailure() << "another collider";
  if (!SameBits(a.hit.point, b.hit.point) || !SameBits(a.hit.normal, b.hit.normal) ||
      !SameBits(a.hit.distance, b.hit.distance) || a.hit.triangleIndex != b.hit.triangleIndex) {
    return ::testing::AssertionFailure() << "the hit differs in its numbers";
  }
  return ::testing::AssertionSuccess();
}

TEST_F(QueryBatchTest, BatchedAndNarrowedRaysAnswerAsSingleRaysDo) {
  std::vector<Answer> single;
  for (const RayCase& r : Rays()) {
    single.push_back(Cast(physics(), Ray(r.origin, r.direction), r.maxDistance, r.mask, r.triggers));
  }
  // A box around the short step only: the other rays leave it and must be tested in full.
  const std::vector<std::pair<Vec3, Vec3>> narrowings = {{{}, {}}, {{0.5f, 0, 4}, {1.5f, 1, 5}}, {{-50, -50, -50}, {50, 50, 50}}};
  for (size_t n = 0; n < narrowings.size(); ++n) {
    PhysicsSystem::QueryBatch batch(physics());
    if (n > 0) physics().NarrowQueryBatch(narrowings[n].first, narrowings[n].second);
    const std::vector<RayCase> rays = Rays();
    for (size_t i = 0; i < rays.size(); ++i) {
      const RayCase& r = rays[i];
      EXPECT_TRUE(Same(Cast(physics(), Ray(r.origin, r.direction), r.maxDistance, r.mask, r.triggers), single[i]))
          << r.what << ", narrowing " << n;
    }
  }
  // Outside any batch again, the colliders are read afresh: a moved box is hit where it is now.
  engine.Find("box")->transform().SetPosition({0, 0, 20});
  const RayCase first = Rays()[0];
  const Answer moved = Cast(physics(), Ray(first.origin, first.direction), first.maxDistance, first.mask, first.triggers);
  ASSERT_TRUE(moved.found);
  EXPECT_NEAR(moved.hit.distance, 8.5f, 1e-4f) << "the far layer's box, now in front";
}

TEST_F(QueryBatchTest, RaysMarkedAsMissingMissAndEveryHitIsMarked) {
  const std::vector<RayCase> rays = Rays();
  for (int narrowed = 0; narrowed < 2; ++narrowed) {
    PhysicsSystem::QueryBatch batch(physics());
    if (narrowed != 0) physics().NarrowQueryBatch({-5, -5, -1}, {5, 5, 6});
    for (const RayCase& r : rays) {
      const Ray ray(r.origin, r.direction);
      float ox = ray.origin.x, oy = ray.origin.y, oz = ray.origin.z;
      float dx = ray.direction.x, dy = ray.direction.y, dz = ray.direction.z, length = r.maxDistance;
      uint8_t mayHit = 2;
      physics().MarkRaysThatMayHit(&ox, &oy, &oz, &dx, &dy, &dz, &length, 1, r.mask, r.triggers, &mayHit);
      ASSERT_LE(mayHit, 1) << r.what;
      if (Cast(physics(), ray, r.maxDistance, r.mask, r.triggers).found) {
        EXPECT_EQ(mayHit, 1) << r.what << " hits, so it may not be left out";
      }
    }
  }
  EXPECT_FALSE(Cast(physics(), Ray({20, 20, 0}, {0, 0, 1}), 100, Physics::kAllLayers, QueryTriggerInteraction::collide).found);
  uint8_t outside = 0;
  const float zero = 0, one = 1, far = 100, twenty = 20;
  physics().MarkRaysThatMayHit(&twenty, &twenty, &zero, &zero, &zero, &one, &far, 1, Physics::kAllLayers,
                               QueryTriggerInteraction::collide, &outside);
  EXPECT_EQ(outside, 1) << "outside a batch every ray may hit";
}

// The particle step marks all its rays in one call, four at a time where it can; each mark
// must be the one the ray gets alone, whatever its neighbours in the call are (rays outside
// the narrowed box, endless or NaN ones, a count that is not a multiple of four).
TEST_F(QueryBatchTest, RaysMarkedTogetherAreMarkedAsEachAlone) {
  struct Column {
    std::vector<float> ox, oy, oz, dx, dy, dz, length;
    void Add(Vec3 origin, Vec3 direction, float maxDistance) {
      const Vec3 d = direction.Normalized();
      ox.push_back(origin.x);
      oy.push_back(origin.y);
      oz.push_back(origin.z);
      dx.push_back(d.x);
      dy.push_back(d.y);
      dz.push_back(d.z);
      length.push_back(maxDistance);
    }
  } rays;
  // Short steps over a grid in front of and around the box, the ball and the sheet: some
  // reach a collider's widened bounds and some stop just short of them.
  for (int y = -3; y <= 5; ++y) {
    for (int x = -6; x <= 6; ++x) {
      rays.Add({x * 0.55f, y * 0.3f, 4.2f + 0.05f * static_cast<float>(x & 3)}, {0.1f * x, 0.05f, 1}, 0.1f + 0.08f * (y & 3));
    }
  }
  // Short steps into the box across each face, away from each face, and up to just short of it.
  const Vec3 half{1, 0.5f, 0.5f};
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      Vec3 out{};
      (axis == 0 ? out.x : axis == 1 ? out.y : out.z) = side;
      const Vec3 start = Vec3{0, 0, 5} + Vec3{out.x * half.x, out.y * half.y, out.z * half.z} + out * 0.05f;
      rays.Add(start, out * -1.0f, 0.1f);
      rays.Add(start, out, 0.1f);
      rays.Add(start, out * -1.0f, 0.0498f);  // stops within the bounds' margin
    }
  }
  const float nan = std::nanf("");
  const std::vector<std::pair<size_t, std::function<void()>>> odd = {
      {5, [&] { rays.length[5] = Physics::kInfinity; }},
      {22, [&] { rays.ox[22] = nan; }},
      {40, [&] { rays.oz[40] = 30; }},  // outside the narrowed box
      {41, [&] { rays.length[41] = nan; }},
  };
  for (const auto& o : odd) o.second();
  const size_t count = rays.ox.size() - 3;  // leaves a tail of a block
  for (int narrowed = 0; narrowed < 2; ++narrowed) {
    PhysicsSystem::QueryBatch batch(physics());
    if (narrowed != 0) physics().NarrowQueryBatch({-6, -4, 3}, {6, 6, 6});
    std::vector<uint8_t> together(count, 2);
    physics().MarkRaysThatMayHit(rays.ox.data(), rays.oy.data(), rays.oz.data(), rays.dx.data(), rays.dy.data(),
                                 rays.dz.data(), rays.length.data(), count, Physics::kAllLayers,
                                 QueryTriggerInteraction::ignore, together.data());
    size_t marked = 0;
    for (size_t r = 0; r < count; ++r) {
      uint8_t alone = 2;
      physics().MarkRaysThatMayHit(&rays.ox[r], &rays.oy[r], &rays.oz[r], &rays.dx[r], &rays.dy[r], &rays.dz[r],
                                   &rays.length[r], 1, Physics::kAllLayers, QueryTriggerInteraction::ignore, &alone);
      EXPECT_EQ(together[r], alone) << "ray " << r << ", narrowed " << narrowed;
      marked += together[r];
      const Ray ray({rays.ox[r], rays.oy[r], rays.oz[r]}, {rays.dx[r], rays.dy[r], rays.dz[r]});
      if (std::isfinite(rays.ox[r]) &&
          Cast(physics(), ray, rays.length[r], Physics::kAllLayers, QueryTriggerInteraction::ignore).found) {
        EXPECT_EQ(together[r], 1) << "ray " << r << " hits, so it may not be left out";
      }
    }
    EXPECT_GT(marked, 4u) << "some rays reach a collider";
    EXPECT_LT(marked, count / 2) << "and most are left out";
  }
}

// Bounds are kept between queries; each change here must show in them at once. A copy made
// after the change works its bounds out from nothing, so the two must agree bit for bit.
TEST_F(QueryBatchTest, ColliderBoundsFollowEveryChangeTheyDependOn) {
  GameObject& parent = engine.CreateGameObject("parent");
  GameObject& holder = engine.CreateGameObject("holder", &parent.transform());
  BoxCollider& box = holder.AddComponent<BoxCollider>();
  SphereCollider& sphere = holder.AddComponent<SphereCollider>();
  CapsuleCollider& capsule = holder.AddComponent<CapsuleCollider>();
  MeshCollider& mesh = holder.AddComponent<MeshCollider>([](MeshCollider& m) { m.sharedMesh = Sheet(); });
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"the object moves", [&] { holder.transform().SetLocalPosition({1, 2, 3}); }},
      {"the parent turns", [&] { parent.transform().SetEulerAngles({0, 45, 10}); }},
      {"the parent scales", [&] { parent.transform().SetLocalScale({2, 1, 0.5f}); }},
      {"the box's size and centre", [&] {
         box.size = {3, 2, 1};
         box.center = {0.5f, 0, 0};
       }},
      {"the sphere's radius and centre", [&] {
         sphere.radius = 2;
         sphere.center = {0, 1, 0};
       }},
      {"the capsule's height and axis", [&] {
         capsule.height = 5;
         capsule.direction = 2;
       }},
      {"the mesh's vertices, marked changed", [&] {
         mesh.sharedMesh->vertices[0] = {-3, -3, 1};
         mesh.sharedMesh->MarkChanged();
       }},
      {"another mesh", [&] {
         auto other = Sheet();
         for (Vec3& v : other->vertices) v = v * 3 + Vec3{1, 0, 2};
         mesh.sharedMesh = other;
       }},
  };
  for (const Case& c : cases) {
    box.bounds();
    sphere.bounds();
    capsule.bounds();
    mesh.bounds();
    c.change();
    GameObject& copy = engine.Instantiate(holder, &parent.transform());
    EXPECT_TRUE(SameBits(box.bounds(), copy.GetComponent<BoxCollider>()->bounds())) << c.what << ": box";
    EXPECT_TRUE(SameBits(sphere.bounds(), copy.GetComponent<SphereCollider>()->bounds())) << c.what << ": sphere";
    EXPECT_TRUE(SameBits(capsule.bounds(), copy.GetComponent<CapsuleCollider>()->bounds())) << c.what << ": capsule";
    EXPECT_TRUE(SameBits(mesh.bounds(), copy.GetComponent<MeshCollider>()->bounds())) << c.what << ": mesh";
    engine.DestroyImmediate(copy);
  }
}

TEST(SharedMeshTrees, OneTreePerMeshUntilItsGeometryChanges) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  std::shared_ptr<Mesh> mesh = Sheet();
  std::shared_ptr<const MeshBvh> first = MeshBvh::Shared(mesh);
  EXPECT_EQ(MeshBvh::Shared(mesh), first) << "the same mesh, the same tree";
  EXPECT_NE(MeshBvh::Shared(Sheet()), first) << "another mesh with the same numbers has its own";
  mesh->vertices[4] = {0, 0, -1};  // changed without MarkChanged: still seen
  std::shared_ptr<const MeshBvh> moved = MeshBvh::Shared(mesh);
  EXPECT_NE(moved, first);
  EXPECT_TRUE(moved->SameGeometry(*mesh));
  MeshBvh::Hit hit;
  ASSERT_TRUE(moved->Raycast({0, 0, -5}, {0, 0, 1}, 100, true, hit));
  EXPECT_NEAR(hit.t, 4, 1e-5f) << "the tree is built from the moved vertex";

  // A mesh with indices past its vertices gets a tree and a warning each time.
  auto broken = Sheet();
  broken->subMeshes[0].insert(broken->subMeshes[0].end(), {0, 1, 99});
  MeshBvh::Shared(broken);
  MeshBvh::Shared(broken);
  EXPECT_EQ(log.Count("MeshCollider: mesh 'sheet' has 1 triangle(s) with vertex indices past its 9 vertices; they "
                      "are left out of the collider"),
            2);
}

// ---------------------------------------------------------------------------
// Particles through the physics system's own query and through a plain query function

struct ParticleRun {
  std::vector<Vec3> positions;        // every step's live particles, in order
  std::vector<Vec3> intersections;    // every reported hit, in order
  std::vector<std::string> hitNames;  // the objects hit, in order
};

class HitRecorder final : public Component {
  EGG_COMPONENT(HitRecorder)
  ParticleRun* run = nullptr;
  void OnParticleCollision(GameObject& other) override {
    std::vector<ParticleCollisionEvent> events;
    GetComponent<ParticleSystem>()->GetCollisionEvents(other, events);
    for (const ParticleCollisionEvent& e : events) {
      run->intersections.push_back(e.intersection);
      run->hitNames.push_back(other.name);
    }
  }
};

ParticleRun RunSpray(bool plainQuery, ParticleSimulationSpace space) {
  ParticleRun run;
  Engine engine;
  // Walls at several distances and a mesh, so that particles hit some and miss others.
  for (int i = 0; i < 4; ++i) {
    GameObject& wall = engine.CreateGameObject("wall" + std::to_string(i));
    wall.transform().SetPosition({i * 1.5f - 2, -1.5f + i * 0.4f, 4.0f + static_cast<float>(i)});
    wall.AddComponent<BoxCollider>([](BoxCollider& b) { b.size = {1.2f, 1.2f, 0.2f}; });
  }
  GameObject& sheet = engine.CreateGameObject("sheet");
  sheet.transform().SetPosition({0.5f, 1, 6});
  sheet.AddComponent<MeshCollider>([](MeshCollider& m) { m.sharedMesh = Sheet(); });
  if (plainQuery) {
    engine.System<ParticleSystemManager>().SetRaycast(
        [](Vec3 origin, Vec3 direction, float maxDistance, int layerMask, ParticleRayHit& out) {
          RaycastHit hit;
          if (!Physics::Raycast(Ray(origin, direction), hit, maxDistance, layerMask, QueryTriggerInteraction::ignore)) {
            return false;
          }
          out.point = hit.point;
          out.normal = hit.normal;
          out.distance = hit.distance;
          out.collider = hit.collider;
          return true;
        });
  }
  GameObject& gun = engine.CreateGameObject("gun");
  ParticleSystem& spray = gun.AddComponent<ParticleSystem>([space](ParticleSystem& p) {
    p.main.startSpeed = 9;
    p.main.startLifetime = 1.2f;
    p.main.simulationSpace = space;
    p.main.gravityModifier = 0.5f;
    p.emission.rateOverTime = 80;
    p.shape.angle = 25;
    p.shape.radius = 0.1f;
    p.collision.enabled = true;
  });
  gun.AddComponent<HitRecorder>([&](HitRecorder& h) { h.run = &run; });
  for (int frame = 0; frame < 120; ++frame) {
    gun.transform().SetEulerAngles({std::sin(frame * 0.1f) * 15, std::cos(frame * 0.07f) * 20, 0});
    engine.Frame(kFrame);
    for (const Particle& p : spray.particles()) run.positions.push_back(p.position);
  }
  return run;
}

TEST(ParticleQueries, TheSystemsOwnQueryGivesWhatAPlainQueryGives) {
  for (ParticleSimulationSpace space : {ParticleSimulationSpace::world, ParticleSimulationSpace::local}) {
    SCOPED_TRACE(space == ParticleSimulationSpace::world ? "world space" : "local space");
    const ParticleRun own = RunSpray(false, space), plain = RunSpray(true, space);
    ASSERT_FALSE(plain.intersections.empty()) << "the spray must hit something";
    ASSERT_EQ(own.positions.size(), plain.positions.size());
    EXPECT_EQ(std::memcmp(own.positions.data(), plain.positions.data(), own.positions.size() * sizeof(Vec3)), 0);
    ASSERT_EQ(own.intersections.size(), plain.intersections.size());
    EXPECT_EQ(
        std::memcmp(own.intersections.data(), plain.intersections.data(), own.intersections.size() * sizeof(Vec3)), 0);
    EXPECT_EQ(own.hitNames, plain.hitNames);
  }
}

}  // namespace
}  // namespace egg
