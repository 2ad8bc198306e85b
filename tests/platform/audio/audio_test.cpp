// Tests of the audio module: a source's own voice restarts while one-shots overlap, playback
// follows real time at the source's pitch, disabling in any way silences it, setting changes
// and the listener's volume reach the device, and sources survive scene loads with their object.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/recording/recording_audio_backend.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"
#include "support/log_lines.h"

namespace egg {
namespace {

// Length of one frame at 60 per second. RunFrames(n) is taken to advance n such frames, so every n
// in the tests converts to seconds as n / 60: 30 frames are 0.5 s, 45 are 0.75 s.
constexpr double kFrame = 1.0 / 60.0;

// Runs a real engine on a recording backend. A test issues calls on a source, lets frames pass,
// and then checks both sides: what the source reports about itself and which events the device
// received. GoogleTest builds a new fixture object for each test, so the recorded events and log
// lines start afresh.
class AudioTest : public ::testing::Test {
 protected:
  // A silent source on its own object; `setup` runs before it is enabled.
  AudioSource& MakeSource(const std::string& name, std::shared_ptr<AudioClip> clip,
                          const std::function<void(AudioSource&)>& setup = {}) {
    GameObject& object = engine.CreateGameObject(name);
    // The callback has to set playOnAwake before the component is enabled, because a source with a
    // clip would otherwise start on creation and add a play to the record. `setup` comes last so
    // that a test can override anything chosen here. The callback captures by reference and moves
    // from `clip`, so it must run once, before MakeSource returns.
    return object.AddComponent<AudioSource>([&](AudioSource& s) {
      s.clip = std::move(clip);
      s.playOnAwake = false;
      if (setup) setup(s);
    });
  }

  // Returns copies in the order of recording, so the result stays valid while the device records
  // more. It reads source.id(), so the source must still exist; tests that destroy theirs save the
  // id first and filter the events themselves.
  std::vector<AudioEvent> EventsOf(const AudioSource& source, AudioEventKind kind) const {
    std::vector<AudioEvent> out;
    for (const AudioEvent& e : device.events()) {
      if (e.kind == kind && e.source == source.id()) out.push_back(e);
    }
    return out;
  }

  // The order of these members matters: they are built from top to bottom and destroyed in
  // reverse. The log sink is in place before the engine starts and outlasts it, and `recorder`
  // must exist before the initializer of `engine` hands it over.
  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  std::shared_ptr<RecordingAudioBackend> recorder = std::make_shared<RecordingAudioBackend>();
  Engine engine{{.audio = recorder}};
  RecordingAudioBackend& device = *recorder;
  std::shared_ptr<AudioClip> oneSecond = AudioClip::Create("one", 1.0f);
  std::shared_ptr<AudioClip> halfSecond = AudioClip::Create("half", 0.5f);
};

// --- Own voice and one-shots ---

TEST_F(AudioTest, PlayWhileSoundingCutsOffAndRestartsFromTheStart) {
  AudioSource& source = MakeSource("pop", oneSecond);
  source.Play();
  engine.RunFrames(30);
  EXPECT_NEAR(source.time(), 0.5f, 1e-4f);

  source.Play();
  // No frame has run since the second Play, so the restart shows in the source's time at once.
  EXPECT_EQ(source.time(), 0.0f);
  EXPECT_EQ(source.voiceCount(), 1);
  engine.RunFrames(45);  // 0.75 s after the restart: the first play alone would have ended
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(source.time(), 0.75f, 1e-4f);

  // Plays returns own-voice plays and one-shots of a clip alike, so the kind of each event is
  // checked separately.
  auto plays = device.Plays("one");
  ASSERT_EQ(plays.size(), 2u);
  for (const AudioEvent& e : plays) {
    EXPECT_EQ(e.kind, AudioEventKind::play);
    EXPECT_EQ(e.source, source.id());
    EXPECT_EQ(e.sourceName, "pop");
  }
  EXPECT_NEAR(plays[1].time - plays[0].time, 0.5, 1e-6);
  EXPECT_TRUE(EventsOf(source, AudioEventKind::stop).empty()) << "a restart is one play, not stop + play";
}

TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheOwnVoice) {
  AudioSource& source = MakeSource("effects", oneSecond, [](AudioSource& s) { s.volume = 0.8f; });
  source.Play();
  source.PlayOneShot(halfSecond);
  // 12 frames are 0.2 s. The first one-shot therefore ends at 0.5 s, the second at 0.7 s and the
  // own voice at 1 s, and the frame counts below stop shortly after each of these ends.
  engine.RunFrames(12);
  source.PlayOneShot(halfSecond, 0.5f);
  EXPECT_EQ(source.voiceCount(), 3);
  EXPECT_NEAR(source.time(), 0.2f, 1e-4f) << "one-shots do not restart the own voice";
  EXPECT_EQ(source.clip, oneSecond) << "a one-shot leaves clip alone";

  auto shots = device.Plays("half");
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].kind, AudioEventKind::oneShot);
  // Without a volumeScale the one-shot takes the source's volume unchanged, 0.8; the second is
  // scaled to 0.8 × 0.5 = 0.4.
  EXPECT_FLOAT_EQ(shots[0].volume, 0.8f);
  EXPECT_FLOAT_EQ(shots[1].volume, 0.4f) << "volume × volumeScale";

  engine.RunFrames(19);  // 0.517 s: the first one-shot is over, the second not
  EXPECT_EQ(source.voiceCount(), 2);
  engine.RunFrames(12);  // 0.717 s: only the own voice is left
  EXPECT_EQ(source.voiceCount(), 1);
  engine.RunFrames(20);  // 1.05 s
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(source.voiceCount(), 0);
}

