// Tests of the analytics SDK: the facade and its process-wide backend, the recorder, and the
// JSON-lines file (its fields, escaping of names, appending across runs, lines that stay
// whole after a crash or a full disk, and write failures that warn once and go on).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scoped_env.h"

#include "platform/analytics/analytics.h"
#include "platform/desktop/json_lines_analytics_sdk.h"
#include "platform/recording/recording_analytics_sdk.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "support/temp_folder.h"
#include "support/log_lines.h"

namespace egg {
namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

// The file's lines without their LF; a last line without one is returned as well.
Lines SplitLines(const std::string& text) {
  // `start` moves to just past each LF, and the loop ends when it reaches the size, so a final LF
  // adds no empty line: "a\nb\n" and "a\nb" both give "a" and "b". Empty text gives no lines. Two
  // LFs in a row do give an empty line, which ParsedLines then reports because it is not JSON.
  Lines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    if (newline == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, newline - start));
    start = newline + 1;
  }
  return lines;
}

// Each line of the file parsed as JSON; a line that does not parse fails the test.
std::vector<Json> ParsedLines(const std::string& path) {
  // The function returns a value, so it cannot use ASSERT and reports with ADD_FAILURE and EXPECT
  // instead. A missing file gives an empty list, which is why callers assert the size before they
  // index.
  std::vector<Json> records;
  const std::optional<std::string> text = ReadFile(path);
  if (!text) {
    ADD_FAILURE() << "no file at " << path;
    return records;
  }
  EXPECT_TRUE(text->empty() || text->back() == '\n') << "the file does not end with a newline";
  for (const std::string& line : SplitLines(*text)) {
    JsonParseResult parsed = ParseJson(line);
    EXPECT_TRUE(parsed.ok) << parsed.error << " in line: " << line;
    EXPECT_TRUE(parsed.value.isObject()) << line;
    // A line that failed to parse is stored as well, so that record i still stands for line i of
    // the file.
    records.push_back(parsed.value);
  }
  return records;
}

// An absent key and a value that is not a string both give "(missing)", so a comparison fails with
// readable text instead of a null pointer being followed.
std::string Field(const Json& record, const char* key) {
  const Json* value = record.Find(key);
  return value != nullptr && value->isString() ? value->AsString() : "(missing)";
}

// 2024-05-01T12:34:56.789Z, then one millisecond later per reading.
struct SteppingClock {
  // Seconds since the Unix epoch. Each SteppingClock{} starts here again, so two SDK objects in
  // one test stamp the same times, and the fourth reading of any of them is .792.
  double next = 1714566896.789;
  double operator()() {
    const double now = next;
    next += 0.001;
    return now;
  }
};

// Every test gets its own temporary folder and log, and an engine made with the SDK it uses.
class AnalyticsTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test writes to
  // paths built from an empty folder name.
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
  // Ends the engine while the log sink and the folder are still there.
  void TearDown() override { engine_.reset(); }

  std::string PathIn(const std::string& name) const { return folder_ / name; }

  // A new engine (the previous one ends first) whose analytics SDK is a T made of `args`.
  template <class T, class... Args>
  T& Use(Args&&... args) {
    // The local pointer ends with this function, so the returned reference lives on the share the
    // engine was given. It is good until the next Use or TearDown.
    auto sdk = std::make_shared<T>(std::forward<Args>(args)...);
    // Needed before make_unique: a plain assignment would build the new engine while the old one
    // is still alive and end the old one only afterwards.
    engine_.reset();
    engine_ = std::make_unique<Engine>(EngineDesc{.analytics = sdk});
    return *sdk;
  }
  JsonLinesAnalyticsSdk& InstallFile(const std::string& path) { return Use<JsonLinesAnalyticsSdk>(path, SteppingClock{}); }

  // Declared first and so destroyed last, after the engine and the SDK that write into it.
  test::TempFolder folder_{"egg-analytics"};
  RecordingLogSink log_;
  ScopedLogSink scopedLog_{log_};
  std::unique_ptr<Engine> engine_;
};

// ---- The facade and the recorder -------------------------------------------------------

