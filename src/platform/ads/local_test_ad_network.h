// The local test ad network: the default SDK on desktop and web, and a real behaving network
// for headless runs. It runs on game time: loads finish after a delay and fill at a rate drawn
// with egg::Random, failures can be forced with a named code, and a shown full-screen ad
// stays on screen (with its countdown) until it is closed, completed or closes itself.
// With its screens on (a person playing) it draws the banner and the full-screen ads with
// engine UI objects, and the player closes them (see local_test_ad_screens.h).
//
//   auto network = std::make_shared<LocalTestAdNetwork>(settings.testNetwork);
//   Engine engine({.ads = network});   // or Ads::ConfigureTestNetwork(settings.testNetwork)
//   network.SetLoadFailure(AdErrorCode::networkError);   // every load fails from now on
//   if (network.showingFormat()) network.CloseShowingAd(); // the close button
//   network.SetScreensEnabled(true);                      // desktop window, web page
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_config.h"
#include "platform/ads/ad_sdk.h"

namespace egg {

class LocalTestAdScreens;

class LocalTestAdNetwork final : public AdSdk {
 public:
  // A banner or MREC view, as the screen draws it.
  struct AdViewState {
    AdFormat format = AdFormat::banner;
    std::string adUnit;
    AdViewPosition position = AdViewPosition::bottomCenter;
    Color background = Color::Clear();  // RGBA in [0, 1] behind the ad
    bool visible = false;   // asked to show and not hidden since
    bool filled = false;    // has an ad to draw
    bool loading = false;   // waiting for a load (or a retry) to finish
    double due = 0;         // game seconds when the pending load finishes
    bool impressionPaid = false;  // revenue paid for the current ad (once, when first seen)
  };

  // The full-screen ad on screen.
  struct ShowingAd {
    AdFormat format = AdFormat::interstitial;
    std::string adUnit;
    double startedAt = 0;          // game seconds
    double startedAtRealtime = 0;  // unscaled seconds, the countdown's clock with the screens on
  };

  explicit LocalTestAdNetwork(const LocalTestAdNetworkSettings& settings = {});
  ~LocalTestAdNetwork() override;

  const char* BackendName() const override { return "LocalTestAdNetwork"; }
  Json StateJson() const override;

  // --- Outcomes that the settings decide, changeable at run time ---
  const LocalTestAdNetworkSettings& settings() const { return settings_; }
  void SetFillRate(float share);  // clamped to 0..1
  // Every later load (full-screen or view) fails with `code`; std::nullopt: loads fill again.
  void SetLoadFailure(std::optional<AdErrorCode> code) { settings_.loadFailure = code; }
  // Every later show fails with `code` (the loaded ad is used up); std::nullopt: shows work.
  void SetDisplayFailure(std::optional<AdErrorCode> code) { settings_.displayFailure = code; }
  // The same for one full-screen format only; std::nullopt: that format follows the settings
  // again. A format's own failure wins over the settings'.
  void SetLoadFailure(AdFormat format, std::optional<AdErrorCode> code);
  void SetDisplayFailure(AdFormat format, std::optional<AdErrorCode> code);

  // When a rewarded format's reward reaches the game, for testing how the game copes:
  // withClose (the reward, then the hidden callback, as a network normally does); afterHide
  // (hidden first, the reward on the next frame); late (`seconds` of game time after the ad
  // hid); afterReload (held until a scene load after the ad hid, then on the next frame).
  enum class RewardTiming { withClose, afterHide, late, afterReload };
  void SetRewardTiming(RewardTiming timing, double lateSeconds = 0);
  RewardTiming rewardTiming() const { return rewardTiming_; }
  // Rewards earned and not delivered yet.
  size_t heldRewardCount() const { return heldRewards_.size(); }

  // Seconds until a shown ad closes itself; 0: it stays until closed. Not while the screens
  // are on: then the player closes it.
  void SetAutoCloseSeconds(double seconds) { settings_.autoCloseSeconds = seconds < 0 ? 0 : seconds; }

  // --- Screens for a person playing (off by default: headless runs, the bot, tests) ---
  // On: the banner and MREC views and the full-screen ads are drawn with UI objects that
  // survive scene loads; a full-screen ad holds the pointer, runs its countdown on unscaled
  // time and stays until the player closes it (autoCloseSeconds is ignored). Off: the objects
  // are destroyed, the pointer is let go and the network behaves as without screens.
  void SetScreensEnabled(bool enabled);
  bool screensEnabled() const { return screens_ != nullptr; }
  // The screens' objects, for tests and the headless runner; null while off.
  LocalTestAdScreens* screens() const { return screens_.get(); }

