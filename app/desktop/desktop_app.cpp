// Booting the game in its window and the real-time loop: frame, swap, events, with the pace
// set by vsync (or by the frame-rate cap where the swap does not wait).
#include "app/desktop/desktop_app.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/audio/sound_bank.h"
#include "content/eggs/reference_pictures.h"
#include "platform/ads/ad_sdk.h"
#include "platform/ads/local_test_ad_network.h"
#include "platform/analytics/analytics.h"
#include "platform/desktop/json_lines_analytics_sdk.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/png.h"
#include "platform/gl/gl_renderer.h"
#include "platform/glfw/glfw_input_backend.h"
#include "platform/haptics/vibration.h"
#include "platform/input/input.h"
#include "platform/desktop/file_store.h"
#include "platform/prefs/preferences.h"
#include "platform/render/screen_capture.h"
#include "platform/desktop/desktop_share_sheet.h"
#include "platform/share/share_sheet.h"
#if EGG_DESKTOP_OPENAL
#include "platform/openal/openal_audio_backend.h"
#endif

namespace egg {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The first frame has no previous one to measure from: it counts as one display refresh.
constexpr double kFirstFrameSeconds = 1.0 / 60.0;
// While minimised nothing is drawn; the game goes on at this pace without spinning.
constexpr double kHiddenFrameSeconds = 1.0 / 30.0;

}  // namespace

DesktopApp::DesktopApp(const DesktopDesc& desc) : desc_(desc) {
  GlfwWindowDesc windowDesc;
  windowDesc.width = desc.windowWidth;
  windowDesc.height = desc.windowHeight;
  window_ = GlfwWindow::Open(windowDesc);
  if (window_ == nullptr) return;  // Open said why

  // The engine's Screen is the framebuffer: pixels, which HiDPI makes more than the window.
  const WindowSize pixels = window_->framebufferSize();
  EngineDesc engineDesc;
  engineDesc.randomSeed = desc.seed;
  engineDesc.screenWidth = pixels.width;
  engineDesc.screenHeight = pixels.height;
  engine_ = std::make_unique<Engine>(engineDesc);

  renderer_ = &engine_->System<GlRenderer>();
  if (!renderer_->Initialize()) {
    Debug::LogWarning("Desktop: the renderer did not start; closing the window");
    engine_.reset();
    window_.reset();
    return;
  }
  engine_->System<ScreenCapture>().SetBackendFrom(*renderer_);
  Engine* engine = engine_.get();
  window_->onFramebufferResized = [engine](WindowSize size) {
    // A minimised window has no pixels; the canvases keep the last real size meanwhile.
    if (size.width > 0 && size.height > 0) engine->SetScreenSize(size.width, size.height);
  };
  Input::System().SetBackend(std::make_unique<GlfwInputBackend>(*window_));

#if EGG_DESKTOP_OPENAL
  if (auto device = OpenAlAudioBackend::Open()) {  // null after its own log line: silent
    sound_ = device.get();
    AudioSystem::Install(std::move(device));
  }
#else
  Debug::Log("Sound: this build has no OpenAL (scripts/install-deps desktop); playing silent");
#endif

  // A computer has no vibration motor; the switch still works for the settings panel.
  Vibration::Reset();
  ShareSheet::Install<DesktopShareSheet>();
  if (desc.freshPreferences) {
    PlayerPrefs::Install(nullptr);
    Analytics::Install(nullptr);
    Debug::Log("Desktop: fresh preferences in memory; no analytics file written");
  } else {
    PlayerPrefs::Install(std::make_unique<FilePreferenceStore>(
        desc.preferencesFile.empty() ? DefaultPreferencesPath() : desc.preferencesFile));
    Analytics::Install<JsonLinesAnalyticsSdk>(DefaultAnalyticsPath());
  }
  if (desc.registerScenes) desc.registerScenes(*engine_);
  pictures_ = std::make_unique<content::ReferencePictureQueue>();
  // A person plays: the test network draws its banner and full-screen ads for them to close.
  if (auto* network = dynamic_cast<LocalTestAdNetwork*>(&Ads::Sdk())) network->SetScreensEnabled(true);
}

DesktopApp::~DesktopApp() {
  // The scene's OnDestroy hooks may still store something; the save comes after them, and the
  // renderer's GL objects go while the window's context is current.
  engine_.reset();
  if (PlayerPrefs::HasUnsavedChanges()) PlayerPrefs::Save();
  ShareSheet::Install(nullptr);
  Analytics::Install(nullptr);
  window_.reset();
}

bool DesktopApp::LoadScene(std::string_view name) {
  if (!isOpen()) return false;
  const int before = engine_->sceneLoadCount();
  engine_->LoadSceneImmediate(name);  // warns itself about an unknown name
  return engine_->sceneLoadCount() != before;
}

