// The screenshot capture: stage the egg copy, put the HUD and the main camera away, read the
// frame, save it, hand it to the share sheet, and put everything back one frame later.
#include "game/services/screen_capture_util.h"

#include <cstdint>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/png.h"
#include "platform/render/screen_capture.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/share/cache_folder.h"
#include "platform/share/share_sheet.h"
#include "platform/tween/tween_animation.h"
#include "platform/ui/canvas.h"

namespace egg {
namespace {

void SetActiveIfAlive(const Ref<GameObject>& object, bool active) {
  if (GameObject* g = object.get()) g->SetActive(active);
}

void SetCameraObjectActive(const Ref<Camera>& camera, bool active) {
  if (Camera* c = camera.get()) c->gameObject().SetActive(active);
}

// Switches off every shown canvas drawn over the screen at the top of the hierarchy (the
// HUD's canvas with the settings button beside the HUD, the ad banner's, the ad manager's)
// except `keep`, and returns them: the picture is the staged egg alone.
std::vector<Ref<GameObject>> HideScreenOverlays(const Canvas* keep) {
  std::vector<Ref<GameObject>> hidden;
  for (Canvas* canvas : Engine::Current().FindObjectsOfType<Canvas>()) {
    GameObject& g = canvas->gameObject();
    if (canvas == keep || canvas->renderMode != CanvasRenderMode::screenSpaceOverlay) continue;
    if (g.transform().parent() != nullptr || !g.activeSelf()) continue;
    hidden.emplace_back(g);
  }
  for (const Ref<GameObject>& g : hidden) SetActiveIfAlive(g, false);
  return hidden;
}

}  // namespace

void ScreenCaptureUtil::Configure(const Setup& setup) {
  mainCamera = setup.mainCamera;
  myCam = setup.myCam;
  particlesCanvas = setup.particlesCanvas;
  screenShotHolder = setup.screenShotHolder;
  spawnPoint = setup.spawnPoint;
  storeLink = setup.storeLink;
  shareControl = setup.shareControl;
}

void ScreenCaptureUtil::Update() {
  GameObject* control = shareControl.get();
  if (control == nullptr) return;
  const bool offered = CanCapture();
  if (control->activeSelf() != offered) control->SetActive(offered);
}

bool ScreenCaptureUtil::CanCapture(std::string* why) const {
  const char* missing = nullptr;
  const ShareSubject* subject = ShareSubject::Current();
  if (subject == nullptr || subject->ShareEgg() == nullptr) {
    missing = "no LevelManager with a current egg";
  } else if (subject->ShareHud() == nullptr) {
    missing = "no UIManager";
  } else if (!screenShotHolder || !spawnPoint) {
    missing = "the staging set (screenShotHolder, spawnPoint) is not set";
  }
  if (missing != nullptr && why != nullptr) *why = missing;
  return missing == nullptr;
}

void ScreenCaptureUtil::CaptureScreen() {
  std::string why;
  if (!CanCapture(&why)) {
    Debug::Log("ScreenCaptureUtil: nothing to capture: " + why);
    return;
  }
  StartCoroutine(TakeScreenshotAndShare());
}

Sequence ScreenCaptureUtil::TakeScreenshotAndShare() {
  // 1. The HUD, as it is now.
  Ref<GameObject> hud;
  const ShareSubject* subject = ShareSubject::Current();
  if (subject != nullptr) hud = subject->ShareHud();

  // 2. A copy of the egg under the spawn point. CaptureScreen checked both exist.
  GameObject* egg = subject != nullptr ? subject->ShareEgg() : nullptr;
  GameObject* spawn = spawnPoint.get();
  if (egg == nullptr || spawn == nullptr) {
    Debug::Log("ScreenCaptureUtil: nothing to capture: the egg or the spawn point is gone");
    co_return;
  }
  GameObject& eggCopy = Instantiate(*egg, &spawn->transform());
  const Ref<GameObject> copy = eggCopy;

  // 3. The copy's authored animation ends at once, so the picture shows it finished.
  if (TweenAnimation* animation = eggCopy.GetComponentInChildren<TweenAnimation>(true)) {
    animation->duration = kCopyTweenSeconds;
  }

  // 4.
  if (Canvas* canvas = particlesCanvas.get()) canvas->worldCamera = myCam;

  // 5.
  co_await NextFrame();
  co_await NextFrame();

  // 6. Whatever the egg's pose was in the level, the copy stands upright at the spawn point.
  if (GameObject* staged = copy.get()) {
    Transform& t = staged->transform();
    t.SetLocalEulerAngles({0, 0, 0});
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalScale({1, 1, 1});
  }

  // 7.
  SetActiveIfAlive(hud, false);
  const std::vector<Ref<GameObject>> overlays = HideScreenOverlays(particlesCanvas.get());
  SetActiveIfAlive(screenShotHolder, true);
  SetCameraObjectActive(mainCamera, false);

  // 8. The staged frame is drawn, then settles before it is read back at the end of a frame.
  co_await EndOfFrame();
  co_await NextFrame();
  co_await Wait(kSettleSeconds);
  co_await EndOfFrame();

  // 9, 10. A picture that could not be saved is not shared; the scene is put back all the same.
  std::string path;
  if (SaveScreenshot(path)) SendShareRequest(path);

  // 11.
  co_await NextFrame();

  // 12. The share sheet may still be open; the scene does not wait for it.
  SetActiveIfAlive(hud, true);
  for (const Ref<GameObject>& g : overlays) SetActiveIfAlive(g, true);
  SetActiveIfAlive(screenShotHolder, false);
  SetCameraObjectActive(mainCamera, true);
  if (Canvas* canvas = particlesCanvas.get()) canvas->worldCamera = mainCamera;
  if (GameObject* staged = copy.get()) Destroy(*staged);
}

bool ScreenCaptureUtil::SaveScreenshot(std::string& path) const {
  std::string folder;
  std::string problem;
  if (!MakeCacheFolder(folder, problem)) {
    path.clear();
    Debug::Log("ScreenCaptureUtil: the screenshot is not saved: cannot use the cache folder: " + problem);
    return false;
  }
  path = folder + "/" + kSharedFileName;

  // The image lives only in this step: the screen's size, 24-bit RGB, rows from the bottom.
  const int width = Screen::width();
  const int height = Screen::height();
  std::vector<uint8_t> image;
  if (!Engine::Current().System<ScreenCapture>().ReadPixels(0, 0, width, height, image)) {
    Debug::Log("ScreenCaptureUtil: the screenshot is not saved: the screen could not be read");
    return false;
  }
  if (!WritePngFile(path, image, width, height, 3, problem)) {
    Debug::Log("ScreenCaptureUtil: the screenshot is not saved to \"" + path + "\": " + problem);
    return false;
  }
  return true;
}

void ScreenCaptureUtil::SendShareRequest(const std::string& path) const {
  ShareRequest()
      .AddFile(path)
      .SetSubject(kShareSubject)
      .SetText(storeLink)
      .SetCallback([](const std::string& result, const std::string& selectedApp) {
        Debug::Log("Share result: " + result + ", selected app: " + selectedApp);
      })
      .Share();
}

}  // namespace egg
