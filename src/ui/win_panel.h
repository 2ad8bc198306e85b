// The win panel: opens when a level is done, counts the rating up and awards the coins.
// This is its shell for the ad manager's reward route: registration and the double-coins
// entry point. Its fields, buttons and behaviour arrive with the win panel task.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace egg {

class WinPanel : public Component {
  EGG_COMPONENT(WinPanel)

  static Ref<WinPanel> ins;  // the registered panel; a second live one stays unregistered

  void Awake() override;

  // A rewarded ad for double coins granted its reward: twice the earned coins, then the next
  // level. For now it only logs "WinPanel: double coins granted, next level".
  void OnNOnNextLevelButtonCall();
  // The HUD hands over the level's rating as a percentage in [0, 100], one frame after the
  // panel opens. For now it only logs "WinPanel: SetProgreesVale " and the value.
  void SetProgreesVale(float value);
};

}  // namespace egg
