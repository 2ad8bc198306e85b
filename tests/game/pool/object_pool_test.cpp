// MyObjectPool: the build at creation, strict rotation of the copies, what each spawn does on
// top of placing the copy, ResetPool, rebuilding, and the failures that must only log.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/particles/particles.h"
#include "platform/scene/engine.h"
#include "game/pool/i_object_pool_objects.h"
#include "game/pool/my_object_pool.h"

namespace egg {
namespace {

// Records each reset with where the copy stood at that moment, so the order of a spawn's
// steps (place, reset, rotate) shows.
class Resetter : public Component, public IObjectPoolObjects {
  EGG_COMPONENT(Resetter)
  struct Call {
    // Tells which overload ran. When it is false, target holds only its default value and means
    // nothing.
    bool withTarget = false;
    Vec3 target;
    // Copied by value at the moment of the reset, so a move or turn made later in the same spawn
    // cannot alter what was recorded.
    Vec3 positionThen;
    Quat rotationThen;
  };
  // The list belongs to one component, and so to one copy. A test reads the resets of the copy it
  // holds, not those of the whole pool.
  std::vector<Call> calls;

  void ResetBeforeRespawn() override {
    calls.push_back({false, {}, transform().position(), transform().rotation()});
  }
  void ResetBeforeRespawn(Vec3 pos) override {
    calls.push_back({true, pos, transform().position(), transform().rotation()});
  }
};

// Compares axis by axis with a small tolerance, because world positions here pass through parents
// at (100, 0, 0) or (0, -50, 0) and may pick up rounding. A failure is reported at these lines, so
// the caller has to be found from the test name.
void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// The template, spawn and target points differ on all three axes, so a copy that was not moved, or
// a target passed in place of a position, cannot match the wrong constant by chance.
const Vec3 kTemplatePos{1, 2, 3};
const Vec3 kSpawnPos{-4, 5, 6};
const Vec3 kTarget{7, 8, 9};
const Quat kSpawnRot = Quat::Euler(10, 20, 30);

class ObjectPoolTest : public ::testing::Test {
 protected:
  // The instance pointer is static and outlives a test, while a pool that finds another one
  // registered destroys itself. Clearing it here lets the first pool of every test register.
  ObjectPoolTest() : sink_(log) { MyObjectPool::instance = nullptr; }

  // A template with a resetter and a stopped emitter, at kTemplatePos.
  GameObject& MakeTemplate(const std::string& name, bool withResetter = true, bool withEmitter = true) {
    GameObject& t = engine.CreateTemplate(name);
    t.transform().SetPosition(kTemplatePos);
    if (withResetter) t.AddComponent<Resetter>();
    // With playOnAwake off, activating a copy does not start its emitter, so isPlaying() after a
    // spawn can only be the spawn's own doing.
    if (withEmitter) t.AddComponent<ParticleSystem>([](ParticleSystem& ps) { ps.main.playOnAwake = false; });
    return t;
  }

  // Adds the pool component through a callback that fills its fields. The tests inspect the copies
  // with no frame run in between, so the build happens inside AddComponent and must find the
  // fields already set. With automatic false, nothing is built until MakePoolsCall.
  MyObjectPool& MakePool(std::vector<MyObjectPool::Pool> pools, bool automatic = true) {
    GameObject& holder = engine.CreateGameObject("Pool");
    // Off the origin, so that local and world positions differ. A copy that took the template's
    // (1, 2, 3) as a local position would stand at (101, 2, 3) and fail the checks.
    holder.transform().SetPosition({100, 0, 0});
    return holder.AddComponent<MyObjectPool>([&](MyObjectPool& p) {
      p.pools = std::move(pools);
      p.makeBoolsAuto = automatic;
    });
  }

