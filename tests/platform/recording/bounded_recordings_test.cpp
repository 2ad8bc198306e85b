// The recorders of headless runs keep a bounded window of the latest events and count the
// rest, so a run of a thousand levels uses no more memory than a run of ten.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/haptics/vibration.h"
#include "platform/recording/recording_audio_backend.h"

namespace egg {
namespace {

TEST(BoundedRecordings, EachKeepsItsLatestWindowAndCountsTheWholeRun) {
  // Three times the window, so the oldest two thirds are dropped.
  RecordingLogSink log;
  const size_t lines = 3 * RecordingLogSink::kKeptLines;
  for (size_t i = 0; i < lines; ++i) log.Write(LogLevel::info, "line " + std::to_string(i));
  EXPECT_EQ(log.entries().size(), RecordingLogSink::kKeptLines);
  EXPECT_EQ(log.totalLines(), static_cast<long long>(lines));
  EXPECT_EQ(log.entries().front().text, "line " + std::to_string(lines - RecordingLogSink::kKeptLines));
  EXPECT_EQ(log.entries().back().text, "line " + std::to_string(lines - 1));
  EXPECT_FALSE(log.Contains("line 0")) << "searches see the kept lines";

  RecordingVibrationBackend motor;
  const size_t pulses = 3 * RecordingVibrationBackend::kKeptPulses;
  for (size_t i = 0; i < pulses; ++i) motor.Vibrate(i == 0 ? 100 : 5);
  EXPECT_EQ(motor.pulses().size(), RecordingVibrationBackend::kKeptPulses);
  EXPECT_EQ(motor.totalPulses(), static_cast<long long>(pulses));
  EXPECT_EQ(motor.Count(100), 1) << "counted though no longer kept";
  EXPECT_EQ(motor.Count(5), static_cast<int>(pulses) - 1);

  RecordingAudioBackend audio;
  AudioVoice splash;
  splash.clip = AudioClip::Create("splash", 0.5f);
  AudioVoice coin;
  coin.clip = AudioClip::Create("coin", 0.5f);
  audio.StartOneShot(coin);
  const size_t plays = 3 * RecordingAudioBackend::kKeptEvents;
  for (size_t i = 0; i < plays; ++i) audio.StartOneShot(splash);
  EXPECT_EQ(audio.events().size(), RecordingAudioBackend::kKeptEvents);
  EXPECT_EQ(audio.PlayCount("coin"), 1) << "counted though no longer kept";
  EXPECT_EQ(audio.PlayCount("splash"), static_cast<int>(plays));
  EXPECT_TRUE(audio.Plays("coin").empty());
  audio.Clear();
  EXPECT_EQ(audio.PlayCount("splash"), 0);
}

}  // namespace
}  // namespace egg
