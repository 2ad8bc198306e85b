// The level-complete screen. It counts the level's rating up on a label and a bar, shows the
// coins earned, and offers two ways on: the next-level button (the coins) and the
// double-coins button (a rewarded ad for twice the coins). Either way the coin flight plays,
// "coin" sounds, and 2.5 s later the coins are credited and the next level is loaded.
#pragma once

#include <cstdint>
#include <optional>

#include "game/services/max_manager.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/sequence/sequence.h"
#include "platform/ui/graphic.h"

namespace egg {

class GameObject;

// The HUD shows the panel by activating its object and hands it the rating one frame later.
// The panel's own buttons are bound to OnNextLevelButtonPressed and OnDoubleCoinsButtonPressed;
// the ad manager calls OnNOnNextLevelButtonCall when the double-coins ad grants its reward.
class WinPanel : public Component, public DoubleCoinsReceiver {
  EGG_COMPONENT(WinPanel)

  static Ref<WinPanel> ins;                // the registered panel; a second live one stays unregistered
  Ref<GameObject> collectCoins;            // the coin flight; activating it starts the flight
  Ref<GameObject> nextLevelButtonsHolder;  // holds the next-level and double-coins buttons
  Ref<Text> progressText;                  // the rating as a whole number followed by "%"
  Ref<Image> progresssSlider;              // the rating bar, fill amount 0..1
  Ref<Text> earnedCoinsText;               // the coins earned
  Ref<Text> isEnouphText;                  // the coins earned followed by " is enough"
  int32_t earnedValue = 0;                 // coins earned this level: the whole part of the percentage

  // Registers the first live panel. A panel authored inactive registers on its first showing.
  void Awake() override;
  // Offers both buttons again each time the panel is shown.
  void OnEnable() override;

  // The rating as a percentage in [0, 100]: earnedValue is its whole part (truncated, not
  // rounded), the coin labels show it at once and the count-up starts. NaN counts as 0 and
  // values outside [0, 100] are clamped, each with a log line.
  void SetProgreesVale(float value);
  // The next-level button: hides the buttons, starts the coin flight, plays "coin" and
  // credits earnedValue 2.5 s later, then loads the next level.
  void OnNextLevelButtonPressed();
  // The double-coins button: asks the ad manager for a rewarded ad for double coins. Nothing
  // on the panel changes here; the reward, if granted, arrives as OnNOnNextLevelButtonCall.
  void OnDoubleCoinsButtonPressed();
  // The double-coins ad granted its reward: as OnNextLevelButtonPressed, crediting
  // 2 × earnedValue.
  void OnNOnNextLevelButtonCall() override;
  // True once either reward was taken: a panel pays once, so a later press or a reward that
  // arrives after that is logged and changes nothing.
  bool RewardTaken() const { return rewardTaken; }

  // The percentage last handed to SetProgreesVale, as handed; none before the first. The
  // panel never reads it: it lets a check see what the HUD passed before rounding.
  std::optional<float> ReceivedPercent() const { return receivedPercent; }

  // --- Timed sequences ---
  // One frame with the old label and bar, then 1.5 s of linear count-up from 0 to `value`,
  // then exactly `value`.
  Sequence AnimProgressValue(float value);
  // 2.5 s, then earnedValue coins are credited and the next level loads (0.5 s fade, reload).
  Sequence LoadNextLevelWait();
  // The same with 2 × earnedValue coins.
  Sequence LoadNextLevelWaitDoubleCoins();

 private:
  // The first three steps of taking a reward, shared by both ways: buttons off, coin
  // flight on, "coin". False (with a log line naming `way`) when the panel already paid.
  bool StartTakingReward(const char* way);
  // Credits `coins` through the progress manager, then asks the HUD for the next level.
  void CreditAndLoadNextLevel(int coins);
  // The label and the bar for the percentage `v`.
  void ShowProgress(float v);

  std::optional<float> receivedPercent;  // see ReceivedPercent()
  bool rewardTaken = false;              // see RewardTaken()
};

}  // namespace egg
