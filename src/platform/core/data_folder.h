// Where the game keeps what outlives the process on desktop (preferences, the analytics
// log), and the mkdir -p and whole-buffer write its writers share, so every file of the game
// lands in one folder.
#pragma once

#include <string>
#include <string_view>

namespace egg {

// "$XDG_DATA_HOME/egg-boutique" when XDG_DATA_HOME is an absolute path, else
// "$HOME/.local/share/egg-boutique"; with neither, "./egg-boutique" in the working folder.
// Trailing slashes of either variable are dropped. Logs nothing: when `inWorkingFolder` is
// given it is set to whether the working-folder fallback was taken, so each caller can
// say so in its own words.
std::string DataFolder(bool* inWorkingFolder = nullptr);

// Why MakeFolders failed: the folder it could not create and the errno of mkdir, or
// error 0 when every mkdir went through but `folder` is still not a folder (a file or a
// dangling link in the way).
struct FolderProblem {
  std::string folder;
  int error = 0;
};

// Creates `folder` and its missing parents (like mkdir -p, mode 0755). Folders that exist
// are left alone. Returns false with `problem` filled when `folder` is not usable after.
bool MakeFolders(const std::string& folder, FolderProblem& problem);

// Writes all of `bytes` to the open file `fd`, retrying short and interrupted writes. False
// (with errno set by write) when a write fails.
bool WriteAllBytes(int fd, std::string_view bytes);

}  // namespace egg
