// What a tester reads and waits for on the game scene: labels, preferences, log lines and
// sounds, the dump's view of the UI and the sounds, and the commands that set up a moment.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/headless/dump.h"
#include "platform/core/json.h"
#include "platform/scene/time.h"
#include "support/game_app.h"

namespace egg::headless {
namespace {

// Plays short command scripts against a running game app and checks what they report. The table
// cases run one script each and look only at whether it passed and at the error text. The later
// tests run several scripts in a row on the same app, where each picks up on the frame the last
// one stopped at, and between them read the engine's clock, the objects, the log or the dump
// directly. Frame counts are therefore measured from the tap's frame, and the order of the runs
// within a test matters.
class TesterCommandsTest : public GameAppTest {
 protected:
  // Returns the first item whose key holds exactly this string, or null, which callers must check.
  // The pointer leads into the list, so the Json that owns the list has to outlive it.
  const Json* Find(const Json& list, const std::string& key, const std::string& value) {
    for (const Json& item : list.AsArray()) {
      // The order of the tests matters: items without the key, or with a value that is no string,
      // are passed over before AsString is reached.
      if (item.Find(key) != nullptr && item.Find(key)->isString() && item.Find(key)->AsString() == value) return &item;
    }
    return nullptr;
  }
};

struct CommandCase {
  // Also becomes the gtest parameter name, so it must be unique in the table and made of letters
  // and digits, without spaces.
  const char* name;
  const char* script;
  const char* failure;  // nullptr: the script passes; else a fragment of the error
};

class TesterCommandCaseTest : public TesterCommandsTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(TesterCommandCaseTest, PassesOrFailsWithItsReason) {
  const CommandCase& c = GetParam();
  // The second argument is the name errors are reported under: a failure in the script's second
  // command starts with "t.txt:2:".
  const bool ok = runner.Run(c.script, "t.txt");
  if (c.failure == nullptr) {
    EXPECT_TRUE(ok) << runner.error();
  } else {
    EXPECT_FALSE(ok);
    // Looks for a fragment, so a case can leave out the file and line, or stop at "1.0" where
    // further digits of a time follow.
    EXPECT_NE(runner.error().find(c.failure), std::string::npos) << runner.error();
  }
}

// The two splash spans lie on either side of the sound. After the tap command the clock is one
// frame, 0.017 s, past the tap's frame, so a span of 0.45 s ends at about 0.467 s, before the
// splash at 0.5 s, while 0.6 s ends at about 0.617 s and catches it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TesterCommandCaseTest,
    ::testing::Values(
        CommandCase{"TextReadsTheLabel", "frames 2\nexpect-text LevelText LEVEL 1\n", nullptr},
        CommandCase{"TextOtherThanShown", "frames 2\nexpect-text LevelText LEVEL 2\n",
                    "t.txt:2: expect-text: 'LevelText' reads \"LEVEL 1\", not \"LEVEL 2\""},
        CommandCase{"TextOfAButtonIsItsLabelBelow", "frames 2\nexpect-text SkipButton SKIP\n", nullptr},
        CommandCase{"TextOfSomethingWithoutALabel", "frames 2\nexpect-text \"Main Camera\" x\n", "has no label"},
        CommandCase{"TextOfAHiddenLabel", "frames 2\nexpect-text NextLabel NEXT\n", "(there is an inactive one)"},
        CommandCase{"PrefStoredAndNotStored",
                    "set-pref levelSaveId 3\nexpect-pref levelSaveId 3\nexpect-pref coinSaveId none\n", nullptr},
        CommandCase{"PrefOtherThanStored", "set-pref levelSaveId 3\nexpect-pref levelSaveId 2\n",
                    "levelSaveId is 3, not 2"},
        CommandCase{"PrefValueNotANumber", "expect-pref levelSaveId three\n", "is not a whole number"},
        CommandCase{"WaitPrefTimesOut", "wait-pref coinSaveId 5 0.5\n",
                    "coinSaveId did not become 5 within 0.5 s (it is none)"},
        CommandCase{"WaitLogTimesOut", "wait-log \"no such line\" 0.1\n", "no log line equals \"no such line\" within 0.1 s"},
        CommandCase{"NoSoundBeforeAnyTap", "frames 2\nexpect-no-sound splash\n", nullptr},
        // The dip's splash comes 0.5 s after the tap's frame; the tap runs two frames.
        CommandCase{"NoSplashInTheJump", "wait 0.5\ntap-object ColorContainer1\nexpect-no-sound splash 0.45\n", nullptr},
        CommandCase{"SplashWithinTheSpan", "wait 0.5\ntap-object ColorContainer1\nexpect-no-sound splash 0.6\n",
                    "'splash' started at 1.0"},
        CommandCase{"SplashAlreadyPlayed", "wait 0.5\ntap-object ColorContainer1\nwait 1\nexpect-no-sound splash\n",
                    "'splash' was played, first at 1.0"},
        CommandCase{"FrameOfNoLength", "frame 0\n", "a frame lasts more than 0 and at most 1 s"},
        CommandCase{"FrameTooLong", "frame 1.5\n", "a frame lasts more than 0 and at most 1 s"},
        CommandCase{"SetPositionOfNothing", "set-position Nobody 1 2 3\n", "no active object named 'Nobody'"}),
    [](const ::testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.name); });

