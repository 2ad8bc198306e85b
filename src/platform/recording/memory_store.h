// The in-memory preference backend: the default when nothing else is installed, and the
// one tests use, since it can be pre-filled and remembers every save it was asked for.
#pragma once

#include <utility>

#include "platform/prefs/preferences.h"

namespace egg {

class MemoryPreferenceStore final : public PreferenceBackend {
 public:
  MemoryPreferenceStore() = default;
  // Starts with `stored` as if an earlier run had saved it.
  explicit MemoryPreferenceStore(PreferenceEntries stored) : stored_(std::move(stored)) {}

  PreferenceEntries Load() override;
  // Keeps a copy of `entries` and counts the call; fails (with a warning, keeping the
  // previous copy) while failSaves is set.
  bool Save(const PreferenceEntries& entries) override;

  // What the last successful Save() stored (or the pre-filled entries before any save).
  const PreferenceEntries& stored() const { return stored_; }
  // Successful saves so far.
  int saveCount() const { return saveCount_; }
  // Saves attempted while failSaves was set.
  int failedSaveCount() const { return failedSaveCount_; }
  // Makes later saves fail, to exercise the caller's error path.
  void SetFailSaves(bool fail) { failSaves_ = fail; }

 private:
  PreferenceEntries stored_;
  int saveCount_ = 0;
  int failedSaveCount_ = 0;
  bool failSaves_ = false;
};

}  // namespace egg
