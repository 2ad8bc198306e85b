// Tests of the tween system: exact start and end values frame by frame, easing, every
// kind of tween, delays, callbacks, killing, tweens dying with their targets, time scale
// and tweens created while the tween phase runs.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"
#include "support/near.h"
#include "support/log_lines.h"

namespace egg {
namespace {

// One simulated frame at 60 Hz. Durations below are whole numbers of these frames, so the frame a
// tween ends on can be counted: 0.5 s is 30 frames, 0.25 s is 15, 0.2 s is 12. A duration that
// falls between frames would make the "one frame short" checks meaningless.
constexpr double kFrame = 1.0 / 60.0;

::testing::AssertionResult Exactly(Vec3 actual, Vec3 expected) {
  // Compares with Vec3's own ==, where Near takes a tolerance. Use it for end values, which a
  // tween must hit rather than approach.
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                       << ") is not exactly (" << expected.x << ", " << expected.y << ", "
                                       << expected.z << ")";
}

// Offers the angle as a plain public field, while AccessorCamera offers a getter and setter pair.
// DOFieldOfView is called on both, so it has to keep accepting either shape.
class FovCamera final : public Component {
  EGG_COMPONENT(FovCamera)
  FovCamera() { SetReceivesCallbacks(false); }
  float fieldOfView = 60;  // degrees
};

class AccessorCamera final : public Component {
  EGG_COMPONENT(AccessorCamera)
  AccessorCamera() { SetReceivesCallbacks(false); }
  float fieldOfView() const { return fov_; }
  void SetFieldOfView(float degrees) { fov_ = degrees; }

 private:
  float fov_ = 60;
};

// Starts a move on its own object from its first Update, before that frame's tween phase.
class MovesInUpdate final : public Component {
  EGG_COMPONENT(MovesInUpdate)
  void Update() override {
    if (!tween.IsActive() && !done) {
      tween = DOMove(transform(), {1, 0, 0}, 1.0f);
      done = true;
    }
  }
  Tween tween;
  bool done = false;
};

class TweenTest : public ::testing::Test {
 protected:
  TweenTest() : scoped_(log_) {}

  // The position is in world space and is set after parenting. Under an unrotated, unscaled parent
  // at (10, 0, 0), a child made with the default position sits at local (-10, 0, 0), which is why
  // tests with a parent set the local position themselves afterwards.
  Transform& Make(const char* name, Vec3 position = {}, Transform* parent = nullptr) {
    Transform& t = engine_.CreateGameObject(name, parent).transform();
    t.SetPosition(position);
    return t;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine_.Frame(kFrame);
  }

  // Declaration order matters: the sink exists before scoped_ takes it, and both exist before the
  // engine. Destruction runs the other way, so anything the engine logs while shutting down still
  // has a live sink.
  RecordingLogSink log_;
  ScopedLogSink scoped_;
  Engine engine_;
};

// --- Timing and values -------------------------------------------------------

TEST_F(TweenTest, MoveReadsStartAtFirstUpdateAndLandsExactlyOnTheLastFrame) {
  Transform& t = Make("coin");
  const Vec3 end{3.3f, -1.7f, 0.9f};
  int completions = 0;
  Tween tween = DOMove(t, end, 0.5f).OnComplete([&] { ++completions; });
  // Moved after creation, before the first update: the tween starts from here.
  const Vec3 start{1, 1, 1};
  t.SetPosition(start);

  Frames(1);
  // One frame is 1/30 of the duration, which OutQuad turns into 1 - (29/30)^2, about 0.066. From
  // the moved start, x is 1 + 2.3 * 0.066, about 1.15; a start value read at creation would give
  // about 0.22 instead.
  EXPECT_TRUE(Near(t.position(), Lerp(start, end, EaseValue(Ease::OutQuad, 1.0f / 30)), 1e-5f));
  Frames(28);  // 29 frames: one short of 0.5 s
  EXPECT_TRUE(tween.IsActive());
  EXPECT_FALSE(Near(t.position(), end, 1e-4f));
  EXPECT_EQ(completions, 0);
  EXPECT_NEAR(tween.elapsed(), 29 * kFrame, 1e-5);
  EXPECT_FLOAT_EQ(tween.duration(), 0.5f);

  Frames(1);
  EXPECT_TRUE(Exactly(t.position(), end));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(LiveTweenCount(), 0u);

  // Moves the object off the end point, so that a late write by the finished tween would show up.
  t.SetPosition({});
  Frames(5);
  EXPECT_EQ(completions, 1) << "OnComplete runs once";
  EXPECT_TRUE(Exactly(t.position(), {})) << "a finished tween no longer writes";
}

TEST_F(TweenTest, EasingShapesTheMidpointAndNeverGoesBack) {
  struct Case {
    Ease ease;
    // When true, SetEase is not called and the tween runs with whatever ease it was created with;
    // the ease field then merely names the expected one. OutQuad at half time is 1 - 0.5^2 = 0.75.
    bool useDefault;
    float midpoint;  // fraction of the way after half the duration
  };
  for (const Case& c : {Case{Ease::OutQuad, true, 0.75f}, Case{Ease::Linear, false, 0.5f}}) {
    SCOPED_TRACE(c.useDefault ? "default" : "linear");
    Transform& t = Make("egg");
    Tween tween = DOMoveX(t, 10, 1.0f);
    if (!c.useDefault) tween.SetEase(c.ease);
    float previous = 0;
    for (int frame = 1; frame <= 60; ++frame) {
      Frames(1);
      // Strictly greater, so a frame that repeats a value fails too. The smallest OutQuad step is
      // the last one, 10 / 3600 or about 0.003, still large enough for a float to show.
      EXPECT_GT(t.position().x, previous) << "frame " << frame;
      previous = t.position().x;
      if (frame == 30) {
        EXPECT_NEAR(t.position().x, 10 * c.midpoint, 1e-4f);
      }
    }
    EXPECT_EQ(t.position().x, 10.0f);
  }
  // Without the clamp the OutQuad parabola would turn back past its end: 1 - (1 - 2)^2 is 0 at
  // fraction 2, and -3 at fraction -1.
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 2.0f), 1.0f) << "the fraction is clamped";
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, -1.0f), 0.0f);
}

