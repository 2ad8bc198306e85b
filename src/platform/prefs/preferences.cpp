// PlayerPrefs: one in-memory copy of the entries in front of the installed backend.
#include "platform/prefs/preferences.h"

#include <cstdio>

#include "platform/core/log.h"
#include "platform/recording/memory_store.h"

namespace egg {
namespace {

// Keeps named integers in a map held by the current engine's PreferenceSystem and moves them to
// and from a backend. The map is loaded once, when the system is built; after that, reads and
// edits touch only the map, and an edit marks it unsaved when it really changes something. Saving
// hands the whole map to the backend and clears the mark on success.
bool IsKeyCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

PreferenceSystem& State() { return Engine::Current().System<PreferenceSystem>(); }

}  // namespace

bool IsValidPreferenceKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxPreferenceKeyLength) return false;
  for (char c : key) {
    if (!IsKeyCharacter(c)) return false;
  }
  return true;
}

std::string QuotedPreferenceKey(std::string_view key) { return QuotedText(key); }

PreferenceSystem::PreferenceSystem()
    : backend_(Engine::Current().desc().preferences), saveAtEnd_(Engine::Current().desc().savePreferencesAtEnd) {
  // The fallback must be in place before Load, which goes through backend_ without a null check.
  if (!backend_) backend_ = std::make_shared<MemoryPreferenceStore>();
  entries = backend_->Load();
}

PreferenceSystem::~PreferenceSystem() {
  // Only changes not yet saved are written, so a run that changed nothing leaves the store alone.
  if (saveAtEnd_ && unsaved) backend_->Save(entries);
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  const PreferenceEntries& entries = State().entries;
  const auto found = entries.find(key);
  return found != entries.end() ? found->second : defaultValue;
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
  if (!IsValidPreferenceKey(key)) {
    Debug::LogWarning("prefs: SetInt refused key " + QuotedPreferenceKey(key) +
                      ": keys are 1-" + std::to_string(kMaxPreferenceKeyLength) +
                      " characters from A-Z a-z 0-9 _ . -");
    return;
  }
  PreferenceSystem& state = State();
  const auto found = state.entries.find(key);
  // A new key counts as a change even when its value equals GetInt's default: setting a missing
  // "coins" to 0 marks the entries unsaved, and setting it to 0 again returns early.
  if (found == state.entries.end()) {
    state.entries.emplace(std::string(key), value);
  } else if (found->second != value) {
    found->second = value;
  } else {
    return;
  }
  state.unsaved = true;
}

bool PlayerPrefs::HasKey(std::string_view key) {
  const PreferenceEntries& entries = State().entries;
  return entries.find(key) != entries.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  PreferenceSystem& state = State();
  const auto found = state.entries.find(key);
  // Deleting a key that is not there must not mark the entries unsaved.
  if (found == state.entries.end()) return;
  state.entries.erase(found);
  state.unsaved = true;
}

void PlayerPrefs::DeleteAll() {
  PreferenceSystem& state = State();
  if (state.entries.empty()) return;
  state.entries.clear();
  state.unsaved = true;
}

void PlayerPrefs::Save() {
  PreferenceSystem& state = State();
  // The backend is not called on this path, and unsaved is left as it was, so the entries can
  // still be stored later.
  if (state.savesFail) {
    if (!state.reportedForcedFailure) {
      Debug::LogWarning("prefs: could not save " + state.backend().Describe() +
                        ": saves are set to fail (test switch); the stored copy is unchanged");
      state.reportedForcedFailure = true;
    }
    state.lastSaveFailed = true;
    return;
  }
  // Reset only by a save made with the switch off. Turning the switch off and on again with no
  // save between does not bring the warning back.
  state.reportedForcedFailure = false;
  state.lastSaveFailed = !state.backend().Save(state.entries);
  if (!state.lastSaveFailed) state.unsaved = false;
}

bool PlayerPrefs::LastSaveFailed() { return State().lastSaveFailed; }

void PlayerPrefs::SetSavesFail(bool fail) { State().savesFail = fail; }

bool PlayerPrefs::SavesFail() { return State().savesFail; }

bool PlayerPrefs::HasUnsavedChanges() { return State().unsaved; }

const PreferenceEntries& PlayerPrefs::Entries() { return State().entries; }

PreferenceBackend& PlayerPrefs::Backend() { return State().backend(); }

}  // namespace egg
