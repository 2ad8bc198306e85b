// The scripted SDK: a journal of calls with the handler counts at each, per-unit readiness,
// and the outcome helpers that queue callbacks the way a network would.
#include "platform/recording/scripted_ad_sdk.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/core/log.h"

namespace egg {
namespace {

// Plays the part of an ad network under a script's control. Calls from the game are written to a
// journal and update per-unit flags, the list of pending loads and the last unit used for each
// format. The outcome helpers then pick their target from that state, by pending load or by last
// unit, and queue the matching callbacks. Nothing answers by itself: a load stays pending until
// the script completes or fails it.
size_t Index(AdFormat format) { return static_cast<size_t>(format); }

// %g drops trailing zeros, so a colour of 1, 0.5, 0, 1 reads "1 0.5 0 1" in the journal.
std::string ColorText(Color c) {
  char text[96];
  std::snprintf(text, sizeof text, "%g %g %g %g", static_cast<double>(c.r), static_cast<double>(c.g),
                static_cast<double>(c.b), static_cast<double>(c.a));
  return text;
}

}  // namespace

// --- The journal ---

void ScriptedAdSdk::Record(std::string text, size_t handlers) const { calls_.push_back({std::move(text), handlers}); }

// Builds the text that Count, IndexOf and Find compare in full: the format's name, a dot, the
// operation and the arguments in brackets, as in ".Load(unit1)" after the name. The count of the
// format's listeners is taken at the call, so a test can tell whether handlers were attached by
// then.
void ScriptedAdSdk::Record(AdFormat format, const std::string& operation, std::string_view arguments) const {
  Record(std::string(AdFormatName(format)) + "." + operation + "(" + std::string(arguments) + ")",
         Callbacks(format).listenerCount());
}

std::vector<std::string> ScriptedAdSdk::CallTexts() const {
  std::vector<std::string> out;
  out.reserve(calls_.size());
  for (const Call& call : calls_) out.push_back(call.text);
  return out;
}

std::vector<std::string> ScriptedAdSdk::CallsStartingWith(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const Call& call : calls_) {
    // Starting the backward search at position 0 allows a match only there, so this is a prefix
    // test that does not scan the rest of the text.
    if (call.text.rfind(prefix, 0) == 0) out.push_back(call.text);
  }
  return out;
}

int ScriptedAdSdk::Count(std::string_view text) const {
  int count = 0;
  for (const Call& call : calls_) count += call.text == text ? 1 : 0;
  return count;
}

int ScriptedAdSdk::IndexOf(std::string_view text) const {
  for (size_t i = 0; i < calls_.size(); ++i) {
    if (calls_[i].text == text) return static_cast<int>(i);
  }
  return -1;
}

// Gives the first match, as IndexOf does. The pointer leads to the journal's own entry, not to a
// copy.
const ScriptedAdSdk::Call* ScriptedAdSdk::Find(std::string_view text) const {
  const int index = IndexOf(text);
  return index < 0 ? nullptr : &calls_[static_cast<size_t>(index)];
}

// --- Calls from the game ---

void ScriptedAdSdk::DoSetSdkKey(std::string_view key) {
  sdkKey_ = std::string(key);
  // The journal notes that a key was set but not the key itself, which is kept in sdkKey_.
  Record("SetSdkKey", onSdkInitialized.listenerCount());
}

void ScriptedAdSdk::DoInitialize() { Record("InitializeSdk", onSdkInitialized.listenerCount()); }

void ScriptedAdSdk::DoShowMediationDebugger() {
  ++debuggerShows_;
  Record("ShowMediationDebugger", onSdkInitialized.listenerCount());
}

// Loading does not make the unit ready. The request waits in pendingLoads_ until CompleteLoad or
// FailLoad takes it, and two loads of one unit wait as two requests.
void ScriptedAdSdk::DoLoad(AdFormat format, std::string_view adUnit) {
  Record(format, "Load", adUnit);
  pendingLoads_.push_back({format, std::string(adUnit)});
}

// The question itself is journalled, so polling adds an entry each time. FindUnit is used because
// asking must not create a unit; an unknown one is simply not ready.
bool ScriptedAdSdk::DoIsReady(AdFormat format, std::string_view adUnit) const {
  Record(format, "IsReady", adUnit);
  const Unit* unit = FindUnit(format, adUnit);
  return unit != nullptr && unit->ready;
}

