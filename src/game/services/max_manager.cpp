// MaxManager: registration, the first-frame start of the SDK, the set-up of each format, the
// show operations, and the SDK's callbacks with their log lines, reloads and back-off.
// Every SDK call passes the format's Android identifier.
#include "game/services/max_manager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"

namespace egg {

// Owns the game's ads through one manager that survives scene loads. Start launches the SDK, and
// its ready event leads to OnSdkInitialized, which binds the callbacks of the interstitial,
// rewarded and banner formats. A full-screen ad then moves in a circle: load, show when asked, and
// load again once it is hidden or fails to display. A failed load goes through RetryLater, which
// calls the loader again by name after a growing delay. ShowRewardedAd leaves the reward kind and
// the asking panel in fields for the reward callback to pick up.
Ref<MaxManager> MaxManager::ins;

namespace {

// Longest wait between retries: 2^6 = 64 s.
constexpr int32_t kMaxRetryExponent = 6;

}  // namespace

// Must run before Start, which hands the key to the SDK. The identifiers are read anew at each SDK
// call, so changing them later would make shows ask for units that were never loaded or created.
void MaxManager::Configure(const AdSettings& settings) {
  MaxSdkKey = settings.sdkKey;
  Android_banner = settings.android.banner;
  Android_Inter = settings.android.interstitial;
  Android_rewarded = settings.android.rewarded;
  Android_rewardedInter = settings.android.rewardedInterstitial;
  Android_MRec = settings.android.mrec;
  IOS_banner = settings.ios.banner;
  IOS_Inter = settings.ios.interstitial;
  IOS_rewarded = settings.ios.rewarded;
  IOS_rewardedInter = settings.ios.rewardedInterstitial;
  IOS_MRec = settings.ios.mrec;
}

// RetryLater starts the loaders through Invoke, by text. Each name here must equal the one passed
// by the matching load-failure handler, so rename both together.
void MaxManager::RegisterMethods(MethodTable& table) {
  table.Add("LoadInterstitial", &MaxManager::LoadInterstitial);
  table.Add("LoadRewardedAd", &MaxManager::LoadRewardedAd);
  table.Add("LoadRewardedInterstitialAd", &MaxManager::LoadRewardedInterstitialAd);
}

void MaxManager::Awake() {
  // The copy each later load of the scene brings gives way to the surviving manager.
  if (ins) {
    Engine::Current().Destroy(gameObject());
    // Without this return the copy would take over `ins` although it is about to be destroyed.
    return;
  }
  ins = this;
  // The SDK callbacks are bound to this object, so it has to outlive the scene in which it was
  // created.
  Engine::Current().DontDestroyOnLoad(gameObject());
}

void MaxManager::Start() {
  // A copy that gave way is destroyed only at the end of its first frame; it must not start
  // the SDK a second time.
  if (ins.get() != this) return;
  AdSdk& sdk = Ads::Sdk();
  // The button is optional: without it one line is logged and the SDK still starts. The listener
  // captures nothing, so it does not depend on this manager's lifetime.
  if (Button* button = mediationDebuggerButton.get()) {
    button->onClick.AddListener([] { Ads::Sdk().ShowMediationDebugger(); });
  } else {
    Debug::Log("MaxManager: mediationDebuggerButton is not set; the mediation debugger cannot be opened");
  }
  // The listener and the key both go in before InitializeSdk, so a ready event that arrives at
  // once is not missed.
  sdk.onSdkInitialized.AddListener(*this, &MaxManager::OnSdkInitialized);
  sdk.SetSdkKey(MaxSdkKey);
  sdk.InitializeSdk();
}

// No ad is requested before this point. Until the first load succeeds, the show operations find
// nothing ready and only log that.
void MaxManager::OnSdkInitialized(const SdkConfiguration& /*configuration*/) {
  Debug::Log("Ad SDK initialised");
  InitializeInterstitialAds();
  InitializeRewardedAds();
  InitializeBannerAds();
}

// --- Offered to the game ---

void MaxManager::ToggleBannerVisibility() {
  // Requests the banner each time and keeps no state of its own. GameManager::Awake calls it
  // whenever the game scene loads.
  Ads::Sdk().ShowBanner(Android_banner);
  Debug::Log("Hide Banner");
}

// A request that finds no ad ready is dropped, not queued. It needs no load of its own, because
// the load and retry circle started at set-up is already running.
void MaxManager::ShowInterstitial() {
  AdSdk& sdk = Ads::Sdk();
  if (sdk.IsInterstitialReady(Android_Inter)) {
    Debug::Log("Inter.Showing...");
    sdk.ShowInterstitial(Android_Inter);
  } else {
    Debug::Log("Inter.not ready...");
  }
}

void MaxManager::ShowRewardedAd(RewardType reward) {
  AdSdk& sdk = Ads::Sdk();
  if (sdk.IsRewardedAdReady(Android_rewarded)) {
    Debug::Log("rewarded Showing...");
    // Both fields are set before the show call, because the reward callback reads them. When no ad
    // is ready they keep their earlier values.
    rewardType = reward;
    // A weak handle to the asking panel: a destroyed panel reads as null, never as a newer one.
    rewardPanel = reward == RewardType::doubleCoins ? dynamic_cast<Component*>(DoubleCoinsReceiver::Current())
                                                    : nullptr;
    sdk.ShowRewardedAd(Android_rewarded);
  } else {
    Debug::Log("rewarded Ad not ready...");
  }
}

// Unlike ShowRewardedAd, this records neither a reward kind nor a panel.
void MaxManager::ShowRewardedInterstitialAd() {
  AdSdk& sdk = Ads::Sdk();
  if (sdk.IsRewardedInterstitialAdReady(Android_rewardedInter)) {
    Debug::Log("rewardedInter Showing...");
    sdk.ShowRewardedInterstitialAd(Android_rewardedInter);
  } else {
    Debug::Log("rewardedInter Ad not ready...");
  }
}

// --- Set-up: handlers in the order of the callback table, then the first load ---

void MaxManager::InitializeInterstitialAds() {
  // The handlers go in before the first load, so its result cannot arrive unheard. The hidden and
  // display-failed handlers matter most: they request the next ad, and without them only one would
  // ever be loaded.
  AdCallbacks& on = Ads::Sdk().interstitialCallbacks;
  on.onLoaded.AddListener(*this, &MaxManager::OnInterstitialLoadedEvent);
  on.onLoadFailed.AddListener(*this, &MaxManager::OnInterstitialFailedEvent);
  on.onDisplayFailed.AddListener(*this, &MaxManager::InterstitialFailedToDisplayEvent);
  on.onHidden.AddListener(*this, &MaxManager::OnInterstitialDismissedEvent);
  on.onRevenuePaid.AddListener(*this, &MaxManager::OnInterstitialRevenuePaidEvent);
  LoadInterstitial();
}

void MaxManager::InitializeRewardedAds() {
  // Works like the interstitial set-up, with the reward handler added. The hidden handler leaves
  // rewardType and rewardPanel alone, so the reward may be reported before or after the ad closes.
  AdCallbacks& on = Ads::Sdk().rewardedCallbacks;
  on.onLoaded.AddListener(*this, &MaxManager::OnRewardedAdLoadedEvent);
  on.onLoadFailed.AddListener(*this, &MaxManager::OnRewardedAdFailedEvent);
  on.onDisplayFailed.AddListener(*this, &MaxManager::OnRewardedAdFailedToDisplayEvent);
  on.onDisplayed.AddListener(*this, &MaxManager::OnRewardedAdDisplayedEvent);
  on.onClicked.AddListener(*this, &MaxManager::OnRewardedAdClickedEvent);
  on.onHidden.AddListener(*this, &MaxManager::OnRewardedAdDismissedEvent);
  on.onRewardReceived.AddListener(*this, &MaxManager::OnRewardedAdReceivedRewardEvent);
  on.onRevenuePaid.AddListener(*this, &MaxManager::OnRewardedAdRevenuePaidEvent);
  LoadRewardedAd();
}

void MaxManager::InitializeRewardedInterstitialAds() {
  // This format has its own callback set, identifier and retry counter, so its failures do not
  // lengthen the waits of the plain rewarded ad.
  AdCallbacks& on = Ads::Sdk().rewardedInterstitialCallbacks;
  on.onLoaded.AddListener(*this, &MaxManager::OnRewardedInterstitialAdLoadedEvent);
  on.onLoadFailed.AddListener(*this, &MaxManager::OnRewardedInterstitialAdFailedEvent);
  on.onDisplayFailed.AddListener(*this, &MaxManager::OnRewardedInterstitialAdFailedToDisplayEvent);
  on.onDisplayed.AddListener(*this, &MaxManager::OnRewardedInterstitialAdDisplayedEvent);
  on.onClicked.AddListener(*this, &MaxManager::OnRewardedInterstitialAdClickedEvent);
  on.onHidden.AddListener(*this, &MaxManager::OnRewardedInterstitialAdDismissedEvent);
  on.onRewardReceived.AddListener(*this, &MaxManager::OnRewardedInterstitialAdReceivedRewardEvent);
  on.onRevenuePaid.AddListener(*this, &MaxManager::OnRewardedInterstitialAdRevenuePaidEvent);
  LoadRewardedInterstitialAd();
}

void MaxManager::InitializeBannerAds() {
  // No load call and no retry counter here: creating the banner is the only request this class
  // makes, and it comes after the handlers are bound.
  AdSdk& sdk = Ads::Sdk();
  AdCallbacks& on = sdk.bannerCallbacks;
  on.onLoaded.AddListener(*this, &MaxManager::OnBannerAdLoadedEvent);
  on.onLoadFailed.AddListener(*this, &MaxManager::OnBannerAdFailedEvent);
  on.onClicked.AddListener(*this, &MaxManager::OnBannerAdClickedEvent);
  on.onRevenuePaid.AddListener(*this, &MaxManager::OnBannerAdRevenuePaidEvent);
  // Created hidden: only ToggleBannerVisibility asks for it to be shown.
  sdk.CreateBanner(Android_banner, AdViewPosition::bottomCenter);
  // All four channels at 1 give an opaque white strip behind the banner.
  sdk.SetBannerBackgroundColor(Android_banner, Color(1, 1, 1, 1));
}

void MaxManager::InitializeMRecAds() {
  AdSdk& sdk = Ads::Sdk();
  AdCallbacks& on = sdk.mrecCallbacks;
  on.onLoaded.AddListener(*this, &MaxManager::OnMRecAdLoadedEvent);
  on.onLoadFailed.AddListener(*this, &MaxManager::OnMRecAdFailedEvent);
  on.onClicked.AddListener(*this, &MaxManager::OnMRecAdClickedEvent);
  on.onRevenuePaid.AddListener(*this, &MaxManager::OnMRecAdRevenuePaidEvent);
  // As with the banner, the view is created after its handlers are bound. ToggleMRecVisibility
  // uses the same identifier, so this must have run first.
  sdk.CreateMRec(Android_MRec, AdViewPosition::bottomCenter);
}

void MaxManager::ToggleMRecVisibility() {
  // The log lines name the button's next action, not what just happened.
  if (isMRecShowing) {
    Ads::Sdk().HideMRec(Android_MRec);
    Debug::Log("Show MREC");
  } else {
    Ads::Sdk().ShowMRec(Android_MRec);
    Debug::Log("Hide MREC");
  }
  // Records what was last asked for, not what the SDK reports, so it flips on each call whatever
  // the outcome.
  isMRecShowing = !isMRecShowing;
}

// --- Loads and the back-off ---

void MaxManager::LoadInterstitial() {
  // Reached in three ways: from set-up, from the hidden and display-failed handlers, and from
  // Invoke after a back-off. It takes no arguments, which lets it stand in the method table.
  Debug::Log("Inter.Loading...");
  Ads::Sdk().LoadInterstitial(Android_Inter);
}

void MaxManager::LoadRewardedAd() {
  Debug::Log("rewarded Loading...");
  Ads::Sdk().LoadRewardedAd(Android_rewarded);
}

void MaxManager::LoadRewardedInterstitialAd() {
  Debug::Log("rewardedInter Loading...");
  Ads::Sdk().LoadRewardedInterstitialAd(Android_rewardedInter);
}

// Shared by the three full-screen formats. The counter comes by reference, so each format backs
// off on its own, and its loaded handler sets it back to 0.
void MaxManager::RetryLater(int32_t& counter, const AdError& error, const char* failureText, const char* loadName) {
  // Retries go on forever; saturating keeps a run of years from overflowing the counter.
  if (counter < std::numeric_limits<int32_t>::max()) ++counter;
  // The counter has already been raised, so the waits run 2, 4, 8, 16, 32 and then 64 s for every
  // further failure. The cap also keeps the shift in range, since the counter itself can grow far
  // past 31.
  const int32_t delaySeconds = int32_t{1} << std::min(kMaxRetryExponent, counter);
  const std::string code = error.CodeName();
  Debug::Log("Load failed: " + code + "\nRetrying in " + std::to_string(delaySeconds) + "s...");
  Debug::Log(failureText + code);
  // Only schedules the load and returns; the next result comes back through the same callbacks.
  Invoke(loadName, static_cast<float>(delaySeconds));
}

// --- Interstitial ---

void MaxManager::OnInterstitialLoadedEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("Interstitial loaded");
  // The run of failures is over, so the next failed load waits 2 s again.
  interstitialRetryAttempt = 0;
}

