// The game's ad manager, its only contact with the ad-mediation SDK. It initialises the SDK
// once per run, keeps an interstitial and a rewarded ad loaded (reloading after each showing,
// retrying failed loads with a back-off of 2 to 64 s), creates the banner, shows the ads when
// the game asks and routes a double-coins reward to the win panel. It survives scene reloads.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ads/ad_config.h"
#include "platform/ads/ad_sdk.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/selectable.h"

namespace egg {

// The purpose of the rewarded ad being shown; the win panel asks only for doubleCoins.
enum class RewardType : int32_t { addCoins = 0, doubleCoins = 1 };

// Who takes the double-coins reward once its ad was watched: the win panel, above the
// services (game/hud), implements it; Current() is its registered panel, null when none
// (DoubleCoinsReceiver::Current is defined with WinPanel).
class DoubleCoinsReceiver {
 public:
  virtual ~DoubleCoinsReceiver() = default;
  static DoubleCoinsReceiver* Current();
  virtual void OnNOnNextLevelButtonCall() = 0;
};

class MaxManager : public Component {
  EGG_COMPONENT(MaxManager)

 private:
  std::string MaxSdkKey;                   // handed to the SDK before initialisation; secret, never logged
  std::string Android_banner;              // ad unit of the banner
  std::string Android_Inter;               // ad unit of the interstitial
  std::string Android_rewarded;            // ad unit of the rewarded ad
  std::string Android_rewardedInter = "";  // ad unit of the rewarded interstitial
  std::string Android_MRec = "";           // ad unit of the medium rectangle
  std::string IOS_banner;                  // iOS identifiers: kept, read by no operation
  std::string IOS_Inter;
  std::string IOS_rewarded;
  std::string IOS_rewardedInter = "";
  std::string IOS_MRec = "";

 public:
  Ref<Button> mediationDebuggerButton;        // opens the SDK's mediation debugger; required
  bool isBannerShowing = false;               // read by no operation
  bool isMRecShowing = false;                 // whether the MREC toggle last showed it
  int32_t interstitialRetryAttempt = 0;       // failed interstitial loads since the last success
  int32_t rewardedRetryAttempt = 0;           // the same for the rewarded ad
  int32_t rewardedInterstitialRetryAttempt = 0;  // the same for the rewarded interstitial
  static Ref<MaxManager> ins;                 // the registered manager
  RewardType rewardType = RewardType::addCoins;  // purpose of the last rewarded ad actually shown
  // The win panel that asked for the double-coins ad being shown: its reward goes to that panel
  // only, never to a later level's. Cleared once the reward is routed.
  Ref<Component> rewardPanel;

  // Fills the design-time identifiers and the key from the ad settings (content/ads.json);
  // the scene author calls it while building the manager.
  void Configure(const AdSettings& settings);

  void Awake() override;
  void Start() override;
  void RegisterMethods(MethodTable& table) override;

  // --- Offered to the game ---
  // Asks the SDK to show the banner, then logs "Hide Banner"; never hides it.
  void ToggleBannerVisibility();
  // Shows the interstitial when the SDK has one ready; otherwise only logs.
  void ShowInterstitial();
  // Shows the rewarded ad for `reward` when the SDK has one ready; otherwise only logs.
  void ShowRewardedAd(RewardType reward);
  // Nothing in the game calls it: the rewarded interstitial is never set up.
  void ShowRewardedInterstitialAd();

  // --- Machinery the game never starts (the rewarded interstitial and the MREC) ---
  void InitializeRewardedInterstitialAds();
  void InitializeMRecAds();
  // Hides the MREC (logging "Show MREC") when it was shown, else shows it ("Hide MREC").
  void ToggleMRecVisibility();

 private:
  void OnSdkInitialized(const SdkConfiguration& configuration);
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void InitializeBannerAds();

  // Loads; also the names of the delayed retries.
  void LoadInterstitial();
  void LoadRewardedAd();
  void LoadRewardedInterstitialAd();
  // counter + 1, the two lines, and `loadName` called again after 2^min(6, counter) s.
  void RetryLater(int32_t& counter, const AdError& error, const char* failureText, const char* loadName);

  void OnInterstitialLoadedEvent(const std::string& adUnit, const AdInfo& info);
  void OnInterstitialFailedEvent(const std::string& adUnit, const AdError& error);
  void InterstitialFailedToDisplayEvent(const std::string& adUnit, const AdError& error, const AdInfo& info);
  void OnInterstitialDismissedEvent(const std::string& adUnit, const AdInfo& info);
  void OnInterstitialRevenuePaidEvent(const std::string& adUnit, const AdInfo& info);

  void OnRewardedAdLoadedEvent(const std::string& adUnit, const AdInfo& info);
  void OnRewardedAdFailedEvent(const std::string& adUnit, const AdError& error);
  void OnRewardedAdFailedToDisplayEvent(const std::string& adUnit, const AdError& error, const AdInfo& info);
  void OnRewardedAdDisplayedEvent(const std::string& adUnit, const AdInfo& info);
  void OnRewardedAdClickedEvent(const std::string& adUnit, const AdInfo& info);
  void OnRewardedAdDismissedEvent(const std::string& adUnit, const AdInfo& info);
  void OnRewardedAdReceivedRewardEvent(const std::string& adUnit, const AdReward& reward, const AdInfo& info);
  void OnRewardedAdRevenuePaidEvent(const std::string& adUnit, const AdInfo& info);

  void OnRewardedInterstitialAdLoadedEvent(const std::string& adUnit, const AdInfo& info);
  void OnRewardedInterstitialAdFailedEvent(const std::string& adUnit, const AdError& error);
  void OnRewardedInterstitialAdFailedToDisplayEvent(const std::string& adUnit, const AdError& error,
                                                    const AdInfo& info);
  void OnRewardedInterstitialAdDisplayedEvent(const std::string& adUnit, const AdInfo& info);
  void OnRewardedInterstitialAdClickedEvent(const std::string& adUnit, const AdInfo& info);
  void OnRewardedInterstitialAdDismissedEvent(const std::string& adUnit, const AdInfo& info);
  void OnRewardedInterstitialAdReceivedRewardEvent(const std::string& adUnit, const AdReward& reward,
                                                   const AdInfo& info);
  void OnRewardedInterstitialAdRevenuePaidEvent(const std::string& adUnit, const AdInfo& info);

  void OnBannerAdLoadedEvent(const std::string& adUnit, const AdInfo& info);
  void OnBannerAdFailedEvent(const std::string& adUnit, const AdError& error);
  void OnBannerAdClickedEvent(const std::string& adUnit, const AdInfo& info);
  void OnBannerAdRevenuePaidEvent(const std::string& adUnit, const AdInfo& info);

  void OnMRecAdLoadedEvent(const std::string& adUnit, const AdInfo& info);
  void OnMRecAdFailedEvent(const std::string& adUnit, const AdError& error);
  void OnMRecAdClickedEvent(const std::string& adUnit, const AdInfo& info);
  void OnMRecAdRevenuePaidEvent(const std::string& adUnit, const AdInfo& info);
};

}  // namespace egg
