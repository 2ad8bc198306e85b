// The ad-mediation SDK as the game sees it: the SDK key and initialisation, full-screen ads
// (interstitial, rewarded, rewarded interstitial), banner and MREC views, and the callback
// lists the game adds its handlers to. Backends queue callbacks; the AdSystem delivers them
// on the main thread at the start of the next frame (FramePhase::input), never inside a call.
//
//   Engine engine({.ads = std::make_shared<ScriptedAdSdk>()});   // tests; the default is the local network
//   Ads::Sdk().interstitialCallbacks.onLoaded.AddListener(*this, &MyAds::OnLoaded);
//   Ads::Sdk().LoadInterstitial("test-interstitial");
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/json.h"
#include "platform/math/vec.h"
#include "platform/scene/engine.h"
#include "platform/scene/event.h"
#include "platform/scene/object.h"

namespace egg {

class LocalTestAdNetwork;
struct LocalTestAdNetworkSettings;

enum class AdFormat { interstitial, rewarded, rewardedInterstitial, banner, mrec };
// "Interstitial", "Rewarded", "RewardedInterstitial", "Banner", "MRec".
const char* AdFormatName(AdFormat format);
// Interstitial, rewarded and rewarded interstitial cover the screen; banner and MREC are views.
bool IsFullScreen(AdFormat format);

// Where a banner or MREC view sits on the screen.
enum class AdViewPosition { topCenter, centered, bottomCenter };
// "topCenter", "centered", "bottomCenter".
const char* AdViewPositionName(AdViewPosition position);

// Why a load or a display failed. The game only ever reads the code's name.
enum class AdErrorCode {
  unspecified,     // "UNSPECIFIED"
  noFill,          // "NO_FILL": the network had no ad to give
  networkError,    // "NETWORK_ERROR"
  networkTimeout,  // "NETWORK_TIMEOUT"
  adLoadFailed,    // "AD_LOAD_FAILED"
  displayFailed,   // "DISPLAY_FAILED"
  adNotReady,      // "AD_NOT_READY": show asked for an ad that is not loaded
  alreadyShowing,  // "ALREADY_SHOWING": another full-screen ad is on screen
  invalidAdUnit,   // "INVALID_AD_UNIT": an empty or unknown ad unit identifier
  notInitialized,  // "NOT_INITIALIZED": the SDK was asked for ads before its initialisation
};
const char* AdErrorCodeName(AdErrorCode code);
// The code named `name` exactly ("NO_FILL"), or nothing.
std::optional<AdErrorCode> AdErrorCodeFromName(std::string_view name);
// Every code name, in declaration order, for error messages.
std::string AdErrorCodeNames();

struct AdError {
  AdErrorCode code = AdErrorCode::unspecified;
  std::string message;  // the network's own words; may be empty
  std::string CodeName() const { return AdErrorCodeName(code); }
};

// What the SDK says about the ad behind a callback. The game reads none of it.
struct AdInfo {
  std::string adUnit;
  AdFormat format = AdFormat::interstitial;
  std::string networkName;  // the backend that served it
  double revenue = 0;       // US dollars; set with revenue-paid callbacks
};

// The reward of a rewarded ad (the game ignores label and amount).
struct AdReward {
  std::string label = "coins";
  int amount = 1;
};

// Passed with the initialised callback; the game ignores it.
struct SdkConfiguration {
  bool isSuccessfullyInitialized = true;
  std::string countryCode;  // two letters, or empty when unknown
};

// The callbacks of one format. Banner and MREC views use loaded, load failed, clicked and
// revenue paid only.
enum class AdCallback { loaded, loadFailed, displayFailed, displayed, clicked, hidden, rewardReceived, revenuePaid };
// "loaded", "loadFailed", "displayFailed", "displayed", "clicked", "hidden", "rewardReceived",
// "revenuePaid".
const char* AdCallbackName(AdCallback callback);

// A list of handlers for one callback. Handlers are plain functions or a component's method
// bound through a weak handle (skipped once the component is destroyed, so a handler never
// outlives its manager). Each registration is also written to the owning AdCallbacks' order.
template <class... Args>
class AdEvent : public Event<Args...> {
 public:
  using ListenerId = typename Event<Args...>::ListenerId;

  AdEvent() = default;
  AdEvent(AdCallback kind, std::vector<AdCallback>* registrations) : kind_(kind), registrations_(registrations) {}
  AdEvent(const AdEvent&) = delete;
  AdEvent& operator=(const AdEvent&) = delete;

  ListenerId AddListener(std::function<void(Args...)> listener) {
    return Recorded(Event<Args...>::AddListener(std::move(listener)));
  }
  template <class T>
  ListenerId AddListener(T& target, void (T::*method)(Args...)) {
    return Recorded(Event<Args...>::AddListener(target, method));
  }

