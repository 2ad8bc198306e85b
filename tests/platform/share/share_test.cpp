// The share sheet (requests, the null, recording and desktop sheets), the cache folder the
// shared file goes to, and reading the screen back.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/camera/camera.h"
#include "platform/render/screen_capture.h"
#include "platform/scene/engine.h"
#include "platform/scene/transform.h"
#include "support/scoped_env.h"
#include "platform/share/cache_folder.h"
#include "platform/desktop/desktop_share_sheet.h"
#include "platform/recording/recording_share_sheet.h"
#include "platform/share/share_sheet.h"
#include "support/temp_folder.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace egg {
namespace {

// Drives share requests, the cache folder lookup and screen read-back, and checks the answers, log
// lines and bytes that come out. A request goes to the engine's sheet, so the share fixture
// replaces its whole engine to change sheets, and the callbacks' answers are gathered in order.
// The cache folder cases set the environment variables the lookup depends on. The read-back tests
// run without a renderer, where the cameras' clear colours decide the picture, and with a fake one
// whose faults can be switched on.
constexpr double kFrame = 1.0 / 60.0;

// The answers a request got, in order.
struct Answers {
  std::vector<std::pair<std::string, std::string>> got;
  ShareResultCallback Callback() {
    // The lambda holds a pointer to this object, so it must stay in place for as long as an answer
    // can still arrive.
    return [this](const std::string& result, const std::string& app) { got.emplace_back(result, app); };
  }
};

// Every test starts with an engine that has no sheet; Use gives it one.
class ShareTest : public ::testing::Test {
 protected:
  // A new engine (the previous one ends first) whose share sheet is a T.
  template <class T>
  T& Use() {
    auto sheet = std::make_shared<T>();
    // Plain assignment would build the new engine while the old one still lives, so the old one is
    // ended first.
    engine_.reset();
    engine_ = std::make_unique<Engine>(EngineDesc{.shareSheet = sheet});
    // The local share ends here; the reference stays good because the engine keeps the sheet
    // alive, until the next Use.
    return *sheet;
  }

  RecordingLogSink log;
  ScopedLogSink logScope{log};
  // Declared after the log members so that the engine ends first and anything it logs while ending
  // still reaches the sink.
  std::unique_ptr<Engine> engine_ = std::make_unique<Engine>();
};

// ---- Requests and the recording sheet ---------------------------------------------------

TEST_F(ShareTest, ARequestReachesTheEnginesSheetWithEverythingSet) {
  auto& sheet = Use<RecordingShareSheet>();
  Answers answers;
  ShareRequest()
      .AddFile("/tmp/a picture.png")
      .SetSubject("Look")
      .SetText("https://example.org/store")
      .SetCallback(answers.Callback())
      .Share();
  ASSERT_EQ(sheet.requests().size(), 1u);
  const ShareRequest& request = sheet.requests()[0].request;
  ASSERT_EQ(request.files().size(), 1u);
  EXPECT_EQ(request.files()[0].path, "/tmp/a picture.png");
  EXPECT_EQ(request.files()[0].mimeType, "");
  EXPECT_EQ(request.subject(), "Look");
  EXPECT_EQ(request.text(), "https://example.org/store");
  EXPECT_TRUE(answers.got.empty()) << "the recording sheet answers only when told";

  EXPECT_TRUE(sheet.Answer(0, "Completed", "com.example.chat"));
  EXPECT_EQ(answers.got, (std::vector<std::pair<std::string, std::string>>{{"Completed", "com.example.chat"}}));
}

TEST_F(ShareTest, TheRecordingSheetAnswersEachRequestOnce) {
  auto& sheet = Use<RecordingShareSheet>();
  Answers first, second;
  ShareRequest().AddFile("/a.png").SetCallback(first.Callback()).Share();
  ShareRequest().AddFile("/b.png").SetCallback(second.Callback()).Share();

  // The second request is answered first: answers are matched by index, not by order of sending.
  EXPECT_TRUE(sheet.Answer(1, "Cancelled", ""));
  EXPECT_FALSE(sheet.Answer(1, "Completed", "x"));
  EXPECT_TRUE(log.ContainsFragment("request 1 was answered already"));
  EXPECT_FALSE(sheet.Answer(2, "Completed", "x"));
  EXPECT_TRUE(log.ContainsFragment("no request 2 to answer"));

  sheet.AnswerAll("Completed", "mail");
  EXPECT_EQ(first.got, (std::vector<std::pair<std::string, std::string>>{{"Completed", "mail"}}));
  EXPECT_EQ(second.got, (std::vector<std::pair<std::string, std::string>>{{"Cancelled", ""}}));
}

TEST_F(ShareTest, ACallbackMayShareAgainWhileBeingAnswered) {
  auto& sheet = Use<RecordingShareSheet>();
  Answers again;
  ShareRequest()
      .AddFile("/a.png")
      .SetCallback([&](const std::string&, const std::string&) {
        // This adds to the sheet's list of requests while AnswerAll is still going through it. The
        // pass must neither lose its place nor answer the new request.
        ShareRequest().AddFile("/b.png").SetCallback(again.Callback()).Share();
      })
      .Share();
  sheet.AnswerAll("Completed", "");
  ASSERT_EQ(sheet.requests().size(), 2u);
  EXPECT_EQ(sheet.requests()[1].request.files()[0].path, "/b.png");
  EXPECT_TRUE(again.got.empty()) << "a request sent by a callback waits for the next answer";
}

TEST_F(ShareTest, WithoutASheetARequestIsLoggedAndNotShared) {
  Answers answers;
  ShareRequest().AddFile("/tmp/x.png").SetCallback(answers.Callback()).Share();
  // The callback is answered even without a sheet, before Share returns, so a caller waiting for
  // it does not hang.
  EXPECT_EQ(answers.got, (std::vector<std::pair<std::string, std::string>>{{"NotShared", ""}}));
  EXPECT_TRUE(log.Contains("Share: no share sheet on this device; \"/tmp/x.png\" not shared"));
}

// ---- The desktop sheet -------------------------------------------------------------------

class DesktopShareTest : public ShareTest {
 protected:
  // Members are set before the constructor body, so file already has its path. The temporary
  // stream closes at the end of the statement, which puts the content on disk before a test shares
  // it.
  DesktopShareTest() { std::ofstream(file) << "png"; }
  GameObject* Child(const GameObject& parent, const char* name) const {
    Transform* t = parent.transform().Find(name);
    return t != nullptr ? &t->gameObject() : nullptr;
  }

