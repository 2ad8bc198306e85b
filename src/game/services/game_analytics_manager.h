// The game's side of the analytics SDK: on its first frame it starts the SDK and reports
// the launch ("Game Launched", a progression Start); it also offers completed and failed
// progressions by name, which nothing in the game sends yet. It does not keep itself
// alive across scene loads: the scene decides that by where it puts it.
#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace egg {

class GameAnalyticsManager : public Component {
  EGG_COMPONENT(GameAnalyticsManager)

  static Ref<GameAnalyticsManager> instance;  // the registered manager

  // Registers this manager, or, when a live one is registered already, warns
  // " GA Singletone Error" and stays in place unregistered.
  void Awake() override;
  // Initialises the SDK, then sends Start "Game Launched"; registered or not.
  void Start() override;

  // A progression event with status Complete and `eventName` as it is.
  void ReportEventComplete(const std::string& eventName);
  // A progression event with status Fail and `eventName` as it is.
  void ReportEventFail(const std::string& eventName);
};

}  // namespace egg
