// Preferences in localStorage, in the desktop file's format, with the file's damage rule.
#include "platform/web/local_storage_store.h"

#include <utility>

#include "platform/core/log.h"
#include "platform/desktop/file_store.h"
#include "platform/web/web_storage.h"

namespace egg {
namespace {

constexpr int kMaxBadCopies = 1000;

std::string Quoted(const std::string& text) { return QuotedPreferenceKey(text); }

}  // namespace

LocalStoragePreferenceStore::LocalStoragePreferenceStore(std::string key) : key_(std::move(key)) {}

void LocalStoragePreferenceStore::FallBackToMemory(const std::string& what) {
  if (inMemoryOnly_) return;
  inMemoryOnly_ = true;
  Debug::LogWarning("prefs: the browser's storage cannot be used (" + what +
                    "); progress and settings are kept only until the page is closed");
}

PreferenceEntries LocalStoragePreferenceStore::Load() {
  if (inMemoryOnly_) return memory_;
  std::string text;
  std::string problem;
  switch (web::StorageGet(key_, text, problem)) {
    case web::StorageRead::missing:
      return {};
    case web::StorageRead::failed:
      FallBackToMemory(problem);
      return {};
    case web::StorageRead::found:
      break;
  }

  PreferenceEntries entries;
  problem = text.size() > kMaxBytes ? "is larger than " + std::to_string(kMaxBytes) + " bytes"
                                    : ParsePreferencesText(text, entries);
  if (problem.empty()) return entries;

  // Damaged: the text is kept as evidence under the first free ".bad" name, and the key is
  // cleared so the next save starts a clean store.
  std::string warning = "prefs: stored preferences " + Quoted(key_) + " " + problem + "; using defaults";
  std::string keptAs;
  for (int copy = 0; copy < kMaxBadCopies && keptAs.empty(); ++copy) {
    std::string name = key_ + ".bad";
    if (copy > 0) name += "." + std::to_string(copy);
    if (web::StorageMayHold(name)) continue;
    std::string failure;
    if (!web::StorageSet(name, text, failure)) {
      warning += "; the damaged text could not be kept as " + Quoted(name) + " (" + failure + ")";
      break;
    }
    keptAs = name;
  }
  if (!keptAs.empty()) {
    std::string failure;
    web::StorageRemove(key_, failure);
    warning += ", damaged text kept as " + Quoted(keptAs);
  } else if (warning.find("could not be kept") == std::string::npos) {
    warning += "; every name from .bad to .bad." + std::to_string(kMaxBadCopies - 1) +
               " is taken, so it stays in place";
  }
  Debug::LogWarning(warning);
  return {};
}

bool LocalStoragePreferenceStore::Save(const PreferenceEntries& entries) {
  if (inMemoryOnly_) {
    memory_ = entries;
    return true;
  }
  const std::string text = FormatPreferencesText(entries, key_);
  std::string problem;
  if (web::StorageSet(key_, text, problem)) return true;
  // A refused write leaves the stored text as it was; the entries live on in memory.
  FallBackToMemory(problem);
  memory_ = entries;
  return true;
}

}  // namespace egg
