// The headless script language against the sandbox scene: checking scripts before they run
// (line numbers, unknown commands, argument counts), expectations, taps on objects by name,
// dumps, and commands added by the game.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "app/headless/dump.h"
#include "app/headless/headless_app.h"
#include "app/headless/script_runner.h"
#include "content/scenes.h"
#include "platform/core/json.h"
#include "platform/input/input.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/time.h"
#include "support/source_tree.h"

namespace egg::headless {
namespace {

// Reads a dump back; a dump that is not valid JSON fails the test with its text.
Json ParseDump(const std::string& text) {
  // EXPECT only records the failure, so the function still returns whatever value the parser gave
  // and the caller's own checks run on it.
  JsonParseResult r = ParseJson(text);
  EXPECT_TRUE(r.ok) << r.error << "\n" << text;
  return r.value;
}

// Follows object keys and array indexes; a missing step gives null, so a wrong dump fails an
// expectation instead of crashing the test.
const Json& At(const Json& j) { return j; }
// Declared ahead of their bodies because each overload calls the other whenever a path mixes keys
// and indexes. Without this the key overload could not see the index one, and a path such as
// "position", 0 would not compile.
template <class... Rest>
const Json& At(const Json& j, std::string_view key, Rest... rest);
template <class... Rest>
const Json& At(const Json& j, size_t index, Rest... rest);

// One static value, so the reference stays good after the call; returning a local here would
// dangle.
const Json& NullJson() {
  static const Json null;
  return null;
}

template <class... Rest>
const Json& At(const Json& j, std::string_view key, Rest... rest) {
  // Each call uses up one step and passes the rest on: At(state, "pointer", "down") becomes
  // At(pointer, "down"), then At(down), where the one-argument overload ends the recursion. The
  // result refers into the document passed in, not to a copy, so that document has to outlive it.
  const Json* member = j.Find(key);
  return member != nullptr ? At(*member, rest...) : NullJson();
}

template <class... Rest>
const Json& At(const Json& j, size_t index, Rest... rest) {
  const Json::Array& items = j.AsArray();
  return index < items.size() ? At(items[index], rest...) : NullJson();
}

// Registers the sandbox scene but does not load it; the caller still has to call LoadScene. The
// frame time is left at its default, which the frame counts below take to be 1/60 s.
HeadlessDesc SandboxDesc() {
  HeadlessDesc d;
  d.echoLogToStderr = false;
  d.registerScenes = content::RegisterScenes;
  return d;
}

class RunnerTest : public ::testing::Test {
 protected:
  // gtest's ASSERT macros cannot be used in a constructor, so a failed load is recorded and the
  // test body still runs.
  RunnerTest() : app(SandboxDesc()), runner(app, out, err) { EXPECT_TRUE(app.LoadScene("sandbox")); }

  // The name is only the label in front of each error. App, clock, log and pointer carry over from
  // one Run to the next inside a test, and several tests rely on that.
  bool Run(const std::string& script) { return runner.Run(script, "script.txt"); }
  uint64_t frame() { return app.engine().time().frameCount; }

