// The SDK's shared half: names of formats and error codes, the checks every backend gets
// for free, the callback queue and its delivery, and the per-engine AdSystem.
#include "platform/ads/ad_sdk.h"

#include <string>

#include "platform/ads/local_test_ad_network.h"
#include "platform/core/log.h"

namespace egg {
namespace {

// Both AdErrorCodeFromName and AdErrorCodeNames walk this list, in this order. A code added to the
// enum must be added here too, or it can be neither parsed from its name nor listed in an error
// message; the compiler does not notice the gap.
constexpr AdErrorCode kAllCodes[] = {
    AdErrorCode::unspecified,    AdErrorCode::noFill,        AdErrorCode::networkError,
    AdErrorCode::networkTimeout, AdErrorCode::adLoadFailed,  AdErrorCode::displayFailed,
    AdErrorCode::adNotReady,     AdErrorCode::alreadyShowing, AdErrorCode::invalidAdUnit,
    AdErrorCode::notInitialized,
};

// Returns void so that a void operation can warn and leave in one return statement. IsReady has to
// give back a bool and therefore calls it as a separate step.
void WrongKind(const char* operation, AdFormat format, const char* needs) {
  Debug::LogWarning(std::string("Ads: ") + operation + " is for " + needs + " formats, not " + AdFormatName(format) +
                    "; nothing happens");
}

}  // namespace

const char* AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::interstitial: return "Interstitial";
    case AdFormat::rewarded: return "Rewarded";
    case AdFormat::rewardedInterstitial: return "RewardedInterstitial";
    case AdFormat::banner: return "Banner";
    case AdFormat::mrec: return "MRec";
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // when a new format lacks its case.
  return "Unknown";
}

// Decides which half of the SDK a format may use: Load, IsReady and Show demand true, CreateView,
// ShowView and HideView demand false.
bool IsFullScreen(AdFormat format) {
  return format == AdFormat::interstitial || format == AdFormat::rewarded || format == AdFormat::rewardedInterstitial;
}

const char* AdViewPositionName(AdViewPosition position) {
  switch (position) {
    case AdViewPosition::topCenter: return "topCenter";
    case AdViewPosition::centered: return "centered";
    case AdViewPosition::bottomCenter: return "bottomCenter";
  }
  return "unknown";
}

const char* AdErrorCodeName(AdErrorCode code) {
  switch (code) {
    case AdErrorCode::unspecified: return "UNSPECIFIED";
    case AdErrorCode::noFill: return "NO_FILL";
    case AdErrorCode::networkError: return "NETWORK_ERROR";
    case AdErrorCode::networkTimeout: return "NETWORK_TIMEOUT";
    case AdErrorCode::adLoadFailed: return "AD_LOAD_FAILED";
    case AdErrorCode::displayFailed: return "DISPLAY_FAILED";
    case AdErrorCode::adNotReady: return "AD_NOT_READY";
    case AdErrorCode::alreadyShowing: return "ALREADY_SHOWING";
    case AdErrorCode::invalidAdUnit: return "INVALID_AD_UNIT";
    case AdErrorCode::notInitialized: return "NOT_INITIALIZED";
  }
  return "UNSPECIFIED";
}

// The match is exact and case-sensitive: "NO_FILL" gives noFill, while "no_fill" or an empty name
// gives nothing.
std::optional<AdErrorCode> AdErrorCodeFromName(std::string_view name) {
  for (AdErrorCode code : kAllCodes) {
    if (name == AdErrorCodeName(code)) return code;
  }
  return std::nullopt;
}

std::string AdErrorCodeNames() {
  std::string out;
  for (AdErrorCode code : kAllCodes) {
    // The separator goes in front of each name but the first, so the text starts "UNSPECIFIED,
    // NO_FILL" and has no trailing comma.
    if (!out.empty()) out += ", ";
    out += AdErrorCodeName(code);
  }
  return out;
}

const char* AdCallbackName(AdCallback callback) {
  switch (callback) {
    case AdCallback::loaded: return "loaded";
    case AdCallback::loadFailed: return "loadFailed";
    case AdCallback::displayFailed: return "displayFailed";
    case AdCallback::displayed: return "displayed";
    case AdCallback::clicked: return "clicked";
    case AdCallback::hidden: return "hidden";
    case AdCallback::rewardReceived: return "rewardReceived";
    case AdCallback::revenuePaid: return "revenuePaid";
  }
  return "unknown";
}

// --- AdCallbacks ---