TEST_F(TweenTest, MoveVariantsAddressWorldOrLocalSpaceAndOneAxis) {
  struct Case {
    const char* name;
    std::function<Tween(Transform&)> start;
    Vec3 worldEnd;  // child starts at local (1, 2, 3) under a parent at (10, 0, 0): world (11, 2, 3)
  };
  // The same number lands differently by space: DOMoveX to 4 ends at world x 4, while DOLocalMoveX
  // to 4 ends at 14, because the parent adds 10.
  const std::vector<Case> cases = {
      {"DOMove", [](Transform& t) { return DOMove(t, {20, 5, 5}, 0.5f); }, {20, 5, 5}},
      {"DOLocalMove", [](Transform& t) { return DOLocalMove(t, {1, 1, 1}, 0.5f); }, {11, 1, 1}},
      {"DOMoveX", [](Transform& t) { return DOMoveX(t, 4, 0.5f); }, {4, 2, 3}},
      {"DOMoveY", [](Transform& t) { return DOMoveY(t, 4, 0.5f); }, {11, 4, 3}},
      {"DOMoveZ", [](Transform& t) { return DOMoveZ(t, 4, 0.5f); }, {11, 2, 4}},
      {"DOLocalMoveX", [](Transform& t) { return DOLocalMoveX(t, 4, 0.5f); }, {14, 2, 3}},
      {"DOLocalMoveY", [](Transform& t) { return DOLocalMoveY(t, 4, 0.5f); }, {11, 4, 3}},
      {"DOLocalMoveZ", [](Transform& t) { return DOLocalMoveZ(t, 4, 0.5f); }, {11, 2, 4}},
  };
  const Vec3 worldStart{11, 2, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& parent = Make("parent", {10, 0, 0});
    Transform& child = Make("child", {}, &parent);
    child.SetLocalPosition({1, 2, 3});
    Tween tween = c.start(child);
    Frames(29);
    Vec3 p = child.position();
    // Coordinates the tween does not animate stay where they started.
    if (c.worldEnd.x == worldStart.x) {
      EXPECT_FLOAT_EQ(p.x, worldStart.x);
    }
    if (c.worldEnd.y == worldStart.y) {
      EXPECT_FLOAT_EQ(p.y, worldStart.y);
    }
    if (c.worldEnd.z == worldStart.z) {
      EXPECT_FLOAT_EQ(p.z, worldStart.z);
    }
    // The tolerance is tight for a reason. At frame 29 of 30 OutQuad has 1/900 of the distance
    // left, and the Z cases travel one unit, so they are about 0.0011 from the end. A looser
    // tolerance, or a shorter distance in the table, would make this fail.
    EXPECT_FALSE(Near(p, c.worldEnd, 1e-3f));
    EXPECT_TRUE(tween.IsActive());
    Frames(1);
    EXPECT_TRUE(Near(child.position(), c.worldEnd, 1e-5f));
    EXPECT_FALSE(tween.IsActive());
  }
}

TEST_F(TweenTest, AxisTweensOnOneObjectComposeInsteadOfOverwriting) {
  Transform& t = Make("egg", {0, 0, 7});
  DOMoveX(t, 2, 0.5f);
  // Ends at frame 15, halfway through the x tween. If the x tween wrote a whole position from its
  // own start, it would pull y back to 0 during the remaining 15 frames; z has no tween and must
  // keep its 7.
  DOMoveY(t, -3, 0.25f);
  Frames(30);
  EXPECT_TRUE(Exactly(t.position(), {2, -3, 7}));
}

