// The local test network's behaviour: per ad unit a load that finishes on game time, one
// full-screen ad on screen at a time, banner and MREC views that fill, show and hide. Every
// outcome is queued as a callback; AdSdk::Update delivers it in the same frame's input phase.
// Each change of what is on screen is passed on to the screens at once, when they are on.
#include "platform/ads/local_test_ad_network.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ads/local_test_ad_screens.h"

#include "platform/core/log.h"
#include "platform/core/random.h"

namespace egg {
namespace {

// What the network pretends an impression earned, US dollars.
double TestRevenue(AdFormat format) {
  switch (format) {
    case AdFormat::rewarded:
    case AdFormat::rewardedInterstitial: return 0.02;
    case AdFormat::interstitial: return 0.01;
    case AdFormat::banner:
    case AdFormat::mrec: return 0.001;
  }
  return 0;
}

// EndShowing asks this before it grants anything, so an interstitial watched to its end earns no
// reward.
bool GrantsReward(AdFormat format) {
  return format == AdFormat::rewarded || format == AdFormat::rewardedInterstitial;
}

std::string Describe(AdFormat format, std::string_view adUnit) {
  return std::string(AdFormatName(format)) + " " + std::string(adUnit);
}

// Reads the engine's clock when there is one, so a request made between two updates is timed from
// the present moment. Without an engine the fallback, normally the time of the last Advance, is
// used.
double CurrentTime(double fallback) { return Engine::Exists() ? Engine::Current().time().time : fallback; }
double CurrentRealtime(double fallback) {
  return Engine::Exists() ? Engine::Current().time().unscaledTime : fallback;
}

}  // namespace

LocalTestAdNetwork::LocalTestAdNetwork(const LocalTestAdNetworkSettings& settings) : settings_(settings) {
  // The settings were copied unchecked in the initialiser list; going through the setter gives the
  // fill rate the same clamping as a later call.
  SetFillRate(settings.fillRate);
  SetAutoCloseSeconds(settings.autoCloseSeconds);
  // Both clocks start at the engine's present time, or at 0 without an engine, so RealNow and
  // CurrentTime have a sensible fallback before the first Advance.
  now_ = CurrentTime(0);
  realNow_ = CurrentRealtime(0);
}

// Out of line: the screens' type is complete only here.
LocalTestAdNetwork::~LocalTestAdNetwork() = default;

double LocalTestAdNetwork::RealNow() const { return CurrentRealtime(realNow_); }

void LocalTestAdNetwork::SetScreensEnabled(bool enabled) {
  // Switching on twice must not rebuild the screens, and switching off twice must not log again.
  if (enabled == screensEnabled()) return;
  if (enabled) {
    Debug::Log("LocalTestAdNetwork: screens on; full-screen ads stay until the player closes them");
    screens_ = std::make_unique<LocalTestAdScreens>(*this);
    // Brings the new screens up to date at once, for an ad or view that was already showing before
    // they were switched on.
    screens_->Refresh();
  } else {
    Debug::Log("LocalTestAdNetwork: screens off");
    screens_.reset();  // destroys the objects and lets go of the pointer
  }
}

void LocalTestAdNetwork::RefreshScreens() {
  if (screens_) screens_->Refresh();
}

void LocalTestAdNetwork::SetFillRate(float share) {
  // Written as a negated range test so that NaN, for which both comparisons are false, is reported
  // as well.
  if (!(share >= 0 && share <= 1)) {
    Debug::LogWarning("LocalTestAdNetwork: fill rate " + JsonNumber(share) + " is outside 0..1; clamped");
  }
  // NaN is handled apart because std::clamp would hand it back unchanged, and the comparisons in
  // DrawLoadOutcome would then be false. Examples: 1.5 becomes 1, -0.2 becomes 0, NaN becomes 1.
  settings_.fillRate = std::isnan(share) ? 1.0f : std::clamp(share, 0.0f, 1.0f);
}

// --- SDK ---

void LocalTestAdNetwork::DoSetSdkKey(std::string_view key) {
  // initialized_ here is the network's own flag, set in Advance. The base class has a private one
  // that follows when the callback is delivered.
  if (initializing_ || initialized_) {
    Debug::LogWarning("LocalTestAdNetwork: the SDK key was set after InitializeSdk; it takes effect on the next run");
  }
  sdkKey_ = std::string(key);
}

void LocalTestAdNetwork::DoInitialize() {
  if (initializing_ || initialized_) {
    Debug::Log("LocalTestAdNetwork: InitializeSdk was called again; the SDK initialises once");
    return;
  }
  if (sdkKey_.empty()) {
    Debug::LogWarning("LocalTestAdNetwork: initialising without an SDK key (SetSdkKey was not called first)");
  }
  initializing_ = true;
  // Advance completes the initialisation once its clock reaches this time: a call at 10 s with
  // initSeconds 0.2 is due at 10.2 s, and even 0 waits for the next Advance.
  initDue_ = CurrentTime(now_) + settings_.initSeconds;
}

// --- Full-screen ads ---

LocalTestAdNetwork::FullScreenSlot* LocalTestAdNetwork::FindSlot(AdFormat format, std::string_view adUnit) {
  // Format and identifier together form the key, so one identifier used for two formats has two
  // independent slots. Callers use the returned pointer only within their own call.
  for (FullScreenSlot& slot : slots_) {
    if (slot.format == format && slot.adUnit == adUnit) return &slot;
  }
  return nullptr;
}

const LocalTestAdNetwork::FullScreenSlot* LocalTestAdNetwork::FindSlot(AdFormat format,
                                                                       std::string_view adUnit) const {
  for (const FullScreenSlot& slot : slots_) {
    if (slot.format == format && slot.adUnit == adUnit) return &slot;
  }
  return nullptr;
}

void LocalTestAdNetwork::DoLoad(AdFormat format, std::string_view adUnit) {
  // Refused loads are answered with a queued failure, not silence, so a game waiting for an
  // outcome still gets one. This test comes first: an empty identifier before initialisation is
  // reported as notInitialized.
  if (!initialized_) {
    Debug::LogWarning("LocalTestAdNetwork: load of " + Describe(format, adUnit) + " before the SDK is initialised");
    Queue(format, AdCallback::loadFailed, adUnit, {AdErrorCode::notInitialized, "the SDK is not initialised"});
    return;
  }
  if (adUnit.empty()) {
    Debug::LogWarning(std::string("LocalTestAdNetwork: load of an ") + AdFormatName(format) +
                      " with an empty ad unit identifier");
    Queue(format, AdCallback::loadFailed, adUnit, {AdErrorCode::invalidAdUnit, "empty ad unit identifier"});
    return;
  }
  FullScreenSlot* slot = FindSlot(format, adUnit);
  if (slot == nullptr) {
    // The slot is made by the first load and stays after its ad is shown; later loads of the unit
    // reuse it.
    slots_.push_back({format, std::string(adUnit), false, false, 0});
    slot = &slots_.back();
  }
  // The ignored call queues nothing. Two loads in a row therefore produce one outcome, at the time
  // set by the first.
  if (slot->loading) {
    Debug::Log("LocalTestAdNetwork: " + Describe(format, adUnit) + " is already loading; the second load is ignored");
    return;
  }
  if (slot->loaded) {
    // Already holds an ad: answer at once, as a network with a cached ad does.
    Queue(format, AdCallback::loaded, adUnit);
    return;
  }
  slot->loading = true;
  // Only the deadline is fixed here; whether the ad fills is drawn in Advance. A load at 12 s with
  // loadSeconds 0.5 finishes in the first Advance at 12.5 s or later.
  slot->due = CurrentTime(now_) + settings_.loadSeconds;
}

// Looks at the slot alone. While another ad is on screen this can be true although DoShow would
// answer alreadyShowing.
bool LocalTestAdNetwork::DoIsReady(AdFormat format, std::string_view adUnit) const {
  const FullScreenSlot* slot = FindSlot(format, adUnit);
  return slot != nullptr && slot->loaded;
}

void LocalTestAdNetwork::DoShow(AdFormat format, std::string_view adUnit) {
  // Checked before the slot is touched, so an ad refused because another is on screen stays loaded
  // and can be shown afterwards.
  if (showing_) {
    Queue(format, AdCallback::displayFailed, adUnit,
          {AdErrorCode::alreadyShowing, std::string(AdFormatName(showing_->format)) + " is on screen"});
    return;
  }
  FullScreenSlot* slot = FindSlot(format, adUnit);
  if (slot == nullptr || !slot->loaded) {
    Queue(format, AdCallback::displayFailed, adUnit, {AdErrorCode::adNotReady, "no ad is loaded for this unit"});
    return;
  }
  // Cleared before the display failure is looked up, so a failed display uses up the ad too and
  // the unit must be loaded again.
  slot->loaded = false;  // an ad is shown once
  if (const std::optional<AdErrorCode> failure = DisplayFailure(format)) {
    Queue(format, AdCallback::displayFailed, adUnit, {*failure, "display failure set for testing"});
    return;
  }
  // Start times on both clocks are kept, because showingElapsedSeconds picks one depending on
  // whether the screens are on at the moment it is asked.
  showing_ = ShowingAd{format, std::string(adUnit), CurrentTime(now_), RealNow()};
  Queue(format, AdCallback::displayed, adUnit);
  Queue(format, AdCallback::revenuePaid, adUnit, {}, {}, TestRevenue(format));
  RefreshScreens();
}

std::optional<AdFormat> LocalTestAdNetwork::showingFormat() const {
  if (!showing_) return std::nullopt;
  return showing_->format;
}

double LocalTestAdNetwork::showingElapsedSeconds() const {
  if (!showing_) return 0;
  // A person watches on the wall clock: a paused game (time scale 0) must not stop the ad.
  return screens_ ? RealNow() - showing_->startedAtRealtime : CurrentTime(now_) - showing_->startedAt;
}

double LocalTestAdNetwork::showingSecondsLeft() const {
  if (!showing_) return 0;
  // Clamped so that an ad left open past its countdown reports 0: with adSeconds 5 and 7 s elapsed
  // the difference would be -2.
  return std::max(0.0, settings_.adSeconds - showingElapsedSeconds());
}

// The limit itself counts: with adSeconds 5, closing at 4.9 s earns nothing and closing at 5 s
// does. An adSeconds of 0 counts as watched from the start.
bool LocalTestAdNetwork::showingWatchedToEnd() const {
  return showing_ && showingElapsedSeconds() >= settings_.adSeconds;
}

// Requires an ad on screen, since showing_ is dereferenced unchecked; each caller tests it first.
// The common end for closing, completing and auto-closing.
void LocalTestAdNetwork::EndShowing(bool watchedToEnd) {
  // Copied because the reset below destroys the ad, while its format and unit are still needed for
  // the callbacks.
  const ShowingAd ended = *showing_;
  showing_.reset();
  if (watchedToEnd && GrantsReward(ended.format)) {
    // Here the reward is queued ahead of hidden, so handlers hear of it first. The other timings
    // hold it back, and hidden is queued before it.
    if (rewardTiming_ == RewardTiming::withClose) {
      Queue(ended.format, AdCallback::rewardReceived, ended.adUnit);
    } else {
      const int loads = Engine::Exists() ? Engine::Current().sceneLoadCount() : 0;
      // Only late adds a delay: closed at 20 s with 3 s late, the reward is due at 23 s. afterHide
      // is due at once but still waits for the next Advance, by which time hidden is already in
      // the queue. afterReload ignores the due time.
      const double delay = rewardTiming_ == RewardTiming::late ? rewardLateSeconds_ : 0;
      heldRewards_.push_back({ended.format, ended.adUnit, CurrentTime(now_) + delay, loads,
                              rewardTiming_ == RewardTiming::afterReload});
    }
  }
  Queue(ended.format, AdCallback::hidden, ended.adUnit);
  RefreshScreens();
}

void LocalTestAdNetwork::ReleaseHeldRewards() {
  const int loads = Engine::Exists() ? Engine::Current().sceneLoadCount() : 0;
  for (auto held = heldRewards_.begin(); held != heldRewards_.end();) {
    // A reward waiting for a reload goes out as soon as the scene load count differs from the one
    // stored: held at 2, released at 3. Without an engine the count reads 0 both times, so it
    // stays held.
    const bool due = held->waitsForReload ? loads != held->sceneLoadsSeen : now_ >= held->due;
    if (!due) {
      ++held;
      continue;
    }
    Queue(held->format, AdCallback::rewardReceived, held->adUnit);
    // erase returns the element after the removed one, so the loop must not advance as well or it
    // would skip a reward.
    held = heldRewards_.erase(held);
  }
}

void LocalTestAdNetwork::SetRewardTiming(RewardTiming timing, double lateSeconds) {
  rewardTiming_ = timing;
  // Negative, infinite and NaN delays become 0, which makes late behave like afterHide. Rewards
  // already held keep the due time they were given.
  rewardLateSeconds_ = lateSeconds > 0 && std::isfinite(lateSeconds) ? lateSeconds : 0;
}

// Without a code the entry is removed and the format follows the general settings again. The
// outcome is drawn when a load finishes, so a change also affects loads in progress, including
// those of banner and MREC views.
void LocalTestAdNetwork::SetLoadFailure(AdFormat format, std::optional<AdErrorCode> code) {
  if (code) {
    formatLoadFailures_[format] = *code;
  } else {
    formatLoadFailures_.erase(format);
  }
}

void LocalTestAdNetwork::SetDisplayFailure(AdFormat format, std::optional<AdErrorCode> code) {
  if (code) {
    formatDisplayFailures_[format] = *code;
  } else {
    formatDisplayFailures_.erase(format);
  }
}

// The format's own code wins over the general one. Clearing it does not guarantee a display,
// because settings_.displayFailure still applies.
std::optional<AdErrorCode> LocalTestAdNetwork::DisplayFailure(AdFormat format) const {
  if (const auto found = formatDisplayFailures_.find(format); found != formatDisplayFailures_.end()) {
    return found->second;
  }
  return settings_.displayFailure;
}

bool LocalTestAdNetwork::CloseShowingAd() {
  if (!showing_) {
    Debug::Log("LocalTestAdNetwork: CloseShowingAd with no ad on screen");
    return false;
  }
  // Whether the reward is earned depends on the time watched so far, unlike CompleteShowingAd,
  // which counts the ad as watched however early it is called.
  EndShowing(showingWatchedToEnd());
  return true;
}

bool LocalTestAdNetwork::CompleteShowingAd() {
  if (!showing_) {
    Debug::Log("LocalTestAdNetwork: CompleteShowingAd with no ad on screen");
    return false;
  }
  EndShowing(true);
  return true;
}

// The ad stays on screen after a click, and each further click queues another callback.
bool LocalTestAdNetwork::ClickShowingAd() {
  if (!showing_) {
    Debug::Log("LocalTestAdNetwork: ClickShowingAd with no ad on screen");
    return false;
  }
  Queue(showing_->format, AdCallback::clicked, showing_->adUnit);
  return true;
}

bool LocalTestAdNetwork::IsLoading(AdFormat format, std::string_view adUnit) const {
  if (IsFullScreen(format)) {
    const FullScreenSlot* slot = FindSlot(format, adUnit);
    return slot != nullptr && slot->loading;
  }
  // A view waiting for its retry after a failed load counts as loading too, because Advance sets
  // the flag again for the wait.
  const AdViewState* view = FindAdView(format, adUnit);
  return view != nullptr && view->loading;
}

// Decides one finished load; an empty result means it filled. A code set for the format comes
// first, then the general failure, then the fill rate.
std::optional<AdErrorCode> LocalTestAdNetwork::DrawLoadOutcome(AdFormat format) {
  if (const auto found = formatLoadFailures_.find(format); found != formatLoadFailures_.end()) return found->second;
  if (settings_.loadFailure) return settings_.loadFailure;
  if (settings_.fillRate >= 1) return std::nullopt;  // no draw, so other users of Random keep their sequence
  if (settings_.fillRate <= 0) return AdErrorCode::noFill;
  // With a fill rate of 0.7 a draw of 0.65 fills and a draw of 0.7 does not.
  return Random::value() < settings_.fillRate ? std::nullopt : std::optional<AdErrorCode>(AdErrorCode::noFill);
}

// --- Banner and MREC views ---

LocalTestAdNetwork::AdViewState* LocalTestAdNetwork::FindView(AdFormat format, std::string_view adUnit) {
  for (AdViewState& view : views_) {
    if (view.format == format && view.adUnit == adUnit) return &view;
  }
  return nullptr;
}

const LocalTestAdNetwork::AdViewState* LocalTestAdNetwork::FindAdView(AdFormat format, std::string_view adUnit) const {
  for (const AdViewState& view : views_) {
    if (view.format == format && view.adUnit == adUnit) return &view;
  }
  return nullptr;
}

void LocalTestAdNetwork::DoCreateView(AdFormat format, std::string_view adUnit, AdViewPosition position) {
  if (!initialized_) {
    Debug::LogWarning("LocalTestAdNetwork: " + Describe(format, adUnit) +
                      " was created before the SDK is initialised; not created");
    return;
  }
  // Creating a view again neither reloads it nor changes whether it is visible, and queues no
  // callback.
  if (AdViewState* existing = FindView(format, adUnit)) {
    Debug::Log("LocalTestAdNetwork: " + Describe(format, adUnit) + " exists already; only its position changes");
    existing->position = position;
    return;
  }
  AdViewState view;
  view.format = format;
  view.adUnit = std::string(adUnit);
  view.position = position;
  // Applies a ShowView or HideView that came before creation, then drops the note so that it
  // counts once. The break directly after erase matters, as the iterator is no longer valid.
  for (auto it = pendingVisibility_.begin(); it != pendingVisibility_.end(); ++it) {
    if (it->format == format && it->adUnit == adUnit) {
      view.visible = it->visible;
      pendingVisibility_.erase(it);
      break;
    }
  }
  views_.push_back(view);
  // Works on the stored element, since push_back made a copy; changes to the local view would be
  // lost from here on.
  StartViewLoad(views_.back());
  RefreshScreens();
}

void LocalTestAdNetwork::RememberVisibility(AdFormat format, std::string_view adUnit, bool visible) {
  Debug::Log("LocalTestAdNetwork: no " + Describe(format, adUnit) + " has been created yet; it will be " +
             (visible ? "shown" : "hidden") + " once it is");
  // One note is kept per format and unit and the last call wins: show followed by hide creates the
  // view hidden.
  for (PendingVisibility& pending : pendingVisibility_) {
    if (pending.format == format && pending.adUnit == adUnit) {
      pending.visible = visible;
      return;
    }
  }
  pendingVisibility_.push_back({format, std::string(adUnit), visible});
}

// Sets only the flag and the deadline; Advance settles the outcome for views just as it does for
// full-screen ads.
void LocalTestAdNetwork::StartViewLoad(AdViewState& view) {
  view.loading = true;
  view.due = CurrentTime(now_) + settings_.loadSeconds;
}

// The flag limits this to one payment per fill. Callers make sure the view is both filled and
// visible.
void LocalTestAdNetwork::PayViewImpression(AdViewState& view) {
  view.impressionPaid = true;
  Queue(view.format, AdCallback::revenuePaid, view.adUnit, {}, {}, TestRevenue(view.format));
}

void LocalTestAdNetwork::DoSetViewBackgroundColor(AdFormat format, std::string_view adUnit, Color color) {
  AdViewState* view = FindView(format, adUnit);
  // Unlike visibility, a colour set too early is not remembered, so the banner has to be created
  // before its colour is set.
  if (view == nullptr) {
    Debug::Log("LocalTestAdNetwork: no " + Describe(format, adUnit) + " has been created; background colour ignored");
    return;
  }
  view->background = color;
  RefreshScreens();
}

void LocalTestAdNetwork::DoShowView(AdFormat format, std::string_view adUnit) {
  AdViewState* view = FindView(format, adUnit);
  if (view == nullptr) {
    // The game asks for its banner on the first level before the SDK has created it.
    RememberVisibility(format, adUnit, true);
    return;
  }
  view->visible = true;
  // Covers a view that filled while hidden: its impression is paid when it is first shown. Hiding
  // and showing it again pays nothing more.
  if (view->filled && !view->impressionPaid) PayViewImpression(*view);
  RefreshScreens();
}

void LocalTestAdNetwork::DoHideView(AdFormat format, std::string_view adUnit) {
  AdViewState* view = FindView(format, adUnit);
  if (view == nullptr) {
    RememberVisibility(format, adUnit, false);
    return;
  }
  // A load or retry under way goes on while the view is hidden, and an ad already filled is kept
  // for the next show.
  view->visible = false;
  RefreshScreens();
}

bool LocalTestAdNetwork::ClickAdView(AdFormat format) {
  for (AdViewState& view : views_) {
    // A hidden or unfilled view cannot be clicked. With several views of one format the first
    // match in creation order gets the click.
    if (view.format == format && view.visible && view.filled) {
      Queue(format, AdCallback::clicked, view.adUnit);
      return true;
    }
  }
  Debug::Log(std::string("LocalTestAdNetwork: ClickAdView with no ") + AdFormatName(format) + " on screen");
  return false;
}

// --- Time ---

void LocalTestAdNetwork::Advance(double gameTime) {
  // Both clocks move first, because every deadline below is compared with now_.
  now_ = gameTime;
  realNow_ = CurrentRealtime(realNow_);
  // Before anything below can hold a new one, so a reward held this frame waits for the next.
  ReleaseHeldRewards();
  if (initializing_ && now_ >= initDue_) {
    initializing_ = false;
    // The network accepts loads from here on, and the callback queued next is delivered in the
    // same Update, so a handler can start loading straight away.
    initialized_ = true;
    QueueInitialized();
  }
  // Queue only stores callbacks, so no handler runs during these loops and none can add a slot or
  // view while they are walked.
  for (FullScreenSlot& slot : slots_) {
    if (!slot.loading || now_ < slot.due) continue;
    // Cleared before the outcome is known, so that after a failure the game can load the same unit
    // again.
    slot.loading = false;
    if (const std::optional<AdErrorCode> failure = DrawLoadOutcome(slot.format)) {
      Queue(slot.format, AdCallback::loadFailed, slot.adUnit, {*failure, "test network outcome"});
    } else {
      slot.loaded = true;
      Queue(slot.format, AdCallback::loaded, slot.adUnit);
    }
  }
  for (AdViewState& view : views_) {
    if (!view.loading || now_ < view.due) continue;
    view.loading = false;
    if (const std::optional<AdErrorCode> failure = DrawLoadOutcome(view.format)) {
      Queue(view.format, AdCallback::loadFailed, view.adUnit, {*failure, "test network outcome"});
      // Views retry by themselves, whereas full-screen ads wait for a new load. A failure at 10 s
      // with viewRetrySeconds 30 tries again at 40 s; with 0 the view stays empty, as creating it
      // again starts no load.
      if (settings_.viewRetrySeconds > 0) {
        view.loading = true;
        view.due = now_ + settings_.viewRetrySeconds;
      }
    } else {
      view.filled = true;
      view.impressionPaid = false;
      Queue(view.format, AdCallback::loaded, view.adUnit);
      // A hidden view is not paid yet; DoShowView makes up for it when the view appears.
      if (view.visible) PayViewImpression(view);
    }
  }
  // Auto-close applies only while the screens are off; with them on, a person closes the ad.
  if (showing_ && !screens_ && settings_.autoCloseSeconds > 0 &&
      now_ - showing_->startedAt >= settings_.autoCloseSeconds) {
    // An auto-close shorter than the countdown earns no reward: closing after 3 s of a 5 s ad
    // queues hidden alone, while closing after 5 s grants it.
    EndShowing(showingWatchedToEnd());
  }
  // Every frame: countdowns, the close button's delay and views that filled.
  RefreshScreens();
}

// --- Dumps ---

Json LocalTestAdNetwork::StateJson() const {
  Json state = AdSdk::StateJson();
  // Kept apart from the base's "initialized", which turns true only on delivery; between Advance
  // and delivery the two differ.
  state.Set("networkInitialized", initialized_);
  state.Set("fillRate", settings_.fillRate);
  state.Set("loadFailure", settings_.loadFailure ? Json(AdErrorCodeName(*settings_.loadFailure)) : Json(nullptr));
  state.Set("displayFailure",
            settings_.displayFailure ? Json(AdErrorCodeName(*settings_.displayFailure)) : Json(nullptr));
  Json loads = Json::Array{};
  for (const FullScreenSlot& slot : slots_) {
    Json entry;
    entry.Set("format", AdFormatName(slot.format));
    entry.Set("adUnit", slot.adUnit);
    // The two flags are never set together: DoLoad does not start loading while an ad is held, and
    // Advance clears loading before it sets loaded.
    entry.Set("state", slot.loading ? "loading" : slot.loaded ? "loaded" : "empty");
    loads.Push(std::move(entry));
  }
  state.Set("fullScreen", std::move(loads));
  Json views = Json::Array{};
  for (const AdViewState& view : views_) {
    Json entry;
    entry.Set("format", AdFormatName(view.format));
    entry.Set("adUnit", view.adUnit);
    entry.Set("position", AdViewPositionName(view.position));
    entry.Set("visible", view.visible);
    entry.Set("filled", view.filled);
    entry.Set("loading", view.loading);
    entry.Set("background", Json::Array{view.background.r, view.background.g, view.background.b, view.background.a});
    views.Push(std::move(entry));
  }
  state.Set("views", std::move(views));
  if (showing_) {
    Json showing;
    showing.Set("format", AdFormatName(showing_->format));
    showing.Set("adUnit", showing_->adUnit);
    showing.Set("secondsLeft", showingSecondsLeft());
    state.Set("showing", std::move(showing));
  } else {
    // Written as null so that the key is present whether or not an ad is on screen.
    state.Set("showing", nullptr);
  }
  // Per full-screen format, what a tester needs to see at a glance.
  Json formats = Json::Object();
  for (AdFormat format : {AdFormat::interstitial, AdFormat::rewarded, AdFormat::rewardedInterstitial}) {
    Json entry;
    bool loaded = false, loading = false;
    for (const FullScreenSlot& slot : slots_) {
      if (slot.format != format) continue;
      // Merges all units of the format: one loaded unit is enough for true, and loaded and loading
      // can both be true through different units.
      loaded = loaded || slot.loaded;
      loading = loading || slot.loading;
    }
    entry.Set("loaded", loaded);
    entry.Set("loading", loading);
    entry.Set("showing", showing_ && showing_->format == format);
    const auto load = formatLoadFailures_.find(format);
    // Follows the order of DrawLoadOutcome, format before general setting, so the dump names the
    // code the next load would fail with. Failures that come from the fill rate do not appear
    // here.
    entry.Set("loadFailure", load != formatLoadFailures_.end() ? Json(AdErrorCodeName(load->second))
                             : settings_.loadFailure ? Json(AdErrorCodeName(*settings_.loadFailure))
                                                     : Json(nullptr));
    const std::optional<AdErrorCode> display = DisplayFailure(format);
    entry.Set("displayFailure", display ? Json(AdErrorCodeName(*display)) : Json(nullptr));
    formats.Set(AdFormatName(format), std::move(entry));
  }
  state.Set("formats", std::move(formats));
  const char* timing = "withClose";
  switch (rewardTiming_) {
    case RewardTiming::withClose: timing = "withClose"; break;
    case RewardTiming::afterHide: timing = "afterHide"; break;
    case RewardTiming::late: timing = "late"; break;
    case RewardTiming::afterReload: timing = "afterReload"; break;
  }
  state.Set("rewardTiming", timing);
  state.Set("heldRewards", static_cast<double>(heldRewards_.size()));
  state.Set("mediationDebuggerOpen", debuggerOpen_);
  state.Set("screensEnabled", screensEnabled());
  return state;
}

}  // namespace egg
