// Where the game keeps what outlives the process on desktop (preferences, the analytics
// log), and the mkdir -p and whole-buffer, flushed writes its writers share, so every file of
// the game lands in one folder the same way.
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

// Why WriteFileDurably failed: the step ("create", "write", "flush" or "close") and its errno.
struct FileProblem {
  const char* step = "";
  int error = 0;
};

// Creates or empties the file `path` (mode 0644), writes all of `bytes` and flushes them to
// the disk: the first half of every write-temp-then-rename save. A file system that cannot
// flush at all (the browser's in-memory one says EINVAL or ENOSYS) loses nothing by it and is
// not a failure. False with `problem` filled when a step fails; the file may then be partial.
bool WriteFileDurably(const std::string& path, std::string_view bytes, FileProblem& problem);

}  // namespace egg