TEST_F(TweenTest, ScaleToVectorOrUniformFactor) {
  Transform& a = Make("a");
  Transform& b = Make("b");
  a.SetLocalScale({2, 2, 2});
  DOScale(a, Vec3{1, 3, 0.5f}, 0.2f);
  DOScale(b, 0.25f, 0.2f);
  Frames(11);
  // Frame 11 of 12. The axes start at 2 and go opposite ways, y up to 3 and x down to 1, so each
  // must be interpolated on its own.
  EXPECT_GT(a.localScale().y, 2.0f);
  EXPECT_LT(a.localScale().x, 2.0f);
  Frames(1);
  EXPECT_TRUE(Exactly(a.localScale(), {1, 3, 0.5f}));
  EXPECT_TRUE(Exactly(b.localScale(), {0.25f, 0.25f, 0.25f}));
}

// --- Jumps -------------------------------------------------------------------

TEST_F(TweenTest, JumpMakesNumJumpsHopsPeakingAtJumpPowerAndLandsOnTheEnd) {
  Transform& t = Make("egg");
  const Vec3 end{6, 1, -3};
  DOJump(t, end, 2.0f, 3, 1.0f).SetEase(Ease::Linear);
  // Seeded with the start position, so that samples[i] is the position after frame i. With three
  // hops in 60 frames each hop takes 20, peaking at frames 10, 30 and 50 and touching down at 20
  // and 40.
  std::vector<Vec3> samples{t.position()};
  for (int frame = 1; frame <= 60; ++frame) {
    Frames(1);
    samples.push_back(t.position());
  }
  // The base line climbs from y 0 to 1; hops peak 2 above it at e = 1/6, 1/2, 5/6.
  EXPECT_NEAR(samples[10].y, 1.0f / 6 + 2, 1e-3f);
  EXPECT_NEAR(samples[30].y, 0.5f + 2, 1e-3f);
  EXPECT_NEAR(samples[50].y, 5.0f / 6 + 2, 1e-3f);
  EXPECT_NEAR(samples[20].y, 1.0f / 3, 1e-3f) << "touches the base line between hops";
  EXPECT_NEAR(samples[40].y, 2.0f / 3, 1e-3f);
  int peaks = 0;
  for (size_t i = 1; i + 1 < samples.size(); ++i) {
    // Strict on the left and not on the right, so a flat top shared by two equal samples counts as
    // one peak rather than two or none.
    if (samples[i].y > samples[i - 1].y && samples[i].y >= samples[i + 1].y) ++peaks;
    EXPECT_GE(samples[i + 1].x, samples[i].x) << "x moves steadily toward the end";
  }
  EXPECT_EQ(peaks, 3);
  EXPECT_TRUE(Near(samples[30], {3, 2.5f, -1.5f}, 1e-3f)) << "x and z halfway at half time";
  EXPECT_TRUE(Exactly(samples[60], end));
  EXPECT_EQ(LiveTweenCount(), 0u);
}

TEST_F(TweenTest, LocalJumpLandsInParentSpaceAndBadHopCountMakesOneHop) {
  Transform& parent = Make("parent", {0, 10, 0});
  Transform& child = Make("child", {}, &parent);
  child.SetLocalPosition({0, 0, 0});
  // The fourth argument is the hop count, here 0. The tween still runs its full 30 frames with one
  // hop of height 1, so at frame 15 the local y is 1 and the world y is 11 under the parent at y
  // 10.
  DOLocalJump(child, {2, 0, 0}, 1.0f, 0, 0.5f).SetEase(Ease::Linear);
  EXPECT_EQ(WarningCount(log_), 1) << "numJumps 0 is refused with a warning";
  Frames(15);
  EXPECT_NEAR(child.localPosition().y, 1.0f, 1e-3f) << "the single hop peaks at half time";
  EXPECT_NEAR(child.position().y, 11.0f, 1e-3f);
  Frames(15);
  EXPECT_TRUE(Exactly(child.localPosition(), {2, 0, 0}));
}

// --- Rotation ----------------------------------------------------------------

