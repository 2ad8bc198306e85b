// Booting the game in its window and the real-time loop: frame, swap, events, with the pace
// set by vsync (or by the frame-rate cap where the swap does not wait).
#include "app/desktop/desktop_app.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <string>
#include <vector>

#include "platform/desktop/json_lines_analytics_sdk.h"
#include "platform/core/log.h"
#include "platform/core/png.h"
#include "platform/gl/gl_renderer.h"
#include "platform/glfw/glfw_input_backend.h"
#include "platform/desktop/file_store.h"
#include "platform/desktop/desktop_share_sheet.h"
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
// The work after a frame is left for a later one when it could make the next frame longer
// than two refreshes (the margin for the next frame's own jitter); never for more than
// kMostFramesWithoutWork frames in a row.
constexpr double kLongestFrameSeconds = 2.0 / 60.0;
constexpr double kWorkMarginSeconds = 0.004;
constexpr int kMostFramesWithoutWork = 3;
// The first frame waits this long at most for its looks drawn ahead.
constexpr double kMostSecondsForFirstLooks = 5;

int LookThreads(int asked) {
  if (asked >= 0) return asked;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 1, 3);
}

}  // namespace

DesktopApp::DesktopApp(const DesktopDesc& desc) : desc_(desc) {
  GlfwWindowDesc windowDesc;
  windowDesc.width = desc.windowWidth;
  windowDesc.height = desc.windowHeight;
  window_ = GlfwWindow::Open(windowDesc);
  if (window_ == nullptr) return;  // Open said why
  if (desc.loadingCard) {
    // The card first: one small look, so the window shows something finished at once.
    card_ = std::make_unique<LoadingCard>();
    window_->SetVsync(false);
    ShowCard(0);
    if (card_ != nullptr) {
      cardShown_ = Clock::now();
      Debug::Log("first frame shown after " + std::to_string(std::lround(SecondsBetween(desc.processStart, cardShown_) * 1000)) +
                 " ms (the loading card)");
    } else {
      window_->SetVsync(true);
    }
  }
  // At once, so that the workers' contexts are ready by the first frame (a few ms each).
  if (const int threads = LookThreads(desc.lookThreads); threads > 0) {
    lookWarmer_ = GlfwLookWarmer::Start(window_->handle(), threads);
  }

  HostDesc host;
  EngineDesc& engine = host.engine;
  // The engine's Screen is the framebuffer: pixels, which HiDPI makes more than the window.
  const WindowSize pixels = window_->framebufferSize();
  engine.randomSeed = desc.seed;
  engine.screenWidth = pixels.width;
  engine.screenHeight = pixels.height;
  engine.input = std::make_shared<GlfwInputBackend>(*window_);
  if (desc.wrapInput) engine.input = desc.wrapInput(engine.input);
  engine.screenCapture = std::make_shared<GlScreenReadback>();
#if EGG_DESKTOP_OPENAL
  if (auto device = OpenAlAudioBackend::Open()) {  // null after its own log line: silent
    sound_ = device.get();
    engine.audio = std::move(device);
  }
#else
  Debug::Log("Sound: this build has no OpenAL (scripts/install-deps desktop); playing silent");
#endif
  // A computer has no vibration motor (the default); the switch still works for the settings
  // panel.
  engine.shareSheet = std::make_shared<DesktopShareSheet>();
  if (desc.freshPreferences) {
    Debug::Log("Desktop: fresh preferences in memory; no analytics file written");
  } else {
    engine.preferences = std::make_shared<FilePreferenceStore>(
        desc.preferencesFile.empty() ? DefaultPreferencesPath() : desc.preferencesFile);
    engine.analytics = std::make_shared<JsonLinesAnalyticsSdk>(DefaultAnalyticsPath());
  }
  // The scene's OnDestroy hooks may still store something; the save comes after them.
  engine.savePreferencesAtEnd = true;

  host.startDevices = [this](Engine& e) {
    renderer_ = &e.System<GlRenderer>();
    if (!renderer_->Initialize()) {
      Debug::LogWarning("Desktop: the renderer did not start; closing the window");
      return false;
    }
    renderer_->renderScale = desc_.renderScale;
    ChooseMultisampling();
    return true;
  };
  host.registerScenes = desc.registerScenes;
  host.personPlays = desc.personPlays;
  host.renderPicture = [this](Camera& camera, Texture2D& target) {
    return renderer_->RenderCameraToTexture(camera, target);
  };
  host.logName = "Desktop";
  // The card's bar fills with the boot's steps (five) and then the first frame's looks.
  host.onBootStep = [this](const char*) { ShowCard(cardProgress_ + 0.1f); };
  host_ = std::make_unique<Host>(std::move(host));
  if (!host_->running()) {
    host_.reset();
    window_.reset();
    return;
  }
  Engine* e = &host_->engine();
  window_->onFramebufferResized = [e](WindowSize size) {
    // A minimised window has no pixels; the canvases keep the last real size meanwhile.
    if (size.width > 0 && size.height > 0) e->SetScreenSize(size.width, size.height);
  };
}

