// Tests of AudioManagerMain in a small game scene: sounds found by exact name (first entry
// wins), the not-found line, the sound-effects switch, random variants and pitches, the
// music toggles, and the manager surviving a reload while the scene's new copy gives way.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound/audio_manager_main.h"
#include "platform/audio/audio_system.h"
#include "platform/recording/recording_audio_backend.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/engine.h"

namespace egg {
namespace {

// The name is how the tests recognise a clip in the recorded events, so each clip gets a different
// one.
std::shared_ptr<AudioClip> Clip(const std::string& name, float seconds = 0.5f) {
  return AudioClip::Create(name, seconds);
}

SoundClips Entry(const std::string& name, std::shared_ptr<AudioClip> clip, float volume = 1) {
  SoundClips entry;
  entry.clip = std::move(clip);
  entry.clipName = name;
  entry.Volume = volume;
  return entry;
}

// Runs the manager against a recording audio device, so tests judge it by the events the device
// received and the lines in the log. Events from the scene load are recorded too, which is why
// many tests call device.Clear() before the step they examine.
class AudioManagerTest : public ::testing::Test {
 protected:
  AudioManagerTest() {
    // Registered as a builder rather than built once, so that the reload test can load the same
    // scene again and get a second manager.
    engine.RegisterScene("game", [this] { AuthorScene(); });
    engine.LoadSceneImmediate("game");
    manager = AudioManagerMain::instance.get();
  }

  // The manager on a root object, with its music and effects sources on children, as the
  // game scene lays them out.
  void AuthorScene() {
    // Runs on every load of the scene. The clips and mixer groups belong to the fixture, so a
    // reloaded copy refers to the same ones.
    GameObject& root = engine.CreateGameObject("AudioManager");
    GameObject& musicObject = engine.CreateGameObject("Music", &root.transform());
    AudioSource& music = musicObject.AddComponent<AudioSource>([this](AudioSource& s) {
      s.clip = musicClip;
      s.loop = true;
      s.outputAudioMixerGroup = normal;
    });
    GameObject& effectsObject = engine.CreateGameObject("Effects", &root.transform());
    // Unlike the music source, this one must stay silent at load, so that the first thing heard
    // from it is a test's own call.
    AudioSource& effects = effectsObject.AddComponent<AudioSource>([](AudioSource& s) { s.playOnAwake = false; });
    root.AddComponent<AudioManagerMain>([&](AudioManagerMain& m) {
      // The two "pop" entries hold clips with different names, so the recorded clip name tells
      // which entry was found.
      m.soundClips = {Entry("pop", pop, 0.7f), Entry("pop", popLater), Entry("splash", splash),
                      Entry("button", button)};
      ClipsRandom thank;
      thank.clips = thanks;
      thank.clipName = "thank";
      thank.Volume = 0.6f;
      ClipsRandom single;
      // With one clip the random choice has a single outcome, which lets a test count plays
      // exactly.
      single.clips = {lonely};
      single.clipName = "single";
      m.clipsRandom = {thank, single};
      m.effectsSource = effects;
      m.musicSource = music;
      m.normalMixer = normal;
      m.lowMixer = low;
    });
  }

  // Returns the source of the entry at position index among those sharing the name, counting from
  // 0. SourceOf("pop", 1) is therefore the second "pop", which Play() can't reach by name.
  AudioSource& SourceOf(const std::string& name, int index = 0) {
    int seen = 0;
    for (SoundClips& entry : manager->soundClips) {
      // The counter moves only on a matching name, because && skips its right side otherwise.
      if (entry.clipName == name && seen++ == index) return *entry.audioSource;
    }
    // ADD_FAILURE marks the test failed but doesn't leave the function, and a reference has to be
    // returned, so the music source stands in.
    ADD_FAILURE() << "no entry " << name;
    return *manager->musicSource;
  }

  std::vector<std::string> NotFoundLines() const {
    std::vector<std::string> out;
    for (const auto& e : log.entries()) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // It keeps other messages, such as those starting with "AudioManagerMain:", out of the list.
      if (e.text.rfind("Sound ", 0) == 0) out.push_back(e.text);
    }
    return out;
  }