TEST_F(TweenTest, RotateTurnsTheShortestWayPerAxis) {
  struct Case {
    Vec3 start;   // Euler degrees
    Vec3 target;  // Euler degrees
    // The plain difference brought within half a turn on each axis: 10 - 350 = -340 becomes 20,
    // 270 becomes -90, and 765 loses its two full turns to become 45.
    Vec3 turn;    // expected turn per axis over the whole tween
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, {0, -125, 0}, {0, -125, 0}},
      {{0, 350, 0}, {0, 10, 0}, {0, 20, 0}},
      {{0, 10, 0}, {0, 350, 0}, {0, -20, 0}},
      {{0, 0, 0}, {0, 0, 270}, {0, 0, -90}},
      {{10, 350, 0}, {20, 10, 0}, {10, 20, 0}},
      {{0, 0, 0}, {0, 720 + 45, 0}, {0, 45, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "start y " << c.start.y << " target y " << c.target.y << " z "
                                      << c.target.z);
    Transform& t = Make("egg");
    t.SetRotation(Quat::Euler(c.start));
    DORotate(t, c.target, 1.0f).SetEase(Ease::Linear);
    Frames(30);
    // The halfway orientation is what reveals the direction. Turning by 20 or by -340 degrees ends
    // in the same place, so checking the end alone would accept the long way round.
    EXPECT_LT(Angle(t.rotation(), Quat::Euler(c.start + c.turn * 0.5f)), 0.05f);
    Frames(29);
    EXPECT_LT(Angle(t.rotation(), Quat::Euler(c.start + c.turn * (59.0f / 60))), 0.05f);
    Frames(1);
    EXPECT_LT(Angle(t.rotation(), Quat::Euler(c.target)), 1e-3f);
  }
}

TEST_F(TweenTest, LocalRotateWorksInTheParentsFrame) {
  Transform& parent = Make("parent");
  parent.SetRotation(Quat::Euler(0, 90, 0));
  Transform& child = Make("child", {}, &parent);
  child.SetLocalRotation(Quat::Identity());
  DOLocalRotate(child, {0, -30, 0}, 0.5f);
  Frames(30);
  EXPECT_LT(Angle(child.localRotation(), Quat::Euler(0, -30, 0)), 1e-3f);
  // The parent's 90 degrees plus the local -30.
  EXPECT_LT(Angle(child.rotation(), Quat::Euler(0, 60, 0)), 1e-2f);

  // World flavour under the same parent: the world rotation is the target.
  DORotate(child, {0, 180, 0}, 0.5f);
  Frames(30);
  // The parent still adds 90 degrees, so the local yaw is now 90. Taking the target as local would
  // leave the world yaw at 270.
  EXPECT_LT(Angle(child.rotation(), Quat::Euler(0, 180, 0)), 1e-2f);
}

// --- Paths -------------------------------------------------------------------

TEST_F(TweenTest, PathRunsThroughThePointsAtConstantSpeed) {
  Transform& t = Make("coin");
  // From (0, 0, 0): 1 unit along x, then 3 up; 4 units in all, covered in 60 frames.
  DOPath(t, {{1, 0, 0}, {1, 3, 0}}, 1.0f).SetEase(Ease::Linear);
  // At 4 units in 60 frames the coin covers 1/15 unit a frame: 0.4 by frame 6, the corner at frame
  // 15, one unit up the second leg at frame 30. Giving each leg an equal share of the time would
  // put the corner at frame 30 instead.
  struct Sample {
    int frame;
    Vec3 position;
  };
  int frame = 0;
  for (const Sample& s : std::vector<Sample>{{6, {0.4f, 0, 0}},
                                             {15, {1, 0, 0}},
                                             {30, {1, 1, 0}},
                                             {45, {1, 2, 0}},
                                             {59, {1, 3 - 4.0f / 60, 0}}}) {
    // Frames counts from the current frame, so only the gap to the next sample is run. The samples
    // must stay in ascending order.
    Frames(s.frame - frame);
    frame = s.frame;
    EXPECT_TRUE(Near(t.position(), s.position, 1e-4f)) << "frame " << s.frame;
  }
  Frames(1);
  EXPECT_TRUE(Exactly(t.position(), {1, 3, 0}));
}

TEST_F(TweenTest, LocalPathPointsAreInParentSpace) {
  Transform& parent = Make("parent", {100, 0, 0});
  Transform& child = Make("child", {}, &parent);
  child.SetLocalPosition({0, 0, 0});
  DOLocalPath(child, {{0, 0, 2}, {0, 0, 4}}, 0.5f).SetEase(Ease::Linear);
  Frames(15);
  // Half of the 4 unit path is the first point, local z 2; the parent contributes the world x of
  // 100.
  EXPECT_TRUE(Near(child.position(), {100, 0, 2}));
  Frames(15);
  EXPECT_TRUE(Exactly(child.localPosition(), {0, 0, 4}));
}

TEST_F(TweenTest, EmptyPathWarnsAndKeepsTheObjectInPlaceUntilItCompletes) {
  Transform& t = Make("coin", {5, 5, 5});
  int completions = 0;
  // An empty path still yields a live tween that lasts its full duration and completes, so a
  // caller that chains work on OnComplete is not left waiting.
  DOPath(t, {}, 0.25f).OnComplete([&] { ++completions; });
  EXPECT_EQ(WarningCount(log_), 1);
  Frames(15);
  EXPECT_TRUE(Exactly(t.position(), {5, 5, 5}));
  EXPECT_EQ(completions, 1);
}

