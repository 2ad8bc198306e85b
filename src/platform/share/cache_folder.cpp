// The cache folder by the XDG rules, and making it on first use.
#include "platform/share/cache_folder.h"

#include <cstdlib>
#include <cstring>

#include "platform/core/data_folder.h"

namespace egg {
namespace {

void DropTrailingSlashes(std::string& path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path == "/") path.clear();
}

}  // namespace

std::string CacheFolder(bool* inWorkingFolder) {
  if (inWorkingFolder != nullptr) *inWorkingFolder = false;
  std::string base;
  const char* cacheHome = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_CACHE_HOME is invalid by the XDG rules and must be ignored.
  if (cacheHome != nullptr && cacheHome[0] == '/') {
    base = cacheHome;
  } else if (home != nullptr && home[0] != '\0') {
    base = home;
    DropTrailingSlashes(base);
    base += "/.cache";
  } else {
    if (inWorkingFolder != nullptr) *inWorkingFolder = true;
    return "./egg-boutique/cache";
  }
  DropTrailingSlashes(base);
  return base + "/egg-boutique";
}

bool MakeCacheFolder(std::string& folder, std::string& problem) {
  folder = CacheFolder();
  FolderProblem failure;
  if (MakeFolders(folder, failure)) return true;
  if (failure.error != 0) {
    problem = "cannot create folder \"" + failure.folder + "\" (" + std::strerror(failure.error) + ")";
  } else {
    problem = "\"" + failure.folder + "\" is not a usable folder";
  }
  return false;
}

}  // namespace egg