  // Declared before the engine, so the log is in place when the engine is built and outlives it
  // when members are destroyed in reverse order.
  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  std::shared_ptr<RecordingAudioBackend> recorder = std::make_shared<RecordingAudioBackend>();
  Engine engine{{.audio = recorder}};
  // A shorthand for the recorder that the engine shares; it must follow recorder, which it refers
  // to.
  RecordingAudioBackend& device = *recorder;
  std::shared_ptr<AudioClip> pop = Clip("pop.a");
  std::shared_ptr<AudioClip> popLater = Clip("pop.b");
  std::shared_ptr<AudioClip> splash = Clip("splash");
  std::shared_ptr<AudioClip> button = Clip("button");
  std::shared_ptr<AudioClip> musicClip = Clip("music", 30);
  std::shared_ptr<AudioClip> lonely = Clip("lonely");
  std::vector<std::shared_ptr<AudioClip>> thanks{Clip("thank.1"), Clip("thank.2"), Clip("thank.3")};
  std::shared_ptr<AudioMixerGroup> normal = AudioMixerGroup::Create("normal");
  std::shared_ptr<AudioMixerGroup> low = AudioMixerGroup::Create("low");
  // Doesn't own the manager. It stays valid across a reload because the first manager is the one
  // that survives.
  AudioManagerMain* manager = nullptr;
};

TEST_F(AudioManagerTest, CreationGivesEveryEntryItsOwnSource) {
  ASSERT_NE(manager, nullptr);
  std::vector<AudioSource*> own;
  // Looks only at the manager's own object, so the music and effects sources on its children
  // aren't counted.
  for (const auto& c : manager->gameObject().components()) {
    if (auto* s = dynamic_cast<AudioSource*>(c.get())) own.push_back(s);
  }
  ASSERT_EQ(own.size(), 6u) << "four single sounds and two groups";
  // The sources are in entry order: 0 to 3 for the single sounds, 4 for the "thank" group and 5
  // for "single".
  for (size_t i = 0; i < manager->soundClips.size(); ++i) {
    EXPECT_EQ(manager->soundClips[i].audioSource.get(), own[i]);
    EXPECT_EQ(own[i]->clip, manager->soundClips[i].clip);
    EXPECT_FLOAT_EQ(own[i]->volume, manager->soundClips[i].Volume);
  }
  EXPECT_EQ(manager->clipsRandom[0].audioSource.get(), own[4]);
  EXPECT_EQ(own[4]->clip, nullptr) << "a group's clip is chosen at each play";
  EXPECT_FLOAT_EQ(own[4]->volume, 0.6f);
  // The device hasn't been cleared here, so this covers the load itself.
  EXPECT_TRUE(device.Plays("pop.a").empty()) << "creating the sources plays nothing";
  EXPECT_TRUE(manager->musicSource->isPlaying()) << "the music plays from its design-time settings";
}

// One lookup by name and the clip it should start. A null clip selects the branch that expects
// silence and one log line.
struct LookupCase {
  const char* label;
  const char* name;
  const char* played;  // clip expected to start, or nullptr
};
// GoogleTest picks this up to print the parameter in its messages; without it a struct is shown as
// raw bytes.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.label; }

class AudioManagerLookupTest : public AudioManagerTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(AudioManagerLookupTest, PlayFindsTheFirstEntryWithExactlyThatName) {
  const LookupCase& c = GetParam();
  // Drops the music that started at load, leaving only what the call below plays.
  device.Clear();
  manager->Play(c.name);
  if (c.played != nullptr) {
    EXPECT_EQ(device.PlayedClipNames(), std::vector<std::string>{c.played});
    EXPECT_TRUE(log.entries().empty());
  } else {
    EXPECT_TRUE(device.PlayedClipNames().empty());
    EXPECT_EQ(NotFoundLines(), std::vector<std::string>{"Sound " + std::string(c.name) + " not Found"});
    EXPECT_EQ(log.entries().size(), 1u);
  }
}

// The label is kept apart from the name because GoogleTest accepts only letters, digits and
// underscores in a test's name, which rules out "pop " and the empty string.
INSTANTIATE_TEST_SUITE_P(Names, AudioManagerLookupTest,
                         ::testing::Values(LookupCase{"Exact", "splash", "splash"},
                                           LookupCase{"FirstOfDuplicates", "pop", "pop.a"},
                                           LookupCase{"OtherCase", "Pop", nullptr},
                                           LookupCase{"TrailingSpace", "pop ", nullptr},
                                           LookupCase{"Empty", "", nullptr},
                                           LookupCase{"GroupNameIsNoSingleSound", "thank", nullptr}),
                         [](const auto& param) { return std::string(param.param.label); });

TEST_F(AudioManagerTest, StopSoundReachesOnlyTheFirstOfDuplicates) {
  SourceOf("pop", 1).Play();  // the shadowed entry's source, started by hand
  manager->Play("pop");
  manager->StopSound("pop");
  EXPECT_FALSE(SourceOf("pop", 0).isPlaying());
  EXPECT_TRUE(SourceOf("pop", 1).isPlaying());
  manager->StopSound("Pop");
  EXPECT_EQ(NotFoundLines(), std::vector<std::string>{"Sound Pop not Found"});
}

TEST_F(AudioManagerTest, SwitchOffSilencesNewPlaysWithoutSearchingOrStoppingAnything) {
  manager->Play("splash");
  manager->DisableSFX();
  device.Clear();
  manager->Play("pop");
  // An unknown name, chosen because it would leave a not-found line if the switch were checked
  // after the search instead of before it.
  manager->Play("nothing");
  manager->PlayRandomized("thank");
  manager->PlayRandomized("nothing");
  manager->PlaySingle(pop);
  manager->MusicButtonPressed();  // still toggles the music, without its "button"
  EXPECT_TRUE(device.PlayedClipNames().empty());
  EXPECT_TRUE(log.entries().empty()) << "no search, so no not-found line";
  EXPECT_TRUE(SourceOf("splash").isPlaying()) << "a sound already playing goes on";
  EXPECT_TRUE(manager->musicMuted);

  manager->StopSound("splash");  // the switch does not guard StopSound
  EXPECT_FALSE(SourceOf("splash").isPlaying());
  // StopSound still searches with the effects off, so here the unknown name does get its line.
  manager->StopSound("nothing");
  EXPECT_EQ(NotFoundLines(), std::vector<std::string>{"Sound nothing not Found"});

  manager->EnableSFX();
  manager->Play("pop");
  EXPECT_EQ(device.PlayedClipNames(), std::vector<std::string>{"pop.a"});
}

TEST_F(AudioManagerTest, SameNameRestartsWhileOneShotsOverlap) {
  manager->Play("pop");
  // Lets the first play move on from 0, so that the time check below can show a restart.
  engine.RunFrames(12);
  manager->Play("pop");
  AudioSource& source = SourceOf("pop");
  EXPECT_EQ(source.voiceCount(), 1) << "a name sounds at most once at a time";
  EXPECT_EQ(source.time(), 0.0f);
  auto plays = device.Plays("pop.a");
  ASSERT_EQ(plays.size(), 2u);
  // Both plays came from one source, so the second replaced the first instead of sounding beside
  // it.
  EXPECT_EQ(plays[0].source, plays[1].source);
  EXPECT_FLOAT_EQ(plays[0].volume, 0.7f);

  manager->Play("splash");
  EXPECT_TRUE(source.isPlaying() && SourceOf("splash").isPlaying()) << "two names sound together";

  // PlaySingle uses one-shots on the shared effects source, so the same clip twice gives two
  // voices where Play() would give one.
  manager->PlaySingle(button);
  manager->PlaySingle(button);
  EXPECT_EQ(manager->effectsSource->voiceCount(), 2);
  EXPECT_EQ(device.Events(AudioEventKind::oneShot).size(), 2u);
  EXPECT_TRUE(manager->EffectSourceIsPlaying());
  // Long enough for both half-second one-shots to run out.
  engine.RunFrames(31);
  EXPECT_FALSE(manager->EffectSourceIsPlaying());
}

TEST_F(AudioManagerTest, PlayRandomizedPicksAVariantOfTheGroup) {
  for (int i = 0; i < 20; ++i) manager->PlayRandomized("single");
  EXPECT_EQ(device.PlayCount("lonely"), 20) << "a group of one always plays its clip";

  device.Clear();
  // With even draws, one given variant of the three stays out of 40 plays with a chance of
  // (2/3)^40, about 1 in 11 million, so a miss points to the choice and not to bad luck.
  for (int i = 0; i < 40; ++i) manager->PlayRandomized("thank");
  std::vector<int> counts(3, 0);
  for (const AudioEvent& e : device.events()) {
    // A plain play, not a one-shot; this is what makes a new variant cut off the previous one.
    ASSERT_EQ(e.kind, AudioEventKind::play);
    ASSERT_EQ(e.source, manager->clipsRandom[0].audioSource->id());
    bool known = false;
    for (size_t k = 0; k < thanks.size(); ++k) {
      if (e.clipName == thanks[k]->name) {
        ++counts[k];
        known = true;
      }
    }
    EXPECT_TRUE(known) << e.clipName;
    EXPECT_FLOAT_EQ(e.volume, 0.6f);
  }
  for (int n : counts) EXPECT_GT(n, 0) << "every variant comes up in 40 draws";
  EXPECT_EQ(manager->clipsRandom[0].audioSource->voiceCount(), 1) << "variants cut each other off";

  manager->PlayRandomized("Thank");
  EXPECT_EQ(NotFoundLines(), std::vector<std::string>{"Sound Thank not Found"});
}

TEST_F(AudioManagerTest, RandomizeSFXDrawsTheIndexThenThePitchAndKeepsThePitch) {
  manager->lowPitchRange = 0.8f;
  manager->highPitchRange = 1.2f;
  manager->DisableSFX();  // RandomizeSFX does not consult the switch
  AudioSource& effects = *manager->effectsSource;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    // Predicts the result by drawing from the same seed first, then resets the seed so the manager
    // draws the same values. The order counts: drawing the pitch before the index would use up the
    // sequence differently and break the match.
    Random::InitState(seed);
    // The upper bound is exclusive for whole numbers, so this gives 0, 1 or 2, the valid indexes
    // of the three clips.
    int index = Random::Range(0, 3);
    float pitch = Random::Range(0.8f, 1.2f);
    Random::InitState(seed);
    device.Clear();
    manager->RandomizeSFX(thanks);
    ASSERT_EQ(device.PlayedClipNames(), std::vector<std::string>{thanks[static_cast<size_t>(index)]->name})
        << "seed " << seed;
    EXPECT_FLOAT_EQ(effects.pitch, pitch) << "seed " << seed;
    EXPECT_GE(effects.pitch, 0.8f);
    EXPECT_LE(effects.pitch, 1.2f);
    EXPECT_EQ(device.events()[0].kind, AudioEventKind::play);
    EXPECT_FLOAT_EQ(device.events()[0].pitch, pitch);
  }
  // The pitch left by the last seed. It lives on the shared effects source, so a later PlaySingle,
  // which sets none, is heard with it.
  float kept = effects.pitch;
  manager->EnableSFX();
  device.Clear();
  manager->PlaySingle(pop);
  ASSERT_EQ(device.events().size(), 1u);
  EXPECT_FLOAT_EQ(device.events()[0].pitch, kept) << "the pitch stays set for later plays";