void MaxManager::OnInterstitialFailedEvent(const std::string& /*adUnit*/, const AdError& error) {
  RetryLater(interstitialRetryAttempt, error, "Interstitial failed to load with error code: ", "LoadInterstitial");
}

void MaxManager::InterstitialFailedToDisplayEvent(const std::string& /*adUnit*/, const AdError& error,
                                                  const AdInfo& /*info*/) {
  Debug::Log("Interstitial failed to display with error code: " + error.CodeName());
  // Loads at once, without back-off and without touching the counter, because showing failed here
  // and not loading.
  LoadInterstitial();
}

void MaxManager::OnInterstitialDismissedEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("Interstitial dismissed");
  // A loaded ad serves for one showing, so the next is requested as soon as this one closes, to be
  // ready for a later ShowInterstitial.
  LoadInterstitial();
}

void MaxManager::OnInterstitialRevenuePaidEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("Interstitial revenue paid");
}

// --- Rewarded ad ---

void MaxManager::OnRewardedAdLoadedEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("Rewarded ad loaded");
  rewardedRetryAttempt = 0;
}

void MaxManager::OnRewardedAdFailedEvent(const std::string& /*adUnit*/, const AdError& error) {
  // The last argument must be the name registered in RegisterMethods; the text before it only
  // heads the log line.
  RetryLater(rewardedRetryAttempt, error, "Rewarded ad failed to load with error code: ", "LoadRewardedAd");
}