// --- Delay, callbacks, killing ----------------------------------------------

TEST_F(TweenTest, DelayHoldsTheStartAndReadsTheStartValueWhenItRunsOut) {
  Transform& t = Make("egg");
  int completions = 0;
  Tween tween = DOMoveX(t, 10, 0.5f).SetDelay(0.25f).OnComplete([&] { ++completions; });
  Frames(5);
  t.SetPosition({4, 0, 0});  // something else moves it during the delay
  Frames(10);                // 0.25 s: the delay has just run out
  EXPECT_EQ(t.position().x, 4.0f);
  // Elapsed time leaves the delay out. The frame that uses up the delay does not advance the
  // tween, so the whole run takes 15 + 30 = 45 frames.
  EXPECT_EQ(tween.elapsed(), 0.0f);
  Frames(1);
  // Starting from 4, the first step reaches about 4.39. A start value read at creation would give
  // about 0.66.
  EXPECT_NEAR(t.position().x, 4 + 6 * EaseValue(Ease::OutQuad, 1.0f / 30), 1e-4f);
  Frames(28);  // 44 frames
  EXPECT_TRUE(tween.IsActive());
  EXPECT_LT(t.position().x, 10.0f);
  Frames(1);
  EXPECT_EQ(t.position().x, 10.0f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ZeroDurationJumpsToTheEndAtTheFirstUpdateNotAtCreation) {
  Transform& t = Make("egg");
  int completions = 0;
  // The jump waits for the tween phase, which leaves room to attach OnComplete after DOMove has
  // returned. Finishing inside DOMove would come too early for that callback.
  DOMove(t, {1, 2, 3}, 0).OnComplete([&] { ++completions; });
  EXPECT_TRUE(Exactly(t.position(), {}));
  EXPECT_EQ(completions, 0);
  Frames(1);
  EXPECT_TRUE(Exactly(t.position(), {1, 2, 3}));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(WarningCount(log_), 0) << "zero is a valid duration";

  DOMove(t, {0, 0, 0}, -1).OnComplete([&] { ++completions; });
  EXPECT_EQ(WarningCount(log_), 1) << "a negative duration is reported";
  Frames(1);
  EXPECT_TRUE(Exactly(t.position(), {}));
  EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, KillStopsWhereItIsOrCompletesOnRequest) {
  struct Case {
    bool complete;
    bool beforeStart;  // killed before its first update
  };
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(::testing::Message() << "complete " << c.complete << " before start " << c.beforeStart);
    Transform& t = Make("egg", {1, 0, 0});
    int completions = 0;
    Tween tween = DOMoveX(t, 5, 0.5f).SetDelay(0.1f).OnComplete([&] { ++completions; });
    // The delay takes 6 of these 15 frames, so the kill comes 9 frames into a 30 frame move.
    // Without them it hits a tween that has not even begun its delay.
    if (!c.beforeStart) Frames(15);
    const float before = t.position().x;
    tween.Kill(c.complete);
    EXPECT_FALSE(tween.IsActive());
    // Completing takes effect inside Kill itself, with no frame in between, and reaches the end
    // value even for a tween that had not yet read its start.
    EXPECT_EQ(t.position().x, c.complete ? 5.0f : before);
    EXPECT_EQ(completions, c.complete ? 1 : 0);
    tween.Kill(true);  // a second kill does nothing
    t.SetPosition({-1, 0, 0});
    // Longer than the 36 frames the delay and move would have taken, so a tween that was still
    // alive would have written by now.
    Frames(40);
    EXPECT_EQ(t.position().x, -1.0f) << "a killed tween never writes again";
    EXPECT_EQ(completions, c.complete ? 1 : 0);
  }
  EXPECT_EQ(LiveTweenCount(), 0u);
}

TEST_F(TweenTest, DOKillStopsEveryTweenOfItsTargetOnly) {
  Transform& a = Make("a");
  Transform& b = Make("b");
  // A second component on a's object. Tweens belong to the component they were started on, which
  // is what separates DOKill on the Transform from DOKill on the GameObject.
  auto& rect = a.gameObject().AddComponent<RectTransform>();
  int completions = 0;
  auto count = [&] { ++completions; };
  DOMoveX(a, 1, 1).OnComplete(count);
  DOScale(a, 2.0f, 1).OnComplete(count);
  Tween other = DOMoveX(b, 1, 1);
  Tween onRect = DOAnchorPos(rect, {5, 5}, 1).OnComplete(count);
  Frames(2);
  EXPECT_EQ(LiveTweenCount(), 4u);

  EXPECT_EQ(DOKill(a, true), 2);
  EXPECT_EQ(completions, 2) << "complete runs each callback";
  EXPECT_EQ(a.position().x, 1.0f);
  EXPECT_EQ(a.localScale().x, 2.0f);
  EXPECT_TRUE(onRect.IsActive()) << "a tween of another component of the same object is not the Transform's";
  EXPECT_TRUE(other.IsActive());

  // Called without complete, so the tween on the RectTransform stops where it is and the
  // completion count stays at 2.
  EXPECT_EQ(DOKill(a.gameObject()), 1) << "the object's flavour reaches all its components";
  EXPECT_EQ(completions, 2);
  EXPECT_FALSE(onRect.IsActive());
  EXPECT_EQ(DOKill(a), 0);
  EXPECT_EQ(LiveTweenCount(), 1u);
}