TEST_F(AnalyticsTest, FacadePassesEveryCallInOrderToTheEnginesBackend) {
  auto& sdk = Use<RecordingAnalyticsSdk>();
  EXPECT_STREQ(Analytics::Sdk().BackendName(), "RecordingAnalyticsSdk");
  // The facade does not wait for Initialize: an event sent before it goes through in its place,
  // and the second Initialize is passed on as well rather than dropped.
  Analytics::NewProgressionEvent(ProgressionStatus::fail, "before initialise");
  Analytics::Initialize();
  Analytics::NewProgressionEvent(ProgressionStatus::start, "Game Launched");
  Analytics::NewProgressionEvent(ProgressionStatus::complete, "");
  Analytics::Initialize();
  // Status and name are joined by a space, so the event with the empty name reads "Complete " with
  // the space at its end.
  EXPECT_EQ(sdk.Summary(), (Lines{"Fail before initialise", "Initialize", "Start Game Launched", "Complete ",
                                  "Initialize"}));
  EXPECT_EQ(sdk.initializeCount(), 2);
  // Count matches status and name together. "Game Launched" was only started, so counting it as
  // complete gives 0.
  EXPECT_EQ(sdk.Count(ProgressionStatus::start, "Game Launched"), 1);
  EXPECT_EQ(sdk.Count(ProgressionStatus::complete, "Game Launched"), 0);
  EXPECT_EQ(sdk.Count(ProgressionStatus::complete, ""), 1);
  EXPECT_TRUE(log_.entries().empty()) << AllLines(log_);
}

// An engine with an SDK has run and ended before this one. The new engine must fall back to the
// null backend and not go on using the earlier one, which the test keeps alive so that it can look
// at its calls.
TEST_F(AnalyticsTest, AnEngineWithoutAnSdkSendsNowhere) {
  auto previous = std::make_shared<RecordingAnalyticsSdk>();
  { Engine withOne({.analytics = previous}); }
  engine_ = std::make_unique<Engine>();
  EXPECT_STREQ(Analytics::Sdk().BackendName(), "NullAnalyticsSdk");
  Analytics::Initialize();
  Analytics::NewProgressionEvent(ProgressionStatus::start, "nowhere");
  EXPECT_TRUE(previous->calls().empty());
  EXPECT_TRUE(log_.entries().empty()) << AllLines(log_);
}

// The test owns the recorder, so it outlasts the first engine and collects calls from both. The
// first engine sits in a block of its own because it has to end before `next` begins.
TEST_F(AnalyticsTest, TheSdkSpansSceneLoadsAndStampsGameTime) {
  auto sdk = std::make_shared<RecordingAnalyticsSdk>();
  {
    Engine engine({.analytics = sdk});
    Analytics::Initialize();  // before the first frame: time 0
    engine.RegisterScene("game", [] {});
    engine.LoadSceneImmediate("game");
    // Four frames of 0.25 s, which add up exactly in binary.
    engine.RunFor(1.0, 0.25);
    Analytics::NewProgressionEvent(ProgressionStatus::start, "first engine");
    // A scene load does not set the clock back: two more frames bring the next call to 1.5 s. A
    // new engine does start at 0 again, as the last call shows.
    engine.LoadScene("game");
    engine.RunFor(0.5, 0.25);
    Analytics::NewProgressionEvent(ProgressionStatus::complete, "after a reload");
  }
  Engine next({.analytics = sdk});
  Analytics::NewProgressionEvent(ProgressionStatus::fail, "second engine");

  // The lines below index four calls, so a shorter list has to stop the test here.
  ASSERT_EQ(sdk->Summary(),
            (Lines{"Initialize", "Start first engine", "Complete after a reload", "Fail second engine"}));
  EXPECT_EQ(sdk->calls()[0].time, 0);
  EXPECT_DOUBLE_EQ(sdk->calls()[1].time, 1.0);
  EXPECT_DOUBLE_EQ(sdk->calls()[2].time, 1.5);
  EXPECT_EQ(sdk->calls()[3].time, 0);
}

