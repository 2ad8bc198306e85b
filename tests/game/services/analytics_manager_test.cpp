// Tests of GameAnalyticsManager against the recording analytics backend: the SDK is
// initialised before the launch event on the first frame, the launch goes out once per run
// when the manager sits on an object that survives loads (and once per load when it does
// not), a second live manager only warns, and reported names pass through unchanged.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/analytics/analytics.h"
#include "platform/recording/recording_analytics_sdk.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "game/services/game_analytics_manager.h"

namespace egg {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kWarning = " GA Singletone Error";

// How the scene places the manager.
enum class Placement {
  survivesLoads,  // its own root object, authored on the first load only and kept alive
  inTheScene,     // a plain scene object, authored and destroyed with every load
};

class AnalyticsManagerTest : public ::testing::Test {
 protected:
  AnalyticsManagerTest() {
    engine.RegisterScene("game", [this] { AuthorScene(); });
  }

  void AuthorScene() {
    if (placement == Placement::survivesLoads && GameAnalyticsManager::instance) return;
    for (int i = 0; i < managersPerLoad; ++i) {
      GameObject& holder = engine.CreateGameObject("GameAnalyticsManager");
      holder.AddComponent<GameAnalyticsManager>();
      if (placement == Placement::survivesLoads) engine.DontDestroyOnLoad(holder);
    }
  }

  // Loads the scene again, as the next level does, and runs a few frames of it.
  void NextLevel() {
    engine.LoadScene("game");
    engine.RunFrames(3);
  }

  Lines LogLines() const {
    Lines out;
    for (const RecordingLogSink::Entry& entry : log.entries()) out.push_back(entry.text);
    return out;
  }