void ScriptedAdSdk::DoShow(AdFormat format, std::string_view adUnit) {
  Record(format, "Show", adUnit);
  UnitOf(format, adUnit).ready = false;  // a shown ad is used up
  // Display, Hide, GrantReward and the other helpers that go through Current report on this unit,
  // so a later show or create in the same format redirects them.
  lastUnit_[Index(format)] = std::string(adUnit);
}

void ScriptedAdSdk::DoCreateView(AdFormat format, std::string_view adUnit, AdViewPosition position) {
  Record(format, "Create", std::string(adUnit) + ", " + AdViewPositionName(position));
  UnitOf(format, adUnit).created = true;
  lastUnit_[Index(format)] = std::string(adUnit);
}

void ScriptedAdSdk::DoSetViewBackgroundColor(AdFormat format, std::string_view adUnit, Color color) {
  Record(format, "SetBackgroundColor", std::string(adUnit) + ", " + ColorText(color));
  UnitOf(format, adUnit).background = color;
}

// Leaves lastUnit_ alone: for views, outcomes follow the unit last created, not the one last made
// visible.
void ScriptedAdSdk::DoShowView(AdFormat format, std::string_view adUnit) {
  Record(format, "Show", adUnit);
  UnitOf(format, adUnit).visible = true;
}

void ScriptedAdSdk::DoHideView(AdFormat format, std::string_view adUnit) {
  Record(format, "Hide", adUnit);
  UnitOf(format, adUnit).visible = false;
}

// --- Units ---

ScriptedAdSdk::Unit& ScriptedAdSdk::UnitOf(AdFormat format, std::string_view adUnit) {
  // A unit is identified by format and name together, so one name used in two formats gives two
  // units. The first mention adds it. Callers use the returned reference at once, as a later call
  // may add to units_.
  for (Unit& unit : units_) {
    if (unit.format == format && unit.adUnit == adUnit) return unit;
  }
  Unit fresh;
  fresh.format = format;
  fresh.adUnit = std::string(adUnit);
  units_.push_back(std::move(fresh));
  return units_.back();
}

const ScriptedAdSdk::Unit* ScriptedAdSdk::FindUnit(AdFormat format, std::string_view adUnit) const {
  for (const Unit& unit : units_) {
    if (unit.format == format && unit.adUnit == adUnit) return &unit;
  }
  return nullptr;
}

bool ScriptedAdSdk::IsViewCreated(AdFormat format, std::string_view adUnit) const {
  const Unit* unit = FindUnit(format, adUnit);
  return unit != nullptr && unit->created;
}

bool ScriptedAdSdk::IsViewVisible(AdFormat format, std::string_view adUnit) const {
  const Unit* unit = FindUnit(format, adUnit);
  return unit != nullptr && unit->visible;
}

std::optional<Color> ScriptedAdSdk::ViewBackground(AdFormat format, std::string_view adUnit) const {
  const Unit* unit = FindUnit(format, adUnit);
  // An unknown unit gives no colour, and asking does not add it.
  return unit != nullptr ? unit->background : std::nullopt;
}

void ScriptedAdSdk::SetReady(AdFormat format, std::string_view adUnit, bool ready) {
  UnitOf(format, adUnit).ready = ready;
}

// Finds the unit an outcome applies to. With nothing shown or created in the format it warns,
// naming the helper in `outcome`, and returns null, which the callers turn into false.
const std::string* ScriptedAdSdk::Current(AdFormat format, const char* outcome) const {
  const std::optional<std::string>& unit = lastUnit_[Index(format)];
  if (!unit) {
    Debug::LogWarning(std::string("ScriptedAdSdk: ") + outcome + " for " + AdFormatName(format) +
                      ", which was never shown or created");
    return nullptr;
  }
  return &*unit;
}

// --- Outcomes ---

void ScriptedAdSdk::CompleteInitialization(SdkConfiguration configuration) { QueueInitialized(std::move(configuration)); }

bool ScriptedAdSdk::HasPendingLoad(AdFormat format) const {
  for (const PendingLoad& load : pendingLoads_) {
    if (load.format == format) return true;
  }
  return false;
}

// Settles the oldest pending load of the format, since DoLoad appends at the end. With loads A1,
// B1, A2 waiting, completing format A takes A1 and leaves B1, A2.
bool ScriptedAdSdk::CompleteLoad(AdFormat format) {
  for (auto it = pendingLoads_.begin(); it != pendingLoads_.end(); ++it) {
    if (it->format != format) continue;
    // Copied first, because erase destroys the entry that holds the name.
    const std::string unit = it->adUnit;
    pendingLoads_.erase(it);
    // Set before the callback is queued, so a handler of loaded that asks finds the unit ready.
    UnitOf(format, unit).ready = true;
    Queue(format, AdCallback::loaded, unit);
    return true;
  }
  Debug::LogWarning(std::string("ScriptedAdSdk: CompleteLoad with no pending ") + AdFormatName(format) + " load");
  return false;
}