  test::TempFolder folder{"egg-share"};
  std::string file = folder / "shared img.png";
  // Order matters: Use replaces engine_, so the reference below may be bound only afterwards, and
  // file needs folder.
  DesktopShareSheet& sheet = Use<DesktopShareSheet>();
  Engine& engine = *engine_;
};

TEST_F(DesktopShareTest, ItReportsThePathInTheLogAndInAToastForThreeSeconds) {
  Answers answers;
  ShareRequest().AddFile(file).SetCallback(answers.Callback()).Share();
  EXPECT_EQ(answers.got, (std::vector<std::pair<std::string, std::string>>{{"Completed", "desktop"}}));
  EXPECT_TRUE(log.Contains("DesktopShareSheet: the picture is saved to \"" + file + "\""));

  GameObject* toast = sheet.toast().get();
  ASSERT_NE(toast, nullptr);
  const Canvas* canvas = toast->GetComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->renderMode, CanvasRenderMode::screenSpaceOverlay);
  EXPECT_EQ(canvas->sortingOrder, DesktopShareSheet::kToastSortingOrder);
  GameObject* panel = Child(*toast, "Panel");
  ASSERT_NE(panel, nullptr);
  const Image* background = panel->GetComponent<Image>();
  ASSERT_NE(background, nullptr);
  EXPECT_LT(background->color.r, 0.3f) << "a dark panel";
  EXPECT_FALSE(background->raycastTarget) << "the toast never takes a tap";
  GameObject* label = Child(*panel, "Label");
  ASSERT_NE(label, nullptr);
  ASSERT_NE(label->GetComponent<Text>(), nullptr);
  EXPECT_EQ(label->GetComponent<Text>()->text, "Saved to " + file);
  EXPECT_EQ(label->GetComponent<Text>()->color, Color::White());

  // Delayed destroys fall due on the first frame whose game time reaches 3 s.
  engine.RunFor(2.95, kFrame);
  // 2.95 s is 177 frames of 1/60 s and the further 0.1 s makes 183, on either side of the 180 that
  // add up to 3 s.
  EXPECT_TRUE(sheet.toast()) << "still up just before three seconds";
  engine.RunFor(0.1, kFrame);
  EXPECT_FALSE(sheet.toast());
}

TEST_F(DesktopShareTest, ASecondShareReplacesTheToast) {
  ShareRequest().AddFile(file).Share();
  // The Ref turns false once its object is destroyed, which the frame below gives the engine the
  // chance to do.
  Ref<GameObject> first = sheet.toast();
  ShareRequest().AddFile(file).Share();
  engine.Frame(kFrame);
  EXPECT_FALSE(first);
  EXPECT_TRUE(sheet.toast());
}

