// The monkey: seeded random taps, drags and waits for an hour of simulated play, meant for the
// ASan/UBSan build, where any memory or undefined-behaviour fault stops the test. Most of its
// acts go where the game takes input at that moment (the pots and molds while colouring, the
// cover group and sweeps over the egg while spraying, taps during the decoration's sweep, the
// Next button and the win panel's buttons), at random moments and in random order, so the
// levels' steps are really played; the rest are taps anywhere, on any button (skip, settings,
// reload) or collider, drags anywhere and waits. Stored progress only grows on the way;
// afterwards the bot still finishes a level from the reached state. EGG_MONKEY_SEED picks
// another seed, EGG_MONKEY_SECONDS another length.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bot/autoplay.h"
#include "app/bot/play_targets.h"
#include "app/headless/object_point.h"
#include "game/decorating/air_prush.h"
#include "game/decorating/color_container.h"
#include "game/decorating/coloring_first_step.h"
#include "game/decorating/decoration_step_manager.h"
#include "game/decorating/egg.h"
#include "game/decorating/mold_cover_holder.h"
#include "game/decorating/spray_second_step.h"
#include "game/hud/ui_manager.h"
#include "game/hud/win_panel.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "platform/physics/collider.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/time.h"
#include "platform/ui/selectable.h"
#include "support/game_app.h"

namespace egg::headless {
namespace {

double EnvNumber(const char* name, double fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atof(value) : fallback;
}

// How far one level (one load of the game scene) got.
struct LevelReach {
  bool dipped = false;     // a pot was tapped and the egg dipped
  bool covered = false;    // the spray step's covers closed on the egg
  bool sprayed = false;    // paint reached the covers
  bool decorated = false;  // the decoration was placed on the egg
  bool panel = false;      // the win panel opened
};

struct ReachCounts {
  int levels = 0, dipped = 0, covered = 0, sprayed = 0, decorated = 0, panel = 0;
  void Add(const LevelReach& r) {
    ++levels;
    dipped += r.dipped;
    covered += r.covered;
    sprayed += r.sprayed;
    decorated += r.decorated;
    panel += r.panel;
  }
};

LevelReach ReachNow() {
  LevelReach r;
  LevelManager* lm = LevelManager::instance.get();
  if (lm == nullptr) return r;
  if (ColoringFirstStep* c = lm->coloringFirstStep.get()) r.dipped = !c->inContaner;
  if (SpraySecondStep* s = lm->spraySecondStep.get()) {
    r.covered = s->moldCovered;
    r.sprayed = s->sprayHolder && s->sprayHolder->currentPainttime > 0;
  }
  if (DecorationStep_Manager* d = lm->decorationStep.get()) {
    r.decorated = d->decorationTopHolder && d->currentEgg &&
                  d->decorationTopHolder->transform().parent() == &d->currentEgg->transform();
  }
  r.panel = WinPanel::ins && WinPanel::ins->gameObject().activeInHierarchy();
  return r;
}

class Monkey {
 public:
  Monkey(HeadlessApp& app, uint32_t seed) : app_(app), random_(seed) {}

  // One random act: six in ten at what the game takes now, the rest a tap anywhere, on any
  // shown button or on a scene object with a collider, a drag anywhere, or a wait of up to 3 s.
  void Act() {
    const int pick = Uniform(0, 99);
    if (pick < 60) {
      Play();
    } else if (pick < 70) {
      Tap({UniformF(0, Width()), UniformF(0, Height())});
    } else if (pick < 75) {
      TapOneOf(Buttons());
    } else if (pick < 80) {
      TapOneOf(Colliders());
    } else if (pick < 90) {
      Drag({UniformF(0, Width()), UniformF(0, Height())}, {UniformF(0, Width()), UniformF(0, Height())});
    } else {
      app_.RunFor(UniformF(0.05f, 3.0f));
    }
    ++acts_;
  }
  long long acts() const { return acts_; }

 private:
  float Width() const { return static_cast<float>(Screen::width()); }
  float Height() const { return static_cast<float>(Screen::height()); }
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  float UniformF(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random_); }
  bool Chance(int percent) { return Uniform(0, 99) < percent; }