// These words also go into the "status" field of the JSON lines, so changing one changes the
// format of the file.
TEST(ProgressionStatusTest, NamesAreTheSdkWords) {
  EXPECT_STREQ(ProgressionStatusName(ProgressionStatus::start), "Start");
  EXPECT_STREQ(ProgressionStatusName(ProgressionStatus::complete), "Complete");
  EXPECT_STREQ(ProgressionStatusName(ProgressionStatus::fail), "Fail");
}

// ---- The JSON-lines file ---------------------------------------------------------------

TEST_F(AnalyticsTest, FileHasOneJsonObjectPerCallWithItsFields) {
  // The folder and its parents do not exist yet.
  const std::string path = PathIn("data/egg-boutique/analytics.jsonl");
  JsonLinesAnalyticsSdk& sdk = InstallFile(path);
  Analytics::Initialize();
  Analytics::NewProgressionEvent(ProgressionStatus::start, "Game Launched");
  Analytics::NewProgressionEvent(ProgressionStatus::complete, "level 2");
  Analytics::NewProgressionEvent(ProgressionStatus::fail, "level 3");

  // The whole line is compared, which fixes the order of the fields and the absence of spaces. It
  // is the second line, so its stamp is one millisecond after the clock's start.
  EXPECT_EQ(SplitLines(ReadFile(path).value_or("")).at(1),
            R"({"time":"2024-05-01T12:34:56.790Z","event":"progression","status":"Start","name":"Game Launched"})");
  const std::vector<Json> records = ParsedLines(path);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(Field(records[0], "time"), "2024-05-01T12:34:56.789Z");
  EXPECT_EQ(Field(records[0], "event"), "initialize");
  // An initialize record leaves these two keys out altogether; it does not hold them with empty
  // strings.
  EXPECT_EQ(records[0].Find("status"), nullptr);
  EXPECT_EQ(records[0].Find("name"), nullptr);
  const char* statuses[] = {"Start", "Complete", "Fail"};
  const char* names[] = {"Game Launched", "level 2", "level 3"};
  for (int i = 0; i < 3; ++i) {
    // Record 0 is the initialize line, so the events begin at 1.
    const Json& record = records[static_cast<std::size_t>(i) + 1];
    EXPECT_EQ(Field(record, "event"), "progression");
    EXPECT_EQ(Field(record, "status"), statuses[i]);
    EXPECT_EQ(Field(record, "name"), names[i]);
  }
  // Four lines and a stamp of .792 mean that the clock is read exactly once per line; a second
  // reading would push the later stamps on.
  EXPECT_EQ(Field(records[3], "time"), "2024-05-01T12:34:56.792Z");
  EXPECT_EQ(sdk.writtenLineCount(), 4);
  EXPECT_EQ(sdk.droppedLineCount(), 0);
  EXPECT_TRUE(log_.entries().empty()) << AllLines(log_);
}

TEST_F(AnalyticsTest, TheSystemClockStampsTheCurrentUtcTime) {
  const std::string path = PathIn("analytics.jsonl");
  // Made without a clock, so the SDK falls back to the system's.
  Use<JsonLinesAnalyticsSdk>(path);
  Analytics::Initialize();
  const std::vector<Json> records = ParsedLines(path);
  ASSERT_EQ(records.size(), 1u);
  const std::string time = Field(records[0], "time");
  // Only the shape: the wall clock is not the test's to know.
  ASSERT_EQ(time.size(), 24u) << time;
  EXPECT_EQ(time.substr(0, 2), "20") << time;
  // The date "2024-05-01" takes ten characters, so the T stands at index 10 of the 24.
  EXPECT_EQ(time[10], 'T') << time;
  EXPECT_EQ(time.back(), 'Z') << time;
}

TEST_F(AnalyticsTest, LaterRunsAppendAndLeaveEarlierLinesAsTheyWere) {
  const std::string path = PathIn("analytics.jsonl");
  {
    // Used directly, without an engine or the facade. The block ends this object before the second
    // run opens the same file.
    JsonLinesAnalyticsSdk firstRun(path, SteppingClock{});
    firstRun.Initialize();
    firstRun.NewProgressionEvent(ProgressionStatus::start, "Game Launched");
  }
  const std::string afterFirstRun = ReadFile(path).value_or("");
  JsonLinesAnalyticsSdk secondRun(path, SteppingClock{});
  secondRun.Initialize();
  secondRun.NewProgressionEvent(ProgressionStatus::start, "Game Launched");

  const std::string all = ReadFile(path).value_or("");
  // The first run's bytes must stand unchanged at the start of the file, so the second run may
  // only add behind them.
  EXPECT_EQ(all.substr(0, afterFirstRun.size()), afterFirstRun);
  const std::vector<Json> records = ParsedLines(path);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(Field(records[2], "event"), "initialize");
  EXPECT_EQ(Field(records[3], "name"), "Game Launched");
}

