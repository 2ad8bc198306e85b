// The preference store: named integers that outlive the process (level reached, coins,
// sound settings). The game talks to PlayerPrefs; where the numbers live is up to the
// PreferenceBackend of the engine's description (EngineDesc::preferences: a file on the
// desktop, localStorage on the web, memory in tests and by default).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/engine.h"

namespace egg {

// Every stored entry, ordered by key. The comparator is transparent so lookups take a
// std::string_view without building a std::string.
using PreferenceEntries = std::map<std::string, int, std::less<>>;

// Longest key that is accepted, in bytes.
inline constexpr std::size_t kMaxPreferenceKeyLength = 128;

// A key is 1 to kMaxPreferenceKeyLength characters from A-Z a-z 0-9 _ . -
// Anything else could break a line-based file or a storage key on the web, so it is
// refused everywhere rather than written in a form that cannot be read back.
bool IsValidPreferenceKey(std::string_view key);

// The key in double quotes with anything unprintable shown as \xNN, for log lines.
std::string QuotedPreferenceKey(std::string_view key);

// Where entries are kept between runs. Backends report their own problems through
// Debug::LogWarning; the facade only sees the outcome.
class PreferenceBackend {
 public:
  virtual ~PreferenceBackend() = default;
  // Every stored entry. A store that is missing yields no entries; a store that cannot be
  // read logs why and also yields none, so the game falls back to its defaults.
  virtual PreferenceEntries Load() = 0;
  // Replaces the stored entries with `entries`. Returns false (after logging) when the
  // entries could not be stored; what was stored before must then be left as it was.
  virtual bool Save(const PreferenceEntries& entries) = 0;
  // Where the entries go, for log lines: a quoted file name, "the browser's storage", ...
  virtual std::string Describe() const { return "the preference store"; }
};

// The current engine's entries: an in-memory copy of its store, loaded when first asked
// for. With EngineDesc::savePreferencesAtEnd, whatever is unsaved when the engine ends is
// written to the store then.
class PreferenceSystem final : public EngineSystem {
 public:
  PreferenceSystem();
  ~PreferenceSystem() override;
  PreferenceSystem(const PreferenceSystem&) = delete;
  PreferenceSystem& operator=(const PreferenceSystem&) = delete;

  PreferenceBackend& backend() { return *backend_; }
  PreferenceEntries entries;
  bool unsaved = false;  // something changed since the last successful save or the load
  bool savesFail = false;              // the test switch (PlayerPrefs::SetSavesFail)
  bool reportedForcedFailure = false;  // its warning was logged for the current run of failures
  bool lastSaveFailed = false;         // the last Save() did not reach the store

 private:
  std::shared_ptr<PreferenceBackend> backend_;
  bool saveAtEnd_ = false;
};

// The facade the game calls. Reads and writes go to the current engine's in-memory copy;
// only Save() reaches the backend, so the game calls Save() after progress.
class PlayerPrefs {
 public:
  // The stored value of `key`, or `defaultValue` when there is none.
  static int GetInt(std::string_view key, int defaultValue = 0);
  // Stores `value` under `key`. An invalid key (see IsValidPreferenceKey) is refused with
  // a warning and nothing changes.
  static void SetInt(std::string_view key, int value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes every entry to the backend. On failure the backend has logged a warning, the
  // entries stay in memory and HasUnsavedChanges() stays true, so a later Save() retries.
  static void Save();
  // True when something changed since the last successful Save() or the load.
  static bool HasUnsavedChanges();
  // True when the last Save() did not reach the store (and nothing has been saved since).
  static bool LastSaveFailed();

  // A test switch (the headless runner's prefs-fail / prefs-ok), per engine: while on, every
  // Save() fails as if the store refused it. The first failure logs one warning; the entries
  // stay in memory and unsaved, and the first save after the switch is off stores them.
  static void SetSavesFail(bool fail);
  static bool SavesFail();

  // Every current entry, saved or not, for the headless runner's dumps and for tests.
  static const PreferenceEntries& Entries();
  // The current engine's store (an in-memory one when its description named none).
  static PreferenceBackend& Backend();
};

}  // namespace egg