  // An empty list has nothing to choose from; it is logged.
  manager->RandomizeSFX({});
  EXPECT_TRUE(log.ContainsFragment("RandomizeSFX was given no clips"));
}

TEST_F(AudioManagerTest, MusicOperationsEnableAndDisableTheMusicSource) {
  AudioSource& music = *manager->musicSource;
  manager->StopMainMusic();
  EXPECT_FALSE(music.enabled());
  EXPECT_FALSE(music.isPlaying());
  // Stopping twice must do no more than stopping once, and the single stop event counted below
  // shows it.
  manager->StopMainMusic();
  manager->PlayMainMusic();
  EXPECT_TRUE(music.isPlaying());
  // Nothing has been cleared, so the count takes in the start at scene load.
  EXPECT_EQ(device.PlayCount("music"), 2) << "on at load, on again after the stop";
  EXPECT_EQ(device.Events(AudioEventKind::stop).size(), 1u);
  EXPECT_FALSE(manager->musicMuted) << "only MusicButtonPressed keeps musicMuted";
}

TEST_F(AudioManagerTest, MusicButtonTogglesTheMusicAndPlaysButton) {
  AudioSource& music = *manager->musicSource;
  device.Clear();
  manager->MusicButtonPressed();
  EXPECT_TRUE(manager->musicMuted);
  EXPECT_FALSE(music.isPlaying());
  EXPECT_EQ(device.PlayedClipNames(), std::vector<std::string>{"button"});

  // The device isn't cleared between the presses, so the final list covers both: "button" from the
  // first, then "button" and "music" from the second.
  manager->MusicButtonPressed();
  EXPECT_FALSE(manager->musicMuted);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_EQ(device.PlayedClipNames(), (std::vector<std::string>{"button", "button", "music"}))
      << "\"button\" first, then the music";
}

