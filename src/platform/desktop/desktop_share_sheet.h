// The desktop's share sheet. A computer has no sheet of apps to hand a file to, so sharing
// means telling the player where the file was saved: a log line and, while an engine runs, a
// small toast at the bottom of the screen ("Saved to <path>") for three seconds. The answer
// is "Completed" with the app "desktop", or "NotShared" when no file of the request exists.
#pragma once

#include <string>

#include "platform/scene/game_object.h"
#include "platform/scene/object.h"
#include "platform/share/share_sheet.h"

namespace egg {

class DesktopShareSheet final : public ShareSheet {
 public:
  static constexpr const char* kSelectedApp = "desktop";  // the app id it reports
  static constexpr float kToastSeconds = 3;               // game seconds the toast stays up
  static constexpr int kToastSortingOrder = 1000;         // over every canvas of the game

  void Share(const ShareRequest& request) override;
  const char* BackendName() const override { return "DesktopShareSheet"; }

  // The toast on screen now, or null: one object "ShareToast" with an overlay Canvas, a
  // dark rounded "Panel" Image and a white "Label" Text under it. A new share replaces it.
  Ref<GameObject> toast() const { return toast_; }

 private:
  void ShowToast(const std::string& text);

  Ref<GameObject> toast_;
};

}  // namespace egg
