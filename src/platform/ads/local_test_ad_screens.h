// The local test network's screens for a person playing: a banner strip (and MREC box) while
// its view is shown, and full-screen interstitial and rewarded ads with a countdown and a
// close button, all made of engine UI objects on one canvas over the game's.
//
//   network.SetScreensEnabled(true);   // the network owns and refreshes its screens
//   if (Button* close = network.screens()->closeButton()) UiSystem::Click(*close);
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_sdk.h"
#include "platform/render/sprite.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace egg {

class LocalTestAdNetwork;

// The objects live under one root ("TestAdScreens": an overlay Canvas with a CanvasScaler for
// 1080×1920, marked to survive scene loads). They are built the first time something must be
// shown and kept, hidden, after that; when something destroyed them they are built again on
// the next need, so there is never more than one set. A full-screen ad covers the screen with
// a backdrop that takes the pointer, and while it is up the game reads no pointer input
// (InputSystem::SetCapturedByOverlay).
class LocalTestAdScreens {
 public:
  static constexpr int kSortingOrder = 30000;     // over every canvas of the game and its toasts
  static constexpr float kBannerHeight = 150;     // canvas units of the 1080×1920 layout
  static constexpr float kMRecWidth = 600;        // canvas units
  static constexpr float kMRecHeight = 500;       // canvas units
  static constexpr double kCloseDelaySeconds = 2;  // unscaled seconds before an interstitial's × shows

  explicit LocalTestAdScreens(LocalTestAdNetwork& network);
  // Destroys the objects (at the end of the frame; hidden at once) and lets go of the pointer.
  ~LocalTestAdScreens();
  LocalTestAdScreens(const LocalTestAdScreens&) = delete;
  LocalTestAdScreens& operator=(const LocalTestAdScreens&) = delete;

  // Brings the objects in line with the network: builds them on first need, shows the views
  // that are visible and filled (background colour and position as set), the showing
  // full-screen ad with its title, countdown and close button, and holds the pointer while a
  // full-screen ad is up. The network calls it after every change and once per frame.
  void Refresh();

  // --- The objects, for tests and the headless runner (null until built) ---
  GameObject* root() const { return root_.get(); }
  // Active while a full-screen ad shows.
  GameObject* fullScreen() const { return fullScreen_.get(); }
  // The × of the showing ad: null when nothing shows and, for an interstitial, during its
  // first kCloseDelaySeconds.
  Button* closeButton() const;
  // The card of the showing ad; a tap on it is a click on the ad.
  Button* adCard() const;
  Text* titleText() const { return title_.get(); }
  // "Reward in 5", "Reward in 4", … then kRewardEarnedText; inactive for an interstitial.
  Text* countdownText() const { return countdown_.get(); }
  // The object drawing the view of `format` for `adUnit`: active while the view is visible
  // and filled; null when it has never been shown.
  GameObject* viewObject(AdFormat format, std::string_view adUnit) const;

  static constexpr const char* kBannerText = "Test banner — Egg Boutique ads";
  static constexpr const char* kMRecText = "Test MREC — Egg Boutique ads";
  static constexpr const char* kRewardEarnedText = "Reward earned — tap × to collect";
  // "Test interstitial", "Test rewarded ad", "Test rewarded interstitial".
  static const char* TitleOf(AdFormat format);
  // The countdown's text with `secondsLeft` of it to go.
  static std::string CountdownText(double secondsLeft);

 private:
  struct ViewScreen {
    AdFormat format = AdFormat::banner;
    std::string adUnit;
    Ref<GameObject> object;
    Ref<RectTransform> rect;
    Ref<Image> background;
    Ref<Text> label;
  };
  struct Art {
    std::shared_ptr<Sprite> card, disc, egg, star;
  };

  void Build();
  ViewScreen& ViewFor(AdFormat format, const std::string& adUnit);
  void RefreshViews();
  void RefreshFullScreen();
  void HoldPointer(bool hold);

  LocalTestAdNetwork& network_;
  // Lets button listeners tell whether these screens (and so the network) still exist.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  Art art_;
  Ref<GameObject> root_;
  Ref<GameObject> views_;
  Ref<GameObject> fullScreen_;
  Ref<Button> card_;
  Ref<Button> close_;
  Ref<Text> title_;
  Ref<Text> subtitle_;
  Ref<Text> countdown_;
  std::vector<ViewScreen> viewScreens_;
  bool holdingPointer_ = false;
};

}  // namespace egg
