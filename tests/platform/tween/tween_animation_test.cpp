// Authored tweens: played on Start from the object's own values, "from" tweens, loops of
// both kinds, Kill, and copies that carry the settings but not the running tween.
#include "platform/tween/tween_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/transform.h"

namespace egg {
namespace {

constexpr double kFrame = 0.1;  // large frames keep the loop arithmetic readable

::testing::AssertionResult Near(Vec3 actual, Vec3 expected) {
  if (std::fabs(actual.x - expected.x) <= 1e-3f && std::fabs(actual.y - expected.y) <= 1e-3f &&
      std::fabs(actual.z - expected.z) <= 1e-3f) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

class TweenAnimationTest : public ::testing::Test {
 protected:
  TweenAnimationTest() : engine_(std::make_unique<Engine>()) {}
  GameObject& Egg(Vec3 localPosition = {}) {
    GameObject& g = engine_->CreateGameObject("Egg");
    g.transform().SetLocalPosition(localPosition);
    return g;
  }
  TweenAnimation& Animate(GameObject& g, TweenAnimationType type, Vec3 end, float duration) {
    return g.AddComponent<TweenAnimation>([&](TweenAnimation& a) {
      a.animationType = type;
      a.endValue = end;
      a.duration = duration;
      a.easeType = Ease::Linear;
    });
  }
  void Frame() { engine_->Frame(kFrame); }

  RecordingLogSink log_;
  ScopedLogSink scope_{log_};
  std::unique_ptr<Engine> engine_;
};

TEST_F(TweenAnimationTest, PlaysOnItsFirstFrameFromWhereTheObjectIs) {
  GameObject& egg = Egg({1, 0, 0});
  TweenAnimation& a = Animate(egg, TweenAnimationType::localMove, {1, 2, 0}, 0.4f);
  EXPECT_FALSE(a.isPlaying()) << "nothing before Start";
  Frame();  // Start: the tween's clock starts at this frame's time
  EXPECT_TRUE(a.isPlaying());
  EXPECT_TRUE(Near(egg.transform().localPosition(), {1, 0, 0}));
  Frame();
  EXPECT_TRUE(Near(egg.transform().localPosition(), {1, 0.5f, 0}));
  for (int i = 0; i < 2; ++i) Frame();
  EXPECT_TRUE(a.isPlaying()) << "0.4 s after Start is one frame on";
  Frame();
  EXPECT_TRUE(Near(egg.transform().localPosition(), {1, 2, 0}));
  EXPECT_FALSE(a.isPlaying());
  EXPECT_EQ(a.completedLoops(), 1);
}

TEST_F(TweenAnimationTest, AFromTweenJumpsToTheEndValueAndComesBack) {
  GameObject& egg = Egg();
  egg.transform().SetLocalScale({2, 2, 2});
  TweenAnimation& a = Animate(egg, TweenAnimationType::scale, {0, 0, 0}, 0.2f);
  a.isFrom = true;
  a.delay = 0.1f;
  Frame();  // Start: at the end value while the delay runs
  EXPECT_TRUE(Near(egg.transform().localScale(), {0, 0, 0}));
  Frame();  // the delay ends
  EXPECT_TRUE(Near(egg.transform().localScale(), {0, 0, 0}));
  Frame();
  EXPECT_TRUE(Near(egg.transform().localScale(), {1, 1, 1}));
  Frame();
  EXPECT_TRUE(Near(egg.transform().localScale(), {2, 2, 2}));
}

TEST_F(TweenAnimationTest, LoopsRestartOrGoBackAndForth) {
  struct Case {
    TweenLoopType type;
    int loops;
    float afterEachLoop[4];  // local y once loops 1..4 end (from 0 to 1, 0.2 s a loop)
    float midFourthLoop;
  };
  // A restart jumps back to the start in the frame its loop ends; the last loop stays at its end.
  const Case cases[] = {
      {TweenLoopType::restart, -1, {0, 0, 0, 0}, 0.5f},
      {TweenLoopType::yoyo, -1, {1, 0, 1, 0}, 0.5f},
      {TweenLoopType::yoyo, 3, {1, 0, 1, 1}, 1},
      {TweenLoopType::restart, 0, {1, 1, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    engine_.reset();  // one engine at a time
    engine_ = std::make_unique<Engine>();
    GameObject& egg = Egg();
    TweenAnimation& a = Animate(egg, TweenAnimationType::localMove, {0, 1, 0}, 0.2f);
    a.loops = c.loops;
    a.loopType = c.type;
    // Every loop lasts its 0.2 s, two frames: the first starts at Start's frame, and a loop
    // that ends in the tween phase starts the next one, which first moves a frame later.
    Frame();
    Frame();
    Frame();
    EXPECT_TRUE(Near(egg.transform().localPosition(), {0, c.afterEachLoop[0], 0})) << "loop 1, loops " << c.loops;
    for (int loop = 1; loop < 3; ++loop) {
      Frame();
      Frame();
      EXPECT_TRUE(Near(egg.transform().localPosition(), {0, c.afterEachLoop[loop], 0}))
          << "loop " << loop + 1 << ", loops " << c.loops;
    }
    Frame();
    EXPECT_TRUE(Near(egg.transform().localPosition(), {0, c.midFourthLoop, 0})) << "loops " << c.loops;
    Frame();
    EXPECT_TRUE(Near(egg.transform().localPosition(), {0, c.afterEachLoop[3], 0})) << "loop 4, loops " << c.loops;
  }
}

TEST_F(TweenAnimationTest, KillStopsEveryLoop) {
  GameObject& egg = Egg();
  TweenAnimation& a = Animate(egg, TweenAnimationType::localMove, {0, 1, 0}, 0.4f);
  a.loops = -1;
  Frame();
  a.Kill(true);  // to the end of this loop, and no other starts
  EXPECT_TRUE(Near(egg.transform().localPosition(), {0, 1, 0}));
  EXPECT_FALSE(a.isPlaying());
  Frame();
  Frame();
  EXPECT_TRUE(Near(egg.transform().localPosition(), {0, 1, 0}));
}

TEST_F(TweenAnimationTest, ACopyPlaysItsOwnTweenWithItsOwnSettings) {
  GameObject& egg = Egg();
  TweenAnimation& original = Animate(egg, TweenAnimationType::localMove, {0, 1, 0}, 1.0f);
  Frame();
  ASSERT_TRUE(original.isPlaying());

  GameObject& copy = engine_->Instantiate(egg);
  TweenAnimation* copied = copy.GetComponent<TweenAnimation>();
  ASSERT_NE(copied, nullptr);
  EXPECT_FALSE(copied->isPlaying()) << "the original's tween is not the copy's";
  copied->duration = 0.01f;  // before the copy's first frame
  copied->Kill();            // must leave the original's tween alone
  EXPECT_TRUE(original.isPlaying());
  Frame();
  EXPECT_TRUE(Near(copy.transform().localPosition(), {0, 0, 0})) << "the copy starts at its Start";
  Frame();
  EXPECT_TRUE(Near(copy.transform().localPosition(), {0, 1, 0})) << "over within the copy's first step";
  EXPECT_TRUE(Near(egg.transform().localPosition(), {0, 0.2f, 0}));
}

TEST_F(TweenAnimationTest, EveryKindAnimatesItsOwnValue) {
  struct Case {
    TweenAnimationType type;
    Vec3 (*read)(const Transform&);
  };
  const Case cases[] = {
      {TweenAnimationType::move, [](const Transform& t) { return t.position(); }},
      {TweenAnimationType::localMove, [](const Transform& t) { return t.localPosition(); }},
      {TweenAnimationType::rotate, [](const Transform& t) { return t.eulerAngles(); }},
      {TweenAnimationType::localRotate, [](const Transform& t) { return t.localEulerAngles(); }},
      {TweenAnimationType::scale, [](const Transform& t) { return t.localScale(); }},
  };
  for (const Case& c : cases) {
    GameObject& parent = Egg({5, 0, 0});
    parent.transform().SetLocalScale({1, 1, 1});
    GameObject& child = engine_->CreateGameObject("Child", &parent.transform());
    Animate(child, c.type, {10, 20, 30}, 0.1f);
    Frame();
    Frame();
    EXPECT_TRUE(Near(c.read(child.transform()), {10, 20, 30})) << static_cast<int>(c.type);
  }
}

}  // namespace
}  // namespace egg
