// Booting the game in the page and stepping it once per animation frame.
#include "app/web/web_app.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cmath>

#include "app/web/web_state.h"
#include "content/audio/sound_bank.h"
#include "content/audio/spoken_thanks.h"
#include "content/scene/screen_fit.h"
#include "game/sound/audio_manager_main.h"
#include "platform/audio/audio_system.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/gl_renderer.h"
#include "platform/prefs/preferences.h"
#include "platform/web/local_storage_store.h"
#include "platform/web/web_analytics_sdk.h"
#include "platform/web/web_audio_backend.h"
#include "platform/web/web_input_backend.h"
#include "platform/web/web_share_sheet.h"
#include "platform/web/web_vibration.h"

namespace egg {
namespace {

// Tells the page the first frame is drawn: it keeps performance.now() for the load figures
// and takes its loading screen away.
EM_JS(double, egg_web_first_frame, (), {
  var now = performance.now();
  if (typeof window.eggFirstFrame === 'function') window.eggFirstFrame(now);
  return now;
});

// The GPU's own name, which WebGL's RENDERER string hides (WEBGL_debug_renderer_info), into
// `out`; "" when the browser does not tell.
EM_JS(void, egg_web_gpu_name, (char* out, int size), {
  var name = "";
  try {
    var gl = GL.currentContext && GL.currentContext.GLctx;
    var info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    if (info) name = String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL) || "");
  } catch (e) {
  }
  stringToUTF8(name, out, size);
});

// A phone may take the GPU from a page in the background. Taking the event lets the
// browser give the context back, and the renderer then builds its GL objects again.
// The page's safe-area margins (a notch, rounded corners, the home indicator) in CSS pixels,
// top, right, bottom, left: a hidden element padded by env(safe-area-inset-*) (the page asks
// for viewport-fit=cover, so the canvas spans them) tells them.
EM_JS(void, egg_web_safe_area, (double* out), {
  var probe = document.getElementById('egg-safe-area');
  if (!probe) {
    probe = document.createElement('div');
    probe.id = 'egg-safe-area';
    probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
      'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
    document.body.appendChild(probe);
  }
  var style = getComputedStyle(probe);
  HEAPF64[out >> 3] = parseFloat(style.paddingTop) || 0;
  HEAPF64[(out >> 3) + 1] = parseFloat(style.paddingRight) || 0;
  HEAPF64[(out >> 3) + 2] = parseFloat(style.paddingBottom) || 0;
  HEAPF64[(out >> 3) + 3] = parseFloat(style.paddingLeft) || 0;
});

void ApplySafeArea(const WebCanvas& canvas) {
  double css[4] = {0, 0, 0, 0};
  egg_web_safe_area(css);
  const double ratio = canvas.cssWidth() > 0 ? canvas.width() / canvas.cssWidth() : 1;
  content::SafeAreaFit::SetInsets(static_cast<float>(css[0] * ratio), static_cast<float>(css[1] * ratio),
                                  static_cast<float>(css[2] * ratio), static_cast<float>(css[3] * ratio));
}

EM_BOOL OnContextLost(int /*type*/, const void* /*reserved*/, void* user) {
  Debug::LogWarning("web: the WebGL context was lost; the game waits for it to come back");
  static_cast<WebApp*>(user)->SetContextLost(true);
  return EM_TRUE;
}

EM_BOOL OnContextRestored(int /*type*/, const void* /*reserved*/, void* user) {
  static_cast<WebApp*>(user)->SetContextLost(false);
  return EM_TRUE;
}

}  // namespace

