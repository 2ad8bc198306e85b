// The heads-up display of the game scene and the screen flow around a level: coin balance,
// level caption, the three stage markers and the Next button during play; then the win
// panel, the fade to black and the reload that starts the next level.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/sprite.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/sequence/sequence.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace egg {

class GameObject;
class RefrenceImage;
class WinPanel;

// The component must not sit inside inGameHolder: hiding that group when the win panel
// opens would stop the HUD's own sequences.
class UIManager : public Component {
  EGG_COMPONENT(UIManager)

  static Ref<UIManager> instance;  // the registered HUD of this scene

  std::vector<Ref<Text>> coinsText;         // every label that shows the coin balance
  Ref<RefrenceImage> refrenceImage;         // the reference picture of the level's egg
  Ref<GameObject> inGameHolder;             // the in-play HUD; hidden when the win panel opens
  Ref<Text> levelNumberText;                // the level caption, "LEVEL " and the number
  Ref<GameObject> secondHandHolder;         // holder of the second hint hand; has a RectTransform
  Ref<Image> sliderImage;                   // bar driven by SetProgressValue, fill 0..1
  std::vector<Ref<Image>> stateImages;      // stage markers: 0 colouring, 1 spray, 2 decoration
  std::shared_ptr<Sprite> inStateSprite;    // marker picture of the stage in progress
  std::shared_ptr<Sprite> completedSprite;  // marker picture of a finished stage
  Ref<Image> counterFillImage;              // fill of the progress tracker, 0..1
  Ref<Text> remainProgressText;             // remaining count; its parent object is the whole tracker
  Ref<GameObject> nextButton;               // the Next button; has a RectTransform
  Ref<Image> fadeImage;                     // full-screen fade to black
  Ref<WinPanel> winPanel;                   // the level-complete panel
  Ref<GameObject> matchText;                // hidden once the rating reaches the win panel
  Ref<GameObject> levelSelectionHolder;     // the level-selection panel
  Ref<GameObject> noAdText;                 // the notice that no ad is available
  Ref<GameObject> bottomArrows;             // group of the two arrow buttons
  Ref<Slider> fortuneWheelSlider;           // the win panel's reward-multiplier slider; unused here
  int32_t levelToShowWheel = 5;             // level number; nothing reads it
  int32_t fortuneCollectedPrize = 0;        // coins; nothing reads or writes it
  int32_t currentLevelscompleted = 0;       // count of levels; nothing reads or writes it
  int32_t currentCoinsAmount = 0;           // the balance last written by UpdateCoinsText

  void Awake() override;

  // --- Called by the other managers ---
  // Stores `value` as the balance and shows it in every coin label.
  void UpdateCoinsText(int value);
  // The level caption reads "LEVEL " followed by `value`.
  void ChangeLevelNumber(int value);
  // Gives the reference picture the level's sprite and restarts its introduction.
  void ChangeRefrenceImage(std::shared_ptr<Sprite> value);
  // A 100 ms vibration, then the stage markers for `value` 0..3; other values change no marker.
  void ChangeProgressState(int value);
  // The finale is over with `progressValue` (the rating, 0..1): the last marker completes,
  // the level is stored as done, the win panel opens 1.5 s later, and "win" plays.
  void LevelCompleted(float progressValue);
  void ActivateNextButton();
  // The Next button's rectangle, for the hint hand; null (with a log line) when missing.
  Ref<RectTransform> ReturnNextButtonTrans();
  // Fades to black over 0.5 s, then reloads the game scene.
  void LoadNextLevel();
  void OnLevelSelectionButtonPressed();

  // --- Entry points for the scene's controls ---
  // Advances the level and reloads at once: no fade, no coins, no win panel.
  void OnSkipButtonPressed();
  void ShowNoAdAvailbeText();
  void FadeINCall();
  void EnableArrowButtons();
  void DisableArrowButtons();
  void RefrenceImageScale();
  // Shows the second hint hand at anchored position `newPos` (canvas units).
  void ShowSecondHandHolder(Vec2 newPos);
  // Shows or hides the whole progress tracker (the parent of remainProgressText).
  void SetProgessTrackerActive(bool state);
  // The tracker shows max(remainCount, 0) and fills to `fillValue` (0..1).
  void SetProgressTrackValues(int remainCount, float fillValue);
  void SetProressFillValue(float fillValue);
  void SetProgressValue(float value);
  // Bound to controls of earlier designs; they accept the call and do nothing. Coins are
  // credited only through GameManager::AddCoinsAmount.
  void FortuneWheelDoubleCoinCallBack();
  void DoubleCoinsRewardReturn();
  void AddCoinsAmount(int value);
  void OnShowVideoToDoubleCoins();
  void ShowDailyRewardReady();
  void DailyRewardNotReady();
  void OnLeftArrowPressed();
  void OnRightArrowPressed();
  void OnArrowReleased();

  // --- Timed sequences ---
  // 1.5 s, then the win panel replaces the in-play HUD; one frame later it gets the rating
  // as a percentage in [0, 100] and matchText is hidden.
  Sequence LevelCompletedWait(float progressValue);
  // FadeIN to its end, then the game scene reloads.
  Sequence LoadNextLevelRotine();
  // Transparent to opaque black over 0.5 s; the fade image is left active.
  Sequence FadeIN();
  // Opaque to transparent black over 0.5 s, then the fade image is hidden. Nothing starts it.
  Sequence FadeOut();
  // The notice opens vertically over 0.3 s, stays 0.5 s and hides.
  Sequence NoAdAvailble();

 private:
  // Gives marker `index` the picture `sprite`; a missing marker logs one line.
  void SetStateImage(size_t index, const std::shared_ptr<Sprite>& sprite);
};

}  // namespace egg