TEST_F(TweenTest, OnCompleteCanStartTheNextTweenOfTheSameTarget) {
  Transform& t = Make("egg");
  Tween second;
  // The callback runs inside the tween phase of frame 15 and adds a tween while that phase is
  // under way. The new tween must wait for the next frame; updating it at once would make each
  // link of a chain end a frame early.
  DOMoveX(t, 1, 0.25f).OnComplete([&] { second = DOMoveX(t, 3, 0.25f).SetEase(Ease::Linear); });
  Frames(15);
  EXPECT_EQ(t.position().x, 1.0f);
  ASSERT_TRUE(second.IsActive());
  EXPECT_EQ(second.elapsed(), 0.0f) << "created in the tween phase: first update next frame";
  Frames(1);
  EXPECT_NEAR(second.elapsed(), kFrame, 1e-6);
  EXPECT_NEAR(t.position().x, 1 + 2 * (1.0f / 15), 1e-5f) << "starts from where the first one ended";
  Frames(14);
  EXPECT_EQ(t.position().x, 3.0f);
}

// A tween of D seconds made at game time t ends on the frame whose time reaches t + D, whoever
// makes it, the frame on which a Wait(D) started at the same moment resumes; the frame before,
// it is still short of its end.
enum class MadeIn { update, sequence, invoke, lateUpdate, onComplete, betweenFrames };

// Make starts a tween and a Wait of the same length in one call, and the fields record when each
// one ends. The where field picks the part of the frame Make is called from; it has to be set
// before Start, which already acts on three of its values.
class MakesATween final : public Component {
  EGG_COMPONENT(MakesATween)
 public:
  static constexpr float kLength = 0.25f;  // 15 frames at 60 Hz
  MadeIn where = MadeIn::update;
  // Negative marks something that has not happened yet in this and the next two fields; both the
  // Update logic and the test rely on that.
  double madeAt = -1;     // game time when the tween was made
  double endedAt = -1;    // game time of the frame its OnComplete ran in
  double waitedTo = -1;   // game time of the frame a Wait(kLength) begun alongside resumed in
  double xBeforeEnd = -1;  // the tweened x one frame before the end

  void Start() override {
    if (where == MadeIn::sequence) StartCoroutine(ResumesAndMakes());
    if (where == MadeIn::invoke) Invoke("Make", 0.1f);
    if (where == MadeIn::onComplete) {
      // Animates y so that this leading tween leaves x alone, since x is what gets measured.
      DOMoveY(transform(), 1, 0.1f).OnComplete([this] { Make(); });
    }
  }
  void Update() override {
    ++updates_;
    if (where == MadeIn::update && updates_ == 3) Make();
    // Update runs before the tween phase, so it sees the x left by the previous frame. Its last
    // reading, in the ending frame itself, is therefore the value one frame short of the end: 1 -
    // 1/15, about 0.933.
    if (madeAt >= 0 && endedAt < 0) xBeforeEnd = transform().position().x;
  }
  void LateUpdate() override {
    if (where == MadeIn::lateUpdate && updates_ == 3) Make();
  }
  // Invoke finds its method by string, so the name here must match the "Make" passed in Start.
  void RegisterMethods(MethodTable& table) override { table.Add<MakesATween>("Make", &MakesATween::Make); }
  void Make() {
    madeAt = Time::timeAsDouble();
    DOMoveX(transform(), 1, kLength).SetEase(Ease::Linear).OnComplete([this] { endedAt = Time::timeAsDouble(); });
    StartCoroutine(Waits());
  }

 private:
  int updates_ = 0;
  Sequence ResumesAndMakes() {
    co_await Wait(0.2f);
    Make();
  }
  Sequence Waits() {
    co_await Wait(kLength);
    waitedTo = Time::timeAsDouble();
  }
};

