// The desktop build: the mouse as the finger (window coordinates to Screen pixels, and the
// samples the engine's input sees), and the egg-boutique executable itself run as a player
// would: the window under a display (only where DISPLAY is set, e.g. under xvfb-run), the
// headless fallback without one, and its refusals of bad options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if !defined(__EMSCRIPTEN__)
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/input/input.h"
#include "support/png_reader.h"
#include "platform/scene/engine.h"

#if EGG_DESKTOP
#include "platform/glfw/glfw_input_backend.h"
#include "platform/glfw/glfw_window.h"
#endif

namespace egg {
namespace {

#if EGG_DESKTOP

struct MappingCase {
  const char* name;
  double x, y;  // cursor, window coordinates from the top-left
  WindowSize window, framebuffer;
  Vec2 expected;  // framebuffer pixels from the bottom-left
};

class PointerMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(PointerMappingTest, CursorLandsOnTheFramebufferPixelUnderIt) {
  const MappingCase& c = GetParam();
  const Vec2 p = WindowToFramebufferPixels(c.x, c.y, c.window, c.framebuffer);
  EXPECT_FLOAT_EQ(p.x, c.expected.x);
  EXPECT_FLOAT_EQ(p.y, c.expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerMappingTest,
    ::testing::Values(MappingCase{"TopLeftIsTheTopRow", 0, 0, {540, 960}, {540, 960}, {0, 960}},
                      MappingCase{"BottomRightIsTheLastColumnOfRowZero", 540, 960, {540, 960}, {540, 960}, {540, 0}},
                      MappingCase{"HiDpiDoublesBothAxes", 100, 200, {540, 960}, {1080, 1920}, {200, 1520}},
                      MappingCase{"UnevenScaleKeepsEachAxis", 270, 240, {540, 960}, {810, 1920}, {405, 1440}},
                      MappingCase{"OutsideTheWindowStaysOutside", -10, 1000, {540, 960}, {540, 960}, {-10, -40}},
                      MappingCase{"MinimisedWindowIsNotDividedByZero", 5, 7, {0, 0}, {0, 0}, {5, -7}}),
    [](const auto& test) { return std::string(test.param.name); });

// The backend fed by hand, behind the engine's real input system.
class MouseFingerTest : public ::testing::Test {
 protected:
  void Frame() { engine.Frame(1.0 / 60.0); }

  std::shared_ptr<GlfwInputBackend> backend = std::make_shared<GlfwInputBackend>();
  GlfwInputBackend* mouse = backend.get();
  Engine engine{{.input = backend}};
};

TEST_F(MouseFingerTest, PressDragReleaseReachTheGameFrameByFrame) {
  mouse->OnLeftButton(true, {100, 200});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), Vec3(100, 200, 0));

  // Many moves between two frames: the game sees where the finger ended up.
  mouse->OnCursorMoved({110, 205});
  mouse->OnCursorMoved({130, 215});
  Frame();
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), Vec3(130, 215, 0));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::moved);

  mouse->OnLeftButton(false, {140, 220});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::mousePosition(), Vec3(140, 220, 0));
  Frame();
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(MouseFingerTest, AClickBetweenTwoFramesIsStillATap) {
  mouse->OnLeftButton(true, {50, 60});
  mouse->OnLeftButton(false, {50, 60});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(MouseFingerTest, HoveringMovesThePointerWithoutPressing) {
  mouse->OnCursorMoved({300, 400});
  Frame();
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), Vec3(300, 400, 0));
}

TEST_F(MouseFingerTest, LosingTheFocusLiftsAHeldFinger) {
  mouse->OnLeftButton(true, {10, 20});
  Frame();
  mouse->OnFocusLost();
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The release the window may still deliver later changes nothing.
  mouse->OnLeftButton(false, {10, 20});
  Frame();
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(MouseFingerTest, ARepeatedPressOnlyMovesThePointer) {
  mouse->OnLeftButton(true, {10, 20});
  Frame();
  mouse->OnLeftButton(true, {30, 40});
  Frame();
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), Vec3(30, 40, 0));
}

#endif  // EGG_DESKTOP