int DesktopApp::Run() {
  if (!isOpen()) return 1;
  int status = 0;
  const double minimumFrameSeconds = desc_.frameRateCap > 0 ? 1.0 / desc_.frameRateCap : 0;
  Clock::time_point previous{};
  Clock::time_point firstFrame{};
  while (!window_->ShouldClose()) {
    const Clock::time_point start = Clock::now();
    const bool first = framesShown_ == 0;
    const double elapsed = first ? kFirstFrameSeconds : SecondsBetween(previous, start);
    previous = start;
    if (first) firstFrame = start;

    const WindowSize pixels = window_->framebufferSize();
    const bool visible = pixels.width > 0 && pixels.height > 0;
    renderer_->autoRender = visible;
    engine_->Frame(elapsed);
    if (desc_.afterFrame) desc_.afterFrame(elapsed);
#if EGG_DESKTOP_OPENAL
    if (sound_ != nullptr) sound_->Update();
#endif

    const bool last = desc_.quitAfterSeconds > 0 && SecondsBetween(firstFrame, Clock::now()) >= desc_.quitAfterSeconds;
    if (last) {
      // Read before the swap: afterwards the back buffer's contents are undefined.
      if (!desc_.screenshotFile.empty() && !WriteScreenshot()) status = 1;
      window_->RequestClose();
    }
    window_->SwapBuffers();
    ++framesShown_;
    const Clock::time_point swapped = Clock::now();
    if (first) {
      const double ms = SecondsBetween(desc_.processStart, swapped) * 1000.0;
      Debug::Log("first frame shown after " + std::to_string(std::lround(ms)) + " ms");
    }
    NoteFrameShown(swapped, last);
    // Each level's reference picture, drawn from its finished egg once the player sees the
    // game: a few steps of one a frame, on a time budget, the current level's first, so that
    // no frame runs long and the window never stands still
    // for all of them (the textures are the HUD's own: the picture on screen changes in place).
    // Then the sounds not played yet, synthesised one a frame (the tune, the longest, in about
    // 11 ms), so that no first play waits for its samples; never in a frame that drew a
    // picture, so that the two never add up in one frame.
    if (!pictures_->done()) {
      pictures_->RunFor(content::kWarmUpSecondsPerFrame, [this](Camera& camera, Texture2D& target) {
        return renderer_->RenderCameraToTexture(camera, target);
      });
    } else if (!soundsWarm_) {
      soundsWarm_ = !content::WarmUpNextGameSound();
    }

    const double pace = visible ? minimumFrameSeconds : kHiddenFrameSeconds;
    const double spent = SecondsBetween(start, Clock::now());
    window_->WaitEvents(pace - spent);  // just polls when the frame took long enough
  }
  if (!desc_.screenshotFile.empty() && desc_.quitAfterSeconds <= 0) {
    // Closed by the player: the last frame drawn is still in the front buffer only, so the
    // picture is taken from a fresh frame of the same scene.
    renderer_->RenderFrame(engine_->screenWidth(), engine_->screenHeight());
    if (!WriteScreenshot()) status = 1;
  }
  Debug::Log("Desktop: window closed after " + std::to_string(framesShown_) + " frames");
  return status;
}

void DesktopApp::NoteFrameShown(Clock::time_point swapped, bool closing) {
  if (framesShown_ == 1) firstSwap_ = swapped;
  if (framesShown_ > 1 && !longestFrameLogged_) {
    longestFrameMs_ = std::max(longestFrameMs_, SecondsBetween(lastSwap_, swapped) * 1000.0);
    if (closing || SecondsBetween(firstSwap_, swapped) >= 1.0) {
      longestFrameLogged_ = true;
      Debug::Log("Desktop: longest frame in the first second after the first: " +
                 std::to_string(std::lround(longestFrameMs_)) + " ms (" + std::to_string(framesShown_ - 1) +
                 " frames, reference pictures " + std::to_string(pictures_->rendered()) + " rendered)");
    }
  }
  lastSwap_ = swapped;
}

bool DesktopApp::WriteScreenshot() {
  const int width = engine_->screenWidth();
  const int height = engine_->screenHeight();
  std::vector<uint8_t> rgb;
  if (!renderer_->ReadPixels(0, 0, width, height, rgb)) {
    Debug::LogWarning("Desktop: no screenshot written to " + desc_.screenshotFile + ": the frame could not be read");
    return false;
  }
  std::string problem;
  if (!WritePngFile(desc_.screenshotFile, rgb, width, height, 3, problem)) {
    Debug::LogWarning("Desktop: no screenshot written to " + desc_.screenshotFile + ": " + problem);
    return false;
  }
  Debug::Log("Desktop: screenshot " + std::to_string(width) + "x" + std::to_string(height) + " written to " +
             desc_.screenshotFile);
  return true;
}

}  // namespace egg
