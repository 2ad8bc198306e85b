// Timed sequences: each clock's deadline checked one frame before and one frame after, nesting,
// stopping, and the owner's lifetime.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/scene/time.h"
#include "support/recorder.h"

namespace egg::test {
namespace {

// Runs coroutines on a Runner and named delayed calls on a Recorder, stepping an Engine by hand
// and checking what has happened after each stretch. The coroutines count into a Tracker held by
// the fixture, while the delayed calls leave entries in a Journal. Many frame counts are chosen to
// land just before and then on a deadline at 60 frames a second. Both records are declared ahead
// of the Engine, since members are destroyed in reverse order.
struct Tracker {
  int steps = 0;
  bool localDestroyed = false;
};

// Flags its destruction, to see a stopped sequence's locals go.
struct Sentinel {
  Tracker* tracker;
  ~Sentinel() { tracker->localDestroyed = true; }
};

class Runner : public Component {
  EGG_COMPONENT(Runner)
  Tracker* tracker = nullptr;
  // Filled in by the test once StartCoroutine has returned, so a sequence can read it only after
  // its first wait.
  SequenceHandle self;

  Sequence AfterWait(float s) {
    co_await Wait(s);
    ++tracker->steps;
  }
  Sequence AfterRealtime(float s) {
    co_await WaitRealtime(s);
    ++tracker->steps;
  }
  // The loop has no way out, so the sentinel goes only when the sequence itself is destroyed.
  Sequence Forever() {
    Sentinel sentinel{tracker};
    for (;;) {
      co_await NextFrame();
      ++tracker->steps;
    }
  }
  Sequence Child() {
    co_await Wait(0.5f);
    // Adding 10 here against the parent's single steps shows in the total which of them ran: 1 +
    // 10 + 1 = 12.
    tracker->steps += 10;
  }
  Sequence Parent() {
    ++tracker->steps;
    co_await Child();
    ++tracker->steps;
  }
  Sequence StopsItself() {
    Sentinel sentinel{tracker};
    co_await NextFrame();
    StopCoroutine(self);
    ++tracker->steps;  // runs: a stop takes effect at the next wait
    co_await NextFrame();
    tracker->steps += 100;
  }
  Sequence Immediate() {
    ++tracker->steps;
    co_return;
  }
};

class SequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& g = engine.CreateGameObject("runner");
    runner = &g.AddComponent<Runner>([&](Runner& r) { r.tracker = &tracker; });
  }
  Tracker tracker;  // before the engine: its tear-down still writes here
  Engine engine;
  Runner* runner = nullptr;
};

struct WaitCase {
  const char* name;
  float timeScale;
  bool realtime;
  float seconds;
  int framesBefore;  // at 60 frames a second: the sequence has not resumed after this many
};

class SequenceWaitTest : public SequenceTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(SequenceWaitTest, ResumesOnTheFirstFrameWhoseTimeReachesTheWait) {
  const WaitCase& c = GetParam();
  Time::SetTimeScale(c.timeScale);
  runner->StartCoroutine(c.realtime ? runner->AfterRealtime(c.seconds) : runner->AfterWait(c.seconds));
  // Two checks, one frame apart, pin the deadline from both sides: a wait that ends early fails
  // the first, one that ends late the second.
  engine.RunFrames(c.framesBefore);
  EXPECT_EQ(tracker.steps, 0);
  engine.Frame(kFrame);
  EXPECT_EQ(tracker.steps, 1);
}