AdCallbacks::AdCallbacks()
    : onLoaded(AdCallback::loaded, &registrations_),
      onLoadFailed(AdCallback::loadFailed, &registrations_),
      onDisplayFailed(AdCallback::displayFailed, &registrations_),
      onDisplayed(AdCallback::displayed, &registrations_),
      onClicked(AdCallback::clicked, &registrations_),
      onHidden(AdCallback::hidden, &registrations_),
      onRewardReceived(AdCallback::rewardReceived, &registrations_),
      onRevenuePaid(AdCallback::revenuePaid, &registrations_) {}

// Sums the lists by hand; a new callback list has to be added here as well as in the constructor.
size_t AdCallbacks::listenerCount() const {
  return onLoaded.listenerCount() + onLoadFailed.listenerCount() + onDisplayFailed.listenerCount() +
         onDisplayed.listenerCount() + onClicked.listenerCount() + onHidden.listenerCount() +
         onRewardReceived.listenerCount() + onRevenuePaid.listenerCount();
}

// --- AdSdk ---

AdSdk::~AdSdk() = default;

void AdSdk::SetSdkKey(std::string_view key) {
  // The base keeps only this flag and hands the key itself to the backend, so StateJson has no key
  // it could write. Setting an empty key later turns the flag off again.
  sdkKeySet_ = !key.empty();
  DoSetSdkKey(key);
}

// IsInitialized() does not change here. It turns true when Deliver reaches the entry the backend
// queued with QueueInitialized.
void AdSdk::InitializeSdk() { DoInitialize(); }

void AdSdk::ShowMediationDebugger() { DoShowMediationDebugger(); }

void AdSdk::Load(AdFormat format, std::string_view adUnit) {
  if (!IsFullScreen(format)) return WrongKind("Load", format, "full-screen");
  DoLoad(format, adUnit);
}

bool AdSdk::IsReady(AdFormat format, std::string_view adUnit) const {
  if (!IsFullScreen(format)) {
    WrongKind("IsReady", format, "full-screen");
    return false;
  }
  return DoIsReady(format, adUnit);
}

void AdSdk::Show(AdFormat format, std::string_view adUnit) {
  if (!IsFullScreen(format)) return WrongKind("Show", format, "full-screen");
  DoShow(format, adUnit);
}

// Needs no format check, because the format is fixed to banner; there is no counterpart for MREC
// views.
void AdSdk::SetBannerBackgroundColor(std::string_view adUnit, Color color) {
  DoSetViewBackgroundColor(AdFormat::banner, adUnit, color);
}

void AdSdk::CreateView(AdFormat format, std::string_view adUnit, AdViewPosition position) {
  if (IsFullScreen(format)) return WrongKind("CreateView", format, "view (banner, MREC)");
  DoCreateView(format, adUnit, position);
}

void AdSdk::ShowView(AdFormat format, std::string_view adUnit) {
  if (IsFullScreen(format)) return WrongKind("ShowView", format, "view (banner, MREC)");
  DoShowView(format, adUnit);
}

void AdSdk::HideView(AdFormat format, std::string_view adUnit) {
  if (IsFullScreen(format)) return WrongKind("HideView", format, "view (banner, MREC)");
  DoHideView(format, adUnit);
}

AdCallbacks& AdSdk::Callbacks(AdFormat format) {
  switch (format) {
    case AdFormat::interstitial: return interstitialCallbacks;
    case AdFormat::rewarded: return rewardedCallbacks;
    case AdFormat::rewardedInterstitial: return rewardedInterstitialCallbacks;
    case AdFormat::banner: return bannerCallbacks;
    case AdFormat::mrec: return mrecCallbacks;
  }
  return interstitialCallbacks;
}

// Reuses the switch of the non-const overload. The cast is harmless because that overload only
// picks a member and changes nothing, and the result goes out as const again.
const AdCallbacks& AdSdk::Callbacks(AdFormat format) const {
  return const_cast<AdSdk*>(this)->Callbacks(format);  // NOLINT: same lists, read-only view
}

void AdSdk::QueueInitialized(SdkConfiguration configuration) {
  QueuedCallback queued;
  // Deliver tests this flag first and returns, so the entry's default format and callback kind are
  // never looked at.
  queued.sdkInitialized = true;
  queued.configuration = std::move(configuration);
  queue_.push_back(std::move(queued));
}