WebApp::WebApp(const WebAppDesc& desc) : desc_(desc), logScope_(log_) {
  bootStartMs_ = emscripten_get_now();
  if (!canvas_.Open()) return;
  canvas_.Layout();
  ApplySafeArea(canvas_);

  HostDesc host;
  EngineDesc& engine = host.engine;
  engine.randomSeed = desc_.seed;
  engine.screenWidth = canvas_.width();
  engine.screenHeight = canvas_.height();
  auto input = std::make_shared<WebInputBackend>(canvas_);
  input_ = input.get();
  engine.input = std::move(input);
  auto sound = std::make_shared<WebAudioBackend>();
  sound_ = sound.get();
  engine.audio = std::move(sound);
  engine.vibration = std::make_shared<WebVibrationBackend>();
  engine.analytics = std::make_shared<WebAnalyticsSdk>();
  engine.shareSheet = std::make_shared<WebShareSheet>();
  engine.preferences = std::make_shared<LocalStoragePreferenceStore>();
  engine.screenCapture = std::make_shared<GlScreenReadback>();
  engine.savePreferencesAtEnd = true;

  // A recorded session sees every sample the page's finger gives the engine.
  if (desc_.record) {
    recorder_ = std::make_unique<headless::SessionRecorder>();
    engine.input = recorder_->Wrap(engine.input);
  }

  host.startDevices = [this](Engine& e) {
    renderer_ = &e.System<GlRenderer>();
    if (!renderer_->Initialize()) {
      Debug::LogWarning("web: the renderer did not start; the game runs but draws nothing");
    }
    renderer_->fenceFrames = true;
    // A GPU drawn by the CPU (a browser without a usable GPU) pays for every pixel: there the
    // 3D is drawn smaller and stretched over the drawing buffer (the HUD stays sharp at full
    // size). A phone's GPU draws it all at full size.
    char gpu[256] = {};
    egg_web_gpu_name(gpu, static_cast<int>(sizeof gpu));
    softwareGpu_ = renderer_->initialized() && GlRenderer::IsSoftwareRasterizer(gpu);
    if (softwareGpu_) {
      FitSoftwareRenderScale();
      Debug::Log(std::string("web: the GPU is drawn in software (") + gpu + "); the 3D at " +
                 std::to_string(std::lround(renderer_->renderScale * 100)) + " % of the drawing buffer");
    }
    emscripten_set_webglcontextlost_callback(canvas_.selector().c_str(), this, EM_FALSE, OnContextLost);
    emscripten_set_webglcontextrestored_callback(canvas_.selector().c_str(), this, EM_FALSE, OnContextRestored);
    return true;
  };
  host.registerScenes = desc_.registerScenes;
  host.personPlays = true;
  // A WebGL read-back waits for every frame the GPU has still to draw: the pictures are
  // drawn, filtered and outlined on the GPU, into the textures the HUD samples.
  host.drawPictureOnGpu = [this](Camera& camera, const std::shared_ptr<Texture2D>& target, int supersample,
                                 int outlinePixels) {
    GlRenderer::PictureFilter filter;
    filter.supersample = supersample;
    filter.outlinePixels = outlinePixels;
    return renderer_->RenderCameraToGpuTexture(camera, target, filter);
  };
  host.logName = "web";
  host_ = std::make_unique<Host>(std::move(host));
  if (recorder_) StartRecord();
  const double contentMs = emscripten_get_now();
  host_->LoadScene(desc_.scene);
  if (host_->engine().activeSceneName() != desc_.scene) {
    Debug::LogWarning("web: no scene named \"" + desc_.scene + "\"; nothing to play");
  }
  bootEndMs_ = emscripten_get_now();
  Debug::Log("web: booted in " + std::to_string(static_cast<int>(bootEndMs_ - bootStartMs_)) + " ms (content " +
             std::to_string(static_cast<int>(contentMs - bootStartMs_)) + " ms, scene " +
             std::to_string(static_cast<int>(bootEndMs_ - contentMs)) + " ms), from " +
             std::to_string(static_cast<int>(bootStartMs_)) + " ms after navigation");
}

// Before the scene loads, so that the record starts from the preferences the game reads.
void WebApp::StartRecord() {
  headless::SessionHeader header;
  header.version = desc_.version;
  header.seed = desc_.seed;
  header.screenWidth = host_->engine().screenWidth();
  header.screenHeight = host_->engine().screenHeight();
  header.scene = desc_.scene;
  header.preferences = PlayerPrefs::Entries();
  recorder_->Open(recordText_, header);
  Debug::Log("web: recording the session (window.eggRecord(), or the page's Save record button)");
}