TEST_F(AudioTest, OneShotAloneCountsAsPlayingUntilItEnds) {
  // With no clip there is no own voice, so isPlaying can only be answering for the one-shot.
  AudioSource& source = MakeSource("effects", nullptr);
  source.PlayOneShot(halfSecond);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(source.time(), 0.0f) << "time belongs to the own voice, which is silent";
  // 29 frames are 0.483 s and 31 are 0.517 s. Frame 30 would fall exactly on the end of the clip,
  // where rounding would decide the result.
  engine.RunFrames(29);
  EXPECT_TRUE(source.isPlaying());
  engine.RunFrames(2);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, StopSilencesTheOwnVoiceAndEveryOneShot) {
  AudioSource& source = MakeSource("effects", oneSecond);
  source.Play();
  source.PlayOneShot(halfSecond);
  source.PlayOneShot(halfSecond);
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(source.voiceCount(), 0);
  EXPECT_EQ(source.time(), 0.0f);
  // Three voices were sounding, yet the device gets a single stop: it addresses the source as a
  // whole, not each voice.
  EXPECT_EQ(EventsOf(source, AudioEventKind::stop).size(), 1u);
  source.Stop();
  EXPECT_EQ(EventsOf(source, AudioEventKind::stop).size(), 1u) << "stopping a silent source tells the device nothing";
}

// --- Timing ---

struct PitchCase {
  const char* label;
  float pitch;
  int lastFramePlaying;  // frames of 1/60 s after Play; the clip (1 s) still sounds
  int firstFrameSilent;  // and here it has ended
};
// GoogleTest finds this overload through the argument's namespace and prints the label in messages
// instead of the raw bytes of the struct.
void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.label; }

class AudioPitchTest : public AudioTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(AudioPitchTest, ClipLastsItsLengthDividedByThePitch) {
  const PitchCase& c = GetParam();
  AudioSource& source = MakeSource("voice", oneSecond, [&](AudioSource& s) { s.pitch = c.pitch; });
  source.Play();
  engine.RunFrames(c.lastFramePlaying);
  EXPECT_TRUE(source.isPlaying());
  // Position in the clip is real time multiplied by pitch. At pitch 2, 29 frames give 29 / 60 × 2
  // = 0.967 s of the one-second clip.
  EXPECT_NEAR(source.time(), c.lastFramePlaying * kFrame * c.pitch, 1e-4);
  engine.RunFrames(c.firstFrameSilent - c.lastFramePlaying);
  EXPECT_FALSE(source.isPlaying());
  // A voice that has run out reports 0, not the length of the clip, just as a stopped one does.
  EXPECT_EQ(source.time(), 0.0f);
  EXPECT_FLOAT_EQ(device.Plays("one").at(0).pitch, c.pitch);
}