  Placement placement = Placement::survivesLoads;
  int managersPerLoad = 1;
  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  std::shared_ptr<RecordingAnalyticsSdk> recorder = std::make_shared<RecordingAnalyticsSdk>();
  RecordingAnalyticsSdk& sdk = *recorder;
  Engine engine{{.analytics = recorder}};
};

TEST_F(AnalyticsManagerTest, InitialisesTheSdkThenSendsTheLaunchOnTheFirstFrame) {
  engine.LoadSceneImmediate("game");
  ASSERT_TRUE(GameAnalyticsManager::instance);
  EXPECT_TRUE(sdk.calls().empty()) << "nothing is sent on creation";

  engine.Frame(1.0 / 60);
  EXPECT_EQ(sdk.Summary(), (Lines{"Initialize", "Start Game Launched"}));
  engine.RunFrames(10);
  EXPECT_EQ(sdk.calls().size(), 2u);
  EXPECT_TRUE(log.entries().empty()) << LogLines().front();
}

TEST_F(AnalyticsManagerTest, OnAnObjectThatSurvivesLoadsTheLaunchIsSentOncePerRun) {
  engine.LoadSceneImmediate("game");
  engine.RunFrames(3);
  Ref<GameAnalyticsManager> first = GameAnalyticsManager::instance;
  for (int level = 0; level < 3; ++level) NextLevel();

  EXPECT_EQ(engine.sceneLoadCount(), 4);
  EXPECT_EQ(sdk.Summary(), (Lines{"Initialize", "Start Game Launched"}));
  EXPECT_TRUE(first) << "the manager did not survive";
  EXPECT_TRUE(GameAnalyticsManager::instance == first);
  EXPECT_EQ(engine.FindObjectsOfType<GameAnalyticsManager>().size(), 1u);
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(AnalyticsManagerTest, InTheSceneEachLoadRegistersItsOwnManagerWithoutTheWarning) {
  placement = Placement::inTheScene;
  engine.LoadSceneImmediate("game");
  engine.RunFrames(3);
  for (int level = 0; level < 2; ++level) {
    Ref<GameAnalyticsManager> previous = GameAnalyticsManager::instance;
    ASSERT_TRUE(previous);
    NextLevel();
    EXPECT_FALSE(previous) << "the load did not destroy the old manager";
    EXPECT_TRUE(GameAnalyticsManager::instance) << "the new manager did not register";
  }

  EXPECT_EQ(sdk.Summary(), (Lines{"Initialize", "Start Game Launched", "Initialize", "Start Game Launched",
                                  "Initialize", "Start Game Launched"}));
  EXPECT_EQ(log.Count(kWarning), 0);
}

TEST_F(AnalyticsManagerTest, ASecondLiveManagerWarnsStaysUnregisteredAndStillSends) {
  managersPerLoad = 2;
  engine.LoadSceneImmediate("game");
  std::vector<GameAnalyticsManager*> managers = engine.FindObjectsOfType<GameAnalyticsManager>();
  ASSERT_EQ(managers.size(), 2u);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, LogLevel::warning);
  EXPECT_EQ(log.entries()[0].text, kWarning);
  EXPECT_EQ(GameAnalyticsManager::instance.get(), managers[0]);

  engine.RunFrames(3);
  EXPECT_EQ(sdk.Summary(), (Lines{"Initialize", "Start Game Launched", "Initialize", "Start Game Launched"}));
  Ref<GameAnalyticsManager> second = managers[1];
  EXPECT_TRUE(second) << "the second manager is not destroyed";

  // It does not take over when the registered one goes.
  engine.Destroy(managers[0]->gameObject());
  engine.RunFrames(2);
  EXPECT_FALSE(GameAnalyticsManager::instance);
  EXPECT_TRUE(second);
  EXPECT_EQ(log.entries().size(), 1u);
}

TEST_F(AnalyticsManagerTest, ASurvivorAndTheNextLoadsCopyMakeTwoLiveManagers) {
  // A scene that authors a surviving manager on every load, without asking first.
  engine.RegisterScene("careless", [this] {
    GameObject& holder = engine.CreateGameObject("GameAnalyticsManager");
    holder.AddComponent<GameAnalyticsManager>();
    engine.DontDestroyOnLoad(holder);
  });
  engine.LoadSceneImmediate("careless");
  engine.RunFrames(2);
  Ref<GameAnalyticsManager> first = GameAnalyticsManager::instance;
  engine.LoadScene("careless");
  engine.RunFrames(2);

  EXPECT_EQ(log.Count(kWarning), 1);
  EXPECT_TRUE(first);
  EXPECT_TRUE(GameAnalyticsManager::instance == first);
  EXPECT_EQ(engine.FindObjectsOfType<GameAnalyticsManager>().size(), 2u);
  EXPECT_EQ(sdk.Count(ProgressionStatus::start, "Game Launched"), 2);
}

TEST_F(AnalyticsManagerTest, ReportedNamesPassThroughUnchanged) {
  engine.LoadSceneImmediate("game");
  engine.RunFrames(1);
  sdk.Clear();
  const std::vector<std::string> names = {"", "level 3", "say \"hi\"\nand \\ bye"};
  GameAnalyticsManager& manager = *GameAnalyticsManager::instance;
  for (const std::string& name : names) {
    manager.ReportEventComplete(name);
    manager.ReportEventFail(name);
  }

  ASSERT_EQ(sdk.calls().size(), 2 * names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const RecordingAnalyticsSdk::Call& complete = sdk.calls()[2 * i];
    const RecordingAnalyticsSdk::Call& fail = sdk.calls()[2 * i + 1];
    EXPECT_EQ(complete.kind, RecordingAnalyticsSdk::Call::Kind::progression);
    EXPECT_EQ(complete.status, ProgressionStatus::complete);
    EXPECT_EQ(complete.name, names[i]);
    EXPECT_EQ(fail.status, ProgressionStatus::fail);
    EXPECT_EQ(fail.name, names[i]);
  }
  EXPECT_EQ(sdk.initializeCount(), 0) << "reporting does not initialise again";
}

}  // namespace
}  // namespace egg