std::string WebApp::RecordText() const {
  if (!recorder_) return {};
  return recordText_.str() + headless::SessionRecorder::EndLine();
}

void WebApp::SetContextLost(bool lost) {
  if (lost == contextLost_ || renderer_ == nullptr) return;
  contextLost_ = lost;
  renderer_->autoRender = !lost;
  host_->SetPicturesPaused(lost);
  if (lost) return;
  // The old GL names died with the old context: deleting them only raises errors, which
  // are cleared so the renderer's start-up checks see its own.
  renderer_->Release();
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
  }
  if (renderer_->Initialize()) {
    // The programs are built again, and the pictures, which lived on the GPU, drawn again.
    programsDone_ = false;
    host_->RedrawPictures();
    Debug::Log("web: the WebGL context is back; drawing again");
  } else {
    Debug::LogWarning("web: the WebGL context came back but the renderer did not start again");
  }
}

WebApp::~WebApp() {
  if (host_) {
    emscripten_set_webglcontextlost_callback(canvas_.selector().c_str(), nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextrestored_callback(canvas_.selector().c_str(), nullptr, EM_FALSE, nullptr);
  }
  // The scene and the renderer's GL objects go while the context still exists; the engine
  // saves unsaved preferences after the scene's last hooks.
  host_.reset();
}

void WebApp::Frame(double nowMilliseconds) {
  if (!host_ || hidden_) return;
  if (canvas_.Layout()) {
    host_->engine().SetScreenSize(canvas_.width(), canvas_.height());
    ApplySafeArea(canvas_);
    if (softwareGpu_) FitSoftwareRenderScale();
  }
  double step = lastMs_ < 0 ? 1.0 / 60.0 : (nowMilliseconds - lastMs_) / 1000.0;
  if (!std::isfinite(step) || step < 0) step = 0;
  step = std::min(step, desc_.maximumStepSeconds);
  lastMs_ = nowMilliseconds;
  // The previous frame is on screen by now: the work that waits for the first frame goes a
  // few steps before each frame, so that none of it holds a drawn frame back from the page.
  const bool draw = WorkAfterFrame();
  if (!voicesToWarm_.empty()) {
    voicesToWarm_.back()->WarmUp();
    voicesToWarm_.pop_back();
  }
  const bool drawing = renderer_->autoRender;
  renderer_->autoRender = drawing && draw;
  host_->Frame(step);
  renderer_->autoRender = drawing;
  if (recorder_) recorder_->EndFrame(host_->engine(), step);
  ++framesShown_;
  if (framesShown_ == 1) {
    firstFrameMs_ = egg_web_first_frame();
    Debug::Log("web: first frame drawn " + std::to_string(static_cast<int>(firstFrameMs_)) +
               " ms after navigation (" + std::to_string(static_cast<int>(firstFrameMs_ - bootEndMs_)) +
               " ms after the boot)");
  }
  // Clips of finished scenes give their buffers back now and then.
  if (framesShown_ % 120 == 0) sound_->Update();
}

float SoftwareRenderScale(double pixelRatio) {
  if (!(pixelRatio > 0)) return 1;
  return static_cast<float>(std::clamp(1.5 / pixelRatio, 0.5, 1.0));
}

void WebApp::FitSoftwareRenderScale() { renderer_->renderScale = SoftwareRenderScale(canvas_.pixelRatio()); }

bool WebApp::WorkAfterFrame() {
  if (framesShown_ == 0 || contextLost_ || !renderer_->initialized()) return true;
  // First the shader programs the first frame did not need, a few at a time: handed to the
  // driver, then asked about (each question to WebGL waits until the GPU process has done
  // every command sent before it, the first also for the links) only once the GPU has drawn
  // the last frame. Until then no frame is drawn, so that it catches up; the game goes on.
  if (!programsDone_) {
    if (renderer_->programBuildsPending() == 0) {
      if (renderer_->StartProgramBuilds(kProgramsAtATime) > 0) return true;
      programsDone_ = true;
    } else {
      // Caught up at the frame before as well, and nothing drawn since: by then the browser
      // has also shown that frame, which takes the GPU process a while of its own.
      if (!renderer_->GpuCaughtUp()) {
        caughtUpFrames_ = 0;
        return false;
      }
      if (++caughtUpFrames_ < 2) return false;
      caughtUpFrames_ = 0;
      renderer_->FinishProgramBuilds(kProgramSecondsPerFrame);
      return true;
    }
  }
  // Then the reference pictures, drawn on the GPU a few steps a frame, and the sounds.
  host_->RunWorkAfterFrame();
  return true;
}

void WebApp::TakeVoices(const unsigned char* bytes, size_t size) {
  std::string error;
  const std::optional<content::SpokenPack> pack = content::ReadSpokenPack(bytes, size, error);
  if (!pack) {
    VoicesFailed("the pack is damaged: " + error);
    return;
  }
  ClipsRandom* group = nullptr;
  if (AudioManagerMain* manager = AudioManagerMain::instance.get()) {
    for (ClipsRandom& candidate : manager->clipsRandom) {
      if (candidate.clipName == "thank") group = &candidate;
    }
  }
  if (group == nullptr) {
    VoicesFailed("the game has no \"thank\" sounds to give them to");
    return;
  }
  bool allSpoken = false;
  group->clips = content::ThankClips(pack->Recordings(), allSpoken);
  voicesToWarm_ = group->clips;
  voices_ = "spoken";
  Debug::Log("sounds: the spoken thank-yous arrived (" + std::to_string(size) + " bytes, " +
             std::to_string(pack->wavs.size()) + " recordings); the customers speak them from now on");
}

void WebApp::VoicesFailed(const std::string& why) {
  voices_ = "failed";
  Debug::LogWarning("sounds: the spoken thank-yous did not load (" + why + "); the customers sing chimes instead");
}

void WebApp::SetHidden(bool hidden) {
  if (hidden == hidden_ || !host_) return;
  hidden_ = hidden;
  Debug::Log(hidden ? "web: page hidden; the game pauses" : "web: page shown; the game goes on");
  sound_->SetPaused(hidden);
  if (hidden) {
    // A finger on the screen when the page went away never reports its end.
    input_->LiftFinger();
    if (PlayerPrefs::HasUnsavedChanges()) PlayerPrefs::Save();
  }
  // The time away is not played: the next frame counts as one ordinary frame.
  lastMs_ = -1;
}

Json WebApp::StateJson() const {
  Json state = PlayStateJson(canvas_);
  Json page = Json::Object();
  page.Set("width", canvas_.width());
  page.Set("height", canvas_.height());
  page.Set("cssWidth", canvas_.cssWidth());
  page.Set("cssHeight", canvas_.cssHeight());
  page.Set("pixelRatio", canvas_.pixelRatio());
  page.Set("frames", framesShown_);
  page.Set("firstFrameMs", firstFrameMs_);
  page.Set("bootStartMs", bootStartMs_);
  page.Set("bootEndMs", bootEndMs_);
  page.Set("hidden", hidden_);
  page.Set("contextLost", contextLost_);
  page.Set("time", host_ ? host_->engine().time().time : 0.0);
  state.Set("page", std::move(page));
  if (renderer_ != nullptr) {
    Json renderer = Json::Object();
    renderer.Set("initialized", renderer_->initialized());
    renderer.Set("drawCalls", renderer_->stats().drawCalls);
    renderer.Set("triangles", renderer_->stats().triangles);
    state.Set("renderer", std::move(renderer));
  }
  if (sound_ != nullptr) {
    Json audio = Json::Object();
    audio.Set("context", WebAudioStateName(sound_->state()));
    audio.Set("unlocked", sound_->unlocked());
    audio.Set("listenerVolume", host_ ? AudioSystem::Get().listenerVolume() : 0.0f);
    audio.Set("voices", voices_);
    state.Set("audio", std::move(audio));
  }
  Json log = Json::Array();
  for (const auto& line : log_.recent()) {
    log.Push(std::string(line.level == LogLevel::warning ? "warning: " : "") + line.text);
  }
  state.Set("warnings", log_.warningCount());
  state.Set("log", std::move(log));
  return state;
}

}  // namespace egg