TEST_F(AnalyticsTest, NamesAreStoredAsDataWhateverTheyHoldInside) {
  const std::string path = PathIn("analytics.jsonl");
  // Text that would break a line if it were written raw: quotes, line ends, backslashes and
  // control bytes. The name with the NUL is built with an explicit length, since a plain C string
  // would end at the NUL. The one before last would close its own string and start a second
  // record.
  const std::vector<std::string> names = {
      "",
      "say \"hi\"",
      "two\nlines\r\nand a tab\t",
      "back\\slash \\n not a newline",
      std::string("nul \0 and \x01 \x1f control", sizeof "nul \0 and \x01 \x1f control" - 1),
      "\"}\n{\"event\":\"progression\",\"status\":\"Complete\",\"name\":\"forged",
      "Ünïcødé egg \xF0\x9F\xA5\x9A",
  };
  JsonLinesAnalyticsSdk sdk(path, SteppingClock{});
  for (const std::string& name : names) sdk.NewProgressionEvent(ProgressionStatus::complete, name);

  const std::vector<Json> records = ParsedLines(path);
  ASSERT_EQ(records.size(), names.size()) << "a name broke its line in two";
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Each name must come back byte for byte after parsing, so the escaping loses nothing.
    EXPECT_EQ(Field(records[i], "name"), names[i]);
    EXPECT_EQ(Field(records[i], "status"), "Complete");
    // The four are time, event, status and name.
    EXPECT_EQ(records[i].AsObject().size(), 4u) << "extra fields in line " << i;
  }
  EXPECT_TRUE(log_.entries().empty()) << AllLines(log_);
}

TEST_F(AnalyticsTest, BytesThatAreNotUtf8AreWrittenAsReplacementCharacters) {
  // The UTF-8 bytes of U+FFFD, the replacement character.
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* label;
    std::string name;
    std::string stored;
  };
  // Each byte of a malformed sequence is replaced on its own, so the number of replacements equals
  // the number of bad bytes: E2 82 cut short by a "z" gives two, and the four bytes of the value
  // beyond U+10FFFF give four. The valid characters around them stay.
  const Case cases[] = {
      {"stray byte", "a\xFFz", "a" + fffd + "z"},
      {"sequence cut short at the end", "abc\xC3", "abc" + fffd},
      {"sequence cut short by ASCII", "\xE2\x82z", fffd + fffd + "z"},
      {"overlong slash", "\xC0\xAF", fffd + fffd},
      {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
  };
  const std::string path = PathIn("analytics.jsonl");
  JsonLinesAnalyticsSdk sdk(path, SteppingClock{});
  for (const Case& c : cases) sdk.NewProgressionEvent(ProgressionStatus::fail, c.name);

  const std::vector<Json> records = ParsedLines(path);
  ASSERT_EQ(records.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].label);
    EXPECT_EQ(Field(records[i], "name"), cases[i].stored);
  }
  // One warning for each bad name, unlike failed writes, which warn once for a whole run of
  // failures. The event is written all the same.
  EXPECT_EQ(WarningCount(log_), static_cast<int>(std::size(cases))) << AllLines(log_);
  EXPECT_TRUE(log_.ContainsFragment("is not valid UTF-8")) << AllLines(log_);
}

