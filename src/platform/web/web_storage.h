// The page's localStorage for the web backends, with every access guarded: a browser may
// refuse the storage outright (some private windows, blocked site data) or throw on a write
// when it is full. Each call says whether it worked and, if not, why.
#pragma once

#include <string>

namespace egg::web {

enum class StorageRead { found, missing, failed };

// The item `key` into `value`. `problem` says why on failure.
StorageRead StorageGet(const std::string& key, std::string& value, std::string& problem);
// Stores `value` under `key`; false with `problem` when the browser refused.
bool StorageSet(const std::string& key, const std::string& value, std::string& problem);
// Removes `key` (no item is fine); false with `problem` when the browser refused.
bool StorageRemove(const std::string& key, std::string& problem);
// False only when the storage answered that `key` holds nothing: a storage that cannot be
// asked counts the name as taken, so nothing is ever written over it.
bool StorageMayHold(const std::string& key);

}  // namespace egg::web
