// Tests of the animation controller: key interpolation, triggers and transitions frame by
// frame, one-shot ends carrying their time into the next state, looping, tracks on named
// children, copies made by Instantiate, game time, and bad data logging once.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"
#include "support/near.h"

namespace egg {
namespace {

// A power of two, so that clip times add up exactly frame by frame.
constexpr double kStep = 1.0 / 64.0;

::testing::AssertionResult Turned(Quat actual, Vec3 expectedEuler) {
  // Compares the rotations by the angle between them and not number by number, so 330 and -30
  // degrees about x count as the same turn. The tolerance is a hundredth of a degree.
  const float degrees = Angle(actual, Quat::Euler(expectedEuler));
  if (degrees < 1e-2f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << degrees << " degrees away from Euler (" << expectedEuler.x << ", "
                                       << expectedEuler.y << ", " << expectedEuler.z << ")";
}

// `path` names a child below the animator's object, with "/" between levels; an empty path means
// the object itself. Each key is a time in the clip followed by a value, and the keys must be in
// time order.
AnimationTrack Track(std::string path, AnimatedProperty property, std::vector<AnimationKey> keys,
                     KeyInterpolation interpolation = KeyInterpolation::linear) {
  AnimationTrack t;
  t.path = std::move(path);
  t.property = property;
  t.interpolation = interpolation;
  t.keys = std::move(keys);
  return t;
}

// The length is given on its own and not taken from the keys, so a track may end before its clip
// does.
std::shared_ptr<AnimationClip> Clip(std::string name, float length, bool loop, std::vector<AnimationTrack> tracks) {
  auto c = std::make_shared<AnimationClip>();
  c->name = std::move(name);
  c->length = length;
  c->loop = loop;
  c->tracks = std::move(tracks);
  return c;
}

// idle (looping arm sway) --"start"--> enter (one second walking forward, the arm rising)
// --end--> hold (arm held up, looping).
std::shared_ptr<AnimatorController> WalkInController() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "WalkIn";
  // Controllers below that leave this empty start in their first state.
  c->defaultState = "idle";
  // The arm swings from 0 to 10 degrees and back within a second, so it stands at 5 degrees a
  // quarter of a second in. The pair in the braces is a trigger and the state it leads to.
  AnimatorState idle{"idle",
                     Clip("Idle", 1, true,
                          {Track("Arm", AnimatedProperty::localEulerAngles, {{0, {0, 0, 0}}, {0.5f, {10, 0, 0}}, {1, {0, 0, 0}}})}),
                     1,
                     {{"start", "enter"}},
                     ""};
  // The last string names the state that follows when the clip ends; it is empty in the two
  // looping states. Halfway through, the root stands at z = 1 and the arm at -30 degrees, which
  // the tests write as 330.
  AnimatorState enter{"enter",
                      Clip("Enter", 1, false,
                           {Track("", AnimatedProperty::localPosition, {{0, {0, 0, 0}}, {1, {0, 0, 2}}}),
                            Track("Arm", AnimatedProperty::localEulerAngles, {{0, {0, 0, 0}}, {1, {-60, 0, 0}}})}),
                      1,
                      {},
                      "hold"};
  // Starts with the arm at -60 degrees, where "enter" left it, so there is no jump. No track here
  // moves the root, so it stays where the entrance put it. The hand's scale peaks at 1 s and is
  // 1.1 after half a second.
  AnimatorState hold{"hold",
                     Clip("Hold", 2, true,
                          {Track("Arm", AnimatedProperty::localEulerAngles, {{0, {-60, 0, 0}}},
                                 KeyInterpolation::constant),
                           Track("Arm/Hand", AnimatedProperty::localScale, {{0, {1, 1, 1}}, {1, {1.2f, 1.2f, 1.2f}}, {2, {1, 1, 1}}})}),
                     1,
                     {},
                     ""};
  c->states = {idle, enter, hold};
  return c;
}

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() {
    // The tracks find their targets by the names "Arm" and "Hand" and by this nesting, so renaming
    // or moving an object breaks the paths in WalkInController.
    root = &engine.CreateGameObject("Customer");
    arm = &engine.CreateGameObject("Arm", &root->transform());
    hand = &engine.CreateGameObject("Hand", &arm->transform());
  }

