// The lifecycle and the order of one frame, checked through a component that records its
// callbacks.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/scene/time.h"
#include "support/recorder.h"

namespace egg::test {
namespace {

using Lines = std::vector<std::string>;

// Records the engine's system phases into the same journal.
struct PhaseRecorder : EngineSystem {
  // Stays null until a test hands one over; until then RunPhase returns without recording.
  Journal* journal = nullptr;
  void RunPhase(FramePhase phase) override {
    if (journal == nullptr) return;
    // Indexed by the numeric value of the phase, so the names must stand in the order of the
    // FramePhase enumerators. A phase added or moved there without the same change here would be
    // logged under a wrong name or read past the array.
    const char* names[] = {"input", "physicsStep", "tweens", "animation", "lateSystems", "render"};
    journal->Add(std::string("phase.") + names[static_cast<int>(phase)]);
  }
};

// Start arms two coroutines and one delayed call, which then report into the same journal as
// Update and LateUpdate. That makes the point in the frame where the engine resumes each kind of
// wait visible.
class FrameOrder : public Component {
  EGG_COMPONENT(FrameOrder)
  Journal* journal = nullptr;
  void Start() override {
    StartCoroutine(NextFrames());
    StartCoroutine(EndOfFrames());
    // The string is looked up in the table filled by RegisterMethods, so both names must match. A
    // delay of 0 does not run the call inside Start: the test below finds it in the following
    // frame, after Update.
    Invoke("Called", 0);
  }
  void Update() override { journal->Add("Update"); }
  void LateUpdate() override { journal->Add("LateUpdate"); }
  void Called() { journal->Add("Invoke"); }
  void RegisterMethods(MethodTable& t) override { t.Add("Called", &FrameOrder::Called); }
  Sequence NextFrames() {
    // The loop has no end of its own: it suspends at the co_await and adds one line per
    // resumption.
    for (;;) {
      co_await NextFrame();
      journal->Add("Sequence.NextFrame");
    }
  }
  Sequence EndOfFrames() {
    for (;;) {
      co_await EndOfFrame();
      journal->Add("Sequence.EndOfFrame");
    }
  }
};

class LifecycleTest : public ::testing::Test {
 protected:
  Journal journal;  // before the engine: its tear-down still writes here
  Engine engine;
};

TEST_F(LifecycleTest, ComponentOnActiveObjectAwakesAtOnceAndStartsBeforeItsFirstUpdate) {
  GameObject& g = engine.CreateGameObject("a");
  AddRecorder(g, journal, "a");
  EXPECT_EQ(journal.lines, (Lines{"a.Awake", "a.OnEnable"}));
  journal.Clear();
  engine.Frame(kFrame);
  EXPECT_EQ(journal.lines, (Lines{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, OneFrameRunsItsPhasesInOrder) {
  engine.System<PhaseRecorder>().journal = &journal;
  GameObject& g = engine.CreateGameObject("order");
  g.AddComponent<FrameOrder>([&](FrameOrder& f) { f.journal = &journal; });
  engine.Frame(kFrame);  // Start schedules everything
  journal.Clear();
  engine.Frame(0.02);  // exactly one physics step
  // The journal is compared whole, so a missing, extra or moved entry fails, and so would a second
  // physics step.
  EXPECT_EQ(journal.lines, (Lines{"phase.input", "phase.physicsStep", "Update", "Invoke", "phase.tweens",
                                  "Sequence.NextFrame", "phase.animation", "LateUpdate", "phase.lateSystems",
                                  "phase.render", "Sequence.EndOfFrame"}));
}

TEST_F(LifecycleTest, FixedUpdateRunsOncePerOwedPhysicsStep) {
  GameObject& g = engine.CreateGameObject("a");
  AddRecorder(g, journal, "a");
  engine.Frame(kFrame);
  journal.Clear();
  // With kFrame at 1/60 s, the frame before the clear counts towards the owed time too: 61/60 =
  // 1.017 s holds 50 whole steps, since the 51st would need 1.02 s.
  engine.RunFor(1.0);  // 60 frames, 50 steps of 0.02 s
  EXPECT_EQ(journal.With("a.FixedUpdate").size(), 50u);
  EXPECT_EQ(journal.With("a.Update").size(), 60u);
}

TEST_F(LifecycleTest, ComponentsRunInCreationOrderWithinEachPhase) {
  GameObject& first = engine.CreateGameObject("first");
  GameObject& second = engine.CreateGameObject("second");
  // Components are added to second, first and second again, so the expected s1, f1, s2 can come
  // from the order of the components but not from the order of their objects.
  AddRecorder(second, journal, "s1");
  AddRecorder(first, journal, "f1");
  AddRecorder(second, journal, "s2");
  journal.Clear();
  engine.Frame(kFrame);
  EXPECT_EQ(journal.With("s1.Start")[0], "s1.Start");
  Lines updates;
  for (const auto& l : journal.lines) {
    // The leading dot keeps "s1.FixedUpdate" and "s1.LateUpdate" out, because there "Update" does
    // not follow the dot directly.
    if (l.find(".Update") != std::string::npos) updates.push_back(l);
  }
  EXPECT_EQ(updates, (Lines{"s1.Update", "f1.Update", "s2.Update"}));
}

TEST_F(LifecycleTest, InactiveObjectAwakesOnFirstActivation) {
  GameObject& g = engine.CreateGameObject("a");
  // Switched off before the recorder is added; on an active object AddRecorder would already have
  // logged Awake and OnEnable.
  g.SetActive(false);
  Recorder& r = AddRecorder(g, journal, "a");
  engine.Frame(kFrame);
  EXPECT_TRUE(journal.lines.empty());
  g.SetActive(true);
  EXPECT_EQ(journal.lines, (Lines{"a.Awake", "a.OnEnable"}));
  EXPECT_TRUE(r.isActiveAndEnabled());
  journal.Clear();
  g.SetActive(false);
  g.SetActive(true);
  EXPECT_EQ(journal.lines, (Lines{"a.OnDisable", "a.OnEnable"})) << "Awake comes only once";
}

TEST_F(LifecycleTest, ParentActivityGovernsChildren) {
  GameObject& parent = engine.CreateGameObject("parent");
  GameObject& child = engine.CreateGameObject("child", &parent.transform());
  AddRecorder(child, journal, "c");
  journal.Clear();

  // activeSelf is the object's own switch and stays true here, while activeInHierarchy also
  // depends on the ancestors.
  parent.SetActive(false);
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_EQ(journal.lines, (Lines{"c.OnDisable"}));

  // The child is already inactive through its parent, so its own switch adds no second OnDisable.
  // Reactivating the parent adds nothing either; the single OnEnable comes from the child's own
  // SetActive(true).
  child.SetActive(false);
  parent.SetActive(true);
  EXPECT_FALSE(child.activeInHierarchy()) << "a child switched off itself stays off";
  child.SetActive(true);
  EXPECT_TRUE(child.activeInHierarchy());
  EXPECT_EQ(journal.lines, (Lines{"c.OnDisable", "c.OnEnable"}));

  // Moving under an inactive parent deactivates; moving out activates again.
  GameObject& off = engine.CreateGameObject("off");
  off.SetActive(false);
  journal.Clear();
  child.transform().SetParent(&off.transform());
  child.transform().SetParent(nullptr);
  EXPECT_EQ(journal.lines, (Lines{"c.OnDisable", "c.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentAwakesButGetsNoFrameCallsUntilEnabled) {
  GameObject& g = engine.CreateGameObject("a");
  // The setup callback runs before Awake, so the component is already disabled when it awakes and
  // no OnEnable is logged. Disabling it after AddComponent returned would leave an OnEnable and an
  // OnDisable in the journal.
  Recorder& r = g.AddComponent<Recorder>([&](Recorder& rec) {
    rec.journal = &journal;
    rec.label = "a";
    rec.SetEnabled(false);
  });
  engine.RunFrames(2);
  EXPECT_EQ(journal.lines, (Lines{"a.Awake"}));
  r.SetEnabled(true);
  engine.Frame(kFrame);
  EXPECT_EQ(journal.lines, (Lines{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheChildren) {
  GameObject& parent = engine.CreateGameObject("parent");
  GameObject& child = engine.CreateGameObject("child", &parent.transform());
  // With false the recorder leaves out its Update and LateUpdate lines, which keeps the expected
  // journal down to the one-time callbacks.
  AddRecorder(parent, journal, "p", false);
  AddRecorder(child, journal, "c", false);
  Ref<GameObject> parentRef = parent;
  Ref<Recorder> childRecorder = child.GetComponent<Recorder>();
  engine.Frame(kFrame);
  journal.Clear();

  engine.Destroy(parent);
  EXPECT_TRUE(parentRef) << "still there until the frame ends";
  EXPECT_TRUE(journal.lines.empty());
  engine.Frame(kFrame);
  EXPECT_FALSE(parentRef);
  EXPECT_EQ(childRecorder, nullptr);
  // The whole tree is disabled first, parent before child, and OnDestroy follows in a second pass
  // in the same order.
  EXPECT_EQ(journal.lines, (Lines{"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
  EXPECT_EQ(engine.Find("child"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsInGameTime) {
  GameObject& g = engine.CreateGameObject("a");
  Ref<GameObject> ref = g;
  // At 1/60 s a frame, 29 frames make 0.483 s and the object must still exist; the 30th reaches
  // 0.5 s and removes it.
  engine.Destroy(g, 0.5f);
  engine.RunFrames(29);
  EXPECT_TRUE(ref);
  engine.Frame(kFrame);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
  GameObject& g = engine.CreateGameObject("a");
  Recorder& r = AddRecorder(g, journal, "a", false);
  Ref<Recorder> ref = r;
  // Requested before the first frame has run, yet the journal still shows a.Start: the component
  // lives through that frame and is removed at its end.
  engine.Destroy(r);
  engine.Frame(kFrame);
  EXPECT_EQ(ref, nullptr);
  EXPECT_EQ(g.GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(journal.lines, (Lines{"a.Awake", "a.OnEnable", "a.Start", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, TheTransformCannotBeDestroyedAlone) {
  RecordingLogSink log;
  // Declared after the log so that it is destroyed first and the sink is released while the log
  // still exists.
  ScopedLogSink scope(log);
  GameObject& g = engine.CreateGameObject("a");
  engine.Destroy(g.transform());
  engine.Frame(kFrame);
  EXPECT_TRUE(log.ContainsFragment("cannot be removed"));
  EXPECT_NE(engine.Find("a"), nullptr);
}

TEST_F(LifecycleTest, RefsToDestroyedObjectsReadAsNullEvenWhenTheirSlotIsReused) {
  GameObject& a = engine.CreateGameObject("a");
  Ref<GameObject> stale = a;
  engine.Destroy(a);
  engine.Frame(kFrame);
  // New objects are likely to take over the freed slot. The old handle must stay null and not
  // resolve to one of these fillers.
  for (int i = 0; i < 8; ++i) engine.CreateGameObject("filler");
  EXPECT_FALSE(stale);
  EXPECT_EQ(stale.get(), nullptr);
}

TEST_F(LifecycleTest, TimeScaleScalesGameTimeButNotRealTime) {
  Time::SetTimeScale(0.5f);
  // RunFor counts unscaled seconds: 60 frames of 1/60 s at scale 0.5 advance game time by 0.5 s.
  engine.RunFor(1.0);
  EXPECT_NEAR(Time::time(), 0.5, 1e-5);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0, 1e-5);
  EXPECT_NEAR(Time::deltaTime(), 0.5 / 60, 1e-6);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 60, 1e-6);
  // A negative scale is clamped to 0, so game time can stand still but not run backwards.
  Time::SetTimeScale(-3);
  EXPECT_EQ(Time::timeScale(), 0);
}

TEST_F(LifecycleTest, ALongStallCountsAsAtMostAThirdOfASecond) {
  // The cap applies to game time, while the real-time clock takes the full 5 s. Uncapped, the
  // frame would owe 250 physics steps of 0.02 s; a third of a second holds 16.
  engine.Frame(5.0);
  EXPECT_NEAR(Time::deltaTime(), 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 5.0, 1e-6);
}

}  // namespace
}  // namespace egg::test