// The clip ends after 60 / pitch frames. Where that is a whole number, the frames on either side
// are used and the exact one is skipped: 29 and 31 around 30 for pitch 2. For 1.05 the end falls
// at 57.14 frames, so the neighbours 57 and 58 are already clear of it. The labels become part of
// the test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Pitches, AudioPitchTest,
                         ::testing::Values(PitchCase{"normal", 1.0f, 59, 61}, PitchCase{"double", 2.0f, 29, 31},
                                           PitchCase{"half", 0.5f, 119, 121},
                                           PitchCase{"randomized", 1.05f, 57, 58}),
                         [](const auto& param) { return std::string(param.param.label); });

TEST_F(AudioTest, LoopingVoicePlaysOnAndWrapsItsTime) {
  AudioSource& source = MakeSource("music", halfSecond, [](AudioSource& s) { s.loop = true; });
  source.Play();
  engine.RunFrames(75);  // 1.25 s: two and a half times round
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(source.time(), 0.25f, 1e-4f);
  // The third round ends at 1.5 s, and 75 frames have brought the voice to 1.25 s. The change goes
  // out with the next frame, well before that end, so the round is played to its finish: at frame
  // 89 (1.483 s) it sounds, at frame 91 (1.517 s) it is over.
  source.loop = false;
  engine.RunFrames(14);  // the change reaches the device; 0.483 s into the clip
  EXPECT_TRUE(source.isPlaying());
  engine.RunFrames(2);  // ends at the end of this round
  EXPECT_FALSE(source.isPlaying());
  // Only the switch to false is an event of its own; the initial loop = true travelled with the
  // play.
  EXPECT_EQ(EventsOf(source, AudioEventKind::loop).size(), 1u);
}

// The device is asked for the envelopes that keep starts and stops from clicking: a loop
// rises from silence (a one-shot or a clip played once starts from its own silence), and
// every stop and every cut-off by a restart falls to it.
TEST_F(AudioTest, LoopsStartWithARiseAndEveryStopEndsWithAFall) {
  struct Case {
    const char* name;
    bool loop;
    float fadeIn;
  };
  // Both cases share one device, whose record keeps growing. Each round has its own source, so
  // filtering by source keeps the first round's events out of the second's counts.
  for (const Case& c : {Case{"loop", true, kVoiceFadeSeconds}, Case{"once", false, 0.0f}}) {
    SCOPED_TRACE(c.name);
    AudioSource& source = MakeSource(c.name, oneSecond, [&](AudioSource& s) { s.loop = c.loop; });
    source.Play();
    source.PlayOneShot(halfSecond);
    // This Play interrupts the first one. Both plays carry the same fadeOut, although only the
    // second has a voice to cut off.
    source.Play();
    source.Stop();
    const auto plays = EventsOf(source, AudioEventKind::play);
    ASSERT_EQ(plays.size(), 2u);
    for (const AudioEvent& e : plays) {
      EXPECT_EQ(e.fadeIn, c.fadeIn);
      EXPECT_EQ(e.fadeOut, kVoiceFadeSeconds) << "the cut-off of a voice still sounding";
    }
    const auto shots = EventsOf(source, AudioEventKind::oneShot);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].fadeIn, 0.0f);
    const auto stops = EventsOf(source, AudioEventKind::stop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].fadeOut, kVoiceFadeSeconds);
  }
}

TEST_F(AudioTest, PlaybackFollowsRealTimeNotGameTime) {
  AudioSource& paused = MakeSource("paused", oneSecond);
  paused.Play();
  // Set before the first frame, so game time stays at exactly 0 while the voice moves on by 30
  // frames, 0.5 s.
  Time::SetTimeScale(0);
  engine.RunFrames(30);
  EXPECT_EQ(Time::time(), 0.0f);
  EXPECT_NEAR(paused.time(), 0.5f, 1e-4f) << "a paused game still hears its sounds";
  Time::SetTimeScale(1);

}

