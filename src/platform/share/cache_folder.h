// The app's temporary cache folder: where files that are made to be handed on live (the
// shared screenshot). The system may empty it; nothing there is the player's data.
#pragma once

#include <string>

namespace egg {

// "$XDG_CACHE_HOME/egg-boutique" when XDG_CACHE_HOME is an absolute path, else
// "$HOME/.cache/egg-boutique"; with neither, "./egg-boutique/cache" in the working folder
// (`inWorkingFolder`, when given, says whether that fallback was taken). Trailing slashes of
// either variable are dropped. Creates nothing and logs nothing.
std::string CacheFolder(bool* inWorkingFolder = nullptr);

// The cache folder, created with its missing parents. On success `folder` is its path; when
// it cannot be made `problem` says which folder and why, worded to follow "cannot use the
// cache folder: ", and the answer is false.
bool MakeCacheFolder(std::string& folder, std::string& problem);

}  // namespace egg