// Takes the oldest load of the format, like CompleteLoad, but leaves the ready flag as it was: a
// unit that was ready before stays ready.
bool ScriptedAdSdk::FailLoad(AdFormat format, AdErrorCode code, std::string message) {
  for (auto it = pendingLoads_.begin(); it != pendingLoads_.end(); ++it) {
    if (it->format != format) continue;
    const std::string unit = it->adUnit;
    pendingLoads_.erase(it);
    Queue(format, AdCallback::loadFailed, unit, {code, std::move(message)});
    return true;
  }
  Debug::LogWarning(std::string("ScriptedAdSdk: FailLoad with no pending ") + AdFormatName(format) + " load");
  return false;
}

bool ScriptedAdSdk::Display(AdFormat format) {
  const std::string* unit = Current(format, "Display");
  if (unit == nullptr) return false;
  // The order matters to listeners: displayed is queued ahead of its revenue. The empty arguments
  // stand in for the error and the reward, which this callback does not use.
  Queue(format, AdCallback::displayed, *unit);
  Queue(format, AdCallback::revenuePaid, *unit, {}, {}, 0.01);
  return true;
}

bool ScriptedAdSdk::GrantReward(AdFormat format, AdReward reward) {
  const std::string* unit = Current(format, "GrantReward");
  if (unit == nullptr) return false;
  // Granting is separate from Hide, so the script chooses whether the reward comes before the
  // close, after it or not at all.
  Queue(format, AdCallback::rewardReceived, *unit, {}, std::move(reward));
  return true;
}

bool ScriptedAdSdk::Click(AdFormat format) {
  const std::string* unit = Current(format, "Click");
  if (unit == nullptr) return false;
  Queue(format, AdCallback::clicked, *unit);
  return true;
}

bool ScriptedAdSdk::Hide(AdFormat format) {
  const std::string* unit = Current(format, "Hide");
  if (unit == nullptr) return false;
  // Only queues the callback; the visible flag belongs to DoShowView and DoHideView.
  Queue(format, AdCallback::hidden, *unit);
  return true;
}

bool ScriptedAdSdk::FailDisplay(AdFormat format, AdErrorCode code, std::string message) {
  const std::string* unit = Current(format, "FailDisplay");
  if (unit == nullptr) return false;
  Queue(format, AdCallback::displayFailed, *unit, {code, std::move(message)});
  return true;
}

// For views, whose creation adds no pending load. It therefore aims at the last unit instead of
// pendingLoads_, and it does not set ready.
bool ScriptedAdSdk::CompleteViewLoad(AdFormat format) {
  const std::string* unit = Current(format, "CompleteViewLoad");
  if (unit == nullptr) return false;
  Queue(format, AdCallback::loaded, *unit);
  return true;
}

bool ScriptedAdSdk::FailViewLoad(AdFormat format, AdErrorCode code) {
  const std::string* unit = Current(format, "FailViewLoad");
  if (unit == nullptr) return false;
  Queue(format, AdCallback::loadFailed, *unit, {code, {}});
  return true;
}

bool ScriptedAdSdk::PayRevenue(AdFormat format) {
  const std::string* unit = Current(format, "PayRevenue");
  if (unit == nullptr) return false;
  // Adds a payment to the one Display queues, so Display followed by this call gives two
  // revenuePaid callbacks.
  Queue(format, AdCallback::revenuePaid, *unit, {}, {}, 0.01);
  return true;
}

// Queues any callback for any unit name without consulting or changing units, pending loads or the
// last unit, so a script can send events out of their usual order.
void ScriptedAdSdk::Raise(AdFormat format, AdCallback callback, std::string_view adUnit, AdErrorCode code) {
  Queue(format, callback, adUnit, {code, {}});
}

Json ScriptedAdSdk::StateJson() const {
  // Starts from the base class's state and adds the sizes of the two lists, not their contents.
  Json state = AdSdk::StateJson();
  state.Set("calls", calls_.size());
  state.Set("pendingLoads", pendingLoads_.size());
  return state;
}

}  // namespace egg
