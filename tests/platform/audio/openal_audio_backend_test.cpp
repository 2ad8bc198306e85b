// Tests of the OpenAL device, without a sound card: most play into a loopback device and
// measure the mix it renders (levels of volume, one-shot scale, mixer group and listener;
// restarts, overlaps, stops, loops, pitch; the source pool and the buffer cache), and the
// device opening is tried on OpenAL Soft's silent "null" output.
#include <gtest/gtest.h>

#if EGG_HAVE_OPENAL

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/openal/openal_audio_backend.h"
#include "platform/scene/engine.h"

namespace egg {
namespace {

// OpenAL Soft reads its driver list once, at its first call. Unless the caller chose one,
// these tests take the silent "null" output, so they never need or sound a sound card.
const bool kSilentDriver = [] {
  setenv("ALSOFT_DRIVERS", "null", 0);
  return true;
}();

constexpr int kRate = 44100;
constexpr float kLevel = 0.2f;  // the test clips' constant sample value

// A clip holding `kLevel` throughout: the mix then reads directly as a gain.
std::shared_ptr<AudioClip> Flat(const std::string& name, double seconds, float level = kLevel) {
  return AudioClip::FromSamples(name, std::vector<float>(static_cast<size_t>(seconds * kRate), level), kRate);
}

AudioVoice Voice(uint32_t source, std::shared_ptr<AudioClip> clip, float volume = 1) {
  AudioVoice voice;
  voice.source = ObjectId{source, 1};
  voice.sourceName = "source" + std::to_string(source);
  voice.clip = std::move(clip);
  voice.volume = volume;
  return voice;
}

class OpenAlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    al = OpenAlAudioBackend::OpenLoopback(kRate, desc);
    if (!al) GTEST_SKIP() << "this OpenAL has no loopback device to render into";
  }

  // The mean of the next `seconds` of the mix, after 10 ms for gain changes to settle
  // (OpenAL glides its gains over a few samples so they do not click).
  float LevelOver(double seconds) {
    al->Render(kRate / 100);
    std::vector<float> mix = al->Render(static_cast<int>(seconds * kRate));
    double sum = 0;
    for (float s : mix) sum += s;
    return mix.empty() ? 0 : static_cast<float>(sum / static_cast<double>(mix.size()));
  }
  float Level() { return LevelOver(0.02); }

  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  OpenAlAudioDesc desc;
  std::unique_ptr<OpenAlAudioBackend> al;
  std::shared_ptr<AudioClip> second = Flat("second", 1.0);
};

// --- Levels ---

struct GainCase {
  const char* name;
  bool oneShot;
  float volume;
  float volumeScale;
  const char* mixer;  // nullptr: master
  float listener;
  float gain;  // expected level / kLevel
};

class OpenAlGainTest : public OpenAlTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(OpenAlGainTest, PlaysAtVolumeTimesScaleTimesMixerTimesListener) {
  const GainCase& c = GetParam();
  AudioVoice voice = Voice(1, second, c.volume);
  voice.volumeScale = c.volumeScale;
  if (c.mixer != nullptr) voice.mixer = AudioMixerGroup::Create(c.mixer);
  al->SetListenerVolume(c.listener);
  if (c.oneShot) {
    al->StartOneShot(voice);
  } else {
    al->StartVoice(voice);
  }
  EXPECT_NEAR(Level(), kLevel * c.gain, 0.01f * kLevel);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, OpenAlGainTest,
    ::testing::Values(GainCase{"Full", false, 1, 1, nullptr, 1, 1},
                      GainCase{"HalfVolume", false, 0.5f, 1, nullptr, 1, 0.5f},
                      GainCase{"Muted", false, 0, 1, nullptr, 1, 0},
                      GainCase{"OneShotScale", true, 0.8f, 0.5f, nullptr, 1, 0.4f},
                      GainCase{"LowMixer", false, 1, 1, "low", 1, 0.35f},
                      GainCase{"GameLowMixer", false, 1, 1, "MusicLow", 1, 0.35f},
                      GainCase{"NormalMixer", false, 1, 1, "normal", 1, 1},
                      GainCase{"ListenerHalf", true, 1, 1, nullptr, 0.5f, 0.5f},
                      GainCase{"ListenerOff", false, 1, 1, "low", 0, 0}),
    [](const ::testing::TestParamInfo<GainCase>& param) { return std::string(param.param.name); });

