// PlayerPrefs: one in-memory copy of the entries in front of the installed backend.
#include "platform/prefs/preferences.h"

#include <cstdio>

#include "platform/core/log.h"
#include "platform/recording/memory_store.h"

namespace egg {
namespace {

bool IsKeyCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

struct PrefsState {
  std::unique_ptr<PreferenceBackend> backend;
  PreferenceEntries entries;
  bool unsaved = false;
};

// Built on first use, so the game may read preferences before anything is installed
// and no static initialisation order matters.
PrefsState& State() {
  static PrefsState state;
  if (state.backend == nullptr) state.backend = std::make_unique<MemoryPreferenceStore>();
  return state;
}

}  // namespace

bool IsValidPreferenceKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxPreferenceKeyLength) return false;
  for (char c : key) {
    if (!IsKeyCharacter(c)) return false;
  }
  return true;
}

std::string QuotedPreferenceKey(std::string_view key) {
  std::string quoted = "\"";
  for (char c : key) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

void PlayerPrefs::Install(std::unique_ptr<PreferenceBackend> backend) {
  PrefsState& state = State();
  state.backend = backend != nullptr ? std::move(backend) : std::make_unique<MemoryPreferenceStore>();
  state.entries = state.backend->Load();
  state.unsaved = false;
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
  PrefsState& state = State();
  const auto found = state.entries.find(key);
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
  PrefsState& state = State();
  const auto found = state.entries.find(key);
  if (found == state.entries.end()) return;
  state.entries.erase(found);
  state.unsaved = true;
}

void PlayerPrefs::DeleteAll() {
  PrefsState& state = State();
  if (state.entries.empty()) return;
  state.entries.clear();
  state.unsaved = true;
}

void PlayerPrefs::Save() {
  PrefsState& state = State();
  if (state.backend->Save(state.entries)) state.unsaved = false;
}

bool PlayerPrefs::HasUnsavedChanges() { return State().unsaved; }

const PreferenceEntries& PlayerPrefs::Entries() { return State().entries; }

PreferenceBackend& PlayerPrefs::Backend() { return *State().backend; }

}  // namespace egg