TEST_F(DesktopShareTest, AMissingFileIsNotShared) {
  Answers answers;
  ShareRequest().AddFile(folder / "nothing.png").SetCallback(answers.Callback()).Share();
  EXPECT_EQ(answers.got, (std::vector<std::pair<std::string, std::string>>{{"NotShared", ""}}));
  EXPECT_TRUE(log.ContainsFragment("is not a saved file; nothing shared"));
  EXPECT_FALSE(sheet.toast());
}

// ---- The cache folder --------------------------------------------------------------------

TEST(CacheFolderTest, FollowsTheXdgRules) {
  struct Case {
    const char* cacheHome;
    const char* home;
    const char* folder;
    bool inWorkingFolder;
  };
  // An absolute XDG_CACHE_HOME wins and loses its trailing slashes; a relative or empty one counts
  // as unset and HOME's .cache is used. A lone "/" must not give two slashes. With neither
  // variable usable the folder lies under the working folder, which the flag reports.
  const Case cases[] = {
      {"/var/cache/me", "/home/me", "/var/cache/me/egg-boutique", false},
      {"/var/cache/me//", "/home/me", "/var/cache/me/egg-boutique", false},
      {"relative/cache", "/home/me", "/home/me/.cache/egg-boutique", false},
      {nullptr, "/home/me/", "/home/me/.cache/egg-boutique", false},
      {"", "/home/me", "/home/me/.cache/egg-boutique", false},
      {"/", "/home/me", "/egg-boutique", false},
      {nullptr, nullptr, "./egg-boutique/cache", true},
      {nullptr, "", "./egg-boutique/cache", true},
  };
  for (const Case& c : cases) {
    test::ScopedEnv cacheHome("XDG_CACHE_HOME", c.cacheHome);
    test::ScopedEnv home("HOME", c.home);
    // Starts as the wrong answer, so the check below fails if CacheFolder leaves the flag
    // unwritten.
    bool inWorkingFolder = !c.inWorkingFolder;
    EXPECT_EQ(CacheFolder(&inWorkingFolder), c.folder) << (c.cacheHome ? c.cacheHome : "(unset)");
    EXPECT_EQ(inWorkingFolder, c.inWorkingFolder) << c.folder;
  }
}

TEST(CacheFolderTest, IsCreatedWhenMissingAndSaysWhyWhenItCannotBe) {
  test::TempFolder root("egg-cache");
  {
    test::ScopedEnv cacheHome("XDG_CACHE_HOME", (root / "deep/er").c_str());
    std::string folder, problem;
    ASSERT_TRUE(MakeCacheFolder(folder, problem)) << problem;
    EXPECT_EQ(folder, root / "deep/er/egg-boutique");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
  }
  { std::ofstream(root / "file") << "in the way"; }
  // A plain file now stands where a parent folder is needed, so creation fails and the system's
  // reason ends up in the message.
  test::ScopedEnv cacheHome("XDG_CACHE_HOME", (root / "file").c_str());
  std::string folder, problem;
  EXPECT_FALSE(MakeCacheFolder(folder, problem));
  EXPECT_EQ(problem, "cannot create folder \"" + (root / "file/egg-boutique") + "\" (Not a directory)");
}

// ---- Reading the screen back ---------------------------------------------------------------

// A stand-in for the renderer: any class with the renderer's ReadPixels, not a ScreenReadback.
struct FakeRenderer {
  bool works = true;
  size_t bytesToGive = 0;  // 0: the right amount
  std::vector<int> lastCall;
  bool ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgb) {
    lastCall = {x, y, width, height};
    const size_t bytes = bytesToGive != 0 ? bytesToGive : static_cast<size_t>(width * height * 3);
    // The bytes are filled in even when works is false, so a failed read leaves something for the
    // caller to clear.
    rgb.assign(bytes, 42);
    return works;
  }
};

class ScreenCaptureTest : public ::testing::Test {
 protected:
  ScreenCaptureTest() { engine.SetScreenSize(8, 6); }
  Camera& AddCamera(const char* name, Color background, float depth, const char* tag = "Untagged") {
    GameObject& g = engine.CreateGameObject(name);
    g.tag = tag;
    return g.AddComponent<Camera>([&](Camera& c) {
      c.backgroundColor = background;
      c.depth = depth;
    });
  }
  ScreenCapture& capture() { return engine.System<ScreenCapture>(); }

  RecordingLogSink log;
  ScopedLogSink logScope{log};
  Engine engine;
};

