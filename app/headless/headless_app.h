// The game without a window: an Engine on a simulated clock, driven by scripted pointer
// input, with every log line recorded (and echoed to standard error). The app's --headless
// mode, the script runner and the tests that play scenes all boot one of these.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <string>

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
  const std::vector<LogStamp>& stamps() const { return stamps_; }

 private:
  LogSink& next_;
  std::vector<LogStamp> stamps_;
};

struct HeadlessDesc {
  double frameTime = 1.0 / 60.0;  // seconds of simulated time per frame; > 0
  uint32_t seed = 1;              // random seed of the engine
  int screenWidth = 1080;         // pixels; a portrait phone
  int screenHeight = 1920;
  bool echoLogToStderr = true;    // also print each log line to standard error as it comes
  bool freshPreferences = true;   // start from an empty in-memory preference store
  // With freshPreferences false: the preference file to use ("" = the player's own,
  // DefaultPreferencesPath()).
  std::string preferencesFile;
  // Registers the scenes that LoadScene may name (content's RegisterScenes for the game).
  std::function<void(Engine&)> registerScenes;
};

class HeadlessApp {
 public:
  explicit HeadlessApp(const HeadlessDesc& desc = {});
  ~HeadlessApp();
  HeadlessApp(const HeadlessApp&) = delete;
  HeadlessApp& operator=(const HeadlessApp&) = delete;

  Engine& engine() { return engine_; }
  const Engine& engine() const { return engine_; }
  // The scripted finger installed at start (valid while no other input backend is installed).
  ScriptedInput& input() { return *input_; }
  const RecordingLogSink& log() const { return log_; }
  // log().entries()[i] came at logStamps()[i].
  const std::vector<LogStamp>& logStamps() const { return stamper_.stamps(); }
  // Every sound the game started and every vibration pulse, in order.
  RecordingAudioBackend& sounds() { return *sounds_; }
  RecordingVibrationBackend& vibrations() { return *vibrations_; }
  // Analytics events (recorded, never written to the player's folder in a headless run).
  RecordingAnalyticsSdk& analytics() { return *analytics_; }
  // Share requests (recorded; a headless run has no one to pick an app).
  RecordingShareSheet& shares() { return *shares_; }
  double frameTime() const { return frameTime_; }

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
  StderrLogSink stderrSink_;
  RecordingLogSink log_;
  StampingLogSink stamper_;
  ScopedLogSink logScope_;
  Engine engine_;
  ScriptedInput* input_;
  RecordingAudioBackend* sounds_;
  RecordingVibrationBackend* vibrations_;
  RecordingAnalyticsSdk* analytics_;
  RecordingShareSheet* shares_;
  double frameTime_;
};

}  // namespace egg::headless