// The frame loop's timing as a tester sees it: the mold set's 1.25 s slide, started when the
// stand's 0.5 s wait after the first pot tap resumes, reaches x = 0 on the frame 1.75 s after
// the tap's frame (105 at 60 Hz), together with the wait that follows it, and not a frame before.
TEST_F(TesterCommandsTest, TheMoldSetArrivesOneAndThreeQuarterSecondsAfterTheFirstTap) {
  ASSERT_TRUE(runner.Run("wait 0.5\ntap-object ColorContainer1\n")) << runner.error();
  // The tap runs two frames and the count now stands at the second, so the tap's own frame is one
  // back.
  const uint64_t tapFrame = app.engine().time().frameCount - 1;
  // One frame after the tap's plus 103 makes 104, or 1.733 s: the last frame before the arrival at
  // 105.
  ASSERT_TRUE(runner.Run("frames 103\n")) << runner.error();
  // Pins the frame arithmetic, so that a tap taking another number of frames fails here and not as
  // a puzzling position below.
  ASSERT_EQ(app.engine().time().frameCount, tapFrame + 104);
  GameObject* set = app.engine().Find("MoldSet_UpperBottom");
  ASSERT_NE(set, nullptr);
  EXPECT_GT(set->transform().position().x, 1e-4f) << "still sliding at 1.733 s";
  // Fetched while the stand is still active; the same pointer is read again after the frame that
  // switches it off.
  GameObject* stand = app.engine().Find("EggStand");
  ASSERT_NE(stand, nullptr);
  EXPECT_GT(stand->transform().position().x, -7.0f + 1e-4f) << "and so is the stand";
  EXPECT_TRUE(stand->activeSelf());
  ASSERT_TRUE(runner.Run("frames 1\n")) << runner.error();
  // Compared exactly: the slide has to land on its end value, not a rounding error short of it.
  EXPECT_EQ(set->transform().position().x, 0.0f) << "in place at 1.75 s";
  EXPECT_EQ(stand->transform().position().x, -7.0f) << "the stand gone to x = -7 with it";
  EXPECT_FALSE(stand->activeSelf()) << "and switched off in the same frame, by the wait that ends then";
}

TEST_F(TesterCommandsTest, WaitTextEndsOnTheFrameTheLabelShows) {
  // The Next button shows at the end of the first dip, 1.3 s (78 frames) after the tap's frame.
  ASSERT_TRUE(runner.Run("wait 0.5\ntap-object ColorContainer1\n")) << runner.error();
  const uint64_t tapFrame = app.engine().time().frameCount - 1;
  ASSERT_TRUE(runner.Run("wait-text NextButton NEXT 2\n")) << runner.error();
  // The tap used up one of the 78 frames, so the wait runs 77 more, well inside its 2 s limit.
  // Stopping even one frame late fails.
  EXPECT_EQ(app.engine().time().frameCount, tapFrame + 78);
  // The label goes on reading NEXT, so this wait uses up its 0.2 s, and the error has to tell the
  // text it found instead.
  EXPECT_FALSE(runner.Run("wait-text NextButton DONE 0.2\n"));
  EXPECT_NE(runner.error().find("did not read \"DONE\" within 0.2 s (it reads \"NEXT\")"), std::string::npos)
      << runner.error();
}

