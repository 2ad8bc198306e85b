// localStorage through small JavaScript functions that catch what the browser throws.
#include "platform/web/web_storage.h"

#include <emscripten/emscripten.h>

#include <vector>

namespace egg::web {
namespace {

// Reads the item into Module.eggStorageText. Returns its length in UTF-8 bytes, -1 when
// there is no item, -2 when the storage threw (the message kept in Module.eggStorageError).
EM_JS(int, egg_web_storage_get, (const char* key), {
  try {
    var text = window.localStorage.getItem(UTF8ToString(key));
    if (text === null) return -1;
    Module.eggStorageText = text;
    return lengthBytesUTF8(text);
  } catch (e) {
    Module.eggStorageError = String(e && e.message || e);
    return -2;
  }
});

// Copies Module.eggStorageText into `out` (capacity bytes, with the terminating zero).
EM_JS(void, egg_web_storage_take, (char* out, int capacity), {
  stringToUTF8(Module.eggStorageText || "", out, capacity);
  Module.eggStorageText = undefined;
});

EM_JS(int, egg_web_storage_set, (const char* key, const char* value), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 1;
  } catch (e) {
    Module.eggStorageError = String(e && e.message || e);
    return 0;
  }
});

EM_JS(int, egg_web_storage_remove, (const char* key), {
  try {
    window.localStorage.removeItem(UTF8ToString(key));
    return 1;
  } catch (e) {
    Module.eggStorageError = String(e && e.message || e);
    return 0;
  }
});

// The message of the last failure, length in UTF-8 bytes, kept in Module.eggStorageText.
EM_JS(int, egg_web_storage_error, (), {
  Module.eggStorageText = Module.eggStorageError || 'unknown error';
  return lengthBytesUTF8(Module.eggStorageText);
});

std::string TakeText(int length) {
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  egg_web_storage_take(buffer.data(), static_cast<int>(buffer.size()));
  return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string LastError() { return TakeText(egg_web_storage_error()); }

}  // namespace

StorageRead StorageGet(const std::string& key, std::string& value, std::string& problem) {
  const int length = egg_web_storage_get(key.c_str());
  if (length == -1) return StorageRead::missing;
  if (length < 0) {
    problem = LastError();
    return StorageRead::failed;
  }
  value = TakeText(length);
  return StorageRead::found;
}

bool StorageSet(const std::string& key, const std::string& value, std::string& problem) {
  if (egg_web_storage_set(key.c_str(), value.c_str())) return true;
  problem = LastError();
  return false;
}

bool StorageRemove(const std::string& key, std::string& problem) {
  if (egg_web_storage_remove(key.c_str())) return true;
  problem = LastError();
  return false;
}

bool StorageMayHold(const std::string& key) {
  const int length = egg_web_storage_get(key.c_str());
  if (length >= 0) egg_web_storage_take(nullptr, 0);
  return length != -1;
}

}  // namespace egg::web