TEST_F(AudioManagerTest, MixerAndListenerOperations) {
  manager->SetLowMixer();
  // A frame runs after each switch. The device ends up with exactly these two changes in call
  // order; the scene's initial routing to "normal" isn't among them.
  engine.Frame(1.0 / 60);
  manager->SetnormalMixer();
  engine.Frame(1.0 / 60);
  auto routes = device.Events(AudioEventKind::mixer);
  ASSERT_EQ(routes.size(), 2u);
  EXPECT_EQ(routes[0].mixerName, "low");
  EXPECT_EQ(routes[1].mixerName, "normal");

  manager->DisableAudioLisner();
  EXPECT_FLOAT_EQ(device.listenerVolume(), 0.0f);
  manager->EnableAudioLisner();
  EXPECT_FLOAT_EQ(device.listenerVolume(), 1.0f);
}

// The two settings a player may have changed before the reload; all four combinations are run.
struct ReloadCase {
  const char* label;
  bool musicOff;
  bool sfxOff;
};
void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.label; }

class AudioManagerReloadTest : public AudioManagerTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(AudioManagerReloadTest, ManagerSurvivesAndTheNewCopyGivesWay) {
  const ReloadCase& c = GetParam();
  if (c.musicOff) manager->StopMainMusic();
  if (c.sfxOff) manager->DisableSFX();
  // Ids are kept so that the objects found after the reload can be shown to be the very same ones,
  // not equal copies.
  ObjectId managerId = manager->id();
  ObjectId musicId = manager->musicSource->id();
  std::vector<ObjectId> sources;
  for (const SoundClips& entry : manager->soundClips) sources.push_back(entry.audioSource->id());
  // Moves the music well past its start. Music restarted by the reload would have had only about
  // three frames to play and would fall short of this time.
  engine.RunFrames(30);
  float musicTime = manager->musicSource->time();

