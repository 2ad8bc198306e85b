// WinPanel: the result and its count-up, the two ways of taking the reward, and the wait
// before the credit. A missing design-time reference or manager logs one line and only
// that step is skipped, so the rest of the level's end still happens.
#include "game/hud/win_panel.h"

#include <cmath>
#include <string>

#include "game/sound/audio_manager_main.h"
#include "game/hud/game_progress.h"
#include "platform/core/log.h"
#include "platform/math/vec.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "game/services/max_manager.h"
#include "game/hud/ui_manager.h"

namespace egg {

Ref<WinPanel> WinPanel::ins;
DoubleCoinsReceiver* DoubleCoinsReceiver::Current() { return WinPanel::ins.get(); }

namespace {

constexpr float kCountUpSeconds = 1.5f;
constexpr float kCreditDelaySeconds = 2.5f;

void LogMissing(const char* field, const char* consequence) {
  Debug::Log(std::string("WinPanel: ") + field + " is not set, so " + consequence);
}

void SetLabel(const Ref<Text>& label, const std::string& shown, const char* field) {
  if (Text* live = label.get()) {
    live->text = shown;
  } else {
    LogMissing(field, "it shows nothing");
  }
}

}  // namespace

void WinPanel::Awake() {
  // A second live panel keeps running but is not the one the ad manager calls.
  if (!ins) ins = this;
}

void WinPanel::OnEnable() {
  if (GameObject* holder = nextLevelButtonsHolder.get()) {
    holder->SetActive(true);
  } else {
    LogMissing("nextLevelButtonsHolder", "no buttons are offered");
  }
}

void WinPanel::SetProgreesVale(float value) {
  receivedPercent = value;
  // The HUD clamps the rating; anything else would make the whole-number part meaningless.
  if (std::isnan(value)) {
    Debug::Log("WinPanel: the percentage is not a number, so 0 is shown");
    value = 0;
  } else if (value < 0 || value > 100) {
    const float clamped = Clamp(value, 0.0f, 100.0f);
    Debug::Log("WinPanel: the percentage " + std::to_string(value) + " is outside 0 to 100, so " +
               std::to_string(clamped) + " is shown");
    value = clamped;
  }
  earnedValue = static_cast<int32_t>(value);
  SetLabel(earnedCoinsText, std::to_string(earnedValue), "earnedCoinsText");
  SetLabel(isEnouphText, std::to_string(earnedValue) + " is enough", "isEnouphText");
  StartCoroutine(AnimProgressValue(value));
}

Sequence WinPanel::AnimProgressValue(float value) {
  if (!progressText) LogMissing("progressText", "the rating is not counted up");
  if (!progresssSlider) LogMissing("progresssSlider", "the rating bar does not fill");
  float t = 0;
  co_await NextFrame();
  // t advances after the check, so the last pass may already show the full value.
  while (t < kCountUpSeconds) {
    t += Time::deltaTime();
    ShowProgress(Lerp(0.0f, value, t / kCountUpSeconds));
    co_await NextFrame();
  }
  ShowProgress(value);
}

void WinPanel::ShowProgress(float v) {
  if (Text* label = progressText.get()) label->text = std::to_string(static_cast<int>(v)) + "%";
  if (Image* bar = progresssSlider.get()) bar->fillAmount = v / 100;
}

void WinPanel::OnNextLevelButtonPressed() {
  if (!StartTakingReward("the next-level button")) return;
  StartCoroutine(LoadNextLevelWait());
}

void WinPanel::OnNOnNextLevelButtonCall() {
  if (!StartTakingReward("the double-coins reward")) return;
  StartCoroutine(LoadNextLevelWaitDoubleCoins());
}

void WinPanel::OnDoubleCoinsButtonPressed() {
  if (MaxManager* ads = MaxManager::ins.get()) {
    ads->ShowRewardedAd(RewardType::doubleCoins);
  } else {
    Debug::Log("WinPanel: no MaxManager is registered, so no rewarded ad is shown");
  }
}

bool WinPanel::StartTakingReward(const char* way) {
  // A rewarded ad can grant its reward while the plain reward is already on its way (the
  // player pressed the next-level button over it): the first one taken is the level's.
  if (rewardTaken) {
    Debug::Log(std::string("WinPanel: ") + way + " came after this level's reward was taken; nothing more is paid");
    return false;
  }
  rewardTaken = true;
  // Hiding the holder is what keeps either button from being pressed a second time.
  if (GameObject* holder = nextLevelButtonsHolder.get()) {
    holder->SetActive(false);
  } else {
    LogMissing("nextLevelButtonsHolder", "no buttons are hidden");
  }
  if (GameObject* flight = collectCoins.get()) {
    flight->SetActive(true);
  } else {
    LogMissing("collectCoins", "no coins fly");
  }
  if (AudioManagerMain* audio = AudioManagerMain::instance.get()) {
    audio->Play("coin");
  } else {
    Debug::Log("WinPanel: no AudioManagerMain is registered, so \"coin\" is not played");
  }
  return true;
}

// earnedValue is read after the wait, so a press in the frame before the rating arrived
// still pays the level's coins.
Sequence WinPanel::LoadNextLevelWait() {
  co_await Wait(kCreditDelaySeconds);
  CreditAndLoadNextLevel(earnedValue);
}

Sequence WinPanel::LoadNextLevelWaitDoubleCoins() {
  co_await Wait(kCreditDelaySeconds);
  CreditAndLoadNextLevel(2 * earnedValue);
}

void WinPanel::CreditAndLoadNextLevel(int coins) {
  if (GameProgress* game = GameProgress::Current()) {
    game->AddCoinsAmount(coins);
  } else {
    Debug::Log("WinPanel: no GameManager is registered, so " + std::to_string(coins) + " coins are not credited");
  }
  if (UIManager* ui = UIManager::instance.get()) {
    ui->LoadNextLevel();
  } else {
    Debug::Log("WinPanel: no UIManager is registered, so the next level is not loaded");
  }
}

}  // namespace egg