TEST_F(TweenTest, ATweenEndsItsLengthAfterTheFrameThatMadeItWhoeverMadeIt) {
  const std::pair<MadeIn, const char*> cases[] = {
      {MadeIn::update, "Update"},          {MadeIn::sequence, "a sequence resuming"},
      {MadeIn::invoke, "a delayed call"},  {MadeIn::lateUpdate, "LateUpdate"},
      {MadeIn::onComplete, "an OnComplete"}, {MadeIn::betweenFrames, "between frames"},
  };
  for (const auto& c : cases) {
    const MadeIn where = c.first;
    SCOPED_TRACE(c.second);
    auto& maker = engine_.CreateGameObject(c.second).AddComponent<MakesATween>([where](MakesATween& m) { m.where = where; });
    Frames(2);
    if (where == MadeIn::betweenFrames) maker.Make();
    // The cap keeps a tween that does not end from hanging the test; the assertions below then
    // catch the -1. The slowest case, the sequence, needs 0.45 s or about 27 frames.
    for (int i = 0; i < 60 && maker.endedAt < 0; ++i) Frames(1);
    ASSERT_GE(maker.madeAt, 0);
    ASSERT_GE(maker.endedAt, 0);
    EXPECT_NEAR(maker.endedAt - maker.madeAt, MakesATween::kLength, 1e-6);
    // Exact equality of doubles is sound here because both values are readings of the same frame's
    // clock.
    EXPECT_EQ(maker.endedAt, maker.waitedTo) << "the tween and the wait end on one frame";
    EXPECT_NEAR(maker.xBeforeEnd, 1 - kFrame / MakesATween::kLength, 1e-4) << "one frame short of the end";
    engine_.Destroy(maker.gameObject());
    Frames(1);
  }
}

TEST_F(TweenTest, TweensRunInCreationOrder) {
  Transform& t = Make("egg");
  std::vector<int> order;
  // 0.05 s is 3 frames and the setter logs each write, so three pairs are expected: one write per
  // tween per frame, the last frame included and none at creation.
  DOTo(Ref<Object>(t), [] { return 0.0f; }, [&](float) { order.push_back(1); }, 1.0f, 0.05f);
  DOTo(Ref<Object>(t), [] { return 0.0f; }, [&](float) { order.push_back(2); }, 1.0f, 0.05f);
  Frames(3);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 1, 2}));
}

// --- Targets -------------------------------------------------------------------

TEST_F(TweenTest, TweenDiesSilentlyWithItsTarget) {
  GameObject& egg = engine_.CreateGameObject("egg");
  auto& rect = engine_.CreateGameObject("label").AddComponent<RectTransform>();
  GameObject& holder = engine_.CreateGameObject("holder");
  int completions = 0;
  // Adding the flag counts a write only once destroyed is true. The flag goes up after the frame
  // that carries out the destroys, because writes during that frame are still legitimate.
  int writesAfterDestroy = 0;
  bool destroyed = false;
  Tween move = DOMove(egg.transform(), {1, 1, 1}, 0.5f).OnComplete([&] { ++completions; });
  // Still in its one second delay when the target goes, so a tween that has not begun must be
  // dropped as well.
  Tween late = DOScale(egg.transform(), 2.0f, 0.5f).SetDelay(1).OnComplete([&] { ++completions; });
  Tween anchor = DOAnchorPos(rect, {1, 1}, 0.5f).OnComplete([&] { ++completions; });
  Tween value = DOTo(Ref<Object>(holder), [] { return 0.0f; }, [&](float) { writesAfterDestroy += destroyed; },
                     1.0f, 0.5f)
                    .OnComplete([&] { ++completions; });
  Frames(10);
  engine_.Destroy(egg);
  // Passes the component rather than its object; losing the component alone is enough to end its
  // tween.
  engine_.Destroy(rect);
  engine_.Destroy(holder);
  Frames(1);  // destroys happen at the end of this frame
  destroyed = true;
  EXPECT_EQ(LiveTweenCount(), 0u);
  for (const Tween& tween : {move, late, anchor, value}) EXPECT_FALSE(tween.IsActive());
  Frames(40);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(writesAfterDestroy, 0);
  move.Kill(true);  // completing a tween of a destroyed target is a no-op
  EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, InactiveTargetStillAnimates) {
  Transform& t = Make("hidden");
  // A tween depends on its target existing, not on it being active. Code that hides an object and
  // wants its motion to stop has to kill the tween.
  t.gameObject().SetActive(false);
  DOMoveY(t, 2, 0.25f);
  Frames(15);
  EXPECT_EQ(t.position().y, 2.0f);
}

TEST_F(TweenTest, SceneLoadKillsTweensOfUnloadedObjectsOnly) {
  engine_.RegisterScene("next", [] {});
  Transform& stays = Make("music");
  Transform& goes = Make("egg");
  engine_.DontDestroyOnLoad(stays.gameObject());
  Tween kept = DOMoveX(stays, 5, 0.5f);
  Tween lost = DOMoveX(goes, 5, 0.5f);
  engine_.LoadScene("next");
  Frames(1);
  EXPECT_EQ(LiveTweenCount(), 1u);
  EXPECT_TRUE(kept.IsActive());
  EXPECT_FALSE(lost.IsActive());
  // With the frame that performed the load this makes 30, so the surviving tween lost no time to
  // the scene change.
  Frames(29);
  EXPECT_EQ(stays.position().x, 5.0f);
}