 private:
  ListenerId Recorded(ListenerId id) {
    if (registrations_ != nullptr) registrations_->push_back(kind_);
    return id;
  }

  AdCallback kind_ = AdCallback::loaded;
  std::vector<AdCallback>* registrations_ = nullptr;
};

// The callback lists of one ad format. Every handler gets the ad unit first.
class AdCallbacks {
 public:
  AdCallbacks();
  AdCallbacks(const AdCallbacks&) = delete;
  AdCallbacks& operator=(const AdCallbacks&) = delete;

  AdEvent<const std::string&, const AdInfo&> onLoaded;
  AdEvent<const std::string&, const AdError&> onLoadFailed;
  AdEvent<const std::string&, const AdError&, const AdInfo&> onDisplayFailed;
  AdEvent<const std::string&, const AdInfo&> onDisplayed;
  AdEvent<const std::string&, const AdInfo&> onClicked;
  AdEvent<const std::string&, const AdInfo&> onHidden;  // the player closed the ad
  AdEvent<const std::string&, const AdReward&, const AdInfo&> onRewardReceived;
  AdEvent<const std::string&, const AdInfo&> onRevenuePaid;

  // Which lists got a handler, in the order the handlers were added.
  const std::vector<AdCallback>& registrations() const { return registrations_; }
  size_t listenerCount() const;

 private:
  std::vector<AdCallback> registrations_;
};

// The SDK. The public operations are the same for every backend; a backend implements the
// protected hooks and reports outcomes with Queue / QueueInitialized.
class AdSdk {
 public:
  virtual ~AdSdk();
  AdSdk(const AdSdk&) = delete;
  AdSdk& operator=(const AdSdk&) = delete;

  // --- The SDK itself ---
  // The key is a secret of the app: no backend writes it to a log line or a dump.
  void SetSdkKey(std::string_view key);
  // Starts initialisation; onSdkInitialized follows (on a later frame).
  void InitializeSdk();
  bool IsInitialized() const { return initialized_; }
  void ShowMediationDebugger();

  // --- Full-screen formats: load, ask whether ready, show ---
  void LoadInterstitial(std::string_view adUnit) { Load(AdFormat::interstitial, adUnit); }
  bool IsInterstitialReady(std::string_view adUnit) const { return IsReady(AdFormat::interstitial, adUnit); }
  void ShowInterstitial(std::string_view adUnit) { Show(AdFormat::interstitial, adUnit); }
  void LoadRewardedAd(std::string_view adUnit) { Load(AdFormat::rewarded, adUnit); }
  bool IsRewardedAdReady(std::string_view adUnit) const { return IsReady(AdFormat::rewarded, adUnit); }
  void ShowRewardedAd(std::string_view adUnit) { Show(AdFormat::rewarded, adUnit); }
  void LoadRewardedInterstitialAd(std::string_view adUnit) { Load(AdFormat::rewardedInterstitial, adUnit); }
  bool IsRewardedInterstitialAdReady(std::string_view adUnit) const {
    return IsReady(AdFormat::rewardedInterstitial, adUnit);
  }
  void ShowRewardedInterstitialAd(std::string_view adUnit) { Show(AdFormat::rewardedInterstitial, adUnit); }

  // The generic forms; a view format (banner, MREC) logs a warning and does nothing / is
  // never ready.
  void Load(AdFormat format, std::string_view adUnit);
  bool IsReady(AdFormat format, std::string_view adUnit) const;
  void Show(AdFormat format, std::string_view adUnit);

  // --- Banner and MREC views: created hidden, then shown and hidden ---
  void CreateBanner(std::string_view adUnit, AdViewPosition position) {
    CreateView(AdFormat::banner, adUnit, position);
  }
  // The colour behind the banner's ad, RGBA in [0, 1].
  void SetBannerBackgroundColor(std::string_view adUnit, Color color);
  void ShowBanner(std::string_view adUnit) { ShowView(AdFormat::banner, adUnit); }
  void HideBanner(std::string_view adUnit) { HideView(AdFormat::banner, adUnit); }
  void CreateMRec(std::string_view adUnit, AdViewPosition position) { CreateView(AdFormat::mrec, adUnit, position); }
  void ShowMRec(std::string_view adUnit) { ShowView(AdFormat::mrec, adUnit); }
  void HideMRec(std::string_view adUnit) { HideView(AdFormat::mrec, adUnit); }

  void CreateView(AdFormat format, std::string_view adUnit, AdViewPosition position);
  void ShowView(AdFormat format, std::string_view adUnit);
  void HideView(AdFormat format, std::string_view adUnit);