  // Members are built in this order, and runner is handed the other three, so it has to stay last.
  HeadlessApp app;
  std::ostringstream out, err;
  ScriptRunner runner;
};

struct BadScript {
  const char* name;
  const char* script;
  const char* error;  // the first problem reported
};

// The whole script is checked before its first command runs: "wait 1" in the first case is valid
// and would step 60 frames, yet the frame count stays put. Blank and comment lines count towards
// line numbers, and columns start at 1: in echo "open the quote is the 6th character.
TEST_F(RunnerTest, BadScriptsAreReportedWithTheirLineAndRunNothing) {
  const BadScript cases[] = {
      {"unknown command", "wait 1\n\ntapp 3 4\n", "script.txt:3: unknown command 'tapp' (did you mean 'tap'?)"},
      {"unknown, nothing close", "frames 1\nfrobnicate\n", "script.txt:2: unknown command 'frobnicate' (try 'help')"},
      {"too few arguments", "tap 10\n", "script.txt:1: tap: expects 2 arguments, got 1 (usage: tap X Y)"},
      {"too many arguments", "# note\nrelease now\n", "script.txt:2: release: expects 0 arguments, got 1 (usage: release)"},
      {"optional argument", "dump a b\n", "script.txt:1: dump: expects 0 to 1 argument, got 2 (usage: dump [NAME])"},
      {"rest argument", "expect-log\n", "script.txt:1: expect-log: expects at least 1 argument, got 0 (usage: expect-log TEXT...)"},
      {"unterminated quote", "frames 2\necho \"open\n", "script.txt:2: unterminated quote starting at column 6"},
      {"quote inside a word", "tap-object Big\"Box\"\n", "script.txt:1: quote in the middle of a word at column 15 (quote the whole word)"},
  };
  for (const BadScript& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t before = frame();
    err.str("");
    EXPECT_FALSE(Run(c.script));
    EXPECT_EQ(runner.error(), c.error);
    EXPECT_EQ(frame(), before) << "a bad script must not start running";
  }
}

// error() keeps just the first problem, while the err stream gets one line for each bad line.
TEST_F(RunnerTest, EveryBadLineIsReportedNotOnlyTheFirst) {
  EXPECT_FALSE(Run("tapp 1 2\nwait\nwait 1\necho \"open\nlog extra\n"));
  EXPECT_EQ(err.str(),
            "script.txt:1: unknown command 'tapp' (did you mean 'tap'?)\n"
            "script.txt:2: wait: expects 1 argument, got 0 (usage: wait SECONDS)\n"
            "script.txt:4: unterminated quote starting at column 6\n"
            "script.txt:5: log: expects 0 arguments, got 1 (usage: log)\n")
      << "in line order, the good line 3 left out";
}

// Checking ahead covers names, counts and quotes, not values. A bad value stops the script at its
// own line, after the earlier lines have taken effect: "frames 1" has already run when "wait soon"
// fails.
TEST_F(RunnerTest, BadArgumentValuesFailWhenTheirLineRuns) {
  const BadScript cases[] = {
      {"not a number", "frames 1\nwait soon\n", "script.txt:2: wait: argument 1 'soon' is not a number"},
      {"not whole", "frames 1.5\n", "script.txt:1: frames: argument 1 '1.5' is not a whole number"},
      {"negative wait", "wait -1\n", "script.txt:1: wait: cannot wait a negative time (-1 s)"},
      {"not finite", "press nan 3\n", "script.txt:1: press: argument 1 'nan' is not a number"},
      {"release while up", "release\n", "script.txt:1: release: the pointer is not down"},
      {"press twice", "press 1 1\npress 2 2\n", "script.txt:2: press: the pointer is already down (release it first)"},
      {"unknown scene", "load nowhere\n", "script.txt:1: load: no scene named 'nowhere' is registered"},
  };
  for (const BadScript& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Run(c.script));
    EXPECT_EQ(runner.error(), c.error);
    // A failed script does not undo what it did. After "press 1 1" and the refused second press
    // the pointer is still down, and it would leak into the next case.
    if (app.input().isDown()) app.input().Release();
  }
}

TEST_F(RunnerTest, WordsQuotesAndComments) {
  ASSERT_TRUE(Run("# a comment line\n"
                  "\n"
                  "   echo plain   words   # trailing comment\n"
                  "echo \"two  spaces\" \"say \\\"hi\\\"\" back\\slash\n"
                  "echo \"# not a comment\"\n"
                  "echo\r\n"));
  // Unquoted words are joined by one space, while quotes keep inner spaces and a # as they are. \"
  // is an escape inside quotes, but a backslash in a bare word stays. The last echo has no
  // arguments and prints an empty line, with the \r of its line ending dropped.
  EXPECT_EQ(out.str(), "plain words\ntwo  spaces say \"hi\" back\\slash\n# not a comment\n\n");
}

TEST_F(RunnerTest, WaitAndFramesStepTheSimulatedClockFrameByFrame) {
  // Time turns into whole frames, rounded up: 0.5 s is 30 frames, 0.001 s still takes one, and 0 s
  // takes none.
  ASSERT_TRUE(Run("wait 0.5\nframes 3\nwait 0.001\nwait 0\n"));
  EXPECT_EQ(frame(), 30u + 3u + 1u);
  EXPECT_NEAR(Time::timeAsDouble(), 34.0 / 60.0, 1e-9);
}

TEST_F(RunnerTest, ExpectLogPassesOnceTheLineIsThereAndStopsTheScriptOtherwise) {
  // The sandbox's sequence logs when its 1 s wait ends: on frame 60 at 1/60 s per frame.
  EXPECT_FALSE(Run("frames 59\nexpect-log \"sandbox: one second passed\"\necho not reached\n"));
  EXPECT_EQ(runner.error(),
            "script.txt:2: expect-log: no log line equals \"sandbox: one second passed\" (nothing was logged)");
  EXPECT_EQ(out.str(), "") << "nothing runs after a failed expectation";
  // The clock goes on from frame 59, so a single frame reaches the line. The text may be quoted or
  // bare, since the words are joined by spaces before comparing.
  EXPECT_TRUE(Run("frames 1\nexpect-log \"sandbox: one second passed\"\nexpect-log sandbox: one second passed\n"
                  "expect-no-log \"tapped Box\"\n"));
  // The match is on the whole line. Part of one fails, but the error quotes the line that contains
  // it.
  EXPECT_FALSE(Run("expect-log \"one second\""));
  EXPECT_EQ(runner.error(), "script.txt:1: expect-log: no log line equals \"one second\" "
                            "(one contains it: \"sandbox: one second passed\")");
  EXPECT_FALSE(Run("expect-no-log \"sandbox: one second passed\""));
}

TEST_F(RunnerTest, TapObjectHitsTheSandboxPropsThroughCameraAndRaycast) {
  ASSERT_TRUE(Run("tap-object Box\nexpect-log \"tapped Box\"\n"
                  "tap-object Ball\nexpect-log \"tapped Ball\"\n"
                  "tap 540 1850\nexpect-log \"tapped nothing\"\n"))
      << err.str();
  // Three taps of two frames each.
  EXPECT_EQ(frame(), 6u) << "a tap is a press frame and a release frame";
  EXPECT_EQ(app.log().Count("tapped Box"), 1) << "one tap, one raycast";
  EXPECT_FALSE(app.input().isDown());
}

TEST_F(RunnerTest, PressObjectHoldsUntilRelease) {
  ASSERT_TRUE(Run("press-object Ball\nframes 5\n")) << err.str();
  EXPECT_TRUE(app.input().isDown());
  EXPECT_EQ(app.log().Count("tapped Ball"), 1) << "only the frame the finger went down raycasts";
  // The pointer is still down from the script before. The frame after the move lets the scene run
  // with the pointer over Box before the release.
  ASSERT_TRUE(Run("move-object Box\nframes 1\nrelease\nframes 1\n")) << err.str();
  EXPECT_EQ(app.log().Count("tapped Box"), 0) << "moving onto an object is no tap";
}

TEST_F(RunnerTest, DragPressesMovesFrameByFrameAndReleasesAtTheEnd) {
  ASSERT_TRUE(Run("drag 100 200 400 800 0.5\n")) << err.str();
  EXPECT_EQ(frame(), 1u + 30u + 1u) << "a press frame, 30 move frames, a release frame";
  EXPECT_FALSE(app.input().isDown());
  EXPECT_EQ(Input::System().position(), Vec2(400, 800));
  // Still true because the release frame was the last one run; one more frame would clear it.
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Run("drag 1 2 3 4 -1\n"));
  EXPECT_EQ(runner.error(), "script.txt:1: drag: cannot drag for a negative time (-1 s)");
}

