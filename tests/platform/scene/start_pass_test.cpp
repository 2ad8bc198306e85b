// The frame's Start pass is left out while nothing can have come to need a Start; whatever
// switches a component on (at any point of a frame, from any hook, before or after its place
// in the creation order) must still have it start before its first Update, on the frame the
// rule gives.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/engine.h"

namespace egg {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& what) {
    lines.push_back(std::to_string(Engine::Current().time().frameCount) + " " + what);
  }
};

class Counted final : public Component {
  EGG_COMPONENT(Counted)
  Journal* journal = nullptr;
  void Start() override {
    journal->Add(name() + ".Start");
    updated_ = false;  // a copy starts afresh
  }
  void Update() override {
    if (!updated_) journal->Add(name() + ".Update");
    updated_ = true;
  }

 private:
  bool updated_ = false;
};

// Runs `action` once, from the hook named by `when`, on the frame `frame`.
class Trigger final : public Component {
  EGG_COMPONENT(Trigger)
  enum When { start, update, lateUpdate, endOfFrame };
  When when = update;
  uint64_t frame = 0;
  std::function<void()> action;
  void Start() override { Run(start); }
  void Update() override {
    Run(update);
    if (when == endOfFrame && Engine::Current().time().frameCount == frame) StartCoroutine(AtEnd());
  }
  void LateUpdate() override { Run(lateUpdate); }

 private:
  void Run(When hook) {
    if (hook == when && Engine::Current().time().frameCount == frame && action) action();
  }
  Sequence AtEnd() {
    co_await EndOfFrame();
    if (action) action();
  }
};

TEST(StartPass, WhateverSwitchesAComponentOnHasItStartBeforeItsFirstUpdate) {
  struct Case {
    const char* what;
    Trigger::When when;
    bool targetFirst;       // the target comes before the trigger in creation order
    const char* expected;   // the frame of its Start and first Update
  };
  // The trigger acts on frame 5; by then the pass has been left out for frames.
  const Case cases[] = {
      {"enabled from an earlier Start", Trigger::start, true, "6"},
      {"enabled from a later Start", Trigger::start, false, "5"},
      {"enabled in Update", Trigger::update, true, "6"},
      {"enabled in LateUpdate", Trigger::lateUpdate, false, "6"},
      {"enabled at the end of the frame", Trigger::endOfFrame, true, "6"},
  };
  for (const Case& c : cases) {
    Engine engine;
    Journal journal;
    GameObject& holder = engine.CreateGameObject("holder");
    GameObject& late = engine.CreateGameObject("late trigger");  // its Start runs on frame 5
    late.SetActive(false);
    auto addTarget = [&] {
      return &holder.AddComponent<Counted>([&](Counted& t) {
        t.journal = &journal;
        t.SetEnabled(false);
      });
    };
    Counted* target = c.targetFirst ? addTarget() : nullptr;
    auto setTrigger = [&](Trigger& t) {
      t.when = c.when;
      t.frame = 5;
      t.action = [&] { holder.GetComponent<Counted>()->SetEnabled(true); };
    };
    if (c.when == Trigger::start) {
      late.AddComponent<Trigger>(setTrigger);
    } else {
      engine.CreateGameObject("trigger").AddComponent<Trigger>(setTrigger);
    }
    if (!c.targetFirst) target = addTarget();
    ASSERT_NE(target, nullptr);
    engine.RunFrames(4);
    if (c.when == Trigger::start) late.SetActive(true);  // its Start comes on frame 5
    engine.RunFrames(4);
    const std::string frame = c.expected;
    EXPECT_EQ(journal.lines, (std::vector<std::string>{frame + " holder.Start", frame + " holder.Update"})) << c.what;
  }
}

TEST(StartPass, ComponentsAddedOrShownLaterStartOnTheirFirstFrame) {
  Engine engine;
  Journal journal;
  GameObject& hidden = engine.CreateGameObject("hidden");
  hidden.AddComponent<Counted>([&](Counted& t) { t.journal = &journal; });
  hidden.SetActive(false);
  engine.RunFrames(3);
  EXPECT_TRUE(journal.lines.empty());

  engine.CreateGameObject("added").AddComponent<Counted>([&](Counted& t) { t.journal = &journal; });
  engine.Frame(kFrame);
  engine.RunFrames(2);
  hidden.SetActive(true);
  engine.Frame(kFrame);
  engine.Instantiate(hidden).name = "copy";
  engine.Frame(kFrame);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"4 added.Start", "4 added.Update", "7 hidden.Start",
                                                      "7 hidden.Update", "8 copy.Start", "8 copy.Update"}));
}

}  // namespace
}  // namespace egg