TEST_F(AnalyticsTest, ALineLeftUnfinishedByACrashDoesNotSwallowTheNextOne) {
  const std::string path = PathIn("analytics.jsonl");
  const std::string earlier = R"({"time":"2024-05-01T00:00:00.000Z","event":"initialize"})";
  // The second line has no LF. An SDK that simply appended would join its record to this fragment
  // and lose both, so it has to end the broken line first.
  WriteFile(path, earlier + "\n{\"time\":\"2024-05-01T00:0");
  JsonLinesAnalyticsSdk sdk(path, SteppingClock{});
  sdk.NewProgressionEvent(ProgressionStatus::start, "Game Launched");

  // SplitLines and not ParsedLines, because the middle line is not valid JSON.
  const Lines lines = SplitLines(ReadFile(path).value_or(""));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], earlier);
  EXPECT_EQ(lines[1], "{\"time\":\"2024-05-01T00:0");  // the damage stays as evidence
  JsonParseResult parsed = ParseJson(lines[2]);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(Field(parsed.value, "name"), "Game Launched");
}

TEST_F(AnalyticsTest, AnUnwritablePlaceGivesOneWarningAndTheGameGoesOn) {
  for (const test::UnusablePlace& c : test::UnusablePlaces(folder_, "analytics.jsonl")) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    // A new SDK for every place, so that the counters and the memory of having warned start
    // afresh.
    JsonLinesAnalyticsSdk& sdk = InstallFile(c.path);
    Analytics::Initialize();
    Analytics::NewProgressionEvent(ProgressionStatus::start, "Game Launched");
    Analytics::NewProgressionEvent(ProgressionStatus::fail, "level 1");
    EXPECT_EQ(WarningCount(log_), 1) << AllLines(log_);
    // With one warning counted above, a total of one means that nothing was logged at any other
    // level either.
    EXPECT_EQ(log_.entries().size(), 1u) << AllLines(log_);
    EXPECT_TRUE(log_.ContainsFragment("Analytics: cannot write " + JsonQuote(c.path) + ": ")) << AllLines(log_);
    EXPECT_EQ(sdk.writtenLineCount(), 0);
    EXPECT_EQ(sdk.droppedLineCount(), 3);
  }
  // Whatever stood in the way must still be there: the SDK may not delete or replace it to make
  // room for its file.
  EXPECT_EQ(ReadFile(PathIn("plain-file")), "x");
  EXPECT_TRUE(fs::is_directory(PathIn("squatter/analytics.jsonl")));
}

TEST_F(AnalyticsTest, AfterAWriteSucceedsAgainTheNextFailureWarnsAgain) {
  const std::string path = PathIn("analytics.jsonl");
  ASSERT_TRUE(fs::create_directory(path));  // in the way
  // The directory at the path makes both calls below fail, and only the first of them warns.
  JsonLinesAnalyticsSdk& sdk = InstallFile(path);
  Analytics::Initialize();
  Analytics::NewProgressionEvent(ProgressionStatus::start, "dropped");
  EXPECT_EQ(WarningCount(log_), 1) << AllLines(log_);

  // Removing the empty directory clears the way. Nothing tells the SDK, so it must try the path
  // again with the next event.
  fs::remove(path);
  log_.Clear();
  Analytics::NewProgressionEvent(ProgressionStatus::start, "written");
  // The two are Initialize and the event named "dropped". The message is not a warning, as the
  // count below shows.
  EXPECT_TRUE(log_.Contains("Analytics: " + JsonQuote(path) + " can be written again; 2 event(s) were dropped before"))
      << AllLines(log_);
  EXPECT_EQ(WarningCount(log_), 0) << AllLines(log_);

  // Taken away while the SDK is still in use. On POSIX a handle kept open would go on writing into
  // the deleted file without an error, so a warning here means that the SDK goes by the path.
  fs::remove(path);
  ASSERT_TRUE(fs::create_directory(path));
  log_.Clear();
  Analytics::NewProgressionEvent(ProgressionStatus::fail, "dropped again");
  EXPECT_EQ(WarningCount(log_), 1) << AllLines(log_);
  EXPECT_EQ(sdk.writtenLineCount(), 1);
  // Two before the recovery and one after it: the total is not set back when writing works again.
  EXPECT_EQ(sdk.droppedLineCount(), 3);
}