// The renderer's GL objects go with the engine, while the window's context is current.
DesktopApp::~DesktopApp() {
  lookWarmer_.reset();
  host_.reset();
  window_.reset();
}

bool DesktopApp::LoadScene(std::string_view name) { return isOpen() && host_->LoadScene(name); }

int DesktopApp::Run() {
  if (!isOpen()) return 1;
  int status = 0;
  const double minimumFrameSeconds = desc_.frameRateCap > 0 ? 1.0 / desc_.frameRateCap : 0;
  Clock::time_point previous{};
  Clock::time_point firstFrame{};
  Clock::time_point previousSwap{};
  while (!window_->ShouldClose()) {
    const Clock::time_point start = Clock::now();
    const bool first = framesShown_ == 0;
    const double elapsed = desc_.fixedFrameSeconds > 0 ? desc_.fixedFrameSeconds
                           : first                      ? kFirstFrameSeconds
                                                        : SecondsBetween(previous, start);
    previous = start;
    if (first) firstFrame = start;

    const WindowSize pixels = window_->framebufferSize();
    const bool visible = pixels.width > 0 && pixels.height > 0;
    renderer_->autoRender = visible;
    if (first && visible && lookWarmer_ != nullptr) {
      DrawFirstFrameWithLooksAhead(elapsed);
    } else {
      host_->Frame(elapsed);
    }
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
      if (card_ != nullptr) {
        Debug::Log("Desktop: the game's first frame on screen after " + std::to_string(std::lround(ms)) +
                   " ms (the loading card for " + std::to_string(std::lround(SecondsBetween(cardShown_, swapped) * 1000)) +
                   " ms before it)");
        card_.reset();
        window_->SetVsync(true);
      } else {
        Debug::Log("first frame shown after " + std::to_string(std::lround(ms)) + " ms");
      }
    }
    NoteFrameShown(swapped, last);
    // The 3D is drawn smaller only while frames miss their budget; the UI stays sharp.
    if (!first && visible && desc_.adaptiveRenderScale) {
      const float scale = scaleGovernor_.AddFrame(SecondsBetween(previousSwap, swapped));
      if (scale < renderer_->renderScale && renderer_->msaaSamples > 1 && desc_.msaaSamples < 0) {
        // Multisampling goes first, for good: full size without it before a smaller picture.
        Debug::Log("Desktop: multisample antialiasing off (frames missed 60 Hz)");
        renderer_->msaaSamples = 0;
        scaleGovernor_.Restart();
      } else if (scale != renderer_->renderScale) {
        Debug::Log("Desktop: the 3D drawn at " + std::to_string(std::lround(scale * 100)) + " % of the window (" +
                   (scale < renderer_->renderScale ? "frames missed 60 Hz" : "trying a larger scale") + ")");
        renderer_->renderScale = scale;
      }
    }
    previousSwap = swapped;
    // The reference pictures and the sounds, a few steps a frame on a time budget once the
    // player sees the game; and one shader program a frame that no surface has needed yet, so
    // that no later frame waits for its compile. Only after a frame that leaves room for the
    // longest piece so far within two refreshes, so that the next frame is not late; a slow
    // machine skips at most kMostFramesWithoutWork in a row, so that the work still ends.
    const double frameSeconds = SecondsBetween(start, swapped);
    if (frameSeconds + host_->slowestWorkSeconds() + kWorkMarginSeconds <= kLongestFrameSeconds ||
        framesWithoutWork_ >= kMostFramesWithoutWork) {
      host_->RunWorkAfterFrame();
      renderer_->WarmUpNextProgram();
      framesWithoutWork_ = 0;
    } else {
      ++framesWithoutWork_;
    }

    const double pace = visible ? minimumFrameSeconds : kHiddenFrameSeconds;
    const double spent = SecondsBetween(start, Clock::now());
    window_->WaitEvents(pace - spent);  // just polls when the frame took long enough
  }
  if (!desc_.screenshotFile.empty() && desc_.quitAfterSeconds <= 0) {
    // Closed by the player: the last frame drawn is still in the front buffer only, so the
    // picture is taken from a fresh frame of the same scene.
    renderer_->RenderFrame(engine().screenWidth(), engine().screenHeight());
    if (!WriteScreenshot()) status = 1;
  }
  Debug::Log("Desktop: window closed after " + std::to_string(framesShown_) + " frames");
  return status;
}