  // An act at what the current moment of the level offers, as a player would: the win
  // panel's buttons, the Next button now and then (so a step is often played more than its
  // minimum), else the open step's own targets; a short wait when nothing takes input.
  void Play() {
    if (WinPanel::ins && WinPanel::ins->gameObject().activeInHierarchy()) {
      const char* names[] = {"NextLevelButton", "DoubleCoinsButton"};
      if (Button* b = ShownButton(names[Uniform(0, 1)])) return TapOneOf({&b->gameObject()});
      return Wait();
    }
    if (NextShown() && Chance(35)) return TapOneOf({UIManager::instance->nextButton.get()});
    LevelManager* lm = LevelManager::instance.get();
    if (lm == nullptr) return Wait();
    switch (lm->currentStage) {
      case GameStages::coloringEgg: return PlayColouring(*lm->coloringFirstStep);
      case GameStages::spray: return PlaySpray(*lm->spraySecondStep);
      case GameStages::decorations4: return PlayDecoration(*lm->decorationStep);
    }
  }

  void PlayColouring(ColoringFirstStep& step) {
    if (!step.isPlaying) return Wait();
    std::vector<GameObject*> targets;
    for (const auto& pot : GameManager::instance->colorContainers) {
      if (pot && pot->gameObject().activeInHierarchy()) targets.push_back(&pot->gameObject());
    }
    // The molds once the set has come in; before that a tap on one is a tap at a strange moment.
    if (!step.inContaner || Chance(10)) {
      for (MoldPos pos : {MoldPos::upper, MoldPos::bottom}) {
        if (AttachableMold* mold = MoldOf(pos)) targets.push_back(&mold->gameObject());
      }
    }
    TapOneOf(targets);
  }

  void PlaySpray(SpraySecondStep& step) {
    if (!step.isPlaying) return Wait();
    if (!step.moldCovered) {
      Vec2 aim;
      if (step.moldCoverHolder && PointOnObject(step.moldCoverHolder->gameObject(), aim)) return Tap(aim);
      return Wait();
    }
    // A sweep over the spray area: the finger held near the egg, wandering for up to 4 s.
    Vec2 centre;
    std::string why;
    if (!step.currentEgg || !ScreenPointOfObject(step.currentEgg->gameObject(), centre, why)) return Wait();
    const float rx = UniformF(20, 200), ry = UniformF(20, 300), fx = UniformF(0.03f, 0.3f), fy = UniformF(0.01f, 0.2f);
    const long long frames = app_.FramesFor(UniformF(0.1f, 4.0f));
    app_.input().Press(centre.x + UniformF(-rx, rx), centre.y + UniformF(-ry, ry));
    app_.Frame();
    for (long long i = 0; i < frames; ++i) {
      const float t = static_cast<float>(i);
      app_.input().MoveTo(centre.x + rx * std::sin(fx * t), centre.y + ry * std::sin(fy * t));
      app_.Frame();
    }
    app_.input().Release();
    app_.Frame();
  }

  void PlayDecoration(DecorationStep_Manager& step) {
    if (!step.isPlaying) return Wait();
    // A tap at a random moment of the sweep: sometimes a hit, often a miss.
    app_.RunFor(UniformF(0.02f, 1.0f));
    Tap({Width() * UniformF(0.2f, 0.8f), Height() * UniformF(0.3f, 0.7f)});
  }

  void Wait() { app_.RunFor(UniformF(0.05f, 1.0f)); }

  std::vector<GameObject*> Buttons() {
    std::vector<GameObject*> shown;
    for (Button* b : Engine::Current().FindObjectsOfType<Button>()) shown.push_back(&b->gameObject());
    return shown;
  }
  std::vector<GameObject*> Colliders() {
    std::vector<GameObject*> found;
    for (Collider* c : Engine::Current().FindObjectsOfType<Collider>()) found.push_back(&c->gameObject());
    return found;
  }
  void TapOneOf(const std::vector<GameObject*>& objects) {
    if (objects.empty()) return app_.Frame();
    GameObject* target = objects[static_cast<size_t>(Uniform(0, static_cast<int>(objects.size()) - 1))];
    Vec2 point;
    std::string why;
    if (ScreenPointOfObject(*target, point, why)) return Tap(point);
    app_.Frame();
  }
  void Tap(Vec2 at) {
    app_.input().Press(at.x, at.y);
    app_.RunFrames(Uniform(1, 8));
    app_.input().Release();
    app_.Frame();
  }
  void Drag(Vec2 from, Vec2 to) {
    const int steps = Uniform(2, 120);
    app_.input().Press(from.x, from.y);
    app_.Frame();
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      app_.input().MoveTo(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
      app_.Frame();
    }
    app_.input().Release();
    app_.Frame();
  }

