// Where the game's data files (the level catalogue levels.json and the ad settings ads.json)
// are read from at run time. In this order:
//   1. the folder named by SetContentFolder (the app's --content DIR);
//   2. the folder named by the environment variable EGG_BOUTIQUE_CONTENT;
//   3. <the executable's folder>/content (the build tree keeps a copy beside each program);
//   4. <the executable's folder>/../share/egg-boutique (the installed layout).
// The first one named (1, 2) is used as it is; of 3 and 4 the first holding levels.json.
// The web build reads the copies embedded in the module at /content.
#pragma once

#include <string>
#include <vector>

namespace egg::content {

inline constexpr const char* kContentEnvironment = "EGG_BOUTIQUE_CONTENT";

// What the search is given: the folder asked for by name (option, then environment; "" for
// none) and the executable's folder ("" when unknown).
struct ContentSearch {
  std::string option;
  std::string environment;
  std::string executableFolder;
};

struct ContentFolder {
  std::string path;                   // the folder the files are read from
  bool found = false;                 // it holds levels.json
  std::vector<std::string> searched;  // the folders looked at, in order
};

// The folder `search` leads to; when none holds levels.json, `path` is the first searched.
ContentFolder FindContentFolder(const ContentSearch& search);

// This process's search: SetContentFolder's folder, the environment, the running executable.
ContentSearch ProcessContentSearch();
// The folder given with --content; "" returns to the search.
void SetContentFolder(std::string folder);

// `name` (for example "levels.json") in this process's content folder.
std::string ContentFilePath(const std::string& name);

// "" when the level catalogue and the ad settings of `search`'s folder can be read; otherwise
// the one message that names the missing file and says what to do.
std::string CheckContentFiles(const ContentSearch& search);

}  // namespace egg::content