TEST_F(TweenTest, AnchorPosFieldOfViewAndValueTweensReachTheirEnds) {
  auto& rect = engine_.CreateGameObject("panel").AddComponent<RectTransform>();
  EXPECT_EQ(rect.pivot(), (Vec2{0.5f, 0.5f}));
  rect.SetAnchoredPosition({0, -300});
  auto& camera = engine_.CreateGameObject("camera").AddComponent<FovCamera>();
  auto& other = engine_.CreateGameObject("camera 2").AddComponent<AccessorCamera>();
  Vec3 colour{1, 0, 0};
  Vec2 offset{0, 0};
  GameObject& owner = engine_.CreateGameObject("owner");

  DOAnchorPos(rect, {120, 40}, 0.5f);
  DOFieldOfView(camera, 40, 0.5f);
  DOFieldOfView(other, 75, 0.5f);
  // The owner only ties the tween to an object's lifetime; the value itself lives in a local. The
  // getter supplies the start and the setter receives each step, so captured locals must outlive
  // the tween.
  DOTo(Ref<Object>(owner), [&] { return colour; }, [&](Vec3 v) { colour = v; }, Vec3{0, 0, 1}, 0.5f);
  DOTo(Ref<Object>(owner), [&] { return offset; }, [&](Vec2 v) { offset = v; }, Vec2{-2, 8}, 0.5f);
  Frames(29);
  EXPECT_GT(rect.anchoredPosition().x, 0.0f);
  EXPECT_LT(rect.anchoredPosition().x, 120.0f);
  EXPECT_LT(camera.fieldOfView, 60.0f);
  EXPECT_GT(camera.fieldOfView, 40.0f);
  EXPECT_GT(other.fieldOfView(), 60.0f);
  EXPECT_GT(colour.z, 0.0f);
  Frames(1);
  EXPECT_EQ(rect.anchoredPosition(), (Vec2{120, 40}));
  EXPECT_EQ(camera.fieldOfView, 40.0f);
  EXPECT_EQ(other.fieldOfView(), 75.0f);
  EXPECT_TRUE(Exactly(colour, {0, 0, 1}));
  EXPECT_EQ(offset, (Vec2{-2, 8}));
}

// --- Clock ---------------------------------------------------------------------

TEST_F(TweenTest, TimeScaleFreezesOrSpeedsUpTweens) {
  Transform& t = Make("egg");
  Tween tween = DOMoveX(t, 1, 0.5f);
  Frames(6);
  const float x = t.position().x;
  Time::SetTimeScale(0);
  Frames(100);
  EXPECT_EQ(t.position().x, x);
  // A frozen frame adds nothing to the elapsed time, so the tween resumes from 6 frames in rather
  // than jumping ahead.
  EXPECT_NEAR(tween.elapsed(), 6 * kFrame, 1e-6);
  Time::SetTimeScale(2);
  Frames(11);  // 6 + 2 × 11 = 28 frames' worth
  EXPECT_TRUE(tween.IsActive());
  Frames(1);
  EXPECT_EQ(t.position().x, 1.0f);
  EXPECT_FALSE(tween.IsActive());
}

// --- Bad input -----------------------------------------------------------------

TEST_F(TweenTest, BadCallsWarnAndLeaveAnInertHandle) {
  Tween none;
  none.Kill(true);
  EXPECT_FALSE(none.IsActive());
  EXPECT_EQ(none.elapsed(), 0.0f);
  EXPECT_EQ(WarningCount(log_), 0);

  // Refused calls still return a handle that can be used like any other. The warning counts in
  // this test are running totals, each refused or corrected call adding one.
  Tween nullTarget = DOTo(Ref<Object>(), [] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);
  EXPECT_FALSE(nullTarget.IsActive());
  Transform& t = Make("egg");
  Tween noSetter = DOTo(Ref<Object>(t), [] { return 0.0f; }, std::function<void(float)>(), 1.0f, 1.0f);
  EXPECT_FALSE(noSetter.IsActive());
  EXPECT_EQ(WarningCount(log_), 2);

  Tween tween = DOMoveX(t, 1, 0.25f).SetDelay(-3);
  EXPECT_EQ(WarningCount(log_), 3);
  Frames(1);
  EXPECT_GT(t.position().x, 0.0f) << "a negative delay counts as none";
  // The refused delay must leave the timing alone: 1 + 14 frames make 0.25 s, so the move still
  // ends on its original frame.
  tween.SetDelay(1);
  EXPECT_EQ(WarningCount(log_), 4) << "too late to delay a started tween";
  Frames(14);
  EXPECT_EQ(t.position().x, 1.0f);
  tween.OnComplete([] {});
  EXPECT_EQ(WarningCount(log_), 5) << "a callback on an ended tween would never run";
}

}  // namespace
}  // namespace egg
