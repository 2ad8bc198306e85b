// The web build's preference backend: the whole store as one localStorage item holding the
// same text as the desktop's preferences file (see file_store.h), under the key
// "egg-boutique-preferences".
//
//   desc.preferences = std::make_shared<LocalStoragePreferenceStore>();   // EngineDesc
//
// Damaged text (anything ParsePreferencesText refuses) is kept under "<key>.bad" (or ".bad.1",
// ".bad.2", ... up to ".bad.999", never over older evidence), removed from the key, and the
// game starts from its defaults, with one warning. A storage that cannot be used at all (the
// browser refuses it, as some private windows do, or it throws on every access) makes the
// store keep the entries in memory for this visit, with one warning; the game plays on.
#pragma once

#include <string>

#include "platform/prefs/preferences.h"

namespace egg {

class LocalStoragePreferenceStore final : public PreferenceBackend {
 public:
  static constexpr const char* kDefaultKey = "egg-boutique-preferences";
  // Longest text the store reads back, bytes; longer counts as damaged (as for the file).
  static constexpr std::size_t kMaxBytes = 1024 * 1024;

  explicit LocalStoragePreferenceStore(std::string key = kDefaultKey);

  PreferenceEntries Load() override;
  bool Save(const PreferenceEntries& entries) override;

  const std::string& key() const { return key_; }
  // True once the storage failed and the entries are kept in memory only.
  bool inMemoryOnly() const { return inMemoryOnly_; }

 private:
  // Switches to memory for the rest of the visit, with the one warning.
  void FallBackToMemory(const std::string& what);

  std::string key_;
  bool inMemoryOnly_ = false;
  PreferenceEntries memory_;  // what was saved while in memory only
};

}  // namespace egg