  // The controller is set in the function given to AddComponent, so the component does not begin
  // without one. It is shared and const, and triggers and times belong to each Animator.
  Animator& AddAnimator(GameObject& g, std::shared_ptr<const AnimatorController> controller) {
    return g.AddComponent<Animator>([&](Animator& a) { a.controller = std::move(controller); });
  }
  // The first frame enters the default state at time 0 without advancing it, and so does the frame
  // that takes a transition. Tests therefore write Frames(1 + n) to be n/64 s into a clip.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kStep);
  }
  int Warnings() const {
    int n = 0;
    for (const auto& e : log.entries()) n += e.level == LogLevel::warning ? 1 : 0;
    return n;
  }

  // Declared before the scope that refers to it and before the engine, so it is destroyed after
  // both.
  RecordingLogSink log;
  ScopedLogSink scope{log};
  Engine engine;
  GameObject* root = nullptr;
  GameObject* arm = nullptr;
  GameObject* hand = nullptr;
};

TEST(AnimationTrackTest, KeysBlendByTheirInterpolation) {
  // The two spans differ in length, 1 s and 2 s, so a blend has to use the fraction of its own
  // span: time 2 is halfway from 1 to 3 and gives y = 10.
  const std::vector<AnimationKey> keys = {{0, {0, 0, 0}}, {1, {10, 0, 0}}, {3, {10, 20, 0}}};
  struct Case {
    KeyInterpolation interpolation;
    float time;
    Vec3 expected;
  };
  // Smooth uses 3t² - 2t³ with t as the fraction of the span. At 0.25 that is 0.1875 - 0.03125 =
  // 0.15625, so x = 1.5625; at 2.5 the fraction is 0.75 and gives 0.84375 × 20 = 16.875. Constant
  // keeps the earlier key's value right up to the next key.
  const Case cases[] = {
      {KeyInterpolation::linear, -1, {0, 0, 0}},       // before the first key
      {KeyInterpolation::linear, 0.25f, {2.5f, 0, 0}},
      {KeyInterpolation::linear, 1, {10, 0, 0}},       // on a key
      {KeyInterpolation::linear, 2, {10, 10, 0}},
      {KeyInterpolation::linear, 9, {10, 20, 0}},      // after the last key
      {KeyInterpolation::smooth, 0.25f, {1.5625f, 0, 0}},
      {KeyInterpolation::smooth, 2, {10, 10, 0}},      // smoothstep is symmetric about the middle
      {KeyInterpolation::smooth, 2.5f, {10, 16.875f, 0}},
      {KeyInterpolation::constant, 0.99f, {0, 0, 0}},
      {KeyInterpolation::constant, 2.9f, {10, 0, 0}},
      {KeyInterpolation::constant, 3, {10, 20, 0}},
  };
  for (const Case& c : cases) {
    AnimationTrack t = Track("", AnimatedProperty::localPosition, keys, c.interpolation);
    EXPECT_TRUE(Near(t.Evaluate(c.time), c.expected)) << "interpolation " << static_cast<int>(c.interpolation)
                                                      << " at " << c.time;
  }
}

TEST(AnimationTrackTest, TwoKeysAtOneTimeMakeAJump) {
  // The span between the two keys at 1 is zero long, so it must not be divided by. From time 1 on,
  // the later of the two counts.
  AnimationTrack t = Track("", AnimatedProperty::localPosition, {{0, {0, 0, 0}}, {1, {0, 0, 0}}, {1, {5, 0, 0}}, {2, {5, 0, 0}}});
  EXPECT_TRUE(Near(t.Evaluate(0.999f), {0, 0, 0}));
  EXPECT_TRUE(Near(t.Evaluate(1), {5, 0, 0}));
  // With a single key there is nothing to blend, and its value holds both before and after its
  // time.
  AnimationTrack single = Track("", AnimatedProperty::localScale, {{0.5f, {2, 2, 2}}});
  EXPECT_TRUE(Near(single.Evaluate(0), {2, 2, 2}));
  EXPECT_TRUE(Near(single.Evaluate(7), {2, 2, 2}));
}