TEST_F(RunnerTest, ObjectCommandsNeedAnActiveObject) {
  EXPECT_FALSE(Run("tap-object Gift\n"));
  EXPECT_EQ(runner.error(), "script.txt:1: tap-object: no active object named 'Gift' (there is an inactive one)");
  EXPECT_FALSE(Run("press-object \"No Such Thing\"\n"));
  EXPECT_EQ(runner.error(), "script.txt:1: press-object: no active object named 'No Such Thing'");
  // Gift starts inactive and is switched on by the scene during the two seconds, so the same tap
  // that failed above now works.
  EXPECT_TRUE(Run("expect-no-object Gift\nexpect-object \"Main Camera\"\nwait 2\nexpect-object Gift\n"
                  "tap-object Gift\nexpect-log \"tapped Gift\"\n"))
      << err.str();
  EXPECT_FALSE(Run("expect-no-object Gift\n"));
  EXPECT_EQ(runner.error(), "script.txt:1: expect-no-object: an active object is named 'Gift'");
}

TEST_F(RunnerTest, TapObjectFailsClearlyWhenTheObjectCannotBeSeen) {
  // The objects are moved directly, with no frame run in between, so tap-object has to work from
  // their current transforms.
  app.engine().Find("Box")->transform().SetPosition({0, 0, -20});  // behind the camera
  app.engine().Find("Ball")->transform().SetPosition({40, 0, 0});  // far off to the right
  EXPECT_FALSE(Run("tap-object Box\n"));
  EXPECT_EQ(runner.error(), "script.txt:1: tap-object: 'Box' is behind the main camera");
  EXPECT_FALSE(Run("tap-object Ball\n"));
  EXPECT_NE(runner.error().find("'Ball' is off screen, at pixel ("), std::string::npos) << runner.error();
  // Has to come last: the two cases above need a working camera to tell "behind" from "off
  // screen".
  app.engine().Find("Main Camera")->SetActive(false);
  EXPECT_FALSE(Run("tap-object Spinner\n"));
  EXPECT_NE(runner.error().find("there is no active camera tagged MainCamera"), std::string::npos);
}