// Half a second is 30 frames at 60 a second, so the sequence still waits after 29. At half speed
// the same wait takes 60 frames, hence 59. A wait of zero does not run on at once but resumes on
// the next frame. The realtime case at scale 0 finishes in 30 frames although game time stands
// still.
INSTANTIATE_TEST_SUITE_P(Clocks, SequenceWaitTest,
                         ::testing::Values(WaitCase{"half_second", 1, false, 0.5f, 29},
                                           WaitCase{"zero_waits_a_frame", 1, false, 0, 0},
                                           WaitCase{"scaled_half", 0.5f, false, 0.5f, 59},
                                           WaitCase{"realtime_ignores_scale", 0, true, 0.5f, 29},
                                           WaitCase{"realtime_at_normal_speed", 1, true, 1, 59}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SequenceTest, GameTimeWaitsStallWhileTimeIsStopped) {
  Time::SetTimeScale(0);
  runner->StartCoroutine(runner->AfterWait(0.1f));
  // Two seconds of frames pass at scale 0 without moving game time, so the whole 0.1 s is still
  // owed when the scale goes back to 1.
  engine.RunFor(2);
  EXPECT_EQ(tracker.steps, 0);
  Time::SetTimeScale(1);
  engine.RunFor(0.1);
  EXPECT_EQ(tracker.steps, 1);
}

TEST_F(SequenceTest, StartRunsAtOnceUpToTheFirstWait) {
  SequenceHandle h = runner->StartCoroutine(runner->Immediate());
  EXPECT_EQ(tracker.steps, 1);
  EXPECT_FALSE(h.IsRunning()) << "finished before returning";
  EXPECT_EQ(engine.runningSequenceCount(), 0u);
}

TEST_F(SequenceTest, NestedSequenceRunsInlineAndResumesItsParent) {
  SequenceHandle h = runner->StartCoroutine(runner->Parent());
  EXPECT_EQ(tracker.steps, 1);
  // The child starts inside the parent's co_await, in the same call, so its 0.5 s run from here
  // and end on frame 30.
  engine.RunFrames(29);
  EXPECT_EQ(tracker.steps, 1);
  engine.Frame(kFrame);
  EXPECT_EQ(tracker.steps, 12) << "child's step then the parent's, in the same frame";
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(SequenceTest, WaitingForAnotherSequenceResumesTheFrameAfterItEnds) {
  SequenceHandle first = runner->StartCoroutine(runner->AfterWait(0.5f));
  struct Waiter : Component {
    EGG_COMPONENT(Waiter)
    bool done = false;
    Sequence Run(SequenceHandle other) {
      co_await other;
      done = true;
    }
  };
  Waiter& w = engine.CreateGameObject("w").AddComponent<Waiter>();
  w.StartCoroutine(w.Run(first));
  // The first sequence ends on frame 30. The waiter notices on the frame after, which is why done
  // is still false here.
  engine.RunFor(0.5);
  EXPECT_EQ(tracker.steps, 1);
  EXPECT_FALSE(w.done);
  engine.Frame(kFrame);
  EXPECT_TRUE(w.done);
}

TEST_F(SequenceTest, StoppingDestroysTheLocalsAtOnce) {
  SequenceHandle h = runner->StartCoroutine(runner->Forever());
  engine.RunFrames(3);
  EXPECT_EQ(tracker.steps, 3);
  runner->StopCoroutine(h);
  EXPECT_TRUE(tracker.localDestroyed);
  EXPECT_FALSE(h.IsRunning());
  engine.RunFrames(3);
  EXPECT_EQ(tracker.steps, 3);
  runner->StopCoroutine(h);  // stopping twice is harmless
  runner->StopCoroutine({});
}

TEST_F(SequenceTest, ASequenceCanStopItself) {
  // StartCoroutine returns at the first wait, so self is set before frame 1 resumes the body and
  // uses it.
  runner->self = runner->StartCoroutine(runner->StopsItself());
  engine.RunFrames(3);
  EXPECT_EQ(tracker.steps, 1);
  EXPECT_TRUE(tracker.localDestroyed);
}

TEST_F(SequenceTest, DeactivatingTheOwnerStopsItsSequencesButDisablingDoesNot) {
  SequenceHandle h = runner->StartCoroutine(runner->Forever());
  runner->SetEnabled(false);
  engine.RunFrames(2);
  // A disabled component's sequence keeps stepping, one step per frame; deactivating the object
  // below ends it at once.
  EXPECT_EQ(tracker.steps, 2);
  EXPECT_TRUE(h.IsRunning());
  runner->gameObject().SetActive(false);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(tracker.localDestroyed);
  runner->gameObject().SetActive(true);
  engine.RunFrames(2);
  EXPECT_EQ(tracker.steps, 2) << "a stopped sequence does not come back";
}

TEST_F(SequenceTest, DestroyingTheOwnerStopsItsSequences) {
  SequenceHandle h = runner->StartCoroutine(runner->Forever());
  engine.Destroy(runner->gameObject());
  engine.Frame(kFrame);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(tracker.localDestroyed);
}

TEST_F(SequenceTest, StartingOnAnInactiveObjectIsRefusedWithALogLine) {
  RecordingLogSink log;
  ScopedLogSink scope(log);
  runner->gameObject().SetActive(false);
  SequenceHandle h = runner->StartCoroutine(runner->Immediate());
  EXPECT_FALSE(h);
  EXPECT_EQ(tracker.steps, 0);
  EXPECT_TRUE(log.ContainsFragment("is inactive"));
}

TEST_F(SequenceTest, EndOfFrameResumesInTheSameFrameAfterRendering) {
  struct Late : Component {
    EGG_COMPONENT(Late)
    std::vector<uint64_t> frames;
    Sequence Run() {
      co_await EndOfFrame();  // started outside a frame: the end of the next one
      frames.push_back(Time::frameCount());
      co_await EndOfFrame();
      frames.push_back(Time::frameCount());
      co_await NextFrame();
      co_await EndOfFrame();
      frames.push_back(Time::frameCount());
    }
  };
  Late& l = engine.CreateGameObject("late").AddComponent<Late>();
  l.StartCoroutine(l.Run());
  engine.RunFrames(4);
  // The second wait begins at the end of frame 1 and must not be met by that same end, so it gives
  // 2. NextFrame then resumes in frame 3, whose end is still ahead, so 3 follows rather than 4.
  // The fourth frame adds nothing.
  EXPECT_EQ(l.frames, (std::vector<uint64_t>{1, 2, 3}));
}

// ---------------------------------------------------------------------------
// Delayed calls by name

class InvokeTest : public ::testing::Test {
 protected:
  Journal journal;  // before the engine: its tear-down still writes here
  Engine engine;
};

TEST_F(InvokeTest, DelayedCallRunsOnceWhenDue) {
  Recorder& r = AddRecorder(engine.CreateGameObject("a"), journal, "a", false);
  r.Invoke("Ping", 0.5f);
  EXPECT_TRUE(r.IsInvoking("Ping"));
  engine.RunFrames(29);
  EXPECT_TRUE(journal.With("a.Ping").empty());
  engine.Frame(kFrame);
  EXPECT_EQ(journal.With("a.Ping").size(), 1u);
  engine.RunFor(1);
  EXPECT_EQ(journal.With("a.Ping").size(), 1u);
  EXPECT_FALSE(r.IsInvoking("Ping"));
}

TEST_F(InvokeTest, RepeatingCallKeepsItsRhythmUntilCancelledByName) {
  Recorder& r = AddRecorder(engine.CreateGameObject("a"), journal, "a", false);
  r.InvokeRepeating("Ping", 0.1f, 0.25f);
  engine.RunFor(1.0);  // 0.1, 0.35, 0.6, 0.85
  EXPECT_EQ(journal.With("a.Ping").size(), 4u);
  r.CancelInvoke("Ping");
  engine.RunFor(1.0);
  EXPECT_EQ(journal.With("a.Ping").size(), 4u);
}

TEST_F(InvokeTest, UnknownMethodIsReportedAndNothingIsScheduled) {
  RecordingLogSink log;
  ScopedLogSink scope(log);
  Recorder& r = AddRecorder(engine.CreateGameObject("a"), journal, "a", false);
  r.Invoke("Pong", 0);
  EXPECT_TRUE(log.ContainsFragment("Recorder has no method named 'Pong'"));
  EXPECT_EQ(engine.pendingInvokeCount(), 0u);
}

TEST_F(InvokeTest, CallsDieWithTheirComponent) {
  GameObject& g = engine.CreateGameObject("a");
  Recorder& r = AddRecorder(g, journal, "a", false);
  r.InvokeRepeating("Ping", 0.1f, 0.1f);
  // Destroyed before the first call falls due at 0.1 s, so not one may reach the journal and none
  // may stay pending.
  engine.Destroy(g);
  engine.RunFor(1.0);
  EXPECT_TRUE(journal.With("a.Ping").empty());
  EXPECT_EQ(engine.pendingInvokeCount(), 0u);
}

TEST_F(InvokeTest, CancelAllStopsEveryCallOfTheComponentOnly) {
  Recorder& a = AddRecorder(engine.CreateGameObject("a"), journal, "a", false);
  Recorder& b = AddRecorder(engine.CreateGameObject("b"), journal, "b", false);
  a.Invoke("Ping", 0.1f);
  a.InvokeRepeating("Ping", 0.2f, 0.2f);
  b.Invoke("Ping", 0.1f);
  // Without a name, both the single and the repeating call of a go, while b's call of the same
  // name stays.
  a.CancelInvoke();
  engine.RunFor(1.0);
  EXPECT_TRUE(journal.With("a.Ping").empty());
  EXPECT_EQ(journal.With("b.Ping").size(), 1u);
}

struct SubFrameCase {
  const char* name;
  float interval;       // seconds between calls
  double frameSeconds;  // the frames' length
  int frames;
  size_t calls;         // every call due by the end, the one at 0 included
};

class SubFrameRepeatTest : public InvokeTest, public ::testing::WithParamInterface<SubFrameCase> {};

TEST_P(SubFrameRepeatTest, ARepeatingCallFiresAsOftenAsItIsDueEvenWithinOneFrame) {
  const SubFrameCase& c = GetParam();
  Recorder& r = AddRecorder(engine.CreateGameObject("a"), journal, "a", false);
  r.InvokeRepeating("Ping", 0, c.interval);
  engine.RunFrames(c.frames, c.frameSeconds);
  EXPECT_EQ(journal.With("a.Ping").size(), c.calls);
}

// Both 7 ms cases cover 0.5 s: 0.5 / 0.007 is 71.4, so 71 calls after the one at 0 make 72,
// however the time is cut into frames. One frame of 16.7 ms holds calls at 0, 5, 10 and 15 ms. One
// second at 0.3 s holds those at 0, 0.3, 0.6 and 0.9.
INSTANTIATE_TEST_SUITE_P(Intervals, SubFrameRepeatTest,
                         ::testing::Values(SubFrameCase{"SevenMsAt60", 0.007f, 1.0 / 60, 30, 72},
                                           SubFrameCase{"SevenMsAt30", 0.007f, 1.0 / 30, 15, 72},
                                           SubFrameCase{"FiveMsOneFrame", 0.005f, 1.0 / 60, 1, 4},
                                           SubFrameCase{"LongerThanAFrame", 0.3f, 1.0 / 60, 60, 4}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(InvokeTest, AHugeBacklogIsCappedAndTheRhythmGoesOnFromNow) {
  Recorder& r = AddRecorder(engine.CreateGameObject("a"), journal, "a", false);
  r.InvokeRepeating("Ping", 0, 0.001f);
  engine.Frame(1.0 / 3.0);  // 334 calls owed
  // 100 of the owed calls run in this frame and the remaining 234 are dropped, not carried over.
  EXPECT_EQ(journal.With("a.Ping").size(), 100u);
  journal.Clear();
  // 10 ms owe about ten calls; the bounds allow one either way for rounding at the frame's edges.
  engine.Frame(0.01);
  EXPECT_GE(journal.With("a.Ping").size(), 9u) << "the next frame gets its own share";
  EXPECT_LE(journal.With("a.Ping").size(), 11u) << "and not the dropped backlog";
}

TEST_F(InvokeTest, CancellingByNameStopsEveryRepeatOfThatNameWithinTheFrame) {
  Recorder& r = AddRecorder(engine.CreateGameObject("a"), journal, "a", false);
  r.InvokeRepeating("Ping", 0, 0.005f);
  r.InvokeRepeating("Ping", 0, 0.005f);
  engine.Frame(1.0 / 60);
  // Four calls each, at 0, 5, 10 and 15 ms, from two independent repeats.
  EXPECT_EQ(journal.With("a.Ping").size(), 8u) << "two calls of one name run side by side";
  r.CancelInvoke("Ping");
  EXPECT_FALSE(r.IsInvoking("Ping"));
  engine.RunFrames(10);
  EXPECT_EQ(journal.With("a.Ping").size(), 8u);
}

}  // namespace
}  // namespace egg::test