TEST_F(AudioTest, LongFrameCountsInFullForTheDevice) {
  // Game time is clamped to 1/3 s per frame; the device played the whole 0.6 s regardless.
  AudioSource& source = MakeSource("slow", halfSecond);
  source.Play();
  // The clip lasts 0.5 s. Had the voice been advanced by the clamped 1/3 s it would still be
  // sounding, so the silence below shows that the full 0.6 s was counted.
  engine.Frame(0.6);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 3.0, 1e-6);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, PitchChangedWhilePlayingSpeedsUpTheRest) {
  AudioSource& source = MakeSource("voice", oneSecond);
  source.Play();
  engine.RunFrames(30);  // 0.5 s in
  // The new pitch is sent at the end of the next frame, so that frame still plays at pitch 1.
  // After it, each frame covers 2/60 s of the clip: 14 of them reach 0.983 s, and two more pass
  // the end at 1.05 s.
  source.pitch = 2;
  engine.Frame(kFrame);  // reaches the device at the end of this frame
  auto changes = EventsOf(source, AudioEventKind::pitch);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_FLOAT_EQ(changes[0].pitch, 2.0f);
  engine.RunFrames(14);  // 0.5 + 1/60 + 14/30 = 0.983 s
  EXPECT_TRUE(source.isPlaying());
  engine.RunFrames(2);
  EXPECT_FALSE(source.isPlaying());
}

// --- Enabling and disabling ---

struct SilenceCase {
  const char* label;
  std::function<void(AudioSource&, GameObject& parent)> silence;
  std::function<void(AudioSource&, GameObject& parent)> wake;  // empty: the source is gone
};
void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.label; }

class AudioSilenceTest : public AudioTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(AudioSilenceTest, StopsTheSourceAndPlayOnAwakeStartsItAgain) {
  const SilenceCase& c = GetParam();
  GameObject& parent = engine.CreateGameObject("holder");
  GameObject& object = engine.CreateGameObject("music", &parent.transform());
  // Built without MakeSource, because this test needs a parent object and playOnAwake left at its
  // default, which is on.
  AudioSource& source = object.AddComponent<AudioSource>([&](AudioSource& s) {
    s.clip = oneSecond;
    s.loop = true;
  });
  // Kept as a value because some cases destroy the source, after which the reference may no longer
  // be used.
  ObjectId id = source.id();
  engine.RunFrames(10);
  ASSERT_TRUE(source.isPlaying()) << "playOnAwake with a clip plays on creation";

  c.silence(source, parent);
  // The stop is counted after a full frame, so the test holds both for ways that silence at once
  // and for ways that take effect by the end of the frame.
  engine.Frame(kFrame);
  int stops = 0;
  // Compares with the saved id instead of calling EventsOf, which would read the id from a source
  // that may be gone.
  for (const AudioEvent& e : device.Events(AudioEventKind::stop)) stops += e.source == id ? 1 : 0;
  EXPECT_EQ(stops, 1);
  // Has to come before the next use of `source`, which is a dangling reference in the destroy
  // cases.
  if (!c.wake) return;
  EXPECT_FALSE(source.isPlaying());

  c.wake(source, parent);
  // No frame runs between waking and this check, so enabling itself starts the voice. The second
  // play in the count below is this one; the first came from creation.
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(source.time(), 0.0f) << "enabling starts the clip from its start";
  EXPECT_EQ(device.PlayCount("one"), 2);
}

