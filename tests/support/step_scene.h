// The base of the decorating steps' test scenes: an engine with recorders for sounds and
// vibration pulses and a scripted finger, the game's registered instances cleared, and the
// pieces each step's scene is built of (camera, UI canvas and objects, paints, the audio
// manager, the Next button and the tutorial hand).
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/decorating/egg.h"
#include "game/effects/emoji_particles_manager.h"
#include "game/hud/swipe_hint_image.h"
#include "game/hud/ui_manager.h"
#include "game/pool/my_object_pool.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "game/sound/audio_manager_main.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/camera/camera.h"
#include "platform/core/log.h"
#include "platform/haptics/vibration.h"
#include "platform/recording/recording_audio_backend.h"
#include "platform/recording/scripted_input.h"
#include "platform/render/material.h"
#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace egg::test {

class StepSceneTest : public ::testing::Test {
 protected:
  StepSceneTest() {
    // Each scene registers its own managers; none is left from the previous test.
    UIManager::instance = nullptr;
    AudioManagerMain::instance = nullptr;
    SwipeHintImage::instance = nullptr;
    GameManager::instance = nullptr;
    LevelManager::instance = nullptr;
    MyObjectPool::instance = nullptr;
    EmojiParticles_Manager::instance = nullptr;
  }

  // --- Building ---
  // The main camera at `position` (world units), looking along +z.
  Camera& MainCamera(Vec3 position) {
    GameObject& cameraObject = engine.CreateGameObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.transform().SetPosition(position);
    return cameraObject.AddComponent<Camera>();
  }
  // A screen-space canvas at the root, "Canvas".
  Transform& UiCanvas() {
    GameObject& canvasObject = engine.CreateGameObject("Canvas");
    canvasObject.AddComponent<RectTransform>();
    canvasObject.AddComponent<Canvas>();
    return canvasObject.transform();
  }
  // A UI rectangle under `parent`, `size` canvas units, centred `anchored` from its centre.
  GameObject& UiObject(const std::string& name, Transform& parent, Vec2 anchored, Vec2 size) {
    GameObject& object = engine.CreateGameObject(name, &parent);
    object.AddComponent<RectTransform>([&](RectTransform& r) {
      r.SetAnchoredPosition(anchored);
      r.SetSizeDelta(size);
    });
    return object;
  }
  static std::shared_ptr<Material> Paint(const std::string& name, Color color) {
    auto m = std::make_shared<Material>(name);
    m->color = color;
    return m;
  }
  // The audio manager with a music and an effects source and a half-second clip per name.
  AudioManagerMain& AudioManager(std::initializer_list<const char*> clipNames) {
    GameObject& root = engine.CreateGameObject("AudioManager");
    GameObject& musicObject = engine.CreateGameObject("Music", &root.transform());
    AudioSource& music = musicObject.AddComponent<AudioSource>();
    GameObject& effectsObject = engine.CreateGameObject("Effects", &root.transform());
    AudioSource& effects = effectsObject.AddComponent<AudioSource>([](AudioSource& s) { s.playOnAwake = false; });
    return root.AddComponent<AudioManagerMain>([&](AudioManagerMain& m) {
      for (const char* name : clipNames) {
        SoundClips entry;
        entry.clip = AudioClip::Create(name, 0.5f);
        entry.clipName = name;
        m.soundClips.push_back(entry);
      }
      m.effectsSource = effects;
      m.musicSource = music;
    });
  }
  // The hidden Next button on `canvas`, where the HUD has it.
  GameObject& NextButton(Transform& canvas) {
    GameObject& next = UiObject("NextButton", canvas, {0, -700}, {300, 120});
    next.AddComponent<Image>();
    next.SetActive(false);
    return next;
  }
  // The tutorial hand on `canvas` with its hidden picture (returned through `picture`).
  SwipeHintImage& Hand(Transform& canvas, Image*& picture) {
    GameObject& handObject = UiObject("Hand", canvas, {300, -500}, {120, 120});
    handObject.AddComponent<CanvasGroup>([](CanvasGroup& g) { g.blocksRaycasts = false; });
    GameObject& pictureObject = UiObject("HandPicture", handObject.transform(), {0, 0}, {120, 120});
    picture = &pictureObject.AddComponent<Image>([](Image& i) { i.raycastTarget = false; });
    pictureObject.SetActive(false);
    Image& shown = *picture;
    return handObject.AddComponent<SwipeHintImage>([&](SwipeHintImage& h) { h.targetImgRect = shown; });
  }

 public:  // the parameterised suites pick these by member pointer
  RecordingLogSink log;
  ScopedLogSink logScope{log};
  std::shared_ptr<RecordingVibrationBackend> pulses = std::make_shared<RecordingVibrationBackend>();
  std::shared_ptr<RecordingAudioBackend> sounds = std::make_shared<RecordingAudioBackend>();
  std::shared_ptr<ScriptedInput> input = std::make_shared<ScriptedInput>();
  Engine engine{{.audio = sounds, .input = input, .vibration = pulses}};
};

}  // namespace egg::test
