// UIManager: registration, the labels and markers it is handed, and the end-of-level flow as
// timed sequences. A missing design-time reference or manager logs one line and is skipped.
#include "game/hud/ui_manager.h"

#include <cmath>
#include <string>
#include <utility>

#include "game/sound/audio_manager_main.h"
#include "game/hud/game_progress.h"
#include "platform/core/log.h"
#include "platform/haptics/vibration.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "game/hud/refrence_image.h"
#include "game/hud/win_panel.h"

namespace egg {

Ref<UIManager> UIManager::instance;

namespace {

constexpr int kProgressVibrationMilliseconds = 100;
constexpr float kWinPanelDelaySeconds = 1.5f;
// Both fades multiply their time by 2 to turn 0.5 s into a ratio of 0 to 1, so this length and
// that factor must change together.
constexpr float kFadeSeconds = 0.5f;
constexpr float kNoAdOpenSeconds = 0.3f;
constexpr float kNoAdHoldSeconds = 0.5f;

void LogMissing(const char* field, const char* consequence) {
  Debug::Log(std::string("UIManager: ") + field + " is not set, so " + consequence);
}

// `field` serves only the log line, so it should be kept equal to the name of the reference passed
// in.
void SetActive(const Ref<GameObject>& object, bool value, const char* field) {
  if (GameObject* live = object.get()) {
    live->SetActive(value);
  } else {
    LogMissing(field, value ? "nothing is shown" : "nothing is hidden");
  }
}

void SetFill(const Ref<Image>& image, float value, const char* field) {
  if (Image* live = image.get()) {
    // The value is written as given, without limiting it to 0..1, so that is left to the caller.
    live->fillAmount = value;
  } else {
    LogMissing(field, "no bar is filled");
  }
}

}  // namespace

void UIManager::Awake() {
  // A second manager removes its whole object and returns before the assignment, so the first one
  // stays registered.
  if (instance) {
    Engine::Current().Destroy(gameObject());
    return;
  }
  instance = this;
}

void UIManager::UpdateCoinsText(int value) {
  // The balance is stored before the labels are touched, so it is current even if every label is
  // missing. One unset label does not keep the others from being updated.
  currentCoinsAmount = value;
  const std::string shown = std::to_string(value);
  for (size_t i = 0; i < coinsText.size(); ++i) {
    if (Text* label = coinsText[i].get()) {
      label->text = shown;
    } else {
      Debug::Log("UIManager: coinsText[" + std::to_string(i) + "] is not set, so it shows no balance");
    }
  }
}

void UIManager::ChangeLevelNumber(int value) {
  if (Text* label = levelNumberText.get()) {
    label->text = "LEVEL " + std::to_string(value);
  } else {
    LogMissing("levelNumberText", "the level number is not shown");
  }
}

void UIManager::ChangeRefrenceImage(std::shared_ptr<Sprite> value) {
  RefrenceImage* picture = refrenceImage.get();
  if (picture == nullptr) {
    LogMissing("refrenceImage", "the level's picture is not shown");
    return;
  }
  // The sprite is handed over before the start scale is applied. RefrenceImageScale repeats the
  // second step alone, without changing the picture.
  picture->SetImageValue(std::move(value));
  picture->SetStartScale();
}

void UIManager::ChangeProgressState(int value) {
  // The pulse comes before the value is checked, so an unknown state vibrates as well, although no
  // marker changes.
  Vibration::Vibrate(kProgressVibrationMilliseconds);
  switch (value) {
    case 0:
      SetStateImage(0, inStateSprite);
      break;
    // Each state touches only the marker just finished and the one now under way: state 1
    // completes marker 0 and starts marker 1. The states must therefore arrive in order; going
    // from 0 straight to 2 would leave marker 0 showing inStateSprite.
    case 1:
      SetStateImage(0, completedSprite);
      SetStateImage(1, inStateSprite);
      break;
    case 2:
      SetStateImage(1, completedSprite);
      SetStateImage(2, inStateSprite);
      break;
    case 3:
      SetStateImage(2, completedSprite);
      break;
    default:
      Debug::Log("UIManager: there is no progress state " + std::to_string(value) + ", so no marker changes");
      break;
  }
}

void UIManager::SetStateImage(size_t index, const std::shared_ptr<Sprite>& sprite) {
  // An index past the end and an unset entry both become null here, so a scene with fewer markers
  // logs a line instead of reading outside the list.
  Image* marker = index < stateImages.size() ? stateImages[index].get() : nullptr;
  if (marker == nullptr) {
    Debug::Log("UIManager: stateImages[" + std::to_string(index) + "] is missing, so that marker is not changed");
    return;
  }
  marker->sprite = sprite;
}

// The markers and the stored result are updated at once and the sound follows without waiting. The
// panel opens later in LevelCompletedWait, so a missing GameProgress or audio manager does not
// hold it back.
void UIManager::LevelCompleted(float progressValue) {
  ChangeProgressState(3);
  if (GameProgress* game = GameProgress::Current()) {
    game->LevelCompleted();
  } else {
    Debug::Log("UIManager: no GameManager is registered, so the level is not stored as completed");
  }
  StartCoroutine(LevelCompletedWait(progressValue));
  if (AudioManagerMain* audio = AudioManagerMain::instance.get()) {
    audio->Play("win");
  } else {
    Debug::Log("UIManager: no AudioManagerMain is registered, so \"win\" is not played");
  }
}

Sequence UIManager::LevelCompletedWait(float progressValue) {
  co_await Wait(kWinPanelDelaySeconds);
  if (WinPanel* panel = winPanel.get()) {
    panel->gameObject().SetActive(true);
  } else {
    LogMissing("winPanel", "the win panel does not open");
  }
  SetActive(inGameHolder, false, "inGameHolder");
  // The panel shows its buttons when it is enabled; the result comes a frame after that.
  co_await NextFrame();
  float percent = progressValue * 100.0f;
  // NaN has to be caught before the clamp, because its comparisons are all false and it could pass
  // through. Ordinary ratings are fractions: 0.75 becomes 75, and 1.2 becomes 120 and is then
  // limited to 100.
  if (std::isnan(percent)) {
    Debug::Log("UIManager: the level's rating is not a number, so the win panel shows 0");
    percent = 0;
  }
  percent = Clamp(percent, 0.0f, 100.0f);
  // The reference is looked up again because the panel may have gone during the frame's wait.
  if (WinPanel* panel = winPanel.get()) {
    panel->SetProgreesVale(percent);
  } else {
    LogMissing("winPanel", "the rating is not shown");
  }
  SetActive(matchText, false, "matchText");
}

void UIManager::ActivateNextButton() { SetActive(nextButton, true, "nextButton"); }

// The result is null when the button is unset or has no RectTransform, so callers must test it.
Ref<RectTransform> UIManager::ReturnNextButtonTrans() {
  GameObject* button = nextButton.get();
  if (button == nullptr) {
    LogMissing("nextButton", "there is no Next button rectangle");
    return nullptr;
  }
  RectTransform* rect = button->GetComponent<RectTransform>();
  if (rect == nullptr) Debug::Log("UIManager: the Next button has no RectTransform");
  return rect;
}

void UIManager::LoadNextLevel() { StartCoroutine(LoadNextLevelRotine()); }

Sequence UIManager::LoadNextLevelRotine() {
  // Waiting for the fade keeps the level change behind the darkened screen. Without a fadeImage
  // FadeIN returns at once, and the change still goes ahead.
  co_await FadeIN();
  if (GameProgress* game = GameProgress::Current()) {
    game->OnRestartLevel();
  } else {
    Debug::Log("UIManager: no GameManager is registered, so the next level is not loaded");
  }
}

Sequence UIManager::FadeIN() {
  if (!fadeImage) {
    LogMissing("fadeImage", "the screen does not fade");
    co_return;
  }
  // The image is left active at the end so that it goes on covering the screen; FadeOut is what
  // switches it off.
  fadeImage->gameObject().SetActive(true);
  float t = 0;
  while (t < kFadeSeconds) {
    // The image may go with its object while the fade runs.
    if (Image* image = fadeImage.get()) image->color = Lerp(Color::Clear(), Color::Black(), 2 * t);
    // Time is added after the write, so the first frame is drawn fully clear and the newly
    // activated image does not flash in an old colour. At 0.25 s it is half black.
    t += Time::deltaTime();
    co_await NextFrame();
  }
}

Sequence UIManager::FadeOut() {
  if (!fadeImage) {
    LogMissing("fadeImage", "the screen does not fade");
    co_return;
  }
  // The image is not activated here, so it is expected to be showing already, as FadeIN leaves it.
  float t = 0;
  while (t < kFadeSeconds) {
    if (Image* image = fadeImage.get()) image->color = Lerp(Color::Black(), Color::Clear(), 2 * t);
    t += Time::deltaTime();
    co_await NextFrame();
  }
  if (Image* image = fadeImage.get()) image->gameObject().SetActive(false);
}

void UIManager::OnLevelSelectionButtonPressed() { SetActive(levelSelectionHolder, true, "levelSelectionHolder"); }

void UIManager::OnSkipButtonPressed() {
  if (GameProgress* game = GameProgress::Current()) {
    // Skipping calls the level change directly, without the fade that LoadNextLevel waits for.
    game->LoadNextLevel();
  } else {
    Debug::Log("UIManager: no GameManager is registered, so the level is not skipped");
  }
}

void UIManager::ShowNoAdAvailbeText() { StartCoroutine(NoAdAvailble()); }

Sequence UIManager::NoAdAvailble() {
  if (!noAdText) {
    LogMissing("noAdText", "the no-ad notice is not shown");
    co_return;
  }
  noAdText->SetActive(true);
  float t = 0;
  while (t < kNoAdOpenSeconds) {
    // Full width from the start: the notice opens vertically.
    if (GameObject* notice = noAdText.get()) {
      // At 0.15 s the ratio is 0.5 and the scale (1, 0.5, 0.5).
      notice->transform().SetLocalScale(Lerp(Vec3(1, 0, 0), Vec3(1, 1, 1), t / kNoAdOpenSeconds));
    }
    t += Time::deltaTime();
    co_await NextFrame();
  }
  co_await Wait(kNoAdHoldSeconds);
  // Goes through the checked helper because the notice may have been destroyed during the hold.
  SetActive(noAdText, false, "noAdText");
}

// Gives callers outside a sequence a way to start the fade; they get no signal when it ends,
// whereas LoadNextLevelRotine awaits it.
void UIManager::FadeINCall() { StartCoroutine(FadeIN()); }

void UIManager::EnableArrowButtons() { SetActive(bottomArrows, true, "bottomArrows"); }

void UIManager::DisableArrowButtons() { SetActive(bottomArrows, false, "bottomArrows"); }

void UIManager::RefrenceImageScale() {
  if (RefrenceImage* picture = refrenceImage.get()) {
    picture->SetStartScale();
  } else {
    LogMissing("refrenceImage", "the picture is not rescaled");
  }
}

void UIManager::ShowSecondHandHolder(Vec2 newPos) {
  GameObject* holder = secondHandHolder.get();
  if (holder == nullptr) {
    LogMissing("secondHandHolder", "the second hint hand is not shown");
    return;
  }
  // The holder is shown before its rectangle is looked up, so without a RectTransform it still
  // appears, at its old position.
  holder->SetActive(true);
  if (RectTransform* rect = holder->GetComponent<RectTransform>()) {
    rect->SetAnchoredPosition(newPos);
  } else {
    Debug::Log("UIManager: secondHandHolder has no RectTransform, so the hand stays where it is");
  }
}

void UIManager::SetProgessTrackerActive(bool state) {
  Text* label = remainProgressText.get();
  // The tracker has no reference of its own: it is taken to be the label's parent, so moving the
  // label under another object changes what is switched here.
  Transform* tracker = label != nullptr ? label->transform().parent() : nullptr;
  if (tracker == nullptr) {
    LogMissing("remainProgressText or its parent", "the progress tracker is not switched");
    return;
  }
  tracker->gameObject().SetActive(state);
}

void UIManager::SetProgressTrackValues(int remainCount, float fillValue) {
  if (Text* label = remainProgressText.get()) {
    // A negative count is shown as 0, so a remainder of -2 does not reach the player.
    label->text = std::to_string(remainCount > 0 ? remainCount : 0);
  } else {
    LogMissing("remainProgressText", "the remaining count is not shown");
  }
  // The bar is filled even when the label is missing. SetProressFillValue writes the same bar
  // without touching the count.
  SetFill(counterFillImage, fillValue, "counterFillImage");
}

void UIManager::SetProressFillValue(float fillValue) { SetFill(counterFillImage, fillValue, "counterFillImage"); }

void UIManager::SetProgressValue(float value) { SetFill(sliderImage, value, "sliderImage"); }

void UIManager::FortuneWheelDoubleCoinCallBack() {}
void UIManager::DoubleCoinsRewardReturn() {}
void UIManager::AddCoinsAmount(int /*value*/) {}
void UIManager::OnShowVideoToDoubleCoins() {}
void UIManager::ShowDailyRewardReady() {}
void UIManager::DailyRewardNotReady() {}
void UIManager::OnLeftArrowPressed() {}
void UIManager::OnRightArrowPressed() {}
void UIManager::OnArrowReleased() {}

}  // namespace egg