void DesktopApp::DrawFirstFrameWithLooksAhead(double elapsed) {
  GlLookRecorder recorder;
  recorder.skipDraws = true;
  recorder.Begin();
  host_->Frame(elapsed);
  recorder.End();
  const std::vector<GlLook> firstLooks = std::move(recorder.looks);
  // The software rasteriser crashes now and then when two threads build shader code at the
  // same moment (seen as a segmentation fault in its compiler in about one start in twenty),
  // so the window draws nothing new while the workers draw, and they are stopped before it
  // draws the frame: the window's context only waits, and its own later looks are built as it
  // draws them. When the first look drawn took no time, the shader cache had it, and most
  // likely has the rest: the frame is drawn at once.
  if (firstLooks.empty()) {  // no looks read (nothing to wait for): drawn as it is
    StopLookWarmer();
    renderer_->RenderFrame(engine().screenWidth(), engine().screenHeight());
    return;
  }
  const int ticket = lookWarmer_->Add(firstLooks);
  const Clock::time_point giveUp =
      Clock::now() + std::chrono::milliseconds(static_cast<int>(kMostSecondsForFirstLooks * 1000));
  const auto ready = [this, ticket] {
    return lookWarmer_->Reached(ticket) || (lookWarmer_->builtLooks() == 0 && lookWarmer_->cachedLooks() > 0);
  };
  const int looks = static_cast<int>(firstLooks.size());
  const int drawnBefore = lookWarmer_->looksDrawn();
  const float progressBefore = cardProgress_;
  Clock::time_point lastCard = Clock::now();
  while (!ready() && Clock::now() < giveUp) {
    lookWarmer_->WaitFor(ticket, 0.002);
    // The card's bar goes on filling, a few times a second.
    if (card_ != nullptr && SecondsBetween(lastCard, Clock::now()) > 0.05) {
      const float done = static_cast<float>(lookWarmer_->looksDrawn() - drawnBefore) / static_cast<float>(looks);
      ShowCard(progressBefore + (1 - progressBefore) * std::min(done, 1.0f));
      lastCard = Clock::now();
    }
  }
  if (!ready()) {
    Debug::LogWarning("Desktop: the first frame's looks took over " + std::to_string(kMostSecondsForFirstLooks) +
                      " s on the worker contexts; drawing without them");
  }
  StopLookWarmer();
  renderer_->RenderFrame(engine().screenWidth(), engine().screenHeight());
}

void DesktopApp::StopLookWarmer() {
  if (lookWarmer_ == nullptr) return;
  const int drawn = lookWarmer_->looksDrawn();
  lookWarmer_.reset();  // waits for the look in hand, drops the rest
  Debug::Log("Desktop: " + std::to_string(drawn) + " looks drawn ahead on worker contexts");
}

void DesktopApp::ShowCard(float progress) {
  if (card_ == nullptr) return;
  const WindowSize pixels = window_->framebufferSize();
  cardProgress_ = std::clamp(progress, 0.0f, 1.0f);
  if (!card_->Draw(pixels.width, pixels.height, cardProgress_)) {
    card_.reset();
    return;
  }
  window_->SwapBuffers();
  window_->PollEvents();
}

void DesktopApp::ChooseMultisampling() {
  constexpr int kHardwareSamples = 4;
  const std::string driver = renderer_->rendererName().empty() ? "the driver" : "'" + renderer_->rendererName() + "'";
  if (desc_.msaaSamples >= 0) {
    renderer_->msaaSamples = desc_.msaaSamples;
  } else if (renderer_->softwareRasterizer()) {
    // Every sample costs a CPU rasteriser a pixel's work: 4 made frames about three times
    // slower. Its stretch of a smaller picture over the window costs as much as a third of
    // the frame, so a lowered scale only pays at half size: one step, straight there.
    Debug::Log("Desktop: no multisample antialiasing: " + driver + " rasterises in software");
    RenderScaleGovernorDesc governor;
    governor.minimumScale = 0.5f;
    governor.step = 0.5f;
    scaleGovernor_ = RenderScaleGovernor(governor);
    return;
  } else {
    renderer_->msaaSamples = kHardwareSamples;
  }
  if (renderer_->msaaSamples > 1 && renderer_->maxSamples() < 2) {
    Debug::Log("Desktop: no multisample antialiasing: " + driver + " offers none");
    renderer_->msaaSamples = 0;
    return;
  }
  if (renderer_->msaaSamples > 1) {
    Debug::Log("Desktop: multisample antialiasing at " +
               std::to_string(std::min(renderer_->msaaSamples, renderer_->maxSamples())) + " samples a pixel (" +
               driver + ")");
  }
}

void DesktopApp::NoteFrameShown(Clock::time_point swapped, bool closing) {
  if (framesShown_ == 1) firstSwap_ = swapped;
  if (framesShown_ > 1 && !longestFrameLogged_) {
    longestFrameMs_ = std::max(longestFrameMs_, SecondsBetween(lastSwap_, swapped) * 1000.0);
    if (closing || SecondsBetween(firstSwap_, swapped) >= 1.0) {
      longestFrameLogged_ = true;
      Debug::Log("Desktop: longest frame in the first second after the first: " +
                 std::to_string(std::lround(longestFrameMs_)) + " ms (" + std::to_string(framesShown_ - 1) +
                 " frames, reference pictures " + std::to_string(host_->picturesRendered()) + " rendered)");
    }
  }
  lastSwap_ = swapped;
}

bool DesktopApp::WriteScreenshot() {
  const int width = engine().screenWidth();
  const int height = engine().screenHeight();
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