void MaxManager::OnRewardedAdFailedToDisplayEvent(const std::string& /*adUnit*/, const AdError& error,
                                                  const AdInfo& /*info*/) {
  Debug::Log("Rewarded ad failed to display with error code: " + error.CodeName());
  LoadRewardedAd();
}

void MaxManager::OnRewardedAdDisplayedEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("Rewarded ad displayed");
}

void MaxManager::OnRewardedAdClickedEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("Rewarded ad clicked");
}

void MaxManager::OnRewardedAdDismissedEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("Rewarded ad dismissed");
  // Requests the next ad only; the reward is left to OnRewardedAdReceivedRewardEvent, so closing
  // the ad grants nothing.
  LoadRewardedAd();
}

void MaxManager::OnRewardedAdReceivedRewardEvent(const std::string& /*adUnit*/, const AdReward& /*reward*/,
                                                 const AdInfo& /*info*/) {
  Debug::Log("Rewarded ad received reward");
  // rewardType still holds the value from the last ShowRewardedAd that found an ad ready, which is
  // how this callback knows what was promised.
  switch (rewardType) {
    case RewardType::doubleCoins: {
      // The reward is the asking panel's alone: once that level has reloaded, the panel is
      // gone and the reward with it, and a later level's panel never receives it.
      auto* panel = dynamic_cast<DoubleCoinsReceiver*>(rewardPanel.get());
      // Cleared before the panel is called, so a repeated reward callback for the same showing
      // finds no panel and cannot grant the reward twice.
      rewardPanel = {};
      if (panel != nullptr) {
        panel->OnNOnNextLevelButtonCall();
      } else {
        Debug::Log("MaxManager: the win panel that asked for the double-coins ad is gone; its reward is dropped");
      }
      break;
    }
    case RewardType::addCoins:
      Debug::Log("addCoins");
      break;
  }
}

