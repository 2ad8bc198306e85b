// Math, transforms and the hierarchy: world ↔ local conversions, re-parenting and Euler angles.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/engine.h"

namespace egg {
namespace {

// Checks rotations, matrices, the Transform hierarchy and Random against numbers worked out by
// hand or computed a second way. The Euler cases feed one parameterised test that compares where
// the axes go, while the hierarchy tests share a fixture that gives each test its own Engine.
// Float geometry is compared within a tolerance, except where a cached result must equal a fresh
// one bit for bit. Random keeps its state between calls, so its test seeds it first.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct EulerCase {
  Vec3 euler;
  Vec3 forward;  // where the rotation sends +z
  Vec3 up;       // where it sends +y
};

class EulerTest : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerTest, RotatesAxesAndRoundTrips) {
  const EulerCase& c = GetParam();
  Quat q = Quat::Euler(c.euler);
  ExpectNear(q * Vec3::Forward(), c.forward);
  ExpectNear(q * Vec3::Up(), c.up);
  // Several angle triples can describe one rotation: with x at 90, the turns about y and z share
  // an axis, so {90, 30, 0} need not come back as the same three numbers. The two rotations are
  // compared instead of the angles.
  Quat back = Quat::Euler(q.EulerAngles());
  EXPECT_LT(Angle(q, back), 0.01f) << "EulerAngles() must describe the same rotation";
}