TEST_F(AnimatorTest, TheTriggerStartsTheEntranceAndItsClipRunsInGameTime) {
  root->transform().SetLocalPosition({3, 0, 0});  // idle does not animate the root: it stays put
  Animator& anim = AddAnimator(*root, WalkInController());
  EXPECT_EQ(anim.currentStateName(), "") << "nothing runs before the first frame";
  Frames(1);
  EXPECT_TRUE(anim.IsInState("idle"));
  EXPECT_EQ(anim.stateTime(), 0.0f) << "a state entered in a frame poses its first frame";
  // 16 steps of 1/64 s are a quarter of a second, halfway up the arm's swing.
  Frames(16);
  EXPECT_FLOAT_EQ(anim.stateTime(), 0.25f);
  EXPECT_TRUE(Turned(arm->transform().localRotation(), {5, 0, 0}));
  EXPECT_TRUE(Near(root->transform().localPosition(), {3, 0, 0}));

  anim.SetTrigger("start");
  EXPECT_TRUE(anim.GetTrigger("start"));
  EXPECT_TRUE(anim.IsInState("idle")) << "triggers are read in the frame's animation phase";
  // This frame only changes the state. The new clip starts at 0 now and advances from the next
  // frame on.
  Frames(1);
  EXPECT_TRUE(anim.IsInState("enter"));
  EXPECT_FALSE(anim.GetTrigger("start")) << "the transition used the trigger up";
  EXPECT_EQ(anim.stateTime(), 0.0f);
  // Position keys are absolute local positions, so the x = 3 set at the top of the test is
  // overwritten and not added to.
  EXPECT_TRUE(Near(root->transform().localPosition(), {0, 0, 0})) << "the entrance's first pose";

  Frames(32);
  EXPECT_FLOAT_EQ(anim.stateTime(), 0.5f);
  EXPECT_TRUE(Near(root->transform().localPosition(), {0, 0, 1}));
  EXPECT_TRUE(Turned(arm->transform().localRotation(), {330, 0, 0}));

  Frames(31);  // 63/64 s into the one-second clip
  EXPECT_TRUE(anim.IsInState("enter"));
  Frames(1);   // exactly 1 s: the clip has ended and hold takes over at time 0
  EXPECT_TRUE(anim.IsInState("hold"));
  EXPECT_EQ(anim.stateTime(), 0.0f);
  EXPECT_TRUE(Near(root->transform().localPosition(), {0, 0, 2})) << "the entrance's last pose stays";
  EXPECT_TRUE(Turned(arm->transform().localRotation(), {300, 0, 0}));
  // Half a second into "hold", midway between the scales 1 and 1.2.
  Frames(32);
  EXPECT_TRUE(Near(hand->transform().localScale(), {1.1f, 1.1f, 1.1f}));
}

TEST_F(AnimatorTest, AnEndedOneShotCarriesItsExtraTimeIntoTheNextState) {
  Animator& anim = AddAnimator(*root, WalkInController());
  // This frame enters "idle", and the one after SetTrigger enters "enter" at time 0.
  Frames(1);
  anim.SetTrigger("start");
  Frames(1);
  // A long frame: 1.25 s of clip time in one step ends "enter" and runs 0.25 s of "hold".
  engine.Frame(0.25);
  engine.Frame(0.25);
  engine.Frame(0.25);
  engine.Frame(0.25);
  engine.Frame(0.25);
  EXPECT_TRUE(anim.IsInState("hold"));
  // Five steps of 0.25 s less the one second of "enter" leave 0.25 s in "hold".
  EXPECT_FLOAT_EQ(anim.stateTime(), 0.25f);
}