TEST_F(OpenAlTest, AnUnknownMixerPlaysAtFullVolumeAndIsReportedOnce) {
  AudioVoice voice = Voice(1, second);
  voice.mixer = AudioMixerGroup::Create("Reverb");
  al->StartVoice(voice);
  al->StartOneShot(voice);
  EXPECT_NEAR(Level(), 2 * kLevel, 0.02f * kLevel);
  EXPECT_EQ(log.Count("OpenAL: mixer group 'Reverb' has no gain set; it plays at full volume"), 1);
}

// --- Voices ---

TEST_F(OpenAlTest, PlayAgainCutsTheOwnVoiceWhileOneShotsOverlap) {
  al->StartVoice(Voice(1, second));
  al->StartVoice(Voice(1, second));
  EXPECT_NEAR(Level(), kLevel, 0.01f * kLevel) << "a restarted voice must replace, not join, the old one";
  al->StartOneShot(Voice(1, second));
  al->StartOneShot(Voice(1, second));
  EXPECT_NEAR(Level(), 3 * kLevel, 0.03f * kLevel);
  al->StartVoice(Voice(2, second));  // another source's voice cuts nothing of source 1
  EXPECT_NEAR(Level(), 4 * kLevel, 0.04f * kLevel);
}

TEST_F(OpenAlTest, StopSilencesTheSourceAndLeavesOthersPlaying) {
  al->StartVoice(Voice(1, second));
  al->StartOneShot(Voice(1, second));
  al->StartVoice(Voice(2, second, 0.5f));
  al->StopVoices(Voice(1, nullptr));
  EXPECT_NEAR(Level(), 0.5f * kLevel, 0.01f * kLevel);
  al->StopVoices(Voice(2, nullptr));
  EXPECT_NEAR(Level(), 0, 0.001f);
}

TEST_F(OpenAlTest, ChangesWhileSoundingReachTheOwnVoiceAndItsOneShots) {
  AudioVoice voice = Voice(1, second);
  al->StartVoice(voice);
  voice.volumeScale = 0.5f;
  al->StartOneShot(voice);
  EXPECT_NEAR(Level(), 1.5f * kLevel, 0.02f * kLevel);
  voice.volume = 0.5f;
  al->SetVolume(voice);  // the one-shot keeps its own half on top
  EXPECT_NEAR(Level(), 0.75f * kLevel, 0.01f * kLevel);
  voice.mixer = AudioMixerGroup::Create("low");
  al->SetMixer(voice);
  EXPECT_NEAR(Level(), 0.35f * 0.75f * kLevel, 0.01f * kLevel);
}

struct LengthCase {
  const char* name;
  float pitch;
  bool loop;
  double clipSeconds;
  double silentAfter;  // seconds of real time after which nothing sounds; 0: sounds on
};

class OpenAlLengthTest : public OpenAlTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(OpenAlLengthTest, AVoiceLastsItsClipAtItsPitchOrLoops) {
  const LengthCase& c = GetParam();
  AudioVoice voice = Voice(1, Flat("clip", c.clipSeconds));
  voice.pitch = c.pitch;
  voice.loop = c.loop;
  al->StartVoice(voice);
  const double heard = c.silentAfter > 0 ? c.silentAfter : 3 * c.clipSeconds;
  std::vector<float> mix = al->Render(static_cast<int>((heard + 0.05) * kRate));
  ASSERT_FALSE(mix.empty());
  const auto before = static_cast<size_t>((heard - 0.01) * kRate);
  EXPECT_NEAR(mix[before], kLevel, 0.02f * kLevel) << "still sounding 10 ms before";
  EXPECT_NEAR(mix.back(), c.silentAfter > 0 ? 0.0f : kLevel, 0.02f * kLevel) << "50 ms after";
  EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, OpenAlLengthTest,
    ::testing::Values(LengthCase{"Once", 1, false, 0.1, 0.1}, LengthCase{"TwiceAsFast", 2, false, 0.1, 0.05},
                      LengthCase{"HalfSpeed", 0.5f, false, 0.1, 0.2}, LengthCase{"Looping", 1, true, 0.1, 0},
                      LengthCase{"PitchZeroHolds", 0, false, 0.1, 0}),
    [](const ::testing::TestParamInfo<LengthCase>& param) { return std::string(param.param.name); });