// Left-handed: a positive turn about +y takes forward (+z) to +x; about +x takes it to -y.
INSTANTIATE_TEST_SUITE_P(Axes, EulerTest,
                         ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                           EulerCase{{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
                                           EulerCase{{0, -125, 0}, {-0.81915f, 0, -0.57358f}, {0, 1, 0}},
                                           EulerCase{{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
                                           EulerCase{{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
                                           EulerCase{{30, 45, 60}, {0.61237f, -0.5f, 0.61237f},
                                                     {-0.4356f, 0.43301f, 0.78915f}},
                                           EulerCase{{90, 30, 0}, {0, -1, 0}, {0.5f, 0, 0.86603f}}));

TEST(EulerAngles, AreReportedInZeroTo360) {
  Vec3 e = Quat::Euler(0, -125, 0).EulerAngles();
  // -125 + 360 = 235, and WrapDegrees180 takes 235 back to -125.
  EXPECT_NEAR(e.y, 235, 1e-3);
  EXPECT_NEAR(e.x, 0, 1e-3);
  EXPECT_NEAR(WrapDegrees180(e.y), -125, 1e-3);
}

TEST(Matrices, InverseUndoesTRS) {
  Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 3, 4});
  Vec3 p{0.5f, -1, 7};
  ExpectNear(m.Inverse().MultiplyPoint(m.MultiplyPoint(p)), p);
}

class TransformTest : public ::testing::Test {
 protected:
  Engine engine;
};

TEST_F(TransformTest, ChildWorldPlacementComposesWithItsParents) {
  GameObject& parent = engine.CreateGameObject("parent");
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetEulerAngles({0, 90, 0});
  parent.transform().SetLocalScale({2, 2, 2});
  GameObject& child = engine.CreateGameObject("child", &parent.transform());
  child.transform().SetLocalPosition({0, 0, 1});
  // The local (0, 0, 1) is scaled to (0, 0, 2), turned 90 degrees about y to (2, 0, 0) and then
  // moved by the parent's (10, 0, 0), giving (12, 0, 0).
  ExpectNear(child.transform().position(), {12, 0, 0});
  ExpectNear(child.transform().forward(), {1, 0, 0});
  ExpectNear(child.transform().lossyScale(), {2, 2, 2});

  child.transform().SetPosition({10, 4, 0});
  // The world offset from the parent is (0, 4, 0). The turn about y leaves it alone and the scale
  // of 2 halves it, giving (0, 2, 0).
  ExpectNear(child.transform().localPosition(), {0, 2, 0});
  ExpectNear(parent.transform().InverseTransformPoint(parent.transform().TransformPoint({1, 2, 3})), {1, 2, 3});

  parent.transform().SetPosition({0, 0, 0});  // moving the parent moves the cached child
  ExpectNear(child.transform().position(), {0, 4, 0});
}

// A moved Transform answers position() without working its matrix out, and worldToLocalMatrix()
// is kept until the matrix moves on: both must give the matrix's own numbers, bit for bit,
// whatever moved (the Transform, an ancestor, its parent) and whichever is asked first.
TEST_F(TransformTest, PositionAndInverseOfAMovedTransformAreItsMatrixsBitForBit) {
  std::vector<Transform*> nodes;
  nodes.push_back(&engine.CreateGameObject("root").transform());
  for (int i = 1; i < 7; ++i) {
    // The parent index (i - 1) / 2 makes a binary tree: nodes 1 and 2 hang from 0, 3 and 4 from 1,
    // 5 and 6 from 2. A change near the root thus has to reach several levels.
    nodes.push_back(&engine.CreateGameObject("n" + std::to_string(i), nodes[static_cast<size_t>((i - 1) / 2)]).transform());
  }
  uint32_t seed = 2027;
  auto next = [&seed] {
    // A fixed seed and unsigned wrap-around repeat the same steps on each run of a build, so a
    // step named in a failure can be reached again. The top 24 bits fit a float exactly, which
    // keeps the result in [0, 1).
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  auto same = [](const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; };
  for (int step = 0; step < 300; ++step) {
    Transform& t = *nodes[static_cast<size_t>(next() * 7) % 7];
    switch (static_cast<int>(next() * 5)) {
      case 0: t.SetLocalPosition({next() * 8 - 4, next() * 8 - 4, next() * 8 - 4}); break;
      case 1: t.SetLocalRotation(Quat::Euler(next() * 360, next() * 360, next() * 360)); break;
      case 2: t.SetLocalScale({0.2f + next() * 3, 0.2f + next() * 3, 0.2f + next() * 3}); break;
      case 3: t.SetPosition({next() * 8 - 4, next() * 8 - 4, next() * 8 - 4}); break;
      default: {
        Transform& other = *nodes[static_cast<size_t>(next() * 7) % 7];
        // The node itself and its own descendants are skipped as new parents because they would
        // close a cycle. The last draw picks between keeping the world placement and keeping the
        // local values.
        if (&other != &t && !other.IsChildOf(t)) t.SetParent(&other, next() < 0.5f);
      }
    }
    const bool positionFirst = next() < 0.5f;
    for (Transform* n : nodes) {
      SCOPED_TRACE("step " + std::to_string(step) + ", " + n->gameObject().name);
      const Vec3 early = positionFirst ? n->position() : Vec3{};
      const Mat4 inverse = n->worldToLocalMatrix();
      const Mat4& world = n->localToWorldMatrix();
      const Vec3 column{world.m[3][0], world.m[3][1], world.m[3][2]};
      if (positionFirst) {
        EXPECT_TRUE(same(&early, &column, sizeof column)) << "position() of a moved Transform";
      }
      const Vec3 late = n->position();
      EXPECT_TRUE(same(&late, &column, sizeof column));
      // Inverting again from the current matrix shows up a kept inverse that outlived a change.
      // The memory comparison is stricter than ==, since it also tells -0 from +0.
      const Mat4 fresh = world.Inverse();
      EXPECT_TRUE(same(&inverse, &fresh, sizeof fresh)) << "the kept inverse";
    }
  }
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPlacementOrTheLocalValues) {
  GameObject& a = engine.CreateGameObject("a");
  a.transform().SetPosition({5, 0, 0});
  a.transform().SetEulerAngles({0, 45, 0});
  GameObject& b = engine.CreateGameObject("b");
  b.transform().SetPosition({1, 1, 1});
  b.transform().SetEulerAngles({0, 10, 0});

  // With true the world placement stays, so b's local yaw has to become 10 - 45 = -35 under a.
  b.transform().SetParent(&a.transform(), true);
  ExpectNear(b.transform().position(), {1, 1, 1});
  EXPECT_NEAR(b.transform().eulerAngles().y, 10, 1e-3);

  GameObject& c = engine.CreateGameObject("c");
  c.transform().SetPosition({1, 0, 0});
  c.transform().SetParent(&a.transform(), false);
  ExpectNear(c.transform().localPosition(), {1, 0, 0});
  ExpectNear(c.transform().position(), a.transform().TransformPoint({1, 0, 0}));

  c.transform().SetParent(nullptr, true);
  ExpectNear(c.transform().position(), a.transform().TransformPoint({1, 0, 0}));
}

TEST_F(TransformTest, HierarchyKeepsOrderAndRefusesCycles) {
  RecordingLogSink log;
  ScopedLogSink scope(log);
  GameObject& root = engine.CreateGameObject("root");
  GameObject& first = engine.CreateGameObject("first", &root.transform());
  GameObject& second = engine.CreateGameObject("second", &root.transform());
  GameObject& grandchild = engine.CreateGameObject("leaf", &second.transform());
  EXPECT_EQ(root.transform().GetChild(0), &first.transform());
  EXPECT_EQ(root.transform().Find("second/leaf"), &grandchild.transform());
  EXPECT_EQ(root.transform().Find("nothing"), nullptr);
  second.transform().SetAsFirstSibling();
  EXPECT_EQ(second.transform().GetSiblingIndex(), 0);
  EXPECT_EQ(root.transform().GetChild(7), nullptr);
  EXPECT_TRUE(log.ContainsFragment("out of range"));

  // The leaf is below root, so this would make a loop. The call must leave root without a parent
  // and the tree as it was.
  root.transform().SetParent(&grandchild.transform());
  EXPECT_EQ(root.transform().parent(), nullptr);
  EXPECT_TRUE(log.ContainsFragment("its own descendant"));
  EXPECT_TRUE(grandchild.transform().IsChildOf(root.transform()));
}

TEST(RandomNumbers, RangesKeepTheirEndsAndRepeatForASeed) {
  Random::InitState(42);
  std::vector<int> seen(5, 0);
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    int v = Random::Range(3, 8);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 8) << "the integer range excludes its upper end";
    ++seen[static_cast<size_t>(v - 3)];
    float f = Random::Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
    lo = std::min(lo, f);
    hi = std::max(hi, f);
  }
  // 20000 draws over five values average 4000 each; 3000 leaves ample room for chance.
  for (int count : seen) EXPECT_GT(count, 3000);
  EXPECT_LT(lo, -0.99f);
  EXPECT_GT(hi, 0.99f);
  // An empty integer range gives its lower bound, although the upper end is otherwise excluded.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);

  Random::InitState(7);
  uint32_t a = Random::NextUInt();
  Random::InitState(7);
  EXPECT_EQ(Random::NextUInt(), a);
}

}  // namespace
}  // namespace egg