TEST_F(RunnerTest, DumpIsValidJsonWithEveryObject) {
  ASSERT_TRUE(Run("frames 3\ntap-object Box\ndump\n")) << err.str();
  const Json state = ParseDump(out.str());
  EXPECT_NE(out.str().find("\n  \"screen\": [1080, 1920],\n"), std::string::npos) << "short lists stay on one line";
  EXPECT_EQ(At(state, "scene").AsString(), "sandbox");
  // Three frames plus the two of the tap. The dump is taken right after the release frame, so the
  // pointer is up and also counts as just released.
  EXPECT_EQ(At(state, "frame").AsNumber(), 5);
  EXPECT_NEAR(At(state, "time").AsNumber(), 5.0 / 60.0, 1e-9);
  // The argument to AsBool or AsNumber is the answer for a missing value. It is chosen to differ
  // from the expected one, so an absent key cannot pass.
  EXPECT_EQ(At(state, "pointer", "down").AsBool(true), false);
  EXPECT_EQ(At(state, "pointer", "released").AsBool(), true);

  // These point into state, which lives to the end of the test.
  const Json* box = nullptr;
  const Json* gift = nullptr;
  std::vector<std::string> names;
  for (const Json& o : At(state, "objects").AsArray()) {
    names.push_back(At(o, "name").AsString());
    if (At(o, "name").AsString() == "Box") box = &o;
    if (At(o, "name").AsString() == "Gift") gift = &o;
  }
  // The exact list in order, with the inactive Gift included; an object added to the sandbox has
  // to be added here too.
  EXPECT_EQ(names, (std::vector<std::string>{"Main Camera", "Floor", "Box", "Ball", "Spinner", "Gift", "Sandbox"}));
  ASSERT_NE(box, nullptr);
  ASSERT_NE(gift, nullptr);
  // The nearest float to -1.2 is about -1.20000005 as a double, so exact equality holds only if
  // the dump writes "-1.2".
  EXPECT_EQ(At(*box, "position", 0).AsNumber(), -1.2) << "a float position dumps as its shortest decimal";
  EXPECT_EQ(At(*box, "tag").AsString(), "Untagged");
  EXPECT_EQ(At(*box, "layer").AsNumber(-1), 0);
  std::vector<std::string> components;
  for (const Json& c : At(*box, "components").AsArray()) components.push_back(c.AsString());
  EXPECT_EQ(components, (std::vector<std::string>{"Transform", "MeshFilter", "MeshRenderer", "BoxCollider"}));
  EXPECT_FALSE(At(*gift, "active").AsBool(true));

  const Json::Array& log = At(state, "log").AsArray();
  // ASSERT, because back() on an empty array is undefined.
  ASSERT_GT(log.size(), 0u);
  EXPECT_EQ(At(log.back(), "text").AsString(), "tapped Box");
}