#ifndef __EMSCRIPTEN__
// A disk that fills up half-way through a line, simulated with a file size limit (which
// binds root too; the web build has no such limit).
TEST_F(AnalyticsTest, ALineCutByAFullDiskIsTakenBackOff) {
  const std::string path = PathIn("analytics.jsonl");
  JsonLinesAnalyticsSdk sdk(path, SteppingClock{});
  sdk.Initialize();
  const std::string before = ReadFile(path).value_or("");
  ASSERT_FALSE(before.empty());

  rlimit oldLimit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  rlimit small = oldLimit;
  // Only the soft limit is lowered, so the process can raise it again without special rights. The
  // next line is much longer than 20 bytes, so its first part fits and the rest fails.
  small.rlim_cur = before.size() + 20;  // room for a part of the next line only
  // Going over the limit raises SIGXFSZ, whose default action ends the process. Once it is
  // ignored, the write returns an error instead, so this has to come before setrlimit.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  sdk.NewProgressionEvent(ProgressionStatus::start, "Game Launched");
  // The limit binds the whole process, so it is lifted right after the one call and before the
  // checks print or write anything.
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(WarningCount(log_), 1) << AllLines(log_);
  EXPECT_TRUE(log_.ContainsFragment("cannot be written")) << AllLines(log_);
  // The part that did fit must be gone again, so the file ends with the last whole line.
  EXPECT_EQ(ReadFile(path), before);
  sdk.NewProgressionEvent(ProgressionStatus::start, "Game Launched");
  // The initialize line and the event just sent; the one that was cut is dropped and not sent
  // again.
  EXPECT_EQ(ParsedLines(path).size(), 2u);
}
#endif

// ---- Time stamps and the file's place --------------------------------------------------

TEST(FormatUtcTimestampTest, WritesIso8601UtcWithMilliseconds) {
  struct Case {
    double seconds;
    const char* expected;
  };
  // The results keep one fixed width. Milliseconds are rounded before the time is split into
  // fields, so 59.9996 s becomes 60.000 s and shows as one minute. Values outside the years 1970
  // to 9999 are held at the ends, and NaN counts as 0.
  const Case cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {1714566896.789, "2024-05-01T12:34:56.789Z"},
      {951782400, "2000-02-29T00:00:00.000Z"},        // a leap day of a century year
      {4107542399, "2100-02-28T23:59:59.000Z"},       // 2100 has no leap day
      {59.9996, "1970-01-01T00:01:00.000Z"},          // rounding carries into the minute
      {-5, "1970-01-01T00:00:00.000Z"},               // before the epoch: clamped
      {std::nan(""), "1970-01-01T00:00:00.000Z"},
      {1e300, "9999-12-31T23:59:59.999Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatUtcTimestamp(c.seconds), c.expected) << c.seconds;
  }
}

using test::ScopedEnv;

TEST_F(AnalyticsTest, DefaultPathIsInTheGamesDataFolder) {
  struct Case {
    const char* dataHome;
    const char* home;
    const char* expected;
  };
  // XDG_DATA_HOME comes first, but only as an absolute path: the relative value in the second case
  // is passed over for HOME. A slash at the end of either variable is not doubled. With neither
  // set, the path starts from the current folder.
  const Case cases[] = {
      {"/data/", "/home/ann", "/data/egg-boutique/analytics.jsonl"},
      {"relative/data", "/home/ann/", "/home/ann/.local/share/egg-boutique/analytics.jsonl"},
      {nullptr, "/home/ann", "/home/ann/.local/share/egg-boutique/analytics.jsonl"},
      {nullptr, nullptr, "./egg-boutique/analytics.jsonl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.dataHome ? c.dataHome : "(unset)") +
                 " HOME=" + (c.home ? c.home : "(unset)"));
    // A null value stands for an unset variable. Both settings last for one turn of the loop.
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedEnv home("HOME", c.home);
    log_.Clear();
    EXPECT_EQ(DefaultAnalyticsPath(), c.expected);
    // Only the case without HOME leaves a log entry; the relative XDG_DATA_HOME is passed over
    // silently.
    EXPECT_EQ(log_.entries().size(), c.home == nullptr ? 1u : 0u) << AllLines(log_);
  }
  // The log is cleared in every turn, so this looks at the last case, the one that does log, and
  // says that its entry is not a warning.
  EXPECT_EQ(WarningCount(log_), 0);
}

}  // namespace
}  // namespace egg