#if !defined(__EMSCRIPTEN__)

// The executable next to this test binary: <build>/tests/app_tests -> <build>/app/egg-boutique.
std::string AppPath() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "";
  return (self.parent_path().parent_path() / "app" / "egg-boutique").string();
}

struct AppRun {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out, err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the app (or the copy at `program`) with `args`; `env` sets (value) or removes (nullptr)
// variables for it alone.
AppRun RunApp(const std::vector<std::string>& args,
           std::initializer_list<std::pair<const char*, const char*>> env, const std::filesystem::path& folder,
           const std::string& program = AppPath()) {
  AppRun run;
  const std::string& app = program;
  const std::string outPath = (folder / "stdout.txt").string();
  const std::string errPath = (folder / "stderr.txt").string();
  std::vector<std::pair<std::string, std::string>> setVars;
  std::vector<std::string> unsetVars;
  for (const auto& [name, value] : env) {
    if (value != nullptr) {
      setVars.emplace_back(name, value);
    } else {
      unsetVars.emplace_back(name);
    }
  }
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    for (const auto& [name, value] : setVars) setenv(name.c_str(), value.c_str(), 1);
    for (const auto& name : unsetVars) unsetenv(name.c_str());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(app.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(app.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = ReadAll(outPath);
  run.err = ReadAll(errPath);
  return run;
}

class AppProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(AppPath())) {
      FAIL() << "egg-boutique is not built at " << AppPath() << "; build the whole project";
    }
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("egg-desktop-" + std::to_string(getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(AppProcessTest, TheBotSaysOnceWithPathAndReasonWhenProgressCannotBeSavedAndFails) {
  // A folder that cannot be made: its parent is a plain file (root can write anywhere else).
  const std::string blocker = (folder / "blocker").string();
  std::ofstream(blocker) << "not a folder";
  const std::string prefs = blocker + "/preferences.txt";
  const AppRun run = RunApp({"--headless", "--prefs", prefs, "--autoplay", "2"}, {}, folder);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("autoplay: 2 levels"), std::string::npos) << "the levels were still played";
  size_t warnings = 0;
  for (size_t at = run.err.find("warning: prefs: could not save"); at != std::string::npos;
       at = run.err.find("warning: prefs: could not save", at + 1)) {
    ++warnings;
  }
  EXPECT_EQ(warnings, 1u) << run.err;
  EXPECT_NE(run.err.find(prefs), std::string::npos) << "the path: " << run.err;
  EXPECT_NE(run.err.find("Not a directory"), std::string::npos) << "the reason: " << run.err;
}

TEST_F(AppProcessTest, WithoutADisplayTheBotPlaysHeadlessAfterOneLine) {
  const std::string data = (folder / "data").string();
  const AppRun run = RunApp({"--fresh", "--fallback-levels", "1"},
                         {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"XDG_DATA_HOME", data.c_str()}}, folder);
  EXPECT_EQ(run.status, 0) << run.err;
#if EGG_DESKTOP
  EXPECT_EQ(run.err, "No display found: playing headless instead (the bot plays 1 level).\n");
#else
  EXPECT_EQ(run.err, "This build has no window: playing headless instead (the bot plays 1 level).\n");
#endif
  EXPECT_NE(run.out.find("level   1"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("autoplay: 1 levels"), std::string::npos) << run.out;
  // Fresh preferences: nothing was written to the data folder.
  EXPECT_FALSE(std::filesystem::exists(data));
}

TEST_F(AppProcessTest, AskingForTheWindowWithoutADisplayFailsInsteadOfPlayingHeadless) {
  const AppRun run = RunApp({"--window", "300x500", "--fresh"}, {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}},
                            folder);
  EXPECT_EQ(run.status, 1);
#if EGG_DESKTOP
  EXPECT_EQ(run.err, "egg-boutique: --window: no display found to open the window on\n");
#else
  EXPECT_NE(run.err.find("--window: this build has no window"), std::string::npos) << run.err;
#endif
  EXPECT_EQ(run.out, "");
}

struct BadOptionCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // part of the one error line
};

class AppBadOptionTest : public AppProcessTest, public ::testing::WithParamInterface<BadOptionCase> {};

TEST_P(AppBadOptionTest, IsRefusedWithStatusTwoBeforeAnythingOpens) {
  const AppRun run = RunApp(GetParam().args, {}, folder);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("first frame shown"), std::string::npos);
  EXPECT_EQ(run.err.find("playing headless"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppBadOptionTest,
    ::testing::Values(
        BadOptionCase{"WindowSizeWithoutHeight", {"--window", "540"}, "--window must be WIDTHxHEIGHT"},
        BadOptionCase{"WindowSizeZero", {"--window", "0x960"}, "--window must be WIDTHxHEIGHT"},
        BadOptionCase{"WindowSizeMissing", {"--window"}, "--window needs a size"},
        BadOptionCase{"QuitAfterZero", {"--quit-after", "0"}, "--quit-after must be a number of seconds above 0"},
        BadOptionCase{"QuitAfterText", {"--quit-after=soon"}, "not 'soon'"},
        BadOptionCase{"ScreenshotWithoutFile", {"--screenshot"}, "--screenshot needs a file name"},
        BadOptionCase{"FallbackLevelsZero", {"--fallback-levels", "0"}, "--fallback-levels needs a number"},
        BadOptionCase{"HeadlessAndWindow", {"--headless", "--window", "540x960"},
                      "--headless runs headless and --window is for the window"},
        BadOptionCase{"BotAndScreenshot", {"--autoplay", "1", "--screenshot", "a.png"},
                      "--autoplay runs headless and --screenshot is for the window"}),
    [](const auto& test) { return std::string(test.param.name); });

// The executable copied alone into an empty folder: it plays from the content folder beside
// it, from the one --content or EGG_BOUTIQUE_CONTENT names, and without one says so once.
TEST_F(AppProcessTest, ACopyAloneFindsItsContentAtRunTimeOrSaysWhereItLooked) {
  namespace fs = std::filesystem;
  const fs::path alone = folder / "alone";
  const fs::path program = alone / "egg-boutique";
  const fs::path elsewhere = folder / "elsewhere";
  fs::create_directories(alone);
  fs::copy_file(AppPath(), program);
  fs::copy(fs::path(AppPath()).parent_path() / "content", alone / "content");
  const std::initializer_list<std::pair<const char*, const char*>> noNamedContent{{"EGG_BOUTIQUE_CONTENT", nullptr}};

  const AppRun beside = RunApp({"--headless", "--fresh", "--autoplay", "3"}, noNamedContent, folder, program.string());
  EXPECT_EQ(beside.status, 0) << beside.err;
  EXPECT_NE(beside.out.find("autoplay: 3 levels"), std::string::npos) << beside.out;

  fs::rename(alone / "content", elsewhere);
  const std::string what =
      ": put the game's content folder (levels.json, ads.json) beside the executable as content/ or install it in "
      "share/egg-boutique/, or name the folder with --content DIR or EGG_BOUTIQUE_CONTENT\n";
  const AppRun none = RunApp({"--headless", "--fresh", "--autoplay", "3"}, noNamedContent, folder, program.string());
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "egg-boutique: no level catalogue at " + (alone / "content/levels.json").string() + " or " +
                          (folder / "share/egg-boutique/levels.json").string() + what);
  EXPECT_EQ(none.out, "");

  const AppRun option = RunApp({"--headless", "--fresh", "--autoplay", "1", "--content", elsewhere.string()},
                               noNamedContent, folder, program.string());
  EXPECT_EQ(option.status, 0) << option.err;
  EXPECT_NE(option.out.find("autoplay: 1 levels"), std::string::npos) << option.out;
  const AppRun environment = RunApp({"--headless", "--fresh", "--autoplay", "1"},
                                    {{"EGG_BOUTIQUE_CONTENT", elsewhere.c_str()}}, folder, program.string());
  EXPECT_EQ(environment.status, 0) << environment.err;

  // A named folder is the one place looked at, also when a good one is beside the program.
  fs::copy(elsewhere, alone / "content");
  fs::remove(elsewhere / "ads.json");
  const AppRun noAds = RunApp({"--headless", "--fresh", "--autoplay", "1", "--content", elsewhere.string()},
                              noNamedContent, folder, program.string());
  EXPECT_EQ(noAds.status, 1);
  EXPECT_EQ(noAds.err, "egg-boutique: no ad settings at " + (elsewhere / "ads.json").string() + what);
}

#if EGG_DESKTOP

// Under a real (or virtual) display only: `xvfb-run -a -s "-screen 0 1280x2048x24" ctest`.
class WindowRunTest : public AppProcessTest {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no DISPLAY: run under xvfb-run to open the window";
    AppProcessTest::SetUp();
  }
};