// The nullptr in the destroy cases becomes an empty std::function, which tests as false and ends
// the test early.
INSTANTIATE_TEST_SUITE_P(
    Ways, AudioSilenceTest,
    ::testing::Values(
        SilenceCase{"DisableComponent", [](AudioSource& s, GameObject&) { s.SetEnabled(false); },
                    [](AudioSource& s, GameObject&) { s.SetEnabled(true); }},
        SilenceCase{"DeactivateObject", [](AudioSource& s, GameObject&) { s.gameObject().SetActive(false); },
                    [](AudioSource& s, GameObject&) { s.gameObject().SetActive(true); }},
        SilenceCase{"DeactivateParent", [](AudioSource&, GameObject& p) { p.SetActive(false); },
                    [](AudioSource&, GameObject& p) { p.SetActive(true); }},
        SilenceCase{"DestroyObject", [](AudioSource& s, GameObject&) { Destroy(s.gameObject()); }, nullptr},
        SilenceCase{"DestroyComponent", [](AudioSource& s, GameObject&) { Engine::Current().Destroy(s); },
                    nullptr}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(AudioTest, WithoutPlayOnAwakeEnablingStaysSilent) {
  AudioSource& source = MakeSource("effects", oneSecond);
  EXPECT_FALSE(source.isPlaying());
  // playOnAwake is consulted at every enabling, not only at creation, so a round trip through
  // disabled must stay silent as well.
  source.SetEnabled(false);
  source.SetEnabled(true);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(device.Plays("one").empty());
}

TEST_F(AudioTest, PlayOnADisabledSourceOrWithoutAClipIsRefusedWithAWarning) {
  AudioSource& noClip = MakeSource("empty", nullptr);
  noClip.Play();
  noClip.PlayOneShot(nullptr);
  // This source has a clip, so being disabled is the only ground for refusing it. Two calls on
  // each of the two sources give the four warnings counted below.
  AudioSource& disabled = MakeSource("off", oneSecond);
  disabled.SetEnabled(false);
  disabled.Play();
  disabled.PlayOneShot(halfSecond);
  EXPECT_FALSE(noClip.isPlaying());
  EXPECT_FALSE(disabled.isPlaying());
  EXPECT_TRUE(device.PlayedClipNames().empty());
  EXPECT_EQ(WarningCount(log), 4);
  EXPECT_TRUE(log.ContainsFragment("'empty' has no clip"));
  EXPECT_TRUE(log.ContainsFragment("'off' is disabled"));
}

TEST_F(AudioTest, CopyOfAPlayingSourceStartsSilent) {
  AudioSource& source = MakeSource("voice", oneSecond, [](AudioSource& s) { s.volume = 0.3f; });
  source.Play();
  // The settings are copied but the voice is not. Since playOnAwake is off here, the copy has no
  // reason to start by itself, and the device still knows of one play only.
  GameObject& copy = Instantiate(source.gameObject());
  AudioSource* copied = copy.GetComponent<AudioSource>();
  ASSERT_NE(copied, nullptr);
  EXPECT_FALSE(copied->isPlaying());
  EXPECT_EQ(copied->clip, oneSecond);
  EXPECT_FLOAT_EQ(copied->volume, 0.3f);
  EXPECT_EQ(device.PlayCount("one"), 1);
}

TEST_F(AudioTest, SourceOnASurvivingObjectPlaysOnThroughASceneLoad) {
  engine.RegisterScene("level", [] {});
  AudioSource& kept = MakeSource("kept", oneSecond, [](AudioSource& s) { s.loop = true; });
  AudioSource& dropped = MakeSource("dropped", oneSecond, [](AudioSource& s) { s.loop = true; });
  DontDestroyOnLoad(kept.gameObject());
  kept.Play();
  dropped.Play();
  // Read before the load, which destroys the object; the stop event is matched against this value
  // later.
  ObjectId droppedId = dropped.id();
  engine.RunFrames(6);
  engine.LoadScene("level");
  engine.RunFrames(6);  // the load happens at the end of the first of these frames
  EXPECT_TRUE(kept.isPlaying());
  // 6 frames before the LoadScene call and 6 after it make 12 / 60 = 0.2 s without a break.
  EXPECT_NEAR(kept.time(), 0.2f, 1e-4f) << "no restart across the load";
  auto stops = device.Events(AudioEventKind::stop);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].source, droppedId);
  EXPECT_EQ(AudioSystem::Get().soundingSourceCount(), 1u);
}

// --- Settings and the listener ---

struct SettingCase {
  const char* label;
  std::function<void(AudioSource&)> change;
  AudioEventKind kind;
  std::function<void(const AudioEvent&)> check;
};
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.label; }