  // --- Callbacks, delivered at the start of a frame ---
  AdEvent<const SdkConfiguration&> onSdkInitialized;
  AdCallbacks interstitialCallbacks;
  AdCallbacks rewardedCallbacks;
  AdCallbacks rewardedInterstitialCallbacks;
  AdCallbacks bannerCallbacks;
  AdCallbacks mrecCallbacks;
  AdCallbacks& Callbacks(AdFormat format);
  const AdCallbacks& Callbacks(AdFormat format) const;

  // Moves the backend's clock to `gameTime` (seconds of game time), then delivers every
  // callback queued before this call, in the order queued. Callbacks queued by the handlers
  // themselves wait for the next Update. The AdSystem calls this in FramePhase::input.
  void Update(double gameTime);
  size_t pendingCallbackCount() const { return queue_.size(); }

  // The backend's name, for AdInfo and dumps ("LocalTestAdNetwork", "ScriptedAdSdk").
  virtual const char* BackendName() const = 0;
  // State for dumps: {"backend", "sdkKeySet", "initialized", "pendingCallbacks"} plus what the
  // backend adds. Never the SDK key itself.
  virtual Json StateJson() const;

 protected:
  AdSdk() = default;

  // Hooks, called only with a format of the right kind (full-screen or view).
  virtual void DoSetSdkKey(std::string_view key) = 0;
  virtual void DoInitialize() = 0;
  virtual void DoShowMediationDebugger() = 0;
  virtual void DoLoad(AdFormat format, std::string_view adUnit) = 0;
  virtual bool DoIsReady(AdFormat format, std::string_view adUnit) const = 0;
  virtual void DoShow(AdFormat format, std::string_view adUnit) = 0;
  virtual void DoCreateView(AdFormat format, std::string_view adUnit, AdViewPosition position) = 0;
  virtual void DoSetViewBackgroundColor(AdFormat format, std::string_view adUnit, Color color) = 0;
  virtual void DoShowView(AdFormat format, std::string_view adUnit) = 0;
  virtual void DoHideView(AdFormat format, std::string_view adUnit) = 0;
  // Called by Update before delivery; `gameTime` in seconds.
  virtual void Advance(double /*gameTime*/) {}

  // Queues the initialised callback; IsInitialized() turns true when it is delivered.
  void QueueInitialized(SdkConfiguration configuration = {});
  // Queues one callback of `format` for `adUnit`. `error` goes with load and display
  // failures, `reward` with reward received, `revenue` (US dollars) with revenue paid.
  void Queue(AdFormat format, AdCallback callback, std::string_view adUnit, AdError error = {},
             AdReward reward = {}, double revenue = 0);
  bool sdkKeySet() const { return sdkKeySet_; }

 private:
  struct QueuedCallback {
    bool sdkInitialized = false;
    SdkConfiguration configuration;
    AdFormat format = AdFormat::interstitial;
    AdCallback callback = AdCallback::loaded;
    AdError error;
    AdReward reward;
    AdInfo info;
  };
  void Deliver(const QueuedCallback& queued);

  std::vector<QueuedCallback> queue_;
  bool initialized_ = false;
  bool sdkKeySet_ = false;
};

// Holds the engine's SDK and delivers its callbacks in FramePhase::input.
class AdSystem final : public EngineSystem {
 public:
  AdSystem();
  ~AdSystem() override;
  AdSystem(const AdSystem&) = delete;
  AdSystem& operator=(const AdSystem&) = delete;

  static AdSystem& Get();  // the current engine's (created on first use)

  // The engine's SDK: its description's (EngineDesc::ads), else the local test network.
  AdSdk& sdk();
  // See Ads::ConfigureTestNetwork.
  LocalTestAdNetwork* ConfigureTestNetwork(const LocalTestAdNetworkSettings& settings);

  void RunPhase(FramePhase phase) override;

 private:
  std::shared_ptr<AdSdk> sdk_;
  bool fromDesc_ = false;  // the description named the SDK
};

// The facade the game calls. One SDK per engine: it outlives scene loads, so handlers, loaded
// ads and pending loads carry over from level to level.
class Ads {
 public:
  // The settings of the local test network the engine plays with when its description
  // names no SDK: a fresh network with them replaces the default one, dropping any handler
  // added to it, so call this before anything registers (the game scene does, from its
  // content). With an SDK from the description nothing changes.
  // Returns the new network, or nullptr when the description named the SDK.
  static LocalTestAdNetwork* ConfigureTestNetwork(const LocalTestAdNetworkSettings& settings);
  static AdSdk& Sdk();
};

}  // namespace egg