TEST_F(OpenAlTest, ALoopTurnedOffEndsAtItsClipsEnd) {
  AudioVoice voice = Voice(1, Flat("loop", 0.1));
  voice.loop = true;
  al->StartVoice(voice);
  EXPECT_NEAR(LevelOver(0.15), kLevel, 0.01f * kLevel);
  voice.loop = false;
  al->SetLoop(voice);
  al->Render(kRate / 10);  // at most one more lap
  EXPECT_NEAR(Level(), 0, 0.001f);
}

// --- The source pool and the buffers ---

TEST_F(OpenAlTest, FinishedSourcesAreReused) {
  auto blip = Flat("blip", 0.02);
  for (int i = 0; i < 3 * al->sourceCount(); ++i) {
    al->StartOneShot(Voice(1, blip));
    al->Render(kRate / 20);  // the blip has ended
  }
  al->StartOneShot(Voice(1, blip));
  EXPECT_NEAR(LevelOver(0.005), kLevel, 0.01f * kLevel);
  EXPECT_FALSE(log.ContainsFragment("sources are sounding"));
  al->Render(kRate / 20);
  al->Update();
  EXPECT_EQ(al->busySourceCount(), 0);
}

class OpenAlSmallPoolTest : public OpenAlTest {
 protected:
  OpenAlSmallPoolTest() { desc.sourceCount = 4; }
};

TEST_F(OpenAlSmallPoolTest, WhenAllSourcesSoundTheOldestOneShotGivesWayNotTheMusic) {
  AudioVoice music = Voice(1, second, 0.5f);
  music.loop = true;
  al->StartVoice(music);
  for (int i = 0; i < 6; ++i) al->StartOneShot(Voice(2, second));
  EXPECT_EQ(al->busySourceCount(), 4);
  EXPECT_NEAR(Level(), 0.5f * kLevel + 3 * kLevel, 0.04f * kLevel);
  EXPECT_EQ(log.Count("OpenAL: all 4 sources are sounding; the oldest sound is cut off for each new one "
                      "(raise sourceCount?)"),
            1);
  al->StopVoices(Voice(2, nullptr));
  EXPECT_NEAR(Level(), 0.5f * kLevel, 0.01f * kLevel) << "the music was cut off";
}

TEST_F(OpenAlTest, EachClipIsUploadedOnceAndFreedWhenGone) {
  al->StartVoice(Voice(1, second));
  al->StartOneShot(Voice(2, second));
  EXPECT_EQ(al->bufferCount(), 1);
  auto brief = Flat("brief", 0.01);
  al->StartOneShot(Voice(3, brief));
  EXPECT_EQ(al->bufferCount(), 2);
  brief.reset();  // the source still holds it while it plays
  al->Render(kRate / 10);
  al->Update();
  EXPECT_EQ(al->bufferCount(), 1);
  EXPECT_NEAR(Level(), 2 * kLevel, 0.02f * kLevel);
}

TEST_F(OpenAlTest, AClipWithoutSamplesStaysSilentAndIsReportedOnce) {
  auto empty = AudioClip::Create("placeholder", 0.5f);
  al->StartVoice(Voice(1, empty));
  al->StartOneShot(Voice(1, empty));
  al->StartVoice(Voice(2, nullptr));
  EXPECT_NEAR(Level(), 0, 0.001f);
  EXPECT_EQ(log.Count("OpenAL: clip 'placeholder' has no samples; it plays silent"), 1);
  EXPECT_EQ(al->busySourceCount(), 0);
}

// --- Through the engine ---

TEST_F(OpenAlTest, AnAudioSourceIsHeardThroughTheEnginesDevice) {
  OpenAlAudioBackend& device = *al;
  Engine engine({.audio = std::move(al)});
  GameObject& object = engine.CreateGameObject("Speaker");
  AudioSource& source = object.AddComponent<AudioSource>([&](AudioSource& s) {
    s.clip = second;
    s.volume = 0.5f;
    s.playOnAwake = false;
  });
  source.Play();
  device.Render(kRate / 100);
  std::vector<float> mix = device.Render(kRate / 50);
  EXPECT_NEAR(mix.back(), 0.5f * kLevel, 0.01f * kLevel);
  AudioListener::SetVolume(0);
  device.Render(kRate / 100);
  EXPECT_NEAR(device.Render(kRate / 50).back(), 0, 0.001f);
}

// --- Starts and stops without a click ---

