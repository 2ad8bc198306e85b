// The screenshot capture in the real game scene, headless: the staged frame (HUD away, main
// camera off, staging set on) frame by frame, the PNG it writes to the cache folder, the
// share request and its result line, overlapping captures, a cache folder that cannot be
// written, and the win panel's share control.
#include "game/services/screen_capture_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "content/scene/share_stage.h"
#include "game/progress/game_scene_fixture.h"
#include "platform/camera/camera.h"
#include "support/png_reader.h"
#include "support/scoped_env.h"
#include "platform/recording/recording_share_sheet.h"
#include "support/temp_folder.h"
#include "platform/tween/tween_animation.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"
#include "game/hud/ui_manager.h"
#include "game/hud/win_panel.h"

namespace egg {
namespace {

// Rounds to the nearest step rather than cutting off, so 0.5 gives 127.5 and then 128, the value
// the overwrite test expects. The channel must lie between 0 and 1, since the cast to a byte can't
// hold anything outside that.
uint8_t Byte(float channel) { return static_cast<uint8_t>(std::lround(channel * 255.0f)); }

// Boots the whole game scene in the constructor and looks up the objects a capture touches, so
// each test starts from an unstaged scene. Tests call CaptureScreen(), run frames, then compare
// the scene, the file below the cache folder and the requests the recording sheet kept.
class ScreenCaptureUtilTest : public test::GameSceneTest {
 protected:
  ScreenCaptureUtilTest() {
    sheet = shares.get();
    Boot();
    capture = engine.FindObjectOfType<ScreenCaptureUtil>();
    mainCamera = Camera::main();
    stage = Named("ShareStage");
    spawn = Named("ShareSpawnPoint");
    myCam = Named("ShareCamera")->GetComponent<Camera>();
    hud = UIManager::instance->gameObject();
    particlesCanvas = Named("TextEffectCanvas")->GetComponent<Canvas>();
  }

  // Returns the first object with this name, or null. The scan also reaches inactive objects: the
  // stage is off until a capture stages it, yet it is found here. The constructor follows the
  // result for ShareCamera and TextEffectCanvas directly, so both names must exist in the scene.
  GameObject* Named(const std::string& name) const {
    for (GameObject* g : engine.AllObjects()) {
      if (g->name == name) return g;
    }
    return nullptr;
  }
  std::string SharedFile() const { return cache / "egg-boutique/shared img.png"; }
  // Runs frames until every capture has put the scene back (a capture lasts 9 frames).
  void FinishCaptures() { engine.RunFrames(12, test::kFrame); }