  // --- The player, for scripts and the ad screen ---
  // The close button: a rewarded ad whose countdown has run out grants its reward first;
  // closed early it only hides. False (with a log line) when no ad is showing.
  bool CloseShowingAd();
  // Watches the ad to its end now: rewarded formats grant the reward, then the ad hides.
  bool CompleteShowingAd();
  // A click on the showing ad (it stays on screen).
  bool ClickShowingAd();
  // A click on a visible, filled view of `format`.
  bool ClickAdView(AdFormat format);
  void CloseMediationDebugger() { debuggerOpen_ = false; }

  // --- State for the screens and tests ---
  bool initialized() const { return initialized_; }
  std::optional<AdFormat> showingFormat() const;
  const ShowingAd* showingAd() const { return showing_ ? &*showing_ : nullptr; }
  // Seconds the showing ad has been up: unscaled seconds with the screens on, game seconds
  // without; 0 when nothing shows.
  double showingElapsedSeconds() const;
  // Seconds of the countdown left (0 once watched to the end; 0 when nothing shows).
  double showingSecondsLeft() const;
  bool showingWatchedToEnd() const;
  bool IsLoading(AdFormat format, std::string_view adUnit) const;
  const std::vector<AdViewState>& adViews() const { return views_; }
  const AdViewState* FindAdView(AdFormat format, std::string_view adUnit) const;
  bool mediationDebuggerOpen() const { return debuggerOpen_; }

 protected:
  void DoSetSdkKey(std::string_view key) override;
  void DoInitialize() override;
  void DoShowMediationDebugger() override { debuggerOpen_ = true; }
  void DoLoad(AdFormat format, std::string_view adUnit) override;
  bool DoIsReady(AdFormat format, std::string_view adUnit) const override;
  void DoShow(AdFormat format, std::string_view adUnit) override;
  void DoCreateView(AdFormat format, std::string_view adUnit, AdViewPosition position) override;
  void DoSetViewBackgroundColor(AdFormat format, std::string_view adUnit, Color color) override;
  void DoShowView(AdFormat format, std::string_view adUnit) override;
  void DoHideView(AdFormat format, std::string_view adUnit) override;
  void Advance(double gameTime) override;

 private:
  // One full-screen ad unit: loading until `due`, then loaded until shown.
  struct FullScreenSlot {
    AdFormat format = AdFormat::interstitial;
    std::string adUnit;
    bool loading = false;
    bool loaded = false;
    double due = 0;  // game seconds
  };

  FullScreenSlot* FindSlot(AdFormat format, std::string_view adUnit);
  const FullScreenSlot* FindSlot(AdFormat format, std::string_view adUnit) const;
  AdViewState* FindView(AdFormat format, std::string_view adUnit);
  // The outcome of a finished load of `format`: nothing when it fills, else the failure's code.
  std::optional<AdErrorCode> DrawLoadOutcome(AdFormat format);
  std::optional<AdErrorCode> DisplayFailure(AdFormat format) const;
  // Queues the held rewards that are due.
  void ReleaseHeldRewards();
  void StartViewLoad(AdViewState& view);
  void PayViewImpression(AdViewState& view);
  void EndShowing(bool watchedToEnd);
  // Brings the screens (when on) in line with the state after a change.
  void RefreshScreens();
  double RealNow() const;

  LocalTestAdNetworkSettings settings_;
  std::string sdkKey_;  // kept only to tell whether one was set; never logged or dumped
  bool initializing_ = false;
  bool initialized_ = false;
  double initDue_ = 0;
  double now_ = 0;      // game seconds at the last Advance
  double realNow_ = 0;  // unscaled seconds at the last Advance
  std::vector<FullScreenSlot> slots_;
  std::vector<AdViewState> views_;
  // Show or hide requests for views not created yet, applied when they are: the game asks
  // for its banner on the first load before the SDK has been initialised.
  struct PendingVisibility {
    AdFormat format;
    std::string adUnit;
    bool visible;
  };
  std::vector<PendingVisibility> pendingVisibility_;
  void RememberVisibility(AdFormat format, std::string_view adUnit, bool visible);
  std::optional<ShowingAd> showing_;
  std::map<AdFormat, AdErrorCode> formatLoadFailures_;
  std::map<AdFormat, AdErrorCode> formatDisplayFailures_;
  RewardTiming rewardTiming_ = RewardTiming::withClose;
  double rewardLateSeconds_ = 0;
  // A reward earned but held back by the reward timing.
  struct HeldReward {
    AdFormat format;
    std::string adUnit;
    double due;          // game seconds; with afterReload, once a load has happened
    int sceneLoadsSeen;  // the engine's scene load count when the ad hid (afterReload)
    bool waitsForReload;
  };
  std::vector<HeldReward> heldRewards_;
  bool debuggerOpen_ = false;
  std::unique_ptr<LocalTestAdScreens> screens_;
};

}  // namespace egg