void MaxManager::OnRewardedAdRevenuePaidEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("Rewarded ad revenue paid");
}

// --- Rewarded interstitial ---

void MaxManager::OnRewardedInterstitialAdLoadedEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("Rewarded interstitial ad loaded");
  // Resets this format's counter alone; the other two keep their place in the back-off.
  rewardedInterstitialRetryAttempt = 0;
}

void MaxManager::OnRewardedInterstitialAdFailedEvent(const std::string& /*adUnit*/, const AdError& error) {
  RetryLater(rewardedInterstitialRetryAttempt, error, "Rewarded interstitial ad failed to load with error code: ",
             "LoadRewardedInterstitialAd");
}

void MaxManager::OnRewardedInterstitialAdFailedToDisplayEvent(const std::string& /*adUnit*/, const AdError& error,
                                                              const AdInfo& /*info*/) {
  Debug::Log("Rewarded interstitial ad failed to display with error code: " + error.CodeName());
  // Same rule as for the other full-screen formats: a failed display asks for a new ad at once,
  // and only failed loads are delayed.
  LoadRewardedInterstitialAd();
}

void MaxManager::OnRewardedInterstitialAdDisplayedEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("Rewarded interstitial ad displayed");
}

void MaxManager::OnRewardedInterstitialAdClickedEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("Rewarded interstitial ad clicked");
}