class AudioSettingTest : public AudioTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(AudioSettingTest, ChangeOfASoundingSourceReachesTheDeviceAtTheEndOfTheFrame) {
  const SettingCase& c = GetParam();
  // The volume starts at 0.5 so that each volume case is a real change: 0.25, 0 when muted, and 7
  // clamped to 1 all differ from what the play sent.
  AudioSource& source = MakeSource("music", oneSecond, [](AudioSource& s) {
    s.loop = true;
    s.volume = 0.5f;
  });
  source.Play();
  c.change(source);
  EXPECT_TRUE(EventsOf(source, c.kind).empty()) << "not before the frame's late systems";
  // Three frames instead of one, to show that an unchanged setting is not sent again. They take
  // 0.05 s, so the one-second voice is still sounding even with loop switched off.
  engine.RunFrames(3);
  auto changes = EventsOf(source, c.kind);
  ASSERT_EQ(changes.size(), 1u) << "sent once, not every frame";
  c.check(changes[0]);
  EXPECT_EQ(device.events().size(), 3u) << "listener volume at install, the play, the change";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AudioSettingTest,
    ::testing::Values(
        SettingCase{"Volume", [](AudioSource& s) { s.volume = 0.25f; }, AudioEventKind::volume,
                    [](const AudioEvent& e) { EXPECT_FLOAT_EQ(e.volume, 0.25f); }},
        SettingCase{"Mute", [](AudioSource& s) { s.mute = true; }, AudioEventKind::volume,
                    [](const AudioEvent& e) { EXPECT_FLOAT_EQ(e.volume, 0.0f); }},
        SettingCase{"VolumeAboveOneIsClamped", [](AudioSource& s) { s.volume = 7; },
                    AudioEventKind::volume, [](const AudioEvent& e) { EXPECT_FLOAT_EQ(e.volume, 1.0f); }},
        SettingCase{"Loop", [](AudioSource& s) { s.loop = false; }, AudioEventKind::loop,
                    [](const AudioEvent& e) { EXPECT_FALSE(e.loop); }},
        SettingCase{"Mixer", [](AudioSource& s) { s.outputAudioMixerGroup = AudioMixerGroup::Create("low"); },
                    AudioEventKind::mixer, [](const AudioEvent& e) { EXPECT_EQ(e.mixerName, "low"); }}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(AudioTest, MuteKeepsTheVoiceRunning) {
  AudioSource& source = MakeSource("music", oneSecond, [](AudioSource& s) { s.mute = true; });
  source.Play();
  // The play is still sent, with volume 0, and its time runs on, so unmuting would be heard in the
  // middle of the clip and not at its start.
  EXPECT_FLOAT_EQ(device.Plays("one").at(0).volume, 0.0f);
  engine.RunFrames(30);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(source.time(), 0.5f, 1e-4f);
}

TEST_F(AudioTest, OutOfRangeValuesAreClampedAndReportedOnce) {
  AudioSource& source = MakeSource("loud", oneSecond, [](AudioSource& s) {
    s.volume = 2;
    s.pitch = -1;
    s.loop = true;
  });
  source.Play();
  // Both factors are clamped before they reach the device: volume 2 becomes 1 and volumeScale 3
  // becomes 1, so the one-shot plays at 1.
  source.PlayOneShot(halfSecond, 3);
  engine.RunFrames(10);
  const AudioEvent play = device.Plays("one").at(0);
  EXPECT_FLOAT_EQ(play.volume, 1.0f);
  EXPECT_FLOAT_EQ(play.pitch, 0.0f);
  EXPECT_FLOAT_EQ(device.Plays("half").at(0).volume, 1.0f);
  // The bad volume and pitch are used by the play, the one-shot and ten frames of updates, yet
  // each is reported a single time.
  EXPECT_EQ(WarningCount(log), 3) << "volume, pitch and volumeScale once each";
  EXPECT_TRUE(log.ContainsFragment("volume 2 of 'loud' is outside 0..1; using 1"));
  EXPECT_TRUE(log.ContainsFragment("pitch -1 of 'loud' is outside 0..3; using 0"));
  EXPECT_EQ(source.time(), 0.0f) << "pitch 0 holds the voice where it is";
}

TEST_F(AudioTest, ListenerVolumeReachesTheDeviceAtOnce) {
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
  EXPECT_FLOAT_EQ(device.listenerVolume(), 1.0f);
  // No frame runs in this test: unlike the settings of a source, the listener's volume does not
  // wait for the end of the frame.
  AudioListener::SetVolume(0);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
  EXPECT_FLOAT_EQ(device.listenerVolume(), 0.0f);
  // Guards the next line, since back() on an empty vector is undefined.
  ASSERT_FALSE(device.Events(AudioEventKind::listenerVolume).empty());
  EXPECT_FLOAT_EQ(device.Events(AudioEventKind::listenerVolume).back().volume, 0.0f);

  AudioListener::SetVolume(1.5f);
  EXPECT_FLOAT_EQ(device.listenerVolume(), 1.0f);
  EXPECT_TRUE(log.ContainsFragment("volume 1.5 is outside 0..1; using 1"));

  EXPECT_FLOAT_EQ(device.Events(AudioEventKind::listenerVolume).front().volume, 1.0f)
      << "the device is told the volume when the engine's sound starts";
}

TEST_F(AudioTest, EventsCarryTheClocksAndTheSource) {
  engine.RunFrames(30);
  Time::SetTimeScale(0.5f);
  engine.RunFrames(30);
  AudioSource& source = MakeSource("door", oneSecond, [](AudioSource& s) {
    s.pitch = 1.5f;
    s.outputAudioMixerGroup = AudioMixerGroup::Create("normal");
  });
  source.Play();
  const AudioEvent e = device.Plays("one").at(0);
  // 30 frames at scale 1 add 0.5 s of game time and 30 at scale 0.5 add 0.25 s, giving 0.75 s.
  // Real time counts all 60 frames in full, 1 s.
  EXPECT_NEAR(e.time, 0.75, 1e-6);
  EXPECT_NEAR(e.realtime, 1.0, 1e-6);
  EXPECT_EQ(e.sourceName, "door");
  EXPECT_FLOAT_EQ(e.pitch, 1.5f);
  EXPECT_EQ(e.mixerName, "normal");
  EXPECT_STREQ(AudioEventKindName(e.kind), "play");
}

TEST(AudioClipTest, LengthComesFromTheSamplesAndBadValuesFallBack) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  auto fromSamples = AudioClip::FromSamples("beep", std::vector<float>(22050, 0.1f), 44100);
  EXPECT_FLOAT_EQ(fromSamples->length, 0.5f);
  EXPECT_EQ(fromSamples->samples().size(), 22050u);
  // A rate of 0 cannot give a length, so 44100 is used instead, and 44100 samples then last 1 s.
  auto badRate = AudioClip::FromSamples("bad", std::vector<float>(44100), 0);
  EXPECT_EQ(badRate->sampleRate, 44100);
  EXPECT_FLOAT_EQ(badRate->length, 1.0f);
  auto badLength = AudioClip::Create("neg", -2);
  EXPECT_EQ(badLength->length, 0.0f);
  // One entry for the bad rate and one for the negative length; the valid clip logs nothing.
  EXPECT_EQ(log.entries().size(), 2u);
}

// --- Clips whose samples are made on first use ---

TEST(AudioClipTest, GeneratorRunsOnceWhenTheSamplesAreFirstAskedFor) {
  // The generator holds a reference to this counter, so it is declared before the clip and
  // outlives it.
  int runs = 0;
  auto clip = AudioClip::FromGenerator("tune", 11025, 22050, [&runs] {
    ++runs;
    return std::vector<float>(11025, 0.25f);
  });
  // Length and rate are there from the start; nothing is made for them.
  EXPECT_FLOAT_EQ(clip->length, 0.5f);
  EXPECT_EQ(clip->sampleRate, 22050);
  EXPECT_FALSE(clip->samplesReady());
  EXPECT_EQ(runs, 0);

  const std::vector<float>& samples = clip->samples();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(clip->samplesReady());
  ASSERT_EQ(samples.size(), 11025u);
  EXPECT_EQ(samples.front(), 0.25f);
  EXPECT_EQ(&clip->samples(), &samples);  // the same samples again, not made anew
  // WarmUp returns whether it had to make the samples, so it is false once they exist.
  EXPECT_FALSE(clip->WarmUp());
  EXPECT_EQ(runs, 1);
}

TEST(AudioClipTest, WarmUpMakesTheSamplesAheadOfTheFirstPlay) {
  int runs = 0;
  auto clip = AudioClip::FromGenerator("hiss", 100, 44100, [&runs] {
    ++runs;
    return std::vector<float>(100, -0.5f);
  });
  EXPECT_TRUE(clip->WarmUp());
  EXPECT_TRUE(clip->samplesReady());
  EXPECT_FALSE(clip->WarmUp());
  EXPECT_EQ(clip->samples().size(), 100u);
  EXPECT_EQ(runs, 1);
  // Clips made with their samples have nothing to warm up.
  EXPECT_FALSE(AudioClip::FromSamples("made", std::vector<float>(10))->WarmUp());
  // A clip created from a length alone has no generator waiting, so it counts as ready.
  EXPECT_TRUE(AudioClip::Create("empty", 1.0f)->samplesReady());
}

// A generator that returns the wrong number of samples, and what the clip should hold afterwards:
// too few are filled up with zeros, too many are cut off at 6.
struct GeneratorMiscount {
  const char* what;
  size_t made;  // samples the generator returns for a clip of 6
  std::vector<float> expected;
};

class AudioClipMiscountTest : public ::testing::TestWithParam<GeneratorMiscount> {};

TEST_P(AudioClipMiscountTest, SamplesAreFittedToTheLengthWithAWarning) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  const size_t made = GetParam().made;
  auto clip = AudioClip::FromGenerator("odd", 6, 6, [made] { return std::vector<float>(made, 1.0f); });
  EXPECT_EQ(clip->samples(), GetParam().expected);
  // The length stays at the declared 6 samples at 6 per second, 1 s, whatever the generator
  // returned. Otherwise it would change at the moment the samples are first asked for.
  EXPECT_FLOAT_EQ(clip->length, 1.0f);
  EXPECT_EQ(WarningCount(log), 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, AudioClipMiscountTest,
                         ::testing::Values(GeneratorMiscount{"short", 4, {1, 1, 1, 1, 0, 0}},
                                           GeneratorMiscount{"long", 9, {1, 1, 1, 1, 1, 1}},
                                           GeneratorMiscount{"none", 0, {0, 0, 0, 0, 0, 0}}),
                         [](const ::testing::TestParamInfo<GeneratorMiscount>& c) { return std::string(c.param.what); });

TEST(AudioClipTest, GeneratorClipWithoutAGeneratorOrWithABadRateStaysUsable) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  // A missing generator means silence: 8 zeros, ready at once and without a warning.
  auto silent = AudioClip::FromGenerator("silent", 8, 8000, nullptr);
  EXPECT_TRUE(silent->samplesReady());
  EXPECT_EQ(silent->samples(), std::vector<float>(8, 0.0f));
  EXPECT_EQ(WarningCount(log), 0);
  auto badRate = AudioClip::FromGenerator("bad", 44100, 0, [] { return std::vector<float>(44100, 0.1f); });
  EXPECT_EQ(badRate->sampleRate, 44100);
  EXPECT_FLOAT_EQ(badRate->length, 1.0f);
  EXPECT_EQ(WarningCount(log), 1);
}

