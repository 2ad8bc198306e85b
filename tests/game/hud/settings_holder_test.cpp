// Tests of SettingsHolder in the HUD scene with its panel of three toggles: the first frame
// re-applies only choices stored as exactly 1, each press flips, applies, stores and saves
// its choice and slides the knob, vibration's own 20 ms pulse, the panel's open state, and
// the reload and level-selection buttons.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound/audio_manager_main.h"
#include "game/hud/settings_holder.h"
#include "game/hud/hud_scene.h"
#include "platform/audio/audio_system.h"
#include "platform/recording/recording_audio_backend.h"
#include "platform/core/log.h"
#include "platform/haptics/vibration.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/engine.h"
#include "platform/tween/tween.h"

namespace egg {
namespace {

using testing::HudScene;
using testing::HudSprites;
using testing::NamedSprite;

// Calls SettingsHolder's button methods directly and checks each outcome in the holder's flag, the
// toggle's look, the stored preferences and the audio or vibration state. The kChoices table lets
// the same checks run for all three toggles. The fixture registers AuthorScene as the builder of
// "game"; each load runs it again and points hud, toggles and holder at the new objects. The audio
// manager, the preferences and the vibration switch carry over from one load to the next, so a
// test that loads repeatedly must put them back itself. The last test uses a bare engine without
// that scene.
constexpr double kFrame = 1.0 / 64;  // exact in binary, so the clock adds up without rounding

// The tests compare these by pointer, so what matters is that the four are separate objects; the
// names play no part in the checks.
struct PanelSprites {
  std::shared_ptr<Sprite> grey = NamedSprite("holder.grey");
  std::shared_ptr<Sprite> green = NamedSprite("holder.green");
  std::shared_ptr<Sprite> active = NamedSprite("knob.active");
  std::shared_ptr<Sprite> notActive = NamedSprite("knob.notActive");
};

// The knob is a child of the background, so its anchored position is measured within its own
// toggle.
struct ToggleParts {
  Ref<Image> background;
  Ref<Image> knob;
};

// One of the three choices, as a row of the tables below.
struct ChoiceRow {
  const char* name;
  const char* key;
  void (SettingsHolder::*press)();
  // True means off, matching the stored value 1; on is false and is stored as 0.
  bool SettingsHolder::*isOff;
  int toggle;  // index into SettingsTest::toggles
};

// The last column must agree with the order of the names in AuthorScene and with the cases in
// ChoiceInForce: 0 is sound effects, 1 is music, 2 is vibration. Reordering one means changing the
// others.
const ChoiceRow kChoices[] = {
    {"sound effects", "volumeSId", &SettingsHolder::OnSFXSoundButtonPressed, &SettingsHolder::isVolumeOff, 0},
    {"music", "musicSId", &SettingsHolder::OnMusicButtonPressed, &SettingsHolder::ismusicOff, 1},
    {"vibration", "vibrateSId", &SettingsHolder::OnVibrateButtonPressed, &SettingsHolder::isVibrateOff, 2},
};

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    // The builder runs again on every load of "game", including the one the reload button causes.
    // It captures this, which is sound because the engine is a member and cannot outlive the
    // fixture.
    engine.RegisterScene("game", [this] { AuthorScene(); });
  }

  // The HUD scene with the settings panel under its canvas, every toggle in its on look.
  void AuthorScene() {
    hud = testing::AuthorHudScene(engine, assets);
    Transform& canvas = hud.canvas->transform();
    GameObject& settings = testing::UiObject(engine, "Settings", canvas);
    // Starts inactive, so the panel begins closed. SettingsHolder goes on the parent, which stays
    // active, so it gets its first frame and can apply stored choices while the buttons are
    // hidden.
    GameObject& buttons = testing::UiObject(engine, "SettingsButtons", settings.transform(), false);
    // Drops the previous load's entries. Without this, indices 0 to 2 would still name the old
    // scene's toggles.
    toggles.clear();
    for (const char* name : {"Sfx", "Music", "Vibrate"}) {
      Image& background = testing::Picture(engine, std::string(name) + "Toggle", buttons.transform(), sprites.green);
      Image& knob = testing::Picture(engine, std::string(name) + "Knob", background.transform(), sprites.active);
      knob.GetComponent<RectTransform>()->SetAnchoredPosition({SettingsHolder::kKnobOnX, 0});
      toggles.push_back({background, knob});
    }
    panelButtons = buttons;
    // Added after the loop, because the callback reads all three entries of toggles.
    holder = settings.AddComponent<SettingsHolder>([&](SettingsHolder& s) {
      s.buttonsHolder = buttons;
      s.holderGrey = sprites.grey;
      s.holderGreen = sprites.green;
      s.activeSprite = sprites.active;
      s.notActiveSprite = sprites.notActive;
      s.volumeImage = toggles[0].background;
      s.volumeStateImage = toggles[0].knob;
      s.musicImage = toggles[1].background;
      s.musicStateImage = toggles[1].knob;
      s.vibrateImage = toggles[2].background;
      s.vibrateStateImage = toggles[2].knob;
    });
  }