// The largest jump between neighbouring samples of `mix`, the first measured from `before`.
float LargestStep(const std::vector<float>& mix, float before) {
  float largest = 0;
  for (float s : mix) {
    largest = std::max(largest, std::fabs(s - before));
    before = s;
  }
  return largest;
}

// A loop played through an AudioSource (which asks for the envelopes) on a clip that holds
// one level: without them the mix would jump by the whole level at the start, the restart
// and the stop. With them it never moves by more than a small part of it from one sample to
// the next, is at full level once the rise is over, laps the clip seamlessly and is silent
// once the fall is over.
TEST_F(OpenAlTest, ALoopRisesFromSilenceAndAStopFallsToIt) {
  OpenAlAudioBackend& device = *al;
  Engine engine({.audio = std::move(al)});
  AudioSource& source = engine.CreateGameObject("Hiss").AddComponent<AudioSource>([](AudioSource& s) {
    s.clip = Flat("hiss", 0.1);
    s.loop = true;
    s.playOnAwake = false;
  });
  const float smallStep = kLevel / 50;
  const int fade = static_cast<int>(kVoiceFadeSeconds * kRate);
  float last = 0;
  auto render = [&](double seconds) {
    std::vector<float> mix = device.Render(static_cast<int>(seconds * kRate));
    const float step = LargestStep(mix, last);
    if (!mix.empty()) last = mix.back();
    return std::make_pair(mix, step);
  };

  source.Play();
  auto [start, startStep] = render(0.25);  // the rise, then two and a half laps
  EXPECT_LT(startStep, smallStep) << "the loop starts with a click";
  EXPECT_LT(start[static_cast<size_t>(fade / 4)], 0.5f * kLevel) << "the loop starts at full level at once";
  for (size_t i = static_cast<size_t>(fade + 8); i < start.size(); ++i) {
    ASSERT_NEAR(start[i], kLevel, 0.01f * kLevel) << "sample " << i << ": the rise is too slow or a lap is not seamless";
  }

  source.Play();  // again while it sounds: the old voice falls while the new one rises
  auto [restart, restartStep] = render(0.05);
  EXPECT_LT(restartStep, smallStep) << "the restart clicks";
  EXPECT_NEAR(restart.back(), kLevel, 0.01f * kLevel);

  source.Stop();
  EXPECT_FALSE(source.isPlaying()) << "stopped at once, whatever the device still fades";
  auto [stop, stopStep] = render(0.05);
  EXPECT_LT(stopStep, smallStep) << "the stop clicks";
  EXPECT_GT(stop[static_cast<size_t>(fade / 4)], 0.5f * kLevel) << "the stop cuts the sound off at once";
  EXPECT_NEAR(stop[static_cast<size_t>(fade + 8)], 0, 0.001f) << "the stop's fall is too slow";
  EXPECT_NEAR(stop.back(), 0, 0.001f);
  source.Play();  // the fallen voice's source is free again, and a new start still rises
  auto [again, againStep] = render(0.05);
  EXPECT_LT(againStep, smallStep);
  EXPECT_NEAR(again.back(), kLevel, 0.01f * kLevel);
  device.Update();
  EXPECT_EQ(device.busySourceCount(), 1);
}

// --- Opening a real device ---

TEST(OpenAlOpenTest, ADeviceThatIsNotThereGivesNullAndOneLine) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  OpenAlAudioDesc desc;
  desc.deviceName = "No Such Speaker";
  EXPECT_EQ(OpenAlAudioBackend::Open(desc), nullptr);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].text, "OpenAL: no sound device 'No Such Speaker' could be opened; the game plays silent");
}

TEST(OpenAlOpenTest, TheDefaultDeviceOpensWithItsSourcePool) {
  std::unique_ptr<OpenAlAudioBackend> device = OpenAlAudioBackend::Open();
  if (!device) GTEST_SKIP() << "no OpenAL output here, not even the null driver (ALSOFT_DRIVERS=null)";
  EXPECT_EQ(device->sourceCount(), 32);
  EXPECT_FALSE(device->deviceName().empty());
  EXPECT_TRUE(device->Render(64).empty()) << "a device with an output renders nothing into memory";
  device->StartVoice(Voice(1, Flat("tone", 5.0)));
  EXPECT_EQ(device->busySourceCount(), 1);
}

}  // namespace
}  // namespace egg

#else

TEST(OpenAlTest, NeedsOpenAl) { GTEST_SKIP() << "built without OpenAL (scripts/install-deps desktop)"; }

#endif