TEST_F(WindowRunTest, TheGameShowsInTheWindowAndTheLastFrameIsSaved) {
  const std::string shot = (folder / "shot.png").string();
  const std::string data = (folder / "data").string();
  // The GL driver's own allocations at exit are not this game's to report.
  const AppRun run = RunApp({"--window", "270x480", "--quit-after", "1.5", "--screenshot", shot, "--fresh"},
                         {{"XDG_DATA_HOME", data.c_str()}, {"ASAN_OPTIONS", "detect_leaks=0"}}, folder);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("info: first frame shown after "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("first frame shown", run.err.find("first frame shown") + 1), std::string::npos);
  EXPECT_NE(run.err.find("framebuffer 270x480 pixels"), std::string::npos) << run.err;
  // Every level's reference picture was drawn, one a frame, within the window's first second,
  // which the loop reports once with its longest frame.
  const std::string pictures = "info: Reference pictures: ";
  const size_t picturesAt = run.err.find(pictures);
  ASSERT_NE(picturesAt, std::string::npos) << run.err;
  const int rendered = std::atoi(run.err.c_str() + picturesAt + pictures.size());
  EXPECT_GE(rendered, 1);
  EXPECT_NE(run.err.find("info: Desktop: longest frame in the first second after the first: "), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(" frames, reference pictures " + std::to_string(rendered) + " rendered)"), std::string::npos)
      << run.err;
  // The window, the renderer and the loop had nothing to complain about (the scene's own
  // lines are the scene tests' business).
  for (const char* prefix : {"warning: Window:", "warning: Desktop:", "warning: GL"}) {
    EXPECT_EQ(run.err.find(prefix), std::string::npos) << run.err;
  }

  // The picture is the window's framebuffer: its size, and the scene drawn into it.
  const test::DecodedPng png = test::ReadPngFile(shot);
  ASSERT_TRUE(png.ok) << "no PNG at " << shot;
  EXPECT_EQ(png.width, 270);
  EXPECT_EQ(png.height, 480);
  bool varied = false;
  const std::vector<uint8_t> corner = png.At(0, 0);
  for (int y = 0; y < png.height && !varied; y += 8) {
    for (int x = 0; x < png.width && !varied; x += 8) varied = png.At(x, y) != corner;
  }
  EXPECT_TRUE(varied) << "the frame is one flat colour: nothing was drawn";
}

// The bot plays in the window as headless, on frames of 1/60 s of play, and the window closes
// when it is done; a bot that cannot finish fails the run.
TEST_F(WindowRunTest, TheBotPlaysALevelInTheWindowAndClosesIt) {
  const AppRun run = RunApp({"--window", "180x320", "--fresh", "--autoplay", "1"}, {{"ASAN_OPTIONS", "detect_leaks=0"}},
                            folder);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("level   1  "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("autoplay: 1 levels, 100 coins earned"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("framebuffer 180x320 pixels"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("info: Desktop: window closed after "), std::string::npos) << run.err;
}

TEST_F(WindowRunTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
  const std::string shot = (folder / "no-such-folder" / "shot.png").string();
  const AppRun run = RunApp({"--window", "120x200", "--quit-after", "0.2", "--screenshot", shot, "--fresh"},
                         {{"ASAN_OPTIONS", "detect_leaks=0"}}, folder);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("warning: Desktop: no screenshot written to " + shot), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(shot));
}

#endif  // EGG_DESKTOP
#endif  // !__EMSCRIPTEN__

}  // namespace
}  // namespace egg