  // Loads the scene and runs its first frame, as a start of the game does.
  void Load() {
    engine.LoadSceneImmediate("game");
    engine.Frame(kFrame);
  }

  Vec2 KnobPosition(int toggle) { return toggles[static_cast<size_t>(toggle)].knob->rectTransform()->anchoredPosition(); }

  // The toggle shows the look of `on`, with its knob at its side.
  void ExpectLook(int toggle, bool on) {
    const ToggleParts& t = toggles[static_cast<size_t>(toggle)];
    EXPECT_EQ(t.background->sprite, on ? sprites.green : sprites.grey);
    EXPECT_EQ(t.knob->sprite, on ? sprites.active : sprites.notActive);
    // An exact comparison, so it fails while a knob is still sliding. Use this where no slide is
    // expected; the press tests check the sprites at once and the position after the slide.
    EXPECT_EQ(KnobPosition(toggle), Vec2(on ? SettingsHolder::kKnobOnX : SettingsHolder::kKnobOffX, 0));
  }

  // Looks the instance up on each call, so it follows whichever manager is registered. It needs a
  // loaded scene, as a null instance would be dereferenced.
  AudioManagerMain& audio() { return *AudioManagerMain::instance; }
  bool MusicPlaying() { return audio().musicSource->isPlaying(); }
  // Asks the backend itself rather than PlayerPrefs, so a value that was set but not saved is not
  // found. A missing key gives -1, which cannot be confused with the stored 0 or 1.
  int StoredInBackend(const char* key) {
    PreferenceEntries saved = PlayerPrefs::Backend().Load();
    auto it = saved.find(key);
    return it == saved.end() ? -1 : it->second;
  }
  // Whether the choice of `row` is in force in the audio manager or the vibration plug-in.
  bool ChoiceInForce(const ChoiceRow& row) {
    switch (row.toggle) {
      case 0: {
        // There is no flag to read here, so a pop is played as a probe and the choice counts as in
        // force if the device's count rises. The probe leaves its own play event in the recording.
        const int before = device.PlayCount("pop");
        audio().Play("pop");
        return device.PlayCount("pop") > before;
      }
      case 1:
        return MusicPlaying();
      default:
        return Vibration::IsEnabled();
    }
  }

  // Declared before the engine and therefore destroyed after it, so messages logged while the
  // engine is built or torn down still reach this sink.
  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  // Shared with the engine, which gets the same object through its options; the fixture keeps its
  // own pointer to read the recording.
  std::shared_ptr<RecordingAudioBackend> deviceRecorder = std::make_shared<RecordingAudioBackend>();
  std::shared_ptr<RecordingVibrationBackend> motorRecorder = std::make_shared<RecordingVibrationBackend>();
  Engine engine{{.audio = deviceRecorder, .vibration = motorRecorder}};
  RecordingAudioBackend& device = *deviceRecorder;
  RecordingVibrationBackend& motor = *motorRecorder;
  HudSprites assets;
  PanelSprites sprites;
  HudScene hud;
  std::vector<ToggleParts> toggles;
  Ref<GameObject> panelButtons;
  Ref<SettingsHolder> holder;
};

TEST_F(SettingsTest, FirstRunWithNothingStoredChangesNothing) {
  Load();
  for (const ChoiceRow& row : kChoices) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE((*holder).*row.isOff);
    ExpectLook(row.toggle, true);
    EXPECT_TRUE(ChoiceInForce(row));
  }
  EXPECT_TRUE(PlayerPrefs::Entries().empty()) << "nothing is written until a toggle is pressed";
  EXPECT_TRUE(motor.pulses().empty());
  // Checks stop events rather than an empty recording, because ChoiceInForce has just played a
  // pop.
  EXPECT_TRUE(device.Events(AudioEventKind::stop).empty());
  EXPECT_FALSE(holder->isOpen);
  EXPECT_FALSE(panelButtons->activeSelf());
}

