// The game without a window: the host's engine on a simulated clock, driven by scripted
// pointer input, with every log line recorded (and echoed to standard error) and recording
// backends for sound, vibration, analytics and the share sheet. The app's --headless mode,
// the script runner and the tests that play scenes all boot one of these.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/host.h"
#include "platform/ads/ad_sdk.h"
#include "platform/render/screen_capture.h"
#include "platform/core/json.h"
#include "platform/recording/recording_analytics_sdk.h"
#include "platform/recording/recording_audio_backend.h"
#include "platform/core/log.h"
#include "platform/haptics/vibration.h"
#include "platform/recording/scripted_input.h"
#include "platform/scene/engine.h"
#include "platform/recording/recording_share_sheet.h"

namespace egg::headless {

// When a log line came: the frame it was written in (0 before the first) and the clocks then.
struct LogStamp {
  uint64_t frame = 0;
  double time = 0;          // game time, seconds
  double unscaledTime = 0;  // real time, seconds
};

// Stamps each line with the engine's frame and clocks, then hands it on.
class StampingLogSink final : public LogSink {
 public:
  explicit StampingLogSink(LogSink& next) : next_(next) {}
  void Write(LogLevel level, std::string_view text) override;
  // Aligned with the recording sink's kept lines: both keep the last RecordingLogSink::kKeptLines.
  const std::deque<LogStamp>& stamps() const { return stamps_; }

 private:
  LogSink& next_;
  std::deque<LogStamp> stamps_;
};

struct HeadlessDesc {
  double frameTime = 1.0 / 60.0;  // seconds of simulated time per frame; > 0
  uint32_t seed = 1;              // random seed of the engine
  int screenWidth = 1080;         // pixels; a portrait phone
  int screenHeight = 1920;
  bool echoLogToStderr = true;    // also print each log line to standard error as it comes
  // With echoLogToStderr false: still print warnings (a save that failed, a damaged file), so
  // a run that keeps its log to itself never hides one.
  bool echoWarningsToStderr = true;
  bool freshPreferences = true;   // start from an empty in-memory preference store
  // With freshPreferences false: the preference file to use ("" = the player's own,
  // DefaultPreferencesPath()).
  std::string preferencesFile;
  // Registers the scenes that LoadScene may name (content's RegisterScenes for the game).
  std::function<void(Engine&)> registerScenes;
  // The ad SDK (a test's ScriptedAdSdk); null: the local test network of the content's
  // settings, as the game plays with.
  std::shared_ptr<AdSdk> ads;
  // Reads the screen for screenshots (a renderer in a benchmark's window); null: the
  // offscreen image.
  std::shared_ptr<ScreenReadback> screenCapture;
  // Given the scripted finger, returns what the engine reads the pointer from (a session
  // recorder wraps it, a replay gives its own); null: the finger itself.
  std::function<std::shared_ptr<InputBackend>(std::shared_ptr<InputBackend>)> wrapInput;
};

class HeadlessApp {
 public:
  explicit HeadlessApp(const HeadlessDesc& desc = {});
  ~HeadlessApp();
  HeadlessApp(const HeadlessApp&) = delete;
  HeadlessApp& operator=(const HeadlessApp&) = delete;

  Engine& engine() { return host_.engine(); }
  const Engine& engine() const { return host_.engine(); }
  Host& host() { return host_; }
  // The scripted finger.
  ScriptedInput& input() { return *input_; }
  const RecordingLogSink& log() const { return *log_; }
  // log().entries()[i] came at logStamps()[i].
  const std::deque<LogStamp>& logStamps() const { return stamper_->stamps(); }
  // Every sound the game started and every vibration pulse, in order.
  RecordingAudioBackend& sounds() { return *sounds_; }
  RecordingVibrationBackend& vibrations() { return *vibrations_; }
  // Analytics events (recorded, never written to the player's folder in a headless run).
  RecordingAnalyticsSdk& analytics() { return *analytics_; }
  // Share requests (recorded; a headless run has no one to pick an app).
  RecordingShareSheet& shares() { return *shares_; }
  double frameTime() const { return frameTime_; }

  // A part that `dump` adds to its state under `key`, built afresh for each dump (the game's
  // commands add the ad manager's state this way, since this library sees no game code).
  void AddStatePart(std::string key, std::function<Json()> part) {
    stateParts_.emplace_back(std::move(key), std::move(part));
  }
  const std::vector<std::pair<std::string, std::function<Json()>>>& stateParts() const { return stateParts_; }

  // Loads scene `name` now, between two frames (where a deferred load would also happen).
  // False, with a warning logged, when no scene of that name is registered.
  bool LoadScene(std::string_view name);

  // Runs one frame of frameTime() seconds.
  void Frame();
  // Runs one frame of `seconds` (> 0) of real time, not clamped to the engine's longest step.
  void FrameOf(double seconds);
  void RunFrames(long long count);
  // Runs as many frames as it takes to cover `seconds` of real time (rounded up to whole
  // frames; 0 runs none) and returns how many ran.
  long long RunFor(double seconds);
  // Frames RunFor(seconds) would run.
  long long FramesFor(double seconds) const;

 private:
  HostDesc MakeHostDesc(const HeadlessDesc& desc);

  // Passes warnings only on to standard error.
  class WarningSink final : public LogSink {
   public:
    void Write(LogLevel level, std::string_view text) override {
      if (level == LogLevel::warning) stderr_.Write(level, text);
    }

   private:
    StderrLogSink stderr_;
  };

  StderrLogSink stderrSink_;
  WarningSink warningSink_;
  std::shared_ptr<RecordingLogSink> log_;
  std::shared_ptr<StampingLogSink> stamper_;  // the engine's sink: stamps, then hands on to log_
  std::shared_ptr<ScriptedInput> input_;
  std::shared_ptr<RecordingAudioBackend> sounds_;
  std::shared_ptr<RecordingVibrationBackend> vibrations_;
  std::shared_ptr<RecordingAnalyticsSdk> analytics_;
  std::shared_ptr<RecordingShareSheet> shares_;
  double frameTime_;
  std::vector<std::pair<std::string, std::function<Json()>>> stateParts_;
  Host host_;  // last: the engine goes first, while the recorders and the sink still exist
};

}  // namespace egg::headless
