// Session records: a played session written and played back to the same final state, a
// window session recorded from the window's own mouse path and replayed headless, and the
// records a replay refuses, each with its reason.
#include "app/bot/session_record.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/headless/headless_app.h"
#include "app/headless/script_runner.h"
#include "content/scenes.h"
#include "game/decorating/color_container.h"
#include "game/decorating/coloring_first_step.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "platform/camera/camera.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/time.h"
#include "support/game_app.h"
#if EGG_DESKTOP
#include <cstdlib>

#include "app/desktop/desktop_app.h"
#include "platform/glfw/glfw_input_backend.h"
#endif

namespace egg::headless {
namespace {

constexpr const char* kVersion = "test-version";

// A headless session of the game (two dips, the first colour's pot then the second), recorded.
std::string RecordHeadlessSession(std::string& finalState) {
  HeadlessDesc desc = GameDesc();
  desc.seed = 7;
  SessionRecorder recorder;
  desc.wrapInput = [&recorder](std::shared_ptr<InputBackend> finger) { return recorder.Wrap(std::move(finger)); };
  HeadlessApp app(desc);
  PlayerPrefs::SetInt("levelSaveId", 2);
  PlayerPrefs::SetInt("coinSaveId", 40);
  PlayerPrefs::Save();
  std::ostringstream record;
  SessionHeader header;
  header.version = kVersion;
  header.seed = desc.seed;
  header.screenWidth = desc.screenWidth;
  header.screenHeight = desc.screenHeight;
  header.preferences = PlayerPrefs::Entries();
  recorder.Open(record, header);
  EXPECT_TRUE(app.LoadScene("game"));
  // Frames of uneven length, as a real clock gives them, each recorded as it ends.
  int n = 0;
  auto frames = [&](double seconds) {
    for (double t = 0; t < seconds; ++n) {
      const double step = n % 3 == 0 ? 1.0 / 60 : n % 3 == 1 ? 1.0 / 50 : 1.0 / 75;
      app.FrameOf(step);
      recorder.EndFrame(app.engine(), step);
      t += step;
    }
  };
  auto tap = [&](const char* name) {
    GameObject* pot = app.engine().Find(name);
    ASSERT_NE(pot, nullptr);
    const Vec3 p = Camera::main()->WorldToScreenPoint(pot->transform().position());
    app.input().Press(p.x, p.y);
    frames(0.001);
    app.input().Release();
    frames(0.001);
  };
  frames(0.5);
  tap("ColorContainer1");
  frames(1.5);
  tap("ColorContainer2");
  frames(2);
  finalState = GameStateText();
  std::string error;
  EXPECT_TRUE(recorder.Close(error)) << error;
  return record.str();
}

TEST(SessionRecordTest, AHeadlessSessionReplaysToTheSameState) {
  std::string recordedState;
  const std::string text = RecordHeadlessSession(recordedState);
  EXPECT_NE(recordedState.find("level 2; coins 40"), std::string::npos) << recordedState;
  EXPECT_NE(recordedState.find("stage coloringEgg"), std::string::npos) << recordedState;

  SessionRecord record;
  std::string error;
  ASSERT_TRUE(ParseSessionRecord(text, record, error)) << error;
  EXPECT_EQ(record.header.seed, 7u);
  EXPECT_EQ(record.header.preferences.at("levelSaveId"), 2);
  EXPECT_EQ(record.stateText, recordedState);
  size_t samples = 0;
  for (const SessionFrame& f : record.frames) samples += f.samples.size();
  EXPECT_GE(samples, 4u) << "two presses and two releases";

  const ReplayResult replay = ReplaySession(record, kVersion, content::RegisterScenes);
  EXPECT_TRUE(replay.ok) << replay.message;
  EXPECT_EQ(replay.stateText, recordedState);
  EXPECT_EQ(replay.frames, record.frames.size());
}

struct BadRecordCase {
  const char* name;
  const char* from;  // replaced in a good record…
  const char* to;    // …by this
  const char* reason;
  bool parses;  // the record reads, but the replay refuses it
  bool last = false;  // replace the last occurrence, not the first
};

class BadRecordTest : public ::testing::TestWithParam<BadRecordCase> {};

TEST_P(BadRecordTest, IsRefusedWithItsReason) {
  std::string state;
  std::string text = RecordHeadlessSession(state);
  const BadRecordCase& c = GetParam();
  const size_t at = c.last ? text.rfind(c.from) : text.find(c.from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, std::string(c.from).size(), c.to);
  SessionRecord record;
  std::string error;
  const bool parsed = ParseSessionRecord(text, record, error);
  ASSERT_EQ(parsed, c.parses) << error;
  if (!parsed) {
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    return;
  }
  const ReplayResult replay = ReplaySession(record, kVersion, content::RegisterScenes);
  EXPECT_FALSE(replay.ok);
  EXPECT_NE(replay.message.find(c.reason), std::string::npos) << replay.message;
}

INSTANTIATE_TEST_SUITE_P(
    Records, BadRecordTest,
    ::testing::Values(
        BadRecordCase{"AnotherVersion", "version test-version", "version 0.0.1",
                      "the record was made by egg-boutique 0.0.1, this is test-version", true},
        // The second tap moved off the screen: the egg keeps the first pot's colour, and the
        // hash says so.
        BadRecordCase{"OtherTaps", "\np 1 ", "\np 1 -", "the state differs after", true, true},
        BadRecordCase{"CutOff", "\nend ", "\n#end ", "line", false},
        BadRecordCase{"NotARecord", "egg-boutique session record 1", "hello", "line 1: not a session record", false},
        BadRecordCase{"BadFrame", "\nf ", "\nf -", "line", false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SessionRecordTest, ARecordWithoutItsClosingLineIsNotReplayedAsGood) {
  std::string state;
  std::string text = RecordHeadlessSession(state);
  text.erase(text.rfind("end "));
  SessionRecord record;
  std::string error;
  ASSERT_TRUE(ParseSessionRecord(text, record, error)) << error;
  const ReplayResult replay = ReplaySession(record, kVersion, content::RegisterScenes);
  EXPECT_FALSE(replay.ok);
  EXPECT_NE(replay.message.find("no closing 'end' line"), std::string::npos) << replay.message;
}

#if EGG_DESKTOP

// The window on the private Xvfb (tests/render/with_display.sh; ctest runs this one there):
// two taps by the window's own mouse path, on the real clock, recorded, then replayed headless.
TEST(SessionWindowTest, AWindowSessionRecordedFromTheMouseReplaysHeadlessToTheSameHash) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no DISPLAY: run under tests/render/with_display.sh";
  std::ostringstream text;
  std::string recordedState;
  {
    DesktopDesc desc;
    desc.windowWidth = 270;
    desc.windowHeight = 480;
    desc.seed = 3;
    desc.freshPreferences = true;
    desc.registerScenes = content::RegisterScenes;
    SessionRecorder recorder;
    Engine* engine = nullptr;
    GlfwInputBackend* mouse = nullptr;
    DesktopApp* window = nullptr;
    int step = 0;
    desc.wrapInput = [&](std::shared_ptr<InputBackend> windowMouse) {
      mouse = dynamic_cast<GlfwInputBackend*>(windowMouse.get());
      return recorder.Wrap(std::move(windowMouse));
    };
    desc.afterFrame = [&](double seconds) {
      recorder.EndFrame(*engine, seconds);
      // After each frame, like the window's events between two frames: press on pot 1 once
      // the step takes taps, release a frame later, then pot 2 once the dip is over.
      const char* pots[] = {"ColorContainer1", "ColorContainer2"};
      const double at[] = {0.6, 2.2};
      if (step < 4 && Time::timeAsDouble() >= at[step / 2]) {
        GameObject* pot = engine->Find(pots[step / 2]);
        Camera* camera = Camera::main();
        if (pot != nullptr && camera != nullptr) {
          const Vec3 p = camera->WorldToScreenPoint(pot->transform().position());
          mouse->OnLeftButton(step % 2 == 0, {p.x, p.y});
          ++step;
        }
      }
      if (Time::timeAsDouble() >= 4.0) window->window().RequestClose();
    };
    DesktopApp app(desc);
    ASSERT_TRUE(app.isOpen());
    window = &app;
    engine = &app.engine();
    ASSERT_NE(mouse, nullptr) << "the window's mouse feeds the game";
    SessionHeader header;
    header.version = kVersion;
    header.seed = desc.seed;
    header.screenWidth = engine->screenWidth();
    header.screenHeight = engine->screenHeight();
    header.preferences = PlayerPrefs::Entries();
    recorder.Open(text, header);
    ASSERT_TRUE(app.LoadScene("game"));
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(step, 4) << "both taps were made";
    ASSERT_TRUE(LevelManager::instance && LevelManager::instance->coloringFirstStep);
    EXPECT_FALSE(LevelManager::instance->coloringFirstStep->inContaner) << "the taps dipped the egg";
    recordedState = GameStateText();
    std::string error;
    ASSERT_TRUE(recorder.Close(error)) << error;
  }
  SessionRecord record;
  std::string error;
  ASSERT_TRUE(ParseSessionRecord(text.str(), record, error)) << error;
  EXPECT_EQ(record.header.screenWidth, 270);
  const ReplayResult replay = ReplaySession(record, kVersion, content::RegisterScenes);
  EXPECT_TRUE(replay.ok) << replay.message;
  EXPECT_EQ(replay.stateText, recordedState);
  EXPECT_EQ(replay.stateHash, record.stateHash);
}

#endif

}  // namespace
}  // namespace egg::headless