TEST_F(SettingsTest, AStoredOffIsAppliedOnTheFirstFrameWithTheKnobAlreadyAtItsSide) {
  for (const ChoiceRow& row : kChoices) {
    SCOPED_TRACE(row.name);
    // Removes the key of the previous row, so exactly one choice is stored as off in each round.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt(row.key, 1);
    Load();
    for (const ChoiceRow& other : kChoices) {
      // Both loops take references into kChoices, so equal addresses mean the same row.
      const bool off = &other == &row;
      SCOPED_TRACE(other.name);
      EXPECT_EQ((*holder).*other.isOff, off);
      ExpectLook(other.toggle, !off);  // at once: no slide on the first frame
      EXPECT_EQ(ChoiceInForce(other), !off);
    }
    // No live tween shows that the knob was placed directly and is not at the start of a slide.
    EXPECT_EQ(LiveTweenCount(), 0u);
    EXPECT_TRUE(motor.pulses().empty()) << "re-applying an off choice gives no pulse";
    Vibration::Enable();  // the switch outlives the scene; put it back for the next row
    // The audio manager survives the next load with its state. Without these two calls the music
    // row would still find sound effects off, and the vibration row would find the music stopped.
    audio().EnableSFX();
    audio().PlayMainMusic();
    motor.Clear();
  }
}

TEST_F(SettingsTest, AStoredTwoCountsAsOnAndTheFirstPressStoresOne) {
  // A press stores 1 or 0, so 2 stands for any other value. It loads as on, and the press then
  // flips the flag to off and writes 1 over the 2.
  PlayerPrefs::SetInt("musicSId", 2);
  Load();
  EXPECT_FALSE(holder->ismusicOff);
  ExpectLook(1, true);
  EXPECT_TRUE(MusicPlaying());
  holder->OnMusicButtonPressed();
  EXPECT_FALSE(MusicPlaying());
  EXPECT_EQ(PlayerPrefs::GetInt("musicSId"), 1);
}

TEST_F(SettingsTest, EachPressFlipsAppliesStoresAndSavesItsChoiceOnly) {
  Load();
  for (const ChoiceRow& row : kChoices) {
    SCOPED_TRACE(row.name);
    // The first press turns the choice off and stores 1, the second turns it on again and stores
    // 0. Each row therefore ends as it began, which the check of the other choices below depends
    // on.
    for (int stored : {1, 0}) {
      ((*holder).*row.press)();
      const bool off = stored == 1;
      EXPECT_EQ((*holder).*row.isOff, off);
      // The default of -1 keeps a key that was never written apart from a stored 0.
      EXPECT_EQ(PlayerPrefs::GetInt(row.key, -1), stored);
      EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
      EXPECT_EQ(StoredInBackend(row.key), stored);
      // No frame has run since the press, so the choice must take effect within the call itself.
      EXPECT_EQ(ChoiceInForce(row), !off);
      const ToggleParts& t = toggles[static_cast<size_t>(row.toggle)];
      EXPECT_EQ(t.background->sprite, off ? sprites.grey : sprites.green);
      EXPECT_EQ(t.knob->sprite, off ? sprites.notActive : sprites.active);
      // The slide lasts 0.5 s, or 32 frames of 1/64 s. This runs 33, so the knob is at rest before
      // it is checked and before the next press.
      engine.RunFor(0.5 + kFrame, kFrame);
      EXPECT_EQ(KnobPosition(row.toggle), Vec2(off ? -35.0f : 35.0f, 0));
    }
    for (const ChoiceRow& other : kChoices) {
      if (&other != &row) {
        EXPECT_FALSE((*holder).*other.isOff) << other.name;
      }
    }
  }
}

TEST_F(SettingsTest, TheKnobSlidesToItsNewSideOverHalfASecond) {
  Load();
  holder->OnSFXSoundButtonPressed();
  EXPECT_EQ(KnobPosition(0), Vec2(35, 0)) << "the slide starts in the tween phase, not at the press";
  // 16 of the slide's 32 frames. The position is only required to lie strictly between the two
  // sides, so the test does not fix the easing curve.
  engine.RunFor(0.25, kFrame);
  const Vec2 halfway = KnobPosition(0);
  EXPECT_GT(halfway.x, -35);
  EXPECT_LT(halfway.x, 35);
  EXPECT_EQ(halfway.y, 0);
  // 15 more frames, 31 in all; the single frame after the check is the 32nd, on which the knob
  // must land exactly.
  engine.RunFor(0.25 - kFrame, kFrame);
  EXPECT_GT(KnobPosition(0).x, -35) << "one frame before the end";
  engine.Frame(kFrame);
  EXPECT_EQ(KnobPosition(0), Vec2(-35, 0));
}

TEST_F(SettingsTest, TurningVibrationOnGivesOneTwentyMillisecondPulseAndOffGivesNone) {
  PlayerPrefs::SetInt("vibrateSId", 1);
  Load();
  EXPECT_FALSE(Vibration::IsEnabled());
  // 25 differs from the holder's own 20, so a pulse that got through while vibration is off would
  // show up in the durations.
  Vibration::Vibrate(25);
  EXPECT_TRUE(motor.pulses().empty());
  holder->OnVibrateButtonPressed();
  EXPECT_EQ(motor.Durations(), std::vector<int>{20});
  holder->OnVibrateButtonPressed();
  Vibration::Vibrate(25);
  EXPECT_EQ(motor.Durations(), std::vector<int>{20});
}

