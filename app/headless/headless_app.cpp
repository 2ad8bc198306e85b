// Booting the host for a headless run and stepping its simulated clock.
#include "app/headless/headless_app.h"

#include <cmath>
#include <string>

#include "platform/desktop/file_store.h"

namespace egg::headless {
namespace {

// The frame time checked; the warning about a bad one comes once the log is recorded.
double CheckedFrameTime(double frameTime) {
  return frameTime > 0 && std::isfinite(frameTime) ? frameTime : 1.0 / 60.0;
}

}  // namespace

HostDesc HeadlessApp::MakeHostDesc(const HeadlessDesc& desc) {
  HostDesc h;
  EngineDesc& e = h.engine;
  // A simulated frame is never clamped like a slow real one, so `wait` stays exact.
  if (desc.frameTime > e.maximumDeltaTime && std::isfinite(desc.frameTime)) e.maximumDeltaTime = desc.frameTime;
  e.randomSeed = desc.seed;
  e.screenWidth = desc.screenWidth;
  e.screenHeight = desc.screenHeight;
  e.logSink = stamper_;
  e.input = input_;
  if (desc.wrapInput) e.input = desc.wrapInput(e.input);
  e.audio = sounds_;
  e.vibration = vibrations_;
  e.analytics = analytics_;
  e.shareSheet = shares_;
  e.ads = desc.ads;
  e.screenCapture = desc.screenCapture;
  // A run starts like the program does: vibration allowed, and the chosen preferences.
  if (!desc.freshPreferences) {
    e.preferences = std::make_shared<FilePreferenceStore>(
        desc.preferencesFile.empty() ? DefaultPreferencesPath() : desc.preferencesFile);
  }
  h.registerScenes = desc.registerScenes;
  h.logName = "Headless";
  return h;
}

void StampingLogSink::Write(LogLevel level, std::string_view text) {
  LogStamp stamp;
  if (Engine::Exists()) {
    const TimeState& t = Engine::Current().time();
    stamp = {t.frameCount, t.time, t.unscaledTime};
  }
  if (stamps_.size() >= RecordingLogSink::kKeptLines) stamps_.pop_front();
  stamps_.push_back(stamp);
  next_.Write(level, text);
}

HeadlessApp::HeadlessApp(const HeadlessDesc& desc)
    : log_(std::make_shared<RecordingLogSink>(desc.echoLogToStderr       ? static_cast<LogSink*>(&stderrSink_)
                                              : desc.echoWarningsToStderr ? static_cast<LogSink*>(&warningSink_)
                                                                          : nullptr)),
      stamper_(std::make_shared<StampingLogSink>(*log_)),
      input_(std::make_shared<ScriptedInput>()),
      sounds_(std::make_shared<RecordingAudioBackend>()),
      vibrations_(std::make_shared<RecordingVibrationBackend>()),
      analytics_(std::make_shared<RecordingAnalyticsSdk>()),
      shares_(std::make_shared<RecordingShareSheet>()),
      frameTime_(CheckedFrameTime(desc.frameTime)),
      host_(MakeHostDesc(desc)) {
  if (frameTime_ != desc.frameTime) {
    Debug::LogWarning("Headless: frame time " + std::to_string(desc.frameTime) +
                      " s is not a positive number; using 1/60 s");
  }
}

HeadlessApp::~HeadlessApp() = default;

bool HeadlessApp::LoadScene(std::string_view name) {
  return host_.LoadScene(name);
}

void HeadlessApp::Frame() { host_.Frame(frameTime_); }

void HeadlessApp::FrameOf(double seconds) {
  TimeState& time = engine().time();
  const double longest = time.maximumDeltaTime;
  if (seconds > longest) time.maximumDeltaTime = seconds;
  host_.Frame(seconds);
  time.maximumDeltaTime = longest;
}

void HeadlessApp::RunFrames(long long count) {
  for (long long i = 0; i < count; ++i) host_.Frame(frameTime_);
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