  // Ring `id` front to back.
  static std::vector<GameObject*> Ring(const MyObjectPool& pool, int id) {
    // The result is a snapshot of raw pointers. It does not follow later rotations, which is why
    // tests take one before spawning and compare it with a new one afterwards.
    std::vector<GameObject*> out;
    for (const Ref<GameObject>& r : pool.poolDictionary.at(id)) out.push_back(r.get());
    return out;
  }

  Engine engine;
  // Must stay declared before sink_, which is built from it: members are constructed in order of
  // declaration, whatever the initialiser list says, and destroyed in reverse.
  RecordingLogSink log;

 private:
  ScopedLogSink sink_;
};

TEST_F(ObjectPoolTest, BuildMakesInactiveChildrenOfThePoolAtTheTemplatesPlace) {
  // An entry reads index, template, size, so this asks for three copies of Splash under index 0.
  MyObjectPool& pool = MakePool({{0, MakeTemplate("Splash"), 3}});

  EXPECT_EQ(MyObjectPool::instance.get(), &pool);
  EXPECT_TRUE(pool.creatingObjectsDone);
  std::vector<GameObject*> ring = Ring(pool, 0);
  // Fatal on purpose: the loop below indexes the ring and the children up to 2.
  ASSERT_EQ(ring.size(), 3u);
  ASSERT_EQ(pool.transform().childCount(), 3);
  for (int i = 0; i < 3; ++i) {
    GameObject* copy = ring[static_cast<size_t>(i)];
    EXPECT_EQ(&pool.transform().GetChild(i)->gameObject(), copy) << "ring order is creation order";
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_FALSE(copy->isTemplate());
    // This is the world position, so the copy has to keep the template's place even though its
    // parent stands 100 units away.
    ExpectNear(copy->transform().position(), kTemplatePos);
  }
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(ObjectPoolTest, CopiesComeRoundInStrictRotation) {
  MyObjectPool& pool = MakePool({{0, MakeTemplate("Splash"), 3}});
  std::vector<GameObject*> made = Ring(pool, 0);

  std::vector<GameObject*> handedOut;
  // Seven spawns on three copies take copies 0, 1, 2, 0, 1, 2, 0. Giving k as the x coordinate
  // marks which spawn moved a copy last: copy 0 was taken at k = 0, 3 and 6, so it ends at x = 6.
  for (int k = 0; k < 7; ++k) {
    handedOut.push_back(pool.SpawnFromPoolAndReturn(0, Vec3{static_cast<float>(k), 0, 0}));
  }
  for (int k = 0; k < 7; ++k) EXPECT_EQ(handedOut[static_cast<size_t>(k)], made[static_cast<size_t>(k % 3)]) << k;
  // The fourth spawn took copy 0 back while it may still have been showing: moved, not reset.
  ExpectNear(made[0]->transform().position(), {6, 0, 0});
  for (GameObject* copy : made) EXPECT_TRUE(copy->activeSelf()) << "a spawn never deactivates a copy";
  // A spawned copy goes from the front to the back at once, still active, so the ring neither
  // shrinks while copies are in use nor gains an entry twice.
  EXPECT_EQ(Ring(pool, 0).size(), 3u);
}

// What each variant does after activating the copy (copy 0) and before queuing it at the back.
struct SpawnCase {
  const char* name;
  // The lambdas for variants without a result return nullptr themselves, which std::function
  // converts to GameObject*. For those rows the later check on the result says nothing about the
  // pool.
  std::function<GameObject*(MyObjectPool&, Transform& parent)> spawn;
  bool returnsCopy;
  bool rotates;
  bool reparents;
  // No row sets both reset counts. The test relies on this: it checks their sum against the number
  // of recorded calls and expects all calls of a row to be of one kind.
  int plainResets;   // ResetBeforeRespawn()
  int targetResets;  // ResetBeforeRespawn(kTarget)
  bool plays;
  // Comes last and has a default, so rows may leave it out. Only ReturnFromPool gives it, as
  // false, because that call takes no position.
  bool placed = true;  // moved to kSpawnPos
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SpawnCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SpawnCase& c, std::ostream* os) { *os << c.name; }

// The values after each lambda are positional: returnsCopy, rotates, reparents, plainResets,
// targetResets, plays, then the optional placed. The row ending in false, true, false, 0, 1, false
// therefore expects a rotation, one targeted reset and nothing else. A new field in the struct
// must go at the end or every row shifts.
const SpawnCase kSpawnCases[] = {
    {"SpawnFromPool", [](MyObjectPool& p, Transform&) { p.SpawnFromPool(0, kSpawnPos); return nullptr; },
     false, false, false, 0, 0, false},
    {"SpawnFromPoolRotation",
     [](MyObjectPool& p, Transform&) { p.SpawnFromPool(0, kSpawnPos, kSpawnRot); return nullptr; },
     false, true, false, 0, 0, false},
    {"SpawnFromPoolParent",
     [](MyObjectPool& p, Transform& parent) { p.SpawnFromPool(0, kSpawnPos, &parent); return nullptr; },
     false, false, true, 0, 0, false},
    {"SpawnFromPoolAndReturn", [](MyObjectPool& p, Transform&) { return p.SpawnFromPoolAndReturn(0, kSpawnPos); },
     true, false, false, 0, 0, false},
    {"SpawnFromPoolAndReturnRotation",
     [](MyObjectPool& p, Transform&) { return p.SpawnFromPoolAndReturn(0, kSpawnPos, kSpawnRot); },
     true, true, false, 0, 0, false},
    {"SpawnResetable",
     [](MyObjectPool& p, Transform&) { p.SpawnResetableFromPool(0, kSpawnPos); return nullptr; },
     false, false, false, 1, 0, false},
    {"SpawnResetableRotation",
     [](MyObjectPool& p, Transform&) { p.SpawnResetableFromPool(0, kSpawnPos, kSpawnRot); return nullptr; },
     false, true, false, 1, 0, false},
    {"SpawnResetableRotationTarget",
     [](MyObjectPool& p, Transform&) { p.SpawnResetableFromPool(0, kSpawnPos, kSpawnRot, kTarget); return nullptr; },
     false, true, false, 0, 1, false},
    {"SpawnResetableTarget",
     [](MyObjectPool& p, Transform&) { p.SpawnResetableFromPool(0, kSpawnPos, kTarget); return nullptr; },
     false, false, false, 0, 1, false},
    {"SpawnParticle", [](MyObjectPool& p, Transform&) { p.SpawnParticleFromPool(0, kSpawnPos); return nullptr; },
     false, false, false, 0, 0, true},
    {"ReturnFromPool", [](MyObjectPool& p, Transform&) { return p.ReturnFromPool(0); },
     true, false, false, 0, 0, false, false},
};

// TEST_P needs both bases: the fixture supplies the engine, log and pool helpers, and the
// interface supplies GetParam().
class SpawnVariantTest : public ObjectPoolTest, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(SpawnVariantTest, DoesItsOwnStepsOnTheFrontCopyAndQueuesItAtTheBack) {
  const SpawnCase& c = GetParam();
  GameObject& parent = engine.CreateGameObject("Parent");
  // Away from the origin, so the reparenting row proves that kSpawnPos is a world position. Taken
  // as local to this parent, its y of 5 would come out as -45.
  parent.transform().SetPosition({0, -50, 0});
  MyObjectPool& pool = MakePool({{0, MakeTemplate("Splash"), 3}});
  std::vector<GameObject*> made = Ring(pool, 0);
  GameObject& copy = *made[0];

  GameObject* result = c.spawn(pool, parent.transform());

  EXPECT_EQ(result, c.returnsCopy ? &copy : nullptr);
  EXPECT_TRUE(copy.activeSelf());
  EXPECT_FALSE(made[1]->activeSelf()) << "only one copy is handed out";
  ExpectNear(copy.transform().position(), c.placed ? kSpawnPos : kTemplatePos);
  EXPECT_NEAR(Angle(copy.transform().rotation(), c.rotates ? kSpawnRot : Quat::Identity()), 0, 0.01f);
  EXPECT_EQ(copy.transform().parent(), c.reparents ? &parent.transform() : &pool.transform());

  const auto& calls = copy.GetComponent<Resetter>()->calls;
  // Rows without resets expect an empty list, and the loop below then checks nothing. That is also
  // why it may compare with kSpawnPos regardless of placed: the one row that places nothing has no
  // resets.
  ASSERT_EQ(calls.size(), static_cast<size_t>(c.plainResets + c.targetResets));
  for (const Resetter::Call& call : calls) {
    EXPECT_EQ(call.withTarget, c.targetResets > 0);
    if (call.withTarget) ExpectNear(call.target, kTarget);
    ExpectNear(call.positionThen, kSpawnPos);  // placed before the reset
    // Identity is expected even in the rows that pass kSpawnRot, while the check further up finds
    // kSpawnRot once the spawn has returned. Together they fix the order as place, reset, rotate.
    EXPECT_NEAR(Angle(call.rotationThen, Quat::Identity()), 0, 0.01f) << "rotated only after the reset";
  }
  EXPECT_EQ(copy.GetComponent<ParticleSystem>()->isPlaying(), c.plays);

  // The ring began as 0, 1, 2. One spawn of any variant must leave it as 1, 2, 0.
  EXPECT_EQ(Ring(pool, 0), (std::vector<GameObject*>{made[1], made[2], made[0]}));
  EXPECT_TRUE(log.entries().empty());
}

// The name generator turns each row's name into the test's suffix, so names must be unique and
// made only of characters GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(AllVariants, SpawnVariantTest, ::testing::ValuesIn(kSpawnCases),
                         [](const ::testing::TestParamInfo<SpawnCase>& param) { return param.param.name; });

TEST_F(ObjectPoolTest, ParentIsKeptByLaterSpawnsUntilResetPool) {
  GameObject& parent = engine.CreateGameObject("Parent");
  parent.transform().SetPosition({0, -50, 0});
  // A ring of one hands out the same copy every time, so the second spawn is bound to meet the
  // copy that the first one reparented.
  MyObjectPool& pool = MakePool({{0, MakeTemplate("Splash"), 1}});
  GameObject& copy = *Ring(pool, 0)[0];

  pool.SpawnFromPool(0, kSpawnPos, &parent.transform());
  // This call names no parent, and the copy stays under the old one. The position is still a world
  // position: (3, 3, 3), not (3, -47, 3).
  pool.SpawnResetableFromPool(0, {3, 3, 3}, kSpawnRot);
  EXPECT_EQ(copy.transform().parent(), &parent.transform());
  ExpectNear(copy.transform().position(), {3, 3, 3});

  pool.ResetPool();
  EXPECT_EQ(copy.transform().parent(), &pool.transform());
  EXPECT_FALSE(copy.activeSelf());
  // ResetPool changes the parent and the active state but not the place: the copy keeps its world
  // position while moving from one offset parent to another.
  ExpectNear(copy.transform().position(), {3, 3, 3});
}

TEST_F(ObjectPoolTest, ReturnFromPoolActivatesTheNextCopyWhereItLastWas) {
  MyObjectPool& pool = MakePool({{0, MakeTemplate("Splash"), 2}});
  std::vector<GameObject*> made = Ring(pool, 0);

  pool.SpawnFromPool(0, kSpawnPos);
  // Deactivating a copy does not return it early or change its turn. The ring is now 1, 0, so the
  // next call gets copy 1 and the one after it gets copy 0.
  made[0]->SetActive(false);  // a caller done with it
  GameObject* never = pool.ReturnFromPool(0);
  GameObject* again = pool.ReturnFromPool(0);

  EXPECT_EQ(never, made[1]);
  ExpectNear(never->transform().position(), kTemplatePos);
  EXPECT_EQ(again, made[0]);
  EXPECT_TRUE(again->activeSelf());
  ExpectNear(again->transform().position(), kSpawnPos);
}

TEST_F(ObjectPoolTest, ResetPoolBringsEveryCopyBackInactiveWithTheRingOrderKept) {
  GameObject& parent = engine.CreateGameObject("Parent");
  MyObjectPool& pool = MakePool({{0, MakeTemplate("Splash"), 3}, {4, MakeTemplate("Coin"), 2}});
  pool.SpawnFromPool(0, kSpawnPos, &parent.transform());
  pool.SpawnFromPool(0, {1, 1, 1});
  pool.SpawnFromPool(4, {2, 2, 2}, &parent.transform());
  // Two spawns have turned ring 0 into copies 2, 0, 1, and one spawn has turned ring 4 into 1, 0.
  // ResetPool must keep these orders and not go back to the order of creation.
  std::vector<GameObject*> splashBefore = Ring(pool, 0);
  std::vector<GameObject*> coinBefore = Ring(pool, 4);

  pool.ResetPool();

  EXPECT_EQ(Ring(pool, 0), splashBefore);
  EXPECT_EQ(Ring(pool, 4), coinBefore);
  EXPECT_EQ(parent.transform().childCount(), 0);
  EXPECT_EQ(pool.transform().childCount(), 5);
  for (GameObject* copy : splashBefore) EXPECT_FALSE(copy->activeSelf());
  for (GameObject* copy : coinBefore) EXPECT_FALSE(copy->activeSelf());
  // The back of ring 0 is the copy spawned last, at (1, 1, 1). The front is the copy not yet used,
  // which the next spawn has to take.
  ExpectNear(splashBefore.back()->transform().position(), {1, 1, 1});
  EXPECT_EQ(pool.SpawnFromPoolAndReturn(0, kSpawnPos), splashBefore.front());
}

TEST_F(ObjectPoolTest, BuildingTwiceLeavesTheFirstSetAndHandsOutTheSecond) {
  MyObjectPool& pool = MakePool({{0, MakeTemplate("Splash"), 2}});
  std::vector<GameObject*> first = Ring(pool, 0);
  pool.SpawnFromPool(0, kSpawnPos);

  // A second build does not treat index 0 as a clash, unlike a repeated index within one build. It
  // puts a new ring in place of the old one, and the first two copies stay as children, which
  // makes four.
  pool.MakePoolsCall();
  std::vector<GameObject*> second = Ring(pool, 0);

  EXPECT_EQ(pool.transform().childCount(), 4);
  EXPECT_TRUE(first[0]->activeSelf());
  ExpectNear(first[0]->transform().position(), kSpawnPos);
  EXPECT_FALSE(first[1]->activeSelf());
  // Four spawns go round the new ring of two twice, so an old copy left anywhere in it would turn
  // up.
  for (int k = 0; k < 4; ++k) {
    GameObject* copy = pool.SpawnFromPoolAndReturn(0, kSpawnPos);
    EXPECT_EQ(copy, second[static_cast<size_t>(k % 2)]);
    EXPECT_NE(copy, first[0]);
    EXPECT_NE(copy, first[1]);
  }
}

TEST_F(ObjectPoolTest, WithoutAutomaticBuildNothingIsMadeUntilMakePoolsCall) {
  MyObjectPool& pool = MakePool({{0, MakeTemplate("Splash"), 2}}, false);
  EXPECT_EQ(pool.transform().childCount(), 0);
  EXPECT_FALSE(pool.creatingObjectsDone);
  // Before the build the dictionary has no entry for index 0, so a spawn fails in the same way as
  // for an unknown index.
  EXPECT_EQ(pool.SpawnFromPoolAndReturn(0, kSpawnPos), nullptr);
  EXPECT_TRUE(log.Contains("MyObjectPool: no pool with index 0"));

  pool.MakePoolsCall();
  EXPECT_TRUE(pool.creatingObjectsDone);
  EXPECT_NE(pool.SpawnFromPoolAndReturn(0, kSpawnPos), nullptr);
}

TEST_F(ObjectPoolTest, SizeZeroOrLessMakesAnEmptyRingThatHandsOutNothing) {
  // Zero and negative sizes both produce an entry with an empty ring. That is a different state
  // from a missing index, and it has its own message.
  MyObjectPool& pool = MakePool({{0, MakeTemplate("Splash"), 0}, {1, MakeTemplate("Coin"), -2}});
  EXPECT_TRUE(pool.creatingObjectsDone);
  EXPECT_EQ(pool.transform().childCount(), 0);
  EXPECT_TRUE(pool.poolDictionary.at(0).empty());
  EXPECT_TRUE(pool.poolDictionary.at(1).empty());

  EXPECT_EQ(pool.SpawnFromPoolAndReturn(1, kSpawnPos), nullptr);
  EXPECT_EQ(pool.ReturnFromPool(0), nullptr);
  pool.SpawnParticleFromPool(0, kSpawnPos);
  // Pool 0 was asked twice, by ReturnFromPool and SpawnParticleFromPool, and pool 1 once.
  EXPECT_EQ(log.Count("MyObjectPool: pool 0 has no copies to hand out"), 2);
  EXPECT_EQ(log.Count("MyObjectPool: pool 1 has no copies to hand out"), 1);
}

TEST_F(ObjectPoolTest, EveryVariantLogsAnUnknownIndexAndChangesNothing) {
  MyObjectPool& pool = MakePool({{0, MakeTemplate("Splash"), 2}});
  std::vector<GameObject*> made = Ring(pool, 0);
  GameObject& parent = engine.CreateGameObject("Parent");
  pool.SpawnFromPool(7, kSpawnPos);
  pool.SpawnFromPool(7, kSpawnPos, kSpawnRot);
  pool.SpawnFromPool(7, kSpawnPos, &parent.transform());
  EXPECT_EQ(pool.SpawnFromPoolAndReturn(7, kSpawnPos), nullptr);
  EXPECT_EQ(pool.SpawnFromPoolAndReturn(7, kSpawnPos, kSpawnRot), nullptr);
  pool.SpawnResetableFromPool(7, kSpawnPos);
  pool.SpawnResetableFromPool(7, kSpawnPos, kSpawnRot);
  pool.SpawnResetableFromPool(7, kSpawnPos, kSpawnRot, kTarget);
  pool.SpawnResetableFromPool(7, kSpawnPos, kTarget);
  pool.SpawnParticleFromPool(7, kSpawnPos);
  EXPECT_EQ(pool.ReturnFromPool(7), nullptr);
  pool.ChangeSpriteFromPool(7, 1);
  // Eleven spawn and return calls plus ChangeSpriteFromPool make twelve. The total below must also
  // be twelve, so no call logs a second message.
  EXPECT_EQ(log.Count("MyObjectPool: no pool with index 7"), 12);
  EXPECT_EQ(log.entries().size(), 12u);
  EXPECT_EQ(parent.transform().childCount(), 0);
  EXPECT_EQ(Ring(pool, 0), made);
  for (GameObject* copy : made) EXPECT_FALSE(copy->activeSelf());
}

TEST_F(ObjectPoolTest, ACopyWithoutWhatTheSpawnNeedsIsLeftUntouched) {
  MyObjectPool& pool = MakePool({{0, MakeTemplate("Bare", false, false), 2}});
  std::vector<GameObject*> made = Ring(pool, 0);

  pool.SpawnResetableFromPool(0, kSpawnPos);
  pool.SpawnResetableFromPool(0, kSpawnPos, kSpawnRot);
  pool.SpawnResetableFromPool(0, kSpawnPos, kSpawnRot, kTarget);
  pool.SpawnResetableFromPool(0, kSpawnPos, kTarget);
  // This is the fifth refused call on a ring of two. The odd number matters: had each refusal
  // rotated the ring, it would end as 1, 0 and the comparison below would show it.
  pool.SpawnParticleFromPool(0, kSpawnPos);

  EXPECT_EQ(log.Count("MyObjectPool: the copy 'Bare' of pool 0 has no IObjectPoolObjects component to reset"), 4);
  EXPECT_EQ(log.Count("MyObjectPool: the copy 'Bare' of pool 0 has no ParticleSystem to play"), 1);
  EXPECT_EQ(Ring(pool, 0), made);
  // The missing component has to be noticed before the copy is activated or moved, since the front
  // copy must still be inactive at the template's place.
  EXPECT_FALSE(made[0]->activeSelf());
  ExpectNear(made[0]->transform().position(), kTemplatePos);
  // The plain spawns still serve such a pool.
  EXPECT_EQ(pool.SpawnFromPoolAndReturn(0, kSpawnPos), made[0]);
}

TEST_F(ObjectPoolTest, ADuplicateIndexEndsTheBuildAtThatEntry) {
  MyObjectPool& pool = MakePool(
      {{0, MakeTemplate("Splash"), 2}, {0, MakeTemplate("Again"), 1}, {5, MakeTemplate("Coin"), 1}});

  EXPECT_TRUE(log.Contains("MyObjectPool: two pools share index 0; the build stops at the second"));
  EXPECT_FALSE(pool.creatingObjectsDone);
  // Only the first entry is in the dictionary. The clash ends the build, so index 5 is not reached
  // although nothing is wrong with it, and creatingObjectsDone stays false.
  EXPECT_EQ(pool.poolDictionary.size(), 1u);
  EXPECT_EQ(pool.poolDictionary.count(5), 0u);
  // The duplicate's copy was made before the clash and stays, inactive, under the pool.
  EXPECT_EQ(pool.transform().childCount(), 3);
  EXPECT_EQ(pool.transform().GetChild(2)->gameObject().name, "Again");
  EXPECT_FALSE(pool.transform().GetChild(2)->gameObject().activeSelf());
  // The first entry is usable and hands out only its own copies.
  EXPECT_EQ(pool.SpawnFromPoolAndReturn(0, kSpawnPos)->name, "Splash");
  EXPECT_EQ(pool.SpawnFromPoolAndReturn(0, kSpawnPos)->name, "Splash");
  EXPECT_EQ(pool.SpawnFromPoolAndReturn(5, kSpawnPos), nullptr);
}

TEST_F(ObjectPoolTest, AMissingTemplateGivesAnEmptyRingAndTheBuildGoesOn) {
  MyObjectPool& pool = MakePool({{0, nullptr, 2}, {1, MakeTemplate("Coin"), 1}});
  EXPECT_TRUE(log.Contains("MyObjectPool: pool 0 has no template, so it gets no copies"));
  EXPECT_TRUE(pool.creatingObjectsDone);
  // Unlike a duplicate index, a null template still gets its entry, with an empty ring, and the
  // build carries on to Coin.
  EXPECT_TRUE(pool.poolDictionary.at(0).empty());
  EXPECT_NE(pool.SpawnFromPoolAndReturn(1, kSpawnPos), nullptr);
}

TEST_F(ObjectPoolTest, ACopyDestroyedElsewhereLeavesTheRing) {
  MyObjectPool& pool = MakePool({{0, MakeTemplate("Splash"), 3}});
  std::vector<GameObject*> made = Ring(pool, 0);
  // Destruction takes effect during the following frame. After that made[0] points to a destroyed
  // object and must not be dereferenced.
  engine.Destroy(*made[0]);
  engine.Frame(1.0 / 60);

  // The spawn that meets the destroyed copy drops it and returns null instead of moving on to the
  // next copy. The later calls then alternate between the two that remain.
  EXPECT_EQ(pool.SpawnFromPoolAndReturn(0, kSpawnPos), nullptr);
  EXPECT_TRUE(log.Contains("MyObjectPool: a copy of pool 0 was destroyed elsewhere; it leaves the pool"));
  EXPECT_EQ(pool.SpawnFromPoolAndReturn(0, kSpawnPos), made[1]);
  EXPECT_EQ(pool.SpawnFromPoolAndReturn(0, kSpawnPos), made[2]);
  EXPECT_EQ(pool.SpawnFromPoolAndReturn(0, kSpawnPos), made[1]);
  pool.ResetPool();  // nothing left to trip over
}

TEST_F(ObjectPoolTest, ChangeSpriteFromPoolLeavesTheRingAsItWas) {
  MyObjectPool& pool = MakePool({{0, MakeTemplate("Splash"), 3}});
  pool.SpawnFromPool(0, kSpawnPos);
  std::vector<GameObject*> before = Ring(pool, 0);
  pool.ChangeSpriteFromPool(0, 2);
  EXPECT_EQ(Ring(pool, 0), before);
  // After one spawn the ring is 1, 2, 0, so before[0] is copy 1, not yet used. The sprite call
  // must neither rotate the ring nor activate that copy.
  EXPECT_FALSE(before[0]->activeSelf());
}

TEST_F(ObjectPoolTest, EachSceneLoadRegistersItsOwnPool) {
  GameObject& splash = MakeTemplate("Splash");
  // The callback runs at every load and captures by reference, so the engine and the template have
  // to outlive both loads. The template is made outside the scene for that reason.
  engine.RegisterScene("game", [&] {
    engine.CreateGameObject("Pool").AddComponent<MyObjectPool>(
        [&](MyObjectPool& p) { p.pools = {{0, splash, 2}}; });
  });
  engine.LoadSceneImmediate("game");
  engine.Frame(1.0 / 60);
  // This Ref turns false once the object it refers to is destroyed, which is how the test sees the
  // old pool go.
  Ref<MyObjectPool> first = MyObjectPool::instance;
  ASSERT_TRUE(first);
  Ref<GameObject> oldCopy = first->SpawnFromPoolAndReturn(0, kSpawnPos);

  engine.LoadScene("game");
  engine.Frame(1.0 / 60);

  EXPECT_FALSE(first) << "the previous scene's pool is gone";
  EXPECT_FALSE(oldCopy) << "and its copies with it";
  // The new pool has to take over the registration. If the old one still counted as present, the
  // new pool would destroy itself as a duplicate.
  ASSERT_TRUE(MyObjectPool::instance);
  EXPECT_EQ(MyObjectPool::instance->transform().childCount(), 2);
  EXPECT_NE(MyObjectPool::instance->SpawnFromPoolAndReturn(0, kSpawnPos), nullptr);
}

TEST_F(ObjectPoolTest, ASecondPoolInTheSameSceneDestroysItself) {
  GameObject& splash = MakeTemplate("Splash");
  MyObjectPool& first = MakePool({{0, splash, 2}});
  Ref<GameObject> secondObject = engine.CreateGameObject("Pool 2");
  Ref<MyObjectPool> second = secondObject->AddComponent<MyObjectPool>(
      [&](MyObjectPool& p) { p.pools = {{0, splash, 2}}; });
  EXPECT_EQ(MyObjectPool::instance.get(), &first);

  engine.Frame(1.0 / 60);

  // The whole object goes, not only the component, and it takes a frame to do so. The registered
  // instance is the first pool both before and after that frame.
  EXPECT_FALSE(secondObject);
  EXPECT_FALSE(second);
  EXPECT_EQ(MyObjectPool::instance.get(), &first);
  EXPECT_EQ(first.transform().childCount(), 2);
  // Passing true includes inactive objects, which all the copies are. Two means that only the
  // first pool's copies remain and that the template, which also carries a Resetter, is not
  // counted.
  EXPECT_EQ(engine.FindObjectsOfType<Resetter>(true).size(), 2u) << "the duplicate's copies went with it";
}

}  // namespace
}  // namespace egg