TEST_F(RunnerTest, DumpOfOneObjectIncludesItsChildren) {
  GameObject& child = app.engine().CreateGameObject("Ribbon", &app.engine().Find("Spinner")->transform());
  child.tag = "Finish";
  ASSERT_TRUE(Run("dump Spinner\n")) << err.str();
  const Json spinner = ParseDump(out.str());
  EXPECT_EQ(At(spinner, "name").AsString(), "Spinner");
  ASSERT_EQ(At(spinner, "children").AsArray().size(), 1u);
  EXPECT_EQ(At(spinner, "children", 0, "name").AsString(), "Ribbon");
  EXPECT_EQ(At(spinner, "children", 0, "parent").AsString(), "Spinner");
  EXPECT_EQ(At(spinner, "children", 0, "tag").AsString(), "Finish");
  // Output is appended, so without this the parser would be given two dumps in a row.
  out.str("");
  ASSERT_TRUE(Run("dump Gift\n")) << "inactive objects can be dumped by name";
  // The parsed temporary lives until the end of this statement, long enough for the reference At
  // returns; keeping that reference for later would not work.
  EXPECT_FALSE(At(ParseDump(out.str()), "active").AsBool(true));
  EXPECT_FALSE(Run("dump Nothing\n"));
  EXPECT_EQ(runner.error(), "script.txt:1: dump: no object named 'Nothing'");
}

TEST_F(RunnerTest, TimescaleStopsGameTimeButNotFrames) {
  ASSERT_TRUE(Run("timescale 0\nwait 2\nexpect-no-log \"sandbox: one second passed\"\n"
                  "timescale 2\nwait 0.5\nexpect-log \"sandbox: one second passed\"\n"))
      << err.str();
  // Waits count unscaled time: 2 s and 0.5 s make 120 + 30 frames. Game time gets nothing from the
  // first 120 and 30/60 s times 2 from the rest, which is exactly the second the sequence waits
  // for.
  EXPECT_EQ(frame(), 150u);
  EXPECT_NEAR(Time::timeAsDouble(), 1.0, 1e-6);
}

TEST_F(RunnerTest, LoadStartsTheSceneAgain) {
  ASSERT_TRUE(Run("wait 2\nexpect-object Gift\nload sandbox\nexpect-no-object Gift\n")) << err.str();
  // The fixture's load is the first, the script's the second.
  EXPECT_EQ(app.engine().sceneLoadCount(), 2);
}

TEST_F(RunnerTest, LogAndPrefsPrintWhatHappened) {
  ASSERT_TRUE(Run("wait 1\nlog\n")) << err.str();
  EXPECT_EQ(out.str(), "[frame 60, 1 s, real 1 s] info: sandbox: one second passed\n");
  out.str("");
  ASSERT_TRUE(Run("prefs\n"));
  const Json prefs = ParseDump(out.str());
  EXPECT_EQ(At(prefs, "entries").type(), Json::Type::object) << "no entries is an empty object, not null";
  EXPECT_TRUE(At(prefs, "unsaved").isBool());
}