  // Must stay declared before cacheHome, whose initialiser reads its path. Both members are ready
  // before the constructor body calls Boot(), so the scene never runs against the real user cache.
  test::TempFolder cache{"egg-capture"};
  test::ScopedEnv cacheHome{"XDG_CACHE_HOME", cache.path().c_str()};
  RecordingShareSheet* sheet = nullptr;
  Ref<ScreenCaptureUtil> capture;
  Ref<Camera> mainCamera;
  Ref<Camera> myCam;
  Ref<GameObject> stage;
  Ref<GameObject> spawn;
  Ref<GameObject> hud;
  Ref<Canvas> particlesCanvas;
};

TEST_F(ScreenCaptureUtilTest, TheSceneIsStagedForTheCaptureAndBackOneFrameAfterTheRequest) {
  ASSERT_TRUE(capture && mainCamera && myCam && stage && spawn && hud && particlesCanvas);
  ASSERT_EQ(particlesCanvas->worldCamera.get(), mainCamera.get());
  capture->CaptureScreen();
  ASSERT_EQ(spawn->transform().childCount(), 1) << "the egg copy is made at once";

  // The state after each frame: two frames of waiting, then the staged frame settles (end of
  // frame, a frame, 0.075 s = 5 frames of 1/60 s, end of frame), the request, one more frame.
  struct After {
    // Frames run since CaptureScreen(), not an engine-wide count.
    int frame;
    bool hudShown, mainCameraOn, stageShown, requested, copyExists;
  };
  // Checkpoints, not every frame: the scene is untouched after frame 1, staged from 2 to 8, with
  // the request out by 8, and restored at 9. Frame 7 is listed to prove that the request doesn't
  // come early.
  const After timeline[] = {
      {1, true, true, false, false, true},   {2, false, false, true, false, true},
      {3, false, false, true, false, true},  {7, false, false, true, false, true},
      {8, false, false, true, true, true},   {9, true, true, false, true, false},
  };
  int frame = 0;
  for (const After& expected : timeline) {
    // Catches up to the next checkpoint, so going from the row for 3 to the row for 7 runs four
    // frames with no checks between them.
    while (frame < expected.frame) {
      engine.Frame(test::kFrame);
      ++frame;
    }
    EXPECT_EQ(hud->activeSelf(), expected.hudShown) << "after frame " << frame;
    EXPECT_EQ(mainCamera->gameObject().activeSelf(), expected.mainCameraOn) << "after frame " << frame;
    EXPECT_EQ(stage->activeSelf(), expected.stageShown) << "after frame " << frame;
    EXPECT_EQ(!sheet->requests().empty(), expected.requested) << "after frame " << frame;
    EXPECT_EQ(spawn->transform().childCount() == 1, expected.copyExists) << "after frame " << frame;
    // The particle canvas moves to the staging camera before the rest of the staging: it has
    // already switched after frame 1, while the HUD and the main camera are still on. It returns
    // with everything else at frame 9.
    const Camera* expectedCanvasCamera = frame < 9 ? myCam.get() : mainCamera.get();
    EXPECT_EQ(particlesCanvas->worldCamera.get(), expectedCanvasCamera) << "after frame " << frame;
  }
  EXPECT_TRUE(LevelManager::instance->currentEgg) << "the level's egg is untouched";
}

TEST_F(ScreenCaptureUtilTest, TheCopyStandsUprightAtTheSpawnPointWithItsAnimationCutShort) {
  // A tilted egg makes the upright check below meaningful, because a copy that merely kept the
  // egg's rotation would fail it.
  egg().transform().SetLocalEulerAngles({0, 90, 20});
  egg().gameObject().AddComponent<TweenAnimation>([](TweenAnimation& a) {
    a.autoPlay = false;
    a.duration = 0.6f;
  });
  capture->CaptureScreen();
  GameObject& copy = spawn->transform().GetChild(0)->gameObject();
  EXPECT_NE(&copy, &egg().gameObject());
  ASSERT_NE(copy.GetComponent<TweenAnimation>(), nullptr);
  EXPECT_FLOAT_EQ(copy.GetComponent<TweenAnimation>()->duration, ScreenCaptureUtil::kCopyTweenSeconds);
  // The egg keeps its 0.6 s, which shows that the shortening was applied to the copy's own
  // component.
  EXPECT_FLOAT_EQ(egg().GetComponent<TweenAnimation>()->duration, 0.6f);

  // After two frames the scene is staged and the copy still exists, so the reference taken above
  // stays valid; it is destroyed only at frame 9.
  engine.RunFrames(2, test::kFrame);
  EXPECT_EQ(copy.transform().localPosition(), Vec3(0, 0, 0));
  EXPECT_EQ(copy.transform().localRotation(), Quat::Euler({0, 0, 0}));
  EXPECT_EQ(copy.transform().localScale(), Vec3(1, 1, 1));
  // The expected angle goes through a quaternion as well, since Euler angles read back from a
  // rotation need not be the numbers that were put in.
  EXPECT_EQ(egg().transform().localEulerAngles().y, Quat::Euler({0, 90, 20}).EulerAngles().y);
}

TEST_F(ScreenCaptureUtilTest, ThePictureIsAScreenSizedRgbPngOfWhatTheStagingCameraSees) {
  capture->CaptureScreen();
  FinishCaptures();
  const test::DecodedPng png = test::ReadPngFile(SharedFile());
  ASSERT_TRUE(png.ok) << SharedFile();
  EXPECT_EQ(png.width, engine.screenWidth());
  EXPECT_EQ(png.height, engine.screenHeight());
  EXPECT_EQ(png.channels, 3) << "24-bit RGB, no alpha";
  // Headless, the screen reads as the clear colour of the camera drawing first: the staging
  // camera's, with the main camera off.
  const Color c = content::share_layout::kBackground;
  const std::vector<uint8_t> expected{Byte(c.r), Byte(c.g), Byte(c.b)};
  // Guards the pixel check: if both cameras cleared to the same colour, the picture couldn't tell
  // which of them drew it.
  ASSERT_NE(expected, (std::vector<uint8_t>{Byte(mainCamera->backgroundColor.r), Byte(mainCamera->backgroundColor.g),
                                            Byte(mainCamera->backgroundColor.b)}));
  // Samples a coarse grid from the top-left corner, which is enough for a picture of one flat
  // colour.
  for (int y = 0; y < png.height; y += 97) {
    for (int x = 0; x < png.width; x += 89) ASSERT_EQ(png.At(x, y), expected) << x << ", " << y;
  }
}

TEST_F(ScreenCaptureUtilTest, EveryCaptureOverwritesTheOneSharedFile) {
  capture->CaptureScreen();
  FinishCaptures();
  // A new clear colour marks the second picture, so reading it back proves that the file was
  // replaced.
  myCam->backgroundColor = {0, 0.5f, 1, 1};
  capture->CaptureScreen();
  FinishCaptures();
  const test::DecodedPng png = test::ReadPngFile(SharedFile());
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.At(0, 0), (std::vector<uint8_t>{0, 128, 255}));
  // Comparing the whole folder listing also catches a numbered or temporary file left beside the
  // picture.
  EXPECT_EQ(cache.Entries(cache / "egg-boutique"), std::set<std::string>{"shared img.png"});
  ASSERT_EQ(sheet->requests().size(), 2u);
  EXPECT_EQ(sheet->requests()[0].request.files()[0].path, sheet->requests()[1].request.files()[0].path);
}

TEST_F(ScreenCaptureUtilTest, TheRequestCarriesTheFileSubjectAndLinkAndItsResultIsLogged) {
  capture->CaptureScreen();
  FinishCaptures();
  ASSERT_EQ(sheet->requests().size(), 1u);
  const ShareRequest& request = sheet->requests()[0].request;
  ASSERT_EQ(request.files().size(), 1u);
  EXPECT_EQ(request.files()[0].path, SharedFile());
  EXPECT_EQ(request.files()[0].mimeType, "");
  EXPECT_EQ(request.subject(), "Subject goes here");
  EXPECT_EQ(request.text(), content::kDeveloperStorePage);

  // The scene is back long before the player picks an app; the answer only writes its line.
  ASSERT_TRUE(hud->activeSelf());
  EXPECT_TRUE(sheet->Answer(0, "Completed", "com.example.chat"));
  EXPECT_TRUE(log.Contains("Share result: Completed, selected app: com.example.chat"));
  EXPECT_TRUE(hud->activeSelf());
}

// The second press comes after frame 1, before the first capture stages the scene at frame 2. The
// two then end one frame apart, at frames 9 and 10, well inside the 12 further frames that
// FinishCaptures() runs.
TEST_F(ScreenCaptureUtilTest, APressDuringACaptureStartsASecondOneWithItsOwnCopy) {
  capture->CaptureScreen();
  engine.Frame(test::kFrame);
  capture->CaptureScreen();
  ASSERT_EQ(spawn->transform().childCount(), 2);
  GameObject* first = &spawn->transform().GetChild(0)->gameObject();
  GameObject* second = &spawn->transform().GetChild(1)->gameObject();
  EXPECT_NE(first, second);
  EXPECT_NE(first->GetComponent<Egg>(), nullptr);
  EXPECT_NE(second->GetComponent<Egg>(), nullptr);

  FinishCaptures();
  EXPECT_EQ(sheet->requests().size(), 2u);
  EXPECT_EQ(spawn->transform().childCount(), 0);
  // The overlap matters here: a capture that took the other's staged state for the normal one
  // would leave the HUD hidden or the stage showing.
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_TRUE(mainCamera->gameObject().activeSelf());
  EXPECT_FALSE(stage->activeSelf());
}

TEST_F(ScreenCaptureUtilTest, AFailedWriteIsLoggedNothingIsSharedAndTheSceneIsRestored) {
  { std::ofstream(cache / "not-a-folder") << "in the way"; }
  // Overrides the fixture's cache folder for this test only. A plain file now stands where a
  // folder is needed, so creating a folder below it fails. The variable changes after Boot(), so
  // the path has to be looked up at capture time.
  test::ScopedEnv blocked("XDG_CACHE_HOME", (cache / "not-a-folder").c_str());
  capture->CaptureScreen();
  FinishCaptures();
  EXPECT_TRUE(log.Contains("ScreenCaptureUtil: the screenshot is not saved: cannot use the cache folder: "
                           "cannot create folder \"" +
                           (cache / "not-a-folder/egg-boutique") + "\" (Not a directory)"));
  // A failed write skips only the share. The staging must still be undone, or the player would be
  // left without a HUD or main camera.
  EXPECT_TRUE(sheet->requests().empty());
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_TRUE(mainCamera->gameObject().activeSelf());
  EXPECT_FALSE(stage->activeSelf());
  EXPECT_EQ(particlesCanvas->worldCamera.get(), mainCamera.get());
  EXPECT_EQ(spawn->transform().childCount(), 0);
}

TEST_F(ScreenCaptureUtilTest, TheWinPanelsShareButtonCaptures) {
  GameObject* button = Named("ShareButton");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->activeSelf()) << "offered while the level has its egg and the HUD";
  // The button sits on the win panel, so the panel is shown and given a frame before the click.
  UIManager::instance->winPanel->gameObject().SetActive(true);
  engine.Frame(test::kFrame);
  ASSERT_TRUE(UiSystem::Click(*button->GetComponent<Button>()));
  EXPECT_EQ(spawn->transform().childCount(), 1);
  FinishCaptures();
  EXPECT_EQ(sheet->requests().size(), 1u);
}

TEST_F(ScreenCaptureUtilTest, WithoutTheLevelsEggTheControlIsWithdrawnAndNothingIsCaptured) {
  GameObject* button = Named("ShareButton");
  ASSERT_NE(button, nullptr);
  engine.Destroy(egg().gameObject());
  // Gives the destroy time to take effect and the share control time to notice that the egg is
  // gone.
  engine.RunFrames(2, test::kFrame);
  EXPECT_FALSE(button->activeSelf());
  capture->CaptureScreen();
  EXPECT_TRUE(log.Contains("ScreenCaptureUtil: nothing to capture: no LevelManager with a current egg"));
  EXPECT_EQ(spawn->transform().childCount(), 0);
  // Runs the length of a full capture, so a request or a hidden HUD that came late would still be
  // caught.
  FinishCaptures();
  EXPECT_TRUE(sheet->requests().empty());
  EXPECT_TRUE(hud->activeSelf());
}

}  // namespace
}  // namespace egg