TEST_F(SettingsTest, TurningSoundEffectsOffLetsAPlayingSoundFinish) {
  Load();
  audio().Play("pop");
  ASSERT_EQ(device.PlayCount("pop"), 1);
  // Resets the play count, so the zero expected at the end means no new play. Whether the first
  // pop still sounds is read from its source, not from this recording.
  device.Clear();
  holder->OnSFXSoundButtonPressed();
  EXPECT_TRUE(device.Events(AudioEventKind::stop).empty());
  // Index 1 is pop, the second sound AuthorHudScene passes to the audio manager.
  EXPECT_TRUE(audio().soundClips[1].audioSource->isPlaying());
  audio().Play("pop");
  EXPECT_EQ(device.PlayCount("pop"), 0) << "later sounds are silenced";
}

TEST_F(SettingsTest, PanelOpensAndClosesOnlyAsAsked) {
  Load();
  holder->CloseSettings();
  EXPECT_FALSE(holder->isOpen);
  EXPECT_FALSE(panelButtons->activeSelf());

  holder->OnSettingsButtonPressed();
  EXPECT_TRUE(holder->isOpen);
  EXPECT_TRUE(panelButtons->activeSelf());
  holder->OnSettingsButtonPressed();
  EXPECT_FALSE(holder->isOpen);
  EXPECT_FALSE(panelButtons->activeSelf()) << "pressed twice, the panel is closed";

  holder->OnSettingsButtonPressed();
  holder->CloseSettings();
  EXPECT_FALSE(holder->isOpen);
  EXPECT_FALSE(panelButtons->activeSelf());

  // A closed panel is left alone, whatever else shows its buttons.
  panelButtons->SetActive(true);
  // The buttons are showing while isOpen is false, so this tells the two apart: CloseSettings goes
  // by isOpen, not by what is visible.
  holder->CloseSettings();
  EXPECT_TRUE(panelButtons->activeSelf());
}

TEST_F(SettingsTest, ReloadButtonRestartsTheLevelAndTheMusicStaysOff) {
  Load();
  holder->OnSettingsButtonPressed();
  holder->OnMusicButtonPressed();
  holder->OnReloadButtonPressed();
  engine.Frame(kFrame);  // the reload happens at the end of this frame
  // Load accounts for the first and the reload button for the second.
  EXPECT_EQ(engine.sceneLoadCount(), 2);
  engine.Frame(kFrame);  // the new panel's first frame
  // AuthorScene has reassigned holder during the reload, so this is the new panel, which got its
  // flag back from the stored value.
  ASSERT_TRUE(holder);
  EXPECT_TRUE(holder->ismusicOff);
  ExpectLook(1, false);
  EXPECT_FALSE(MusicPlaying());
  EXPECT_FALSE(holder->isOpen) << "only the open state is lost";
  EXPECT_EQ(PlayerPrefs::GetInt(hud.game->levelSaveId, 1), 1) << "the same level again";
}

TEST_F(SettingsTest, LevelSelectionButtonOpensTheHudsLevelSelection) {
  Load();
  holder->OnLevelSelectionButtonPressed();
  // Checked without running a frame: the selection opens within the press.
  EXPECT_TRUE(hud.levelSelection->activeSelf());
}

TEST(SettingsWithoutManagers, PressesStillStoreAndEveryMissingManagerIsLogged) {
  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  Engine engine;
  // None of the holder's images, sprites or its buttons object is set either, so the presses below
  // must also cope with empty references.
  SettingsHolder& holder = engine.CreateGameObject("Settings").AddComponent<SettingsHolder>();
  engine.Frame(kFrame);
  holder.OnSFXSoundButtonPressed();
  holder.OnMusicButtonPressed();
  holder.OnReloadButtonPressed();
  holder.OnLevelSelectionButtonPressed();
  holder.OnSettingsButtonPressed();
  // A reload happens at the end of a frame, so one is run here; otherwise the load count of zero
  // below would prove nothing.
  engine.Frame(kFrame);
  EXPECT_EQ(PlayerPrefs::GetInt("volumeSId"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("musicSId"), 1);
  // One message for the sound effects press and one for the music press.
  EXPECT_EQ(log.Count("SettingsHolder: no AudioManagerMain is registered, so the choice is stored but not applied"), 2);
  EXPECT_TRUE(log.Contains("SettingsHolder: no GameManager is registered, so the level is not reloaded"));
  EXPECT_TRUE(log.Contains("SettingsHolder: no UIManager is registered, so the level selection is not opened"));
  EXPECT_EQ(engine.sceneLoadCount(), 0);
}

}  // namespace
}  // namespace egg
