// Booting the engine for a headless run and stepping its simulated clock.
#include "app/headless/headless_app.h"

#include <cmath>
#include <string>

#include "platform/analytics/analytics.h"
#include "platform/audio/audio_system.h"
#include "platform/desktop/file_store.h"
#include "platform/prefs/preferences.h"

namespace egg::headless {
namespace {
EngineDesc MakeEngineDesc(const HeadlessDesc& desc) {
  EngineDesc e;
  // A simulated frame is never clamped like a slow real one, so `wait` stays exact.
  if (desc.frameTime > e.maximumDeltaTime && std::isfinite(desc.frameTime)) e.maximumDeltaTime = desc.frameTime;
  e.randomSeed = desc.seed;
  e.screenWidth = desc.screenWidth;
  e.screenHeight = desc.screenHeight;
  return e;
}
}  // namespace

void StampingLogSink::Write(LogLevel level, std::string_view text) {
  LogStamp stamp;
  if (Engine::Exists()) {
    const TimeState& t = Engine::Current().time();
    stamp = {t.frameCount, t.time, t.unscaledTime};
  }
  stamps_.push_back(stamp);
  next_.Write(level, text);
}

HeadlessApp::HeadlessApp(const HeadlessDesc& desc)
    : log_(desc.echoLogToStderr ? &stderrSink_ : nullptr),
      stamper_(log_),
      logScope_(stamper_),
      engine_(MakeEngineDesc(desc)),
      input_(&ScriptedInput::Install()),
      sounds_(&AudioSystem::Install<RecordingAudioBackend>()),
      vibrations_(nullptr),
      analytics_(nullptr),
      shares_(&ShareSheet::Install<RecordingShareSheet>()),
      frameTime_(desc.frameTime > 0 && std::isfinite(desc.frameTime) ? desc.frameTime : 1.0 / 60.0) {
  if (frameTime_ != desc.frameTime) {
    Debug::LogWarning("Headless: frame time " + std::to_string(desc.frameTime) +
                      " s is not a positive number; using 1/60 s");
  }
  // A run starts like the program does: vibration allowed, and the chosen preferences.
  Vibration::Reset();
  vibrations_ = &Vibration::Install<RecordingVibrationBackend>();
  analytics_ = &Analytics::Install<RecordingAnalyticsSdk>();
  if (desc.freshPreferences) {
    PlayerPrefs::Install(nullptr);
  } else {
    PlayerPrefs::Install(std::make_unique<FilePreferenceStore>(
        desc.preferencesFile.empty() ? DefaultPreferencesPath() : desc.preferencesFile));
  }
  if (desc.registerScenes) desc.registerScenes(engine_);
}

// The engine goes first (members are destroyed in reverse), so the OnDestroy hooks of the
// scene still log into this app's sink.
HeadlessApp::~HeadlessApp() {
  // The vibration plug-in, the analytics SDK and the share sheet outlive the run; leave them
  // without this run's recorders.
  Vibration::Reset();
  Analytics::Install(nullptr);
  ShareSheet::Install(nullptr);
}

bool HeadlessApp::LoadScene(std::string_view name) {
  const int before = engine_.sceneLoadCount();
  engine_.LoadSceneImmediate(name);  // logs a warning itself when the name is unknown
  return engine_.sceneLoadCount() != before;
}

void HeadlessApp::Frame() { engine_.Frame(frameTime_); }

void HeadlessApp::FrameOf(double seconds) {
  TimeState& time = engine_.time();
  const double longest = time.maximumDeltaTime;
  if (seconds > longest) time.maximumDeltaTime = seconds;
  engine_.Frame(seconds);
  time.maximumDeltaTime = longest;
}

void HeadlessApp::RunFrames(long long count) {
  for (long long i = 0; i < count; ++i) engine_.Frame(frameTime_);
}

long long HeadlessApp::FramesFor(double seconds) const {
  if (!(seconds > 0)) return 0;
  // The slack keeps 1 s at 1/60 s per frame at 60 frames, not 61.
  return static_cast<long long>(std::ceil(seconds / frameTime_ - 1e-9));
}

long long HeadlessApp::RunFor(double seconds) {
  const long long frames = FramesFor(seconds);
  RunFrames(frames);
  return frames;
}

}  // namespace egg::headless
