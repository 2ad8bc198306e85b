// The monkey: seeded random taps (anywhere, on buttons, on the scene's objects), drags and
// waits for an hour of simulated play, meant for the ASan/UBSan build, where any memory or
// undefined-behaviour fault stops the test. Stored progress only grows on the way; afterwards
// the bot still finishes a level from the reached state. EGG_MONKEY_SEED picks another seed,
// EGG_MONKEY_SECONDS another length.
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bot/autoplay.h"
#include "app/headless/object_point.h"
#include "game/progress/game_manager.h"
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

class Monkey {
 public:
  Monkey(HeadlessApp& app, uint32_t seed) : app_(app), random_(seed) {}

  // One random act: a tap somewhere, a tap on a shown button or on a scene object with a
  // collider, a drag, or a wait of up to 3 s.
  void Act() {
    const int pick = Uniform(0, 99);
    if (pick < 30) {
      Tap({UniformF(0, Width()), UniformF(0, Height())});
    } else if (pick < 55) {
      TapOneOf(Buttons());
    } else if (pick < 75) {
      TapOneOf(Colliders());
    } else if (pick < 90) {
      Drag();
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
  void Drag() {
    Vec2 from{UniformF(0, Width()), UniformF(0, Height())};
    Vec2 to{UniformF(0, Width()), UniformF(0, Height())};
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

TEST(MonkeyTest, AnHourOfRandomInputBreaksNothingAndTheBotStillFinishesALevel) {
  const auto seed = static_cast<uint32_t>(EnvNumber("EGG_MONKEY_SEED", 1));
  const double seconds = EnvNumber("EGG_MONKEY_SECONDS", 3600);
  GameManager::AdsCount = 0;
  HeadlessApp app(GameDesc());
  ASSERT_TRUE(app.LoadScene("game"));
  Monkey monkey(app, seed);
  int level = PlayerPrefs::GetInt("levelSaveId", 1);
  int coins = PlayerPrefs::GetInt("coinSaveId", 0);
  int levelsSeen = 0;
  while (app.engine().time().unscaledTime < seconds) {
    monkey.Act();
    const int nowLevel = PlayerPrefs::GetInt("levelSaveId", 1);
    const int nowCoins = PlayerPrefs::GetInt("coinSaveId", 0);
    ASSERT_GE(nowLevel, level) << "the stored level went back after " << monkey.acts() << " acts (seed " << seed << ")";
    ASSERT_GE(nowCoins, coins) << "the stored coins went back after " << monkey.acts() << " acts (seed " << seed << ")";
    levelsSeen += nowLevel != level ? 1 : 0;
    level = nowLevel;
    coins = nowCoins;
  }
  std::printf("monkey: seed %u, %lld acts over %.0f simulated s, %d levels completed, level %d, %d coins\n", seed,
              monkey.acts(), app.engine().time().unscaledTime, levelsSeen, level, coins);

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