TEST_F(TesterCommandsTest, WaitLogEndsOnTheFrameOfTheLineAndTheLogTellsIt) {
  // The ad manager's first load logs its ads coming in some frames after the start.
  ASSERT_TRUE(runner.Run("wait-log \"Interstitial loaded\" 5\n")) << runner.error();
  const auto& entries = app.log().entries();
  // Stamps and entries run in parallel, stamp i belonging to entry i; the lookup by index below
  // depends on it.
  ASSERT_EQ(entries.size(), app.logStamps().size());
  size_t index = 0;
  while (index < entries.size() && entries[index].text != "Interstitial loaded") ++index;
  ASSERT_LT(index, entries.size());
  const LogStamp stamp = app.logStamps()[index];
  EXPECT_GT(stamp.frame, 0u);
  EXPECT_EQ(app.engine().time().frameCount, stamp.frame) << "no frame past the line's";
  // With frames of one length, the scaled clock is the frame number times that length: frame 30 at
  // 60 Hz is 0.5 s.
  EXPECT_NEAR(stamp.time, static_cast<double>(stamp.frame) * app.frameTime(), 1e-9);

  // Empties the captured output, so that the search below sees only what the log command prints.
  out.str("");
  ASSERT_TRUE(runner.Run("log\n")) << runner.error();
  // Times are rounded to nine decimals before they are formatted, as the expected text must match
  // digit for digit: one frame at 60 Hz becomes 0.016666667.
  const std::string printed = "[frame " + std::to_string(stamp.frame) + ", " + Json(std::round(stamp.time * 1e9) / 1e9).Dump() +
                              " s, real " + Json(std::round(stamp.unscaledTime * 1e9) / 1e9).Dump() +
                              " s] info: Interstitial loaded\n";
  EXPECT_NE(out.str().find(printed), std::string::npos) << out.str();
}

TEST_F(TesterCommandsTest, TheDumpShowsLabelsFillsSlidersAndSounds) {
  // Stops about 0.617 s after the tap's frame: past the splash at 0.5 s, but before the dip ends
  // at 1.3 s and the Next button shows.
  ASSERT_TRUE(runner.Run("wait 0.5\ntap-object ColorContainer1\nwait 0.6\n")) << runner.error();
  // Kept in a local because every pointer found below leads into it.
  const Json state = StateJson(app);
  const Json* level = Find(*state.Find("objects"), "name", "LevelText");
  ASSERT_NE(level, nullptr);
  const Json* ui = level->Find("ui");
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->Find("text")->AsString(), "LEVEL 1");
  EXPECT_TRUE(ui->Find("drawn")->AsBool());
  EXPECT_EQ(ui->Find("anchoredPosition")->AsArray().size(), 2u);
  EXPECT_GT(ui->Find("size")->AsArray()[0].AsNumber(), 0);
  EXPECT_EQ(ui->Find("alpha")->AsNumber(), 1);

  const Json* next = Find(*state.Find("objects"), "name", "NextLabel");
  // The dump lists hidden objects too, so the label must be found here and only its drawn flag
  // tells that it is not on screen.
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->Find("ui")->Find("drawn")->AsBool()) << "hidden until the dip ends";
  const Json* slider = Find(*state.Find("objects"), "name", "FortuneWheelSlider");
  ASSERT_NE(slider, nullptr);
  // Only the presence of the slider's value and fill is checked, not their amounts.
  EXPECT_NE(slider->Find("ui")->Find("value"), nullptr);
  EXPECT_NE(slider->Find("ui")->Find("fillAmount"), nullptr);

  const Json* splash = Find(*state.Find("sounds"), "clip", "splash");
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->Find("playing")->AsBool()) << "0.1 s into the splash";
  EXPECT_FALSE(splash->Find("muted")->AsBool());
  EXPECT_FALSE(splash->Find("paused")->AsBool());

  // Every log line of the dump carries its frame and clocks.
  for (const Json& line : state.Find("log")->AsArray()) {
    ASSERT_NE(line.Find("frame"), nullptr);
    ASSERT_NE(line.Find("time"), nullptr);
    ASSERT_NE(line.Find("unscaledTime"), nullptr);
  }
}

TEST_F(TesterCommandsTest, SetPositionAndAOneOffFrameSetUpAMoment) {
  ASSERT_TRUE(runner.Run("frames 2\nset-position MoldSet_UpperBottom 1 2 3\n")) << runner.error();
  GameObject* set = app.engine().Find("MoldSet_UpperBottom");
  ASSERT_NE(set, nullptr);
  // Read with no frame run since the command, so the move has to take effect at once.
  EXPECT_EQ(set->transform().position(), Vec3(1, 2, 3));
  const double before = Time::timeAsDouble();
  ASSERT_TRUE(runner.Run("frame 0.5\n")) << runner.error();
  // Half a second is 30 ordinary frames at 60 Hz, taken here in a single step.
  EXPECT_NEAR(Time::timeAsDouble() - before, 0.5, 1e-9) << "a long frame is not clamped";
  ASSERT_TRUE(runner.Run("frames 1\n")) << runner.error();
  // The starting time is not taken anew, so the sum covers both runs: 0.5 s and one ordinary
  // frame, about 0.5167 s at 60 Hz.
  EXPECT_NEAR(Time::timeAsDouble() - before, 0.5 + app.frameTime(), 1e-9) << "then frames of --frame-time again";
}

}  // namespace
}  // namespace egg::headless