TEST(AudioClipTest, GeneratorThatReadsItsOwnClipSeesNoSamplesInsteadOfLooping) {
  // Declared apart from its assignment so that the generator can capture it by reference. The
  // generator runs only at the samples() call below, when the pointer has been set.
  std::shared_ptr<AudioClip> clip;
  // Starts at a value that is neither 0 nor 3, so a generator that did not run would fail the last
  // check.
  size_t seen = 99;
  clip = AudioClip::FromGenerator("self", 3, 3, [&] {
    seen = clip->samples().size();
    return std::vector<float>(3, 0.5f);
  });
  // The outer call runs the generator, whose own samples() call gets an empty result instead of
  // starting the generator again. The outer call still returns all 3 samples.
  EXPECT_EQ(clip->samples().size(), 3u);
  EXPECT_EQ(seen, 0u);
}

TEST_F(AudioTest, PlayingAClipThatPutsOffItsSamplesNeverMakesThemForTheRecording) {
  bool made = false;
  auto clip = AudioClip::FromGenerator("later", 4410, 44100, [&made] {
    made = true;
    return std::vector<float>(4410);
  });
  AudioSource& source = MakeSource("src", clip);
  source.Play();
  // The clip lasts 0.1 s, so it is still sounding after this frame. Following its time needs only
  // the declared length, not the samples.
  engine.Frame(kFrame);
  EXPECT_EQ(device.PlayCount("later"), 1);
  EXPECT_FALSE(made);
  EXPECT_FALSE(clip->samplesReady());
}

}  // namespace
}  // namespace egg