TEST(HeadlessApp, LongFramesAreNotClampedLikeSlowRealOnes) {
  HeadlessDesc desc = SandboxDesc();
  desc.frameTime = 0.5;
  HeadlessApp app(desc);
  ASSERT_TRUE(app.LoadScene("sandbox"));
  // RunFor returns the number of frames: 2 s at 0.5 s each is 4. Any clamp on the frame time would
  // leave the clock short of 2.0.
  EXPECT_EQ(app.RunFor(2), 4);
  EXPECT_DOUBLE_EQ(app.engine().time().time, 2.0);
  EXPECT_TRUE(app.log().Contains("sandbox: the gift appeared"));
}

TEST(HeadlessApp, StartsFromEmptyPreferences) {
  {
    // The inner block ends the first app before the second is built. PlayerPrefs is reached
    // through static calls, so both would otherwise meet in the same store.
    HeadlessApp first(SandboxDesc());
    PlayerPrefs::SetInt("levelSaveId", 7);
  }
  HeadlessApp second(SandboxDesc());
  EXPECT_FALSE(PlayerPrefs::HasKey("levelSaveId")) << "one run's progress must not leak into the next";
}

TEST_F(RunnerTest, GameCommandsAreAddedWithTheirUsage) {
  int total = 0;
  // The usage text also sets the argument count that is checked: "N [M]" accepts one or two. The
  // lambda holds total by reference, so the command may run only while this test body does.
  runner.AddCommand(
      "add", "N [M]",
      [&](CommandContext& c) {
        long long n = 0, m = 0;
        // Integer reports the bad value itself, so the command just returns and leaves total
        // alone.
        if (!c.Integer(0, n)) return;
        if (c.argCount() > 1 && !c.Integer(1, m)) return;
        // Tested before adding, so "add 99 2" (101) fails without changing total.
        if (n + m > 100) return c.Fail("too much");
        total += static_cast<int>(n + m);
      },
      "adds to the total");
  EXPECT_TRUE(runner.HasCommand("add"));
  EXPECT_TRUE(Run("add 2\nadd 3 4\n"));
  EXPECT_EQ(total, 9);
  EXPECT_FALSE(Run("add\n"));
  EXPECT_EQ(runner.error(), "script.txt:1: add: expects 1 to 2 arguments, got 0 (usage: add N [M])");
  EXPECT_FALSE(Run("add 99 2\n"));
  EXPECT_EQ(runner.error(), "script.txt:1: add: too much");

  // A game may replace a built-in command.
  runner.AddCommand("echo", "[TEXT...]", [](CommandContext& c) { c.out() << "<" << c.ArgsFrom(0) << ">\n"; });
  out.str("");
  EXPECT_TRUE(Run("echo a b\nhelp\n"));
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(out.str().rfind("<a b>\n", 0), 0u);
  EXPECT_NE(out.str().find("add N [M]"), std::string::npos);
  EXPECT_NE(out.str().find("adds to the total"), std::string::npos);
}

TEST_F(RunnerTest, MissingScriptFileIsAnError) {
  EXPECT_FALSE(runner.RunFile("/nonexistent/dir/script.txt"));
  // No line number here, since no line was read.
  EXPECT_EQ(runner.error(), "/nonexistent/dir/script.txt: cannot open the script");
}

// The sandbox tour must keep passing.
TEST_F(RunnerTest, SampleScriptPasses) {
  EXPECT_TRUE(runner.RunFile(egg::testing::ContentPath("scripts/sample.txt"))) << err.str();
  EXPECT_EQ(runner.error(), "");
}

}  // namespace
}  // namespace egg::headless
