// WinPanel shell: registers the first live panel and answers the reward route with a log line
// until the panel's own behaviour is written.
#include "ui/win_panel.h"

#include <string>

#include "platform/core/log.h"

namespace egg {

Ref<WinPanel> WinPanel::ins;

void WinPanel::Awake() {
  // A second live panel keeps running but is not the one the ad manager calls.
  if (!ins) ins = this;
}

void WinPanel::OnNOnNextLevelButtonCall() { Debug::Log("WinPanel: double coins granted, next level"); }

void WinPanel::SetProgreesVale(float value) { Debug::Log("WinPanel: SetProgreesVale " + std::to_string(value)); }

}  // namespace egg