TEST_F(ScreenCaptureTest, WithoutARendererTheScreenIsTheFirstCamerasClearColour) {
  Camera& main = AddCamera("Main", {0.2f, 0.4f, 0.6f}, 0, "MainCamera");
  // The lower depth comes first, so Staging at -1 decides the colour although the other has the
  // main tag. 0.5 x 255 = 127.5 is rounded up to 128.
  AddCamera("Staging", {1.0f, 0.5f, 0.0f}, -1);
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(capture().ReadPixels(0, 0, 8, 6, rgb));
  ASSERT_EQ(rgb.size(), 8u * 6u * 3u);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    ASSERT_EQ((std::vector<uint8_t>{rgb[i], rgb[i + 1], rgb[i + 2]}), (std::vector<uint8_t>{255, 128, 0})) << i;
  }
  // With only the main camera left, it is the main camera's colour; with none, black.
  engine.Find("Staging")->SetActive(false);
  ASSERT_TRUE(capture().ReadPixels(2, 1, 3, 2, rgb));
  EXPECT_EQ((std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3)), (std::vector<uint8_t>{51, 102, 153}));
  main.gameObject().SetActive(false);
  ASSERT_TRUE(capture().ReadPixels(0, 0, 1, 1, rgb));
  EXPECT_EQ(rgb, (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(ScreenCaptureTest, RectanglesOffTheScreenAreRefused) {
  // The first two are one pixel too wide or too high, and {7, 0, 2, 1} ends at column 9 of 8.
  // Empty and negative sizes are refused too. In the last, x + width does not fit in an int, so a
  // bounds check may not simply add them.
  const int rects[][4] = {{0, 0, 9, 6}, {0, 0, 8, 7}, {-1, 0, 2, 2}, {0, -1, 2, 2}, {7, 0, 2, 1},
                          {0, 0, 0, 6}, {0, 0, 8, -1}, {2147483647, 0, 2, 1}};
  for (const auto& r : rects) {
    log.Clear();
    // Holds bytes beforehand, so that the check sees a refused read empty it.
    std::vector<uint8_t> rgb{1, 2, 3};
    EXPECT_FALSE(capture().ReadPixels(r[0], r[1], r[2], r[3], rgb)) << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
    EXPECT_TRUE(rgb.empty());
    EXPECT_TRUE(log.ContainsFragment("from a 8 x 6 screen; the rectangle must lie on it"));
  }
}

TEST(ScreenCaptureReaderTest, TheRendererIsAskedForTheRectangleAndChecked) {
  RecordingLogSink log;
  ScopedLogSink logScope{log};
  // Outlives the engine in the block below, whose reader calls this very object: lastCall changes
  // here.
  FakeRenderer renderer;
  {
    Engine engine({.screenWidth = 8,
                   .screenHeight = 6,
                   .screenCapture = std::make_shared<ReadbackOf<FakeRenderer>>(renderer)});
    ScreenCapture& capture = engine.System<ScreenCapture>();
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(capture.ReadPixels(1, 2, 4, 3, rgb));
    EXPECT_EQ(renderer.lastCall, (std::vector<int>{1, 2, 4, 3}));
    EXPECT_EQ(rgb, std::vector<uint8_t>(4 * 3 * 3, 42));

    // 2 x 2 x 3 = 12 bytes are expected, so 5 must be refused and the buffer emptied rather than
    // passed on short.
    renderer.bytesToGive = 5;
    EXPECT_FALSE(capture.ReadPixels(0, 0, 2, 2, rgb));
    EXPECT_TRUE(rgb.empty());
    EXPECT_TRUE(log.ContainsFragment("read back 5 bytes for 2 x 2 at (0, 0), expected 12"));

    // The right size again, so only the false return can cause the refusal.
    renderer.bytesToGive = 0;
    renderer.works = false;
    EXPECT_FALSE(capture.ReadPixels(0, 0, 2, 2, rgb));
    EXPECT_TRUE(rgb.empty());
    EXPECT_TRUE(log.ContainsFragment("the renderer could not read back 2 x 2 at (0, 0)"));
  }
  // Without a reader the capture has no backend and falls back to the cameras' clear colours, so
  // the read succeeds.
  Engine withoutReader({.screenWidth = 8, .screenHeight = 6});
  ScreenCapture& capture = withoutReader.System<ScreenCapture>();
  EXPECT_EQ(capture.backend(), nullptr);
  std::vector<uint8_t> rgb;
  EXPECT_TRUE(capture.ReadPixels(0, 0, 2, 2, rgb)) << "the offscreen image again";
}

}  // namespace
}  // namespace egg
