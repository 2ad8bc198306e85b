// The in-memory preference backend: a copy of the entries and a count of saves.
#include "platform/recording/memory_store.h"

#include "platform/core/log.h"

namespace egg {

PreferenceEntries MemoryPreferenceStore::Load() { return stored_; }

bool MemoryPreferenceStore::Save(const PreferenceEntries& entries) {
  if (failSaves_) {
    ++failedSaveCount_;
    Debug::LogWarning("prefs: the in-memory store was set to fail; entries not saved");
    return false;
  }
  stored_ = entries;
  ++saveCount_;
  return true;
}

}  // namespace egg