void MaxManager::OnRewardedInterstitialAdDismissedEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("Rewarded interstitial ad dismissed");
  // Keeps the circle going for this format; without it, one showing would use up the only loaded
  // ad.
  LoadRewardedInterstitialAd();
}

void MaxManager::OnRewardedInterstitialAdReceivedRewardEvent(const std::string& /*adUnit*/,
                                                             const AdReward& /*reward*/, const AdInfo& /*info*/) {
  Debug::Log("Rewarded interstitial ad received reward");
}

void MaxManager::OnRewardedInterstitialAdRevenuePaidEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("Rewarded interstitial ad revenue paid");
}

// --- Banner and MREC: failures are only logged ---

void MaxManager::OnBannerAdLoadedEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("Banner ad loaded");
}

void MaxManager::OnBannerAdFailedEvent(const std::string& /*adUnit*/, const AdError& error) {
  // No RetryLater here, unlike the full-screen formats, so any further attempt is left to the SDK.
  Debug::Log("Banner ad failed to load with error code: " + error.CodeName());
}

void MaxManager::OnBannerAdClickedEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("Banner ad clicked");
}

void MaxManager::OnBannerAdRevenuePaidEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("Banner ad revenue paid");
}

void MaxManager::OnMRecAdLoadedEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("MRec ad loaded");
}

void MaxManager::OnMRecAdFailedEvent(const std::string& /*adUnit*/, const AdError& error) {
  // Treated like a banner failure: isMRecShowing does not change, so the next toggle acts as if
  // the view had loaded.
  Debug::Log("MRec ad failed to load with error code: " + error.CodeName());
}

void MaxManager::OnMRecAdClickedEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("MRec ad clicked");
}

void MaxManager::OnMRecAdRevenuePaidEvent(const std::string& /*adUnit*/, const AdInfo& /*info*/) {
  Debug::Log("MRec ad revenue paid");
}

}  // namespace egg