  engine.LoadScene("game");
  engine.RunFrames(3);  // the load, then a frame for the copy's deferred destroy

  auto managers = engine.FindObjectsOfType<AudioManagerMain>();
  ASSERT_EQ(managers.size(), 1u);
  EXPECT_EQ(managers[0]->id(), managerId);
  EXPECT_EQ(AudioManagerMain::instance.get(), manager);
  EXPECT_EQ(engine.FindObjectsOfType<AudioManagerMain>(true).size(), 1u);
  for (size_t i = 0; i < sources.size(); ++i) EXPECT_EQ(manager->soundClips[i].audioSource->id(), sources[i]);
  ASSERT_EQ(manager->musicSource->id(), musicId);

  int musicPlays = 0;
  // Counts only the survivor's source, since the new scene's copy has a music source of its own
  // that may also have started. The expected 1 is the start at the first load, so it holds with
  // the music off as well.
  for (const AudioEvent& e : device.Plays("music")) musicPlays += e.source == musicId ? 1 : 0;
  EXPECT_EQ(musicPlays, 1) << "the surviving music is never restarted";
  EXPECT_EQ(manager->musicSource->isPlaying(), !c.musicOff);
  if (!c.musicOff) {
    EXPECT_GT(manager->musicSource->time(), musicTime);
  }

  device.Clear();
  manager->Play("pop");
  EXPECT_EQ(device.PlayCount("pop.a"), c.sfxOff ? 0 : 1) << "the switch keeps its value";
  if (!c.sfxOff) {
    // The play comes from the source made at the first load, so the entries haven't been rebuilt.
    EXPECT_EQ(device.Plays("pop.a").at(0).source, sources[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(States, AudioManagerReloadTest,
                         ::testing::Values(ReloadCase{"AllOn", false, false}, ReloadCase{"MusicOff", true, false},
                                           ReloadCase{"EffectsOff", false, true}, ReloadCase{"BothOff", true, true}),
                         [](const auto& param) { return std::string(param.param.label); });

// Clears the references after creation and calls each operation that needs them; each must log and
// return instead of following null.
TEST_F(AudioManagerTest, MissingDesignTimeSourcesAreReportedNotFollowed) {
  manager->musicSource = nullptr;
  manager->effectsSource = nullptr;
  manager->PlayMainMusic();
  manager->SetLowMixer();
  manager->PlaySingle(pop);
  EXPECT_FALSE(manager->EffectSourceIsPlaying());
  manager->RandomizeSFX(thanks);
  // One line each from PlayMainMusic and SetLowMixer. The three below come from PlaySingle,
  // EffectSourceIsPlaying and RandomizeSFX.
  EXPECT_EQ(log.Count("AudioManagerMain: musicSource is not set"), 2);
  EXPECT_EQ(log.Count("AudioManagerMain: effectsSource is not set"), 3);

  // The group's name can still be found, so the message is about its missing clips and not the
  // usual not-found line.
  manager->clipsRandom[1].clips.clear();
  manager->PlayRandomized("single");
  EXPECT_TRUE(log.Contains("AudioManagerMain: the group single has no clips"));
}

}  // namespace
}  // namespace egg