TEST_F(AnimatorTest, LoopsWrapAndAOneShotWithoutANextStateHoldsItsLastPose) {
  // No default state is set, so the animator starts in "spin", the first one.
  auto c = std::make_shared<AnimatorController>();
  c->name = "Loops";
  c->states = {
      {"spin", Clip("Spin", 1, true, {Track("", AnimatedProperty::localPosition, {{0, {0, 0, 0}}, {1, {4, 0, 0}}})}), 1, {{"stop", "rest"}}, ""},
      {"rest", Clip("Rest", 0.5f, false, {Track("", AnimatedProperty::localPosition, {{0, {0, 1, 0}}, {0.5f, {0, 3, 0}}})}), 1, {}, ""},
  };
  Animator& anim = AddAnimator(*root, c);
  // After the entering frame, 80 steps make 1.25 s, which the one-second loop wraps to 0.25 s,
  // hence x = 4 × 0.25.
  Frames(1 + 80);  // 1.25 s
  EXPECT_FLOAT_EQ(anim.stateTime(), 0.25f);
  EXPECT_TRUE(Near(root->transform().localPosition(), {1, 0, 0}));

  anim.SetTrigger("stop");
  // The clip of "rest" is half a second long, but a whole second passes here.
  Frames(1 + 64);
  EXPECT_TRUE(anim.IsInState("rest"));
  EXPECT_FLOAT_EQ(anim.stateTime(), 0.5f) << "the time stops at the clip's end";
  EXPECT_TRUE(Near(root->transform().localPosition(), {0, 3, 0}));

  // Play needs no transition between the two states and takes the time to start from. The pose
  // below is read before any frame has run: x = 4 × 0.5.
  anim.Play("spin", 0.5f);
  EXPECT_TRUE(anim.IsInState("spin"));
  EXPECT_TRUE(Near(root->transform().localPosition(), {2, 0, 0})) << "Play poses at once";
}