void AdSdk::Queue(AdFormat format, AdCallback callback, std::string_view adUnit, AdError error, AdReward reward,
                  double revenue) {
  QueuedCallback queued;
  queued.format = format;
  queued.callback = callback;
  queued.error = std::move(error);
  queued.reward = std::move(reward);
  // Copied into a string because the entry outlives this call, and the caller's view may not last
  // until delivery.
  queued.info.adUnit = std::string(adUnit);
  queued.info.format = format;
  queued.info.networkName = BackendName();
  queued.info.revenue = revenue;
  queue_.push_back(std::move(queued));
}

void AdSdk::Update(double gameTime) {
  // The clock moves before the queue is taken, so whatever the backend queues in Advance goes out
  // in this same Update instead of one frame later.
  Advance(gameTime);
  // Only what was queued before delivery started: a handler that loads again must not get
  // its answer inside this same delivery.
  std::vector<QueuedCallback> due;
  // The swap leaves queue_ empty, and handlers append to it while the loop walks the separate
  // vector. With two entries due and a handler that queues a third, two are delivered now and one
  // stays pending.
  due.swap(queue_);
  for (const QueuedCallback& queued : due) Deliver(queued);
}

void AdSdk::Deliver(const QueuedCallback& queued) {
  if (queued.sdkInitialized) {
    // Set before the handlers run, so a handler that asks IsInitialized() already gets true.
    initialized_ = true;
    onSdkInitialized.Invoke(queued.configuration);
    return;
  }
  const AdCallbacks& lists = Callbacks(queued.format);
  // Refers into the queued entry, which lives only as long as the delivery in Update; a handler
  // that needs the ad unit later must copy it.
  const std::string& unit = queued.info.adUnit;
  switch (queued.callback) {
    case AdCallback::loaded: lists.onLoaded.Invoke(unit, queued.info); break;
    case AdCallback::loadFailed: lists.onLoadFailed.Invoke(unit, queued.error); break;
    case AdCallback::displayFailed: lists.onDisplayFailed.Invoke(unit, queued.error, queued.info); break;
    case AdCallback::displayed: lists.onDisplayed.Invoke(unit, queued.info); break;
    case AdCallback::clicked: lists.onClicked.Invoke(unit, queued.info); break;
    case AdCallback::hidden: lists.onHidden.Invoke(unit, queued.info); break;
    case AdCallback::rewardReceived: lists.onRewardReceived.Invoke(unit, queued.reward, queued.info); break;
    case AdCallback::revenuePaid: lists.onRevenuePaid.Invoke(unit, queued.info); break;
  }
}

// Backends extend this object through their override, so these keys are common to all dumps that
// build on it.
Json AdSdk::StateJson() const {
  Json state;
  state.Set("backend", BackendName());
  state.Set("sdkKeySet", sdkKeySet_);
  state.Set("initialized", initialized_);
  state.Set("pendingCallbacks", queue_.size());
  return state;
}

// --- AdSystem and the facade ---

AdSystem::AdSystem() : sdk_(Engine::Current().desc().ads), fromDesc_(sdk_ != nullptr) {}
AdSystem::~AdSystem() = default;

AdSystem& AdSystem::Get() { return Engine::Current().System<AdSystem>(); }

AdSdk& AdSystem::sdk() {
  // Created on the first request, with default settings. Until then sdk_ is null and RunPhase has
  // nothing to update.
  if (!sdk_) sdk_ = std::make_shared<LocalTestAdNetwork>();
  return *sdk_;
}

LocalTestAdNetwork* AdSystem::ConfigureTestNetwork(const LocalTestAdNetworkSettings& settings) {
  // fromDesc_ is fixed in the constructor, so a default network created by sdk() does not block
  // this call.
  if (fromDesc_) return nullptr;
  auto network = std::make_shared<LocalTestAdNetwork>(settings);
  // Lets go of the previous network. References obtained earlier from sdk(), and pointers returned
  // by an earlier call, must not be used after this unless someone else shares ownership.
  sdk_ = network;
  return network.get();
}

void AdSystem::RunPhase(FramePhase phase) {
  // Acts in one phase only, so the queue is delivered once per pass through the phases. The null
  // check avoids creating a network for a game that never asked for ads.
  if (phase != FramePhase::input || !sdk_) return;
  // During shutdown nothing is delivered, so no handler runs against an engine that is being taken
  // down.
  if (Engine::Current().isShuttingDown()) return;
  sdk_->Update(Engine::Current().time().time);
}

LocalTestAdNetwork* Ads::ConfigureTestNetwork(const LocalTestAdNetworkSettings& settings) {
  return AdSystem::Get().ConfigureTestNetwork(settings);
}

AdSdk& Ads::Sdk() { return AdSystem::Get().sdk(); }

}  // namespace egg