  HeadlessApp& app_;
  std::mt19937 random_;
  long long acts_ = 0;
};

double Percent(int part, int whole) { return whole == 0 ? 0 : 100.0 * part / whole; }

TEST(MonkeyTest, AnHourOfRandomInputBreaksNothingAndTheBotStillFinishesALevel) {
  const auto seed = static_cast<uint32_t>(EnvNumber("EGG_MONKEY_SEED", 1));
  const double seconds = EnvNumber("EGG_MONKEY_SECONDS", 3600);
  GameManager::AdsCount = 0;
  HeadlessApp app(GameDesc());
  ASSERT_TRUE(app.LoadScene("game"));
  Monkey monkey(app, seed);
  int level = PlayerPrefs::GetInt("levelSaveId", 1);
  int coins = PlayerPrefs::GetInt("coinSaveId", 0);
  ReachCounts reached;
  LevelReach current;
  int loads = app.engine().sceneLoadCount();
  while (app.engine().time().unscaledTime < seconds) {
    monkey.Act();
    const int nowLevel = PlayerPrefs::GetInt("levelSaveId", 1);
    const int nowCoins = PlayerPrefs::GetInt("coinSaveId", 0);
    ASSERT_GE(nowLevel, level) << "the stored level went back after " << monkey.acts() << " acts (seed " << seed << ")";
    ASSERT_GE(nowCoins, coins) << "the stored coins went back after " << monkey.acts() << " acts (seed " << seed << ")";
    level = nowLevel;
    coins = nowCoins;
    // A level's reach is read after every act; a new load starts the next level's.
    if (app.engine().sceneLoadCount() != loads) {
      reached.Add(current);
      current = {};
      loads = app.engine().sceneLoadCount();
    }
    const LevelReach now = ReachNow();
    current.dipped |= now.dipped;
    current.covered |= now.covered;
    current.sprayed |= now.sprayed;
    current.decorated |= now.decorated;
    current.panel |= now.panel;
  }
  std::printf(
      "monkey: seed %u, %lld acts over %.0f simulated s, level %d, %d coins; of %d levels ended: %.0f %% dipped, "
      "%.0f %% covered, %.0f %% sprayed, %.0f %% decorated, %.0f %% reached the win panel\n",
      seed, monkey.acts(), app.engine().time().unscaledTime, level, coins, reached.levels,
      Percent(reached.dipped, reached.levels), Percent(reached.covered, reached.levels),
      Percent(reached.sprayed, reached.levels), Percent(reached.decorated, reached.levels),
      Percent(reached.panel, reached.levels));
  // The hour is spent playing, not skipping: a good part of the levels go through every step.
  EXPECT_GE(reached.levels, 10) << "the monkey ended few levels in an hour";
  EXPECT_GE(Percent(reached.decorated, reached.levels), 25.0) << "few levels reached the decoration's placing";
  EXPECT_GE(Percent(reached.panel, reached.levels), 25.0) << "few levels reached the win panel";

  // From where the monkey left the game: restart the level (as the settings panel's reload
  // does) and let the bot play it to the next one.
  if (app.input().isDown()) app.input().Release();
  ASSERT_TRUE(app.LoadScene("game"));
  std::ostringstream table;
  AutoplayOptions options;
  options.levels = 1;
  Autoplay bot(app, options, table);
  ASSERT_TRUE(bot.Run()) << bot.error() << "\n" << table.str();
  EXPECT_EQ(PlayerPrefs::GetInt("levelSaveId", 1), level + 1) << table.str();
  EXPECT_GT(PlayerPrefs::GetInt("coinSaveId", 0), coins) << table.str();
}

}  // namespace
}  // namespace egg::headless