TEST_F(AnimatorTest, ATriggerWaitsForAStateThatListensForIt) {
  auto c = std::make_shared<AnimatorController>();
  c->name = "Chain";
  // States without a clip still take part in transitions, and they log nothing.
  c->states = {{"a", nullptr, 1, {{"go", "b"}}, ""}, {"b", nullptr, 1, {{"start", "c"}}, ""}, {"c", nullptr, 1, {}, ""}};
  Animator& anim = AddAnimator(*root, c);
  Frames(1);
  anim.SetTrigger("start");
  Frames(3);
  EXPECT_TRUE(anim.IsInState("a"));
  EXPECT_TRUE(anim.GetTrigger("start")) << "a does not listen for it, so it stays set";
  // Both triggers are set now. The first frame takes "go" from a to b, and only the next one lets
  // b use "start", although it was set long before.
  anim.SetTrigger("go");
  Frames(1);
  EXPECT_TRUE(anim.IsInState("b")) << "one transition per frame";
  Frames(1);
  EXPECT_TRUE(anim.IsInState("c"));

  anim.Play("a");
  anim.SetTrigger("start");
  // Takes the trigger back before a frame has read it. After "go" the animator reaches b and stays
  // there, since nothing is left to lead it on to c.
  anim.ResetTrigger("start");
  anim.SetTrigger("go");
  Frames(3);
  EXPECT_TRUE(anim.IsInState("b")) << "the reset trigger no longer fires";
  // "start" is ignored by state a but used by a transition of b, so setting it early is no
  // mistake. A trigger that no state uses does warn, as a case below shows.
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(AnimatorTest, InstantiatedCopiesAnimateTheirOwnObjects) {
  // The copies are made from this template. Their tracks must find the "Arm" below the copy and
  // not the template's own.
  GameObject& customer = engine.CreateTemplate("CustomerTemplate");
  GameObject& templateArm = engine.CreateTemplate("Arm", &customer.transform());
  engine.CreateTemplate("Hand", &templateArm.transform());
  AddAnimator(customer, WalkInController());

  GameObject& first = engine.Instantiate(customer);
  GameObject& second = engine.Instantiate(customer);
  Frames(1);
  first.GetComponent<Animator>()->SetTrigger("start");
  // One frame for the transition and 32 steps, so `first` is 0.5 s into the entrance with its arm
  // at -30 degrees.
  Frames(1 + 32);
  EXPECT_TRUE(first.GetComponent<Animator>()->IsInState("enter"));
  EXPECT_TRUE(second.GetComponent<Animator>()->IsInState("idle")) << "copies keep their own triggers";
  EXPECT_TRUE(Turned(first.transform().Find("Arm")->localRotation(), {330, 0, 0}));
  EXPECT_TRUE(Turned(templateArm.transform().localRotation(), {0, 0, 0})) << "the template never moves";

  // A copy of a live animator goes on from the same state and time.
  GameObject& third = engine.Instantiate(first);
  Animator& copy = *third.GetComponent<Animator>();
  EXPECT_TRUE(copy.IsInState("enter"));
  // Read before the copy has had a frame of its own, so state and time come over with Instantiate.
  EXPECT_FLOAT_EQ(copy.stateTime(), 0.5f);
  Frames(16);
  EXPECT_FLOAT_EQ(copy.stateTime(), 0.75f);
  // At 0.75 s the arm stands at -45 degrees, written here as 315. Copy and original are in step
  // but turn arms of their own.
  EXPECT_TRUE(Turned(third.transform().Find("Arm")->localRotation(), {315, 0, 0}));
  EXPECT_TRUE(Turned(first.transform().Find("Arm")->localRotation(), {315, 0, 0}));
  engine.Destroy(first);
  Frames(2);
  // `second` and `third` are left; the animator on the template is not counted.
  EXPECT_EQ(engine.System<AnimatorSystem>().animatorCount(), 2);
}

TEST_F(AnimatorTest, OnlyGameTimeOfAnEnabledAnimatorMovesTheClip) {
  Animator& anim = AddAnimator(*root, WalkInController());
  Frames(1);
  anim.SetTrigger("start");
  Frames(1 + 16);
  // Ten frames at scale 0 add nothing to the clip. At scale 2 each step counts double, so eight of
  // them add 0.25 s.
  Time::SetTimeScale(0);
  Frames(10);
  EXPECT_FLOAT_EQ(anim.stateTime(), 0.25f);
  Time::SetTimeScale(2);
  Frames(8);
  EXPECT_FLOAT_EQ(anim.stateTime(), 0.5f);
  Time::SetTimeScale(1);

  anim.SetEnabled(false);
  // Any write by the animator would replace this position, since the entrance has a track for the
  // root.
  root->transform().SetLocalPosition({9, 9, 9});
  Frames(10);
  EXPECT_FLOAT_EQ(anim.stateTime(), 0.5f);
  EXPECT_TRUE(Near(root->transform().localPosition(), {9, 9, 9})) << "a disabled animator writes nothing";
  anim.SetEnabled(true);
  // The clip goes on from 0.5 s: the ten frames while it was disabled are not caught up.
  Frames(16);
  EXPECT_FLOAT_EQ(anim.stateTime(), 0.75f);
  // Switching off the GameObject stops the clip just as disabling the component does.
  root->SetActive(false);
  Frames(16);
  EXPECT_FLOAT_EQ(anim.stateTime(), 0.75f);
}

// The keys are blended as angles and made into a rotation afterwards. Halfway from 0 to 270 is
// therefore 135 degrees, while a blend between the two rotations would go the short way and pass
// through -45.
TEST_F(AnimatorTest, EulerKeysTurnTheLongWayWhenTheyAskForIt) {
  auto c = std::make_shared<AnimatorController>();
  c->name = "Turn";
  c->states = {{"turn", Clip("Turn", 1, false, {Track("Arm", AnimatedProperty::localEulerAngles, {{0, {0, 0, 0}}, {1, {0, 270, 0}}})}), 1, {}, ""}};
  AddAnimator(*root, c);
  Frames(1 + 32);
  EXPECT_LT(Angle(arm->transform().localRotation(), Quat::Euler(0, 135, 0)), 1e-2f);
}

TEST_F(AnimatorTest, BadDataLogsOneWarningAndTheRestStillAnimates) {
  struct Case {
    std::string what;
    // Changes the controller before an animator gets it.
    std::function<void(AnimatorController&)> spoil;  // applied to a one-state controller
    // Runs twice, 32 frames apart, so a mistake made again must not warn again.
    std::function<void(Animator&)> act;
    std::string expected;  // part of the warning
  };
  // The cases that add a bad track keep the good one as tracks[0], so the walk can be checked in
  // all of them. "Arm" does exist on the walker and "Leg" does not, so just the first case is
  // about the path.
  const Case cases[] = {
      {"a track whose path finds nothing",
       [](AnimatorController& c) { c.states[0].clip = Clip("Walk", 1, true, {c.states[0].clip->tracks[0], Track("Leg", AnimatedProperty::localPosition, {{0, {1, 1, 1}}})}); },
       [](Animator&) {}, "names no child"},
      {"keys out of order",
       [](AnimatorController& c) { c.states[0].clip = Clip("Walk", 1, true, {c.states[0].clip->tracks[0], Track("Arm", AnimatedProperty::localScale, {{1, {1, 1, 1}}, {0, {2, 2, 2}}})}); },
       [](Animator&) {}, "out of time order"},
      {"a track with no keys",
       [](AnimatorController& c) { c.states[0].clip = Clip("Walk", 1, true, {c.states[0].clip->tracks[0], Track("Arm", AnimatedProperty::localScale, {})}); },
       [](Animator&) {}, "has no keys"},
      {"a trigger no transition uses", [](AnimatorController&) {}, [](Animator& a) { a.SetTrigger("jump"); },
       "the trigger is ignored"},
      {"a transition to a missing state",
       [](AnimatorController& c) { c.states[0].transitions = {{"start", "gone"}}; },
       [](Animator& a) { a.SetTrigger("start"); }, "does not have; the state stays"},
      {"a missing default state", [](AnimatorController& c) { c.defaultState = "nowhere"; }, [](Animator&) {},
       "no default state"},
      {"Play of a missing state", [](AnimatorController&) {}, [](Animator& a) { a.Play("flying"); }, "no state \"flying\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "Walk";
    controller->states = {{"walk", Clip("Walk", 1, true, {Track("", AnimatedProperty::localPosition, {{0, {0, 0, 0}}, {1, {0, 0, 4}}})}), 1, {}, ""}};
    c.spoil(*controller);
    // A new walker for each case. The earlier ones stay in the engine and go on running, so a
    // warning repeated by one of them would raise the count here as well.
    GameObject& g = engine.CreateGameObject("Walker");
    engine.CreateGameObject("Arm", &g.transform());
    Animator& anim = AddAnimator(g, controller);
    Frames(1);
    c.act(anim);
    Frames(32);
    c.act(anim);
    Frames(1);
    // Has to be an ASSERT: the next line takes the last log entry, and there must be one.
    ASSERT_EQ(Warnings(), 1);
    EXPECT_NE(log.entries().back().text.find(c.expected), std::string::npos) << log.entries().back().text;
    // Also true for the missing default state, where the animator falls back to the first state.
    EXPECT_TRUE(anim.IsInState("walk"));
    // One frame to enter and 33 steps at 4 units a second: 33/64 × 4 = 2.0625.
    EXPECT_TRUE(Near(g.transform().localPosition(), {0, 0, 2.0625f})) << "the good track still plays";
  }
}

TEST_F(AnimatorTest, WithoutAControllerItWarnsOnceAndMovesNothing) {
  // Added without the setup function, so the controller is still null when the trigger is set and
  // when the frames run.
  Animator& anim = root->AddComponent<Animator>();
  root->transform().SetLocalPosition({1, 2, 3});
  anim.SetTrigger("start");
  // Five frames without a controller add a single warning, not one each.
  Frames(5);
  EXPECT_EQ(Warnings(), 2) << "one for the trigger, one for running without a controller";
  EXPECT_TRUE(Near(root->transform().localPosition(), {1, 2, 3}));
  EXPECT_EQ(anim.currentStateName(), "");
}

}  // namespace
}  // namespace egg
