// The layer rule, read off the sources: every #include of src/, content/ and app/ is checked
// against the layers (app -> content -> game -> engine; the device backends are the engine's
// and only the apps and the engine's own backends reach them). The build enforces the same
// with one include root per layer (cmake/EggLayers.cmake); this test names the file and line.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace egg {
namespace {

namespace fs = std::filesystem;

// Walks a source tree, reads its include lines as plain text and collects a message for each one
// that breaks a layer or folder rule. ForbiddenIncludes sorts the including file and the included
// name into layers, looks the pair up in kForbidden and, when both ends are in the game, also asks
// GameOrderProblem. The first test runs this scan on the project itself and expects an empty list.
// The planted tests run the same scan on a small temporary tree holding one file, which shows that
// it reports what it should and stays quiet otherwise.
enum class Layer { none, engine, backend, game, content, app };

// First-level folders under platform/ that count as device backends. Any other folder there counts
// as engine, so a new backend has to be added here to be held to the backend rules.
const char* const kBackends[] = {"gl", "glfw", "openal", "web", "desktop"};

// rfind with start position 0 can match only at the very beginning, so this is a prefix test that
// does not search the rest of the text.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The engine's folder `rest` starts with ("scene/engine.h" -> "scene"), and whether it is a backend.
bool IsBackendFolder(const std::string& rest) {
  // Without a slash, find gives npos and substr returns the whole text, so a file lying directly
  // in platform/ is compared by its file name and comes out as engine.
  const std::string folder = rest.substr(0, rest.find('/'));
  // Each comparison is between a C string and a std::string, so it goes by content and not by
  // pointer.
  return std::find(std::begin(kBackends), std::end(kBackends), folder) != std::end(kBackends);
}

// The layer of a source file, by its path from the project's root.
Layer LayerOfFile(const std::string& path) {
  // 13 is the length of "src/platform/": "src/platform/gl/gl_renderer.cpp" leaves
  // "gl/gl_renderer.cpp", whose folder gl makes it a backend, while "scene/engine.cpp" gives
  // engine.
  if (StartsWith(path, "src/platform/")) return IsBackendFolder(path.substr(13)) ? Layer::backend : Layer::engine;
  if (StartsWith(path, "src/game/")) return Layer::game;
  if (StartsWith(path, "content/")) return Layer::content;
  if (StartsWith(path, "app/")) return Layer::app;
  // No rule mentions none, so files and includes that end up here pass unchecked.
  return Layer::none;
}

// The layer an include reaches: ours by their roots, and the devices' own headers.
Layer LayerOfInclude(const std::string& name, bool angled) {
  if (angled) {
    // "emscripten" has no slash so that it matches both a header of that name and headers in a
    // folder of that name. Other angled names, such as <string>, belong to no layer.
    for (const char* device : {"GLFW/", "GLES2/", "GLES3/", "EGL/", "AL/", "emscripten"}) {
      if (StartsWith(name, device)) return Layer::backend;
    }
    return Layer::none;
  }
  // Quoted project includes are written from the layer's root, without "src/", so 9 characters are
  // dropped here where LayerOfFile drops 13.
  if (StartsWith(name, "platform/")) return IsBackendFolder(name.substr(9)) ? Layer::backend : Layer::engine;
  if (StartsWith(name, "game/")) return Layer::game;
  if (StartsWith(name, "content/")) return Layer::content;
  if (StartsWith(name, "app/")) return Layer::app;
  return Layer::none;
}

// A rule applies when both ends match exactly; why then becomes the tail of the reported message.
struct Rule {
  Layer from, to;
  const char* why;
};

// A pair that is not listed is allowed, which is why no row starts at app. Each pair occurs once
// and game to game is absent, so one include yields at most one message; the planted test counts
// on that.
const Rule kForbidden[] = {
    {Layer::game, Layer::backend, "the game must not include a device backend (platform/gl, glfw, openal, web, "
                                  "desktop, or a device's own header); it reaches devices through the engine"},
    {Layer::game, Layer::content, "the game must not include content; content builds on the game"},
    {Layer::game, Layer::app, "the game must not include the apps"},
    {Layer::engine, Layer::game, "the engine must not include the game"},
    {Layer::engine, Layer::content, "the engine must not include content"},
    {Layer::engine, Layer::app, "the engine must not include the apps"},
    {Layer::backend, Layer::game, "a backend must not include the game"},
    {Layer::backend, Layer::content, "a backend must not include content"},
    {Layer::backend, Layer::app, "a backend must not include the apps"},
    {Layer::content, Layer::app, "content must not include the apps"},
};

// The game's folders include one way, from the top down:
//   progress -> decorating -> hud -> services, sound -> pool, effects
// A folder includes its own headers and those of folders further down, never up nor across.
struct GameFolder {
  // A higher rank is nearer the top. Equal ranks mark neighbours that may not include each other.
  const char* name;
  int rank;
};
const GameFolder kGameFolders[] = {{"progress", 5}, {"decorating", 4}, {"hud", 3}, {"services", 2},
                                   {"sound", 2},    {"pool", 1},       {"effects", 1}};
// Text for the messages only; the decision comes from the ranks above, so the two have to be
// changed together.
constexpr const char* kGameOrder = "progress -> decorating -> hud -> services, sound -> pool, effects";

// The game folder `rest` ("hud/ui_manager.h") starts with; "" when it names none of them.
std::string GameFolderOf(const std::string& rest) { return rest.substr(0, rest.find('/')); }
// Gives 0 for a folder not in the table. Ranks in the table start at 1 to keep 0 free for this.
int GameRank(const std::string& folder) {
  for (const GameFolder& f : kGameFolders) {
    if (folder == f.name) return f.rank;
  }
  return 0;
}

// "" when a file of game folder `from` may include game folder `to`; otherwise why not.
std::string GameOrderProblem(const std::string& from, const std::string& to) {
  // Tested before the ranks, so a folder's includes of its own headers pass even when the folder
  // is not in the table.
  if (from == to) return "";
  const int fromRank = GameRank(from);
  const int toRank = GameRank(to);
  // The including side is checked first: from extras to hud the message is about extras, and if
  // both were unknown only the including folder would be named.
  if (fromRank == 0) return "src/game/" + from + " is not among the game's folders (" + kGameOrder + ")";
  if (toRank == 0) return "game/" + to + " is not among the game's folders (" + kGameOrder + ")";
  // Strictly lower, so hud (3) may include sound (2), but sound (2) may not include services (2).
  if (toRank < fromRank) return "";
  return "game/" + from + " must not include game/" + to + ": the game's folders include one way, " + kGameOrder +
         " (reach a folder above through an interface it implements)";
}

// Every forbidden include under `root`, as "FILE:LINE: #include ...: why", sorted.
std::vector<std::string> ForbiddenIncludes(const fs::path& root) {
  // Group 1 is the opening mark and group 2 the name. Blanks around the # are accepted, and a line
  // starting with // does not match. Preprocessor conditions are not evaluated, so an include in
  // an inactive branch counts too.
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<std::string> found;
  for (const char* top : {"src", "content", "app"}) {
    std::error_code error;
    // A top folder that does not exist is skipped; the planted trees need this, as each has just
    // one of the three.
    if (!fs::is_directory(root / top, error)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".hpp" && ext != ".inl")) continue;
      // generic_string writes forward slashes on every platform, which the prefixes in LayerOfFile
      // and the expected messages depend on.
      const std::string path = fs::relative(entry.path(), root).generic_string();
      const Layer from = LayerOfFile(path);
      std::ifstream in(entry.path());
      std::string text;
      for (int line = 1; std::getline(in, text); ++line) {
        std::smatch match;
        if (!std::regex_search(text, match, include)) continue;
        const Layer to = LayerOfInclude(match[2], match[1] == "<");
        // The include is put together again from its parts, so odd spacing in the source is
        // reported as "#include " with a single space.
        const std::string where = path + ":" + std::to_string(line) + ": #include " + match[1].str() +
                                  match[2].str() + (match[1] == "<" ? ">" : "\"") + ": ";
        for (const Rule& rule : kForbidden) {
          if (rule.from == from && rule.to == to) found.push_back(where + rule.why);
        }
        // 9 and 5 are the lengths of "src/game/" and "game/". For src/game/hud/win_panel.cpp
        // including "game/progress/game_manager.h" the folders are hud (3) and progress (5), which
        // is a problem.
        if (from == Layer::game && to == Layer::game) {
          const std::string problem = GameOrderProblem(GameFolderOf(path.substr(9)), GameFolderOf(match[2].str().substr(5)));
          if (!problem.empty()) found.push_back(where + problem);
        }
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Inside egg, testing:: names the project's own helper namespace; GoogleTest's is written
// ::testing:: in this file for that reason.
TEST(LayerGuard, TheTreeKeepsItsLayers) {
  const std::vector<std::string> found = ForbiddenIncludes(testing::SourceRoot());
  EXPECT_TRUE(found.empty()) << Lines(found);
}

// One file to plant and the verdict expected for it. The name becomes part of the test's name, so
// it must be unique and made of letters, digits or underscores.
struct PlantedCase {
  const char* name;
  const char* file;     // from the root
  const char* include;  // the line planted after two harmless ones
  bool forbidden;
  const char* why;      // part of the message when forbidden
};

class LayerGuardPlanted : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(LayerGuardPlanted, IsNamedWithItsFileAndLine) {
  const PlantedCase& c = GetParam();
  test::TempFolder root("egg-layers");
  const fs::path file = fs::path(root.path()) / c.file;
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "// planted\n#include <string>\n" << c.include << "\n";
  const std::vector<std::string> found = ForbiddenIncludes(root.path());
  if (!c.forbidden) {
    EXPECT_TRUE(found.empty()) << Lines(found);
    return;
  }
  // Fatal on purpose: the checks below index found[0].
  ASSERT_EQ(found.size(), 1u) << Lines(found);
  // The match must be at position 0, so path, line number and include text are all compared. The
  // include in a case must therefore be spelt the way ForbiddenIncludes rebuilds it.
  EXPECT_EQ(found[0].rfind(std::string(c.file) + ":3: " + c.include + ": ", 0), 0u) << found[0];
  EXPECT_NE(found[0].find(c.why), std::string::npos) << found[0];
}

// Forbidden cases come first, followed by the allowed ones with an empty why. The "Across" cases
// pair folders of equal rank, and the "Down" cases go to a lower one.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerGuardPlanted,
    ::testing::Values(
        PlantedCase{"GameToGl", "src/game/hud/ui_manager.cpp", "#include \"platform/gl/gl_renderer.h\"", true,
                    "the game must not include a device backend"},
        PlantedCase{"GameToDesktop", "src/game/progress/game_manager.h", "#include \"platform/desktop/file_store.h\"",
                    true, "device backend"},
        PlantedCase{"GameToDeviceHeader", "src/game/sound/audio_manager_main.cpp", "#include <AL/al.h>", true,
                    "device backend"},
        PlantedCase{"EngineToGame", "src/platform/scene/engine.cpp", "#include \"game/hud/ui_manager.h\"", true,
                    "the engine must not include the game"},
        PlantedCase{"BackendToGame", "src/platform/gl/gl_renderer.cpp", "#include \"game/decorating/egg.h\"", true,
                    "a backend must not include the game"},
        PlantedCase{"EngineToContent", "src/platform/ui/canvas.h", "#include \"content/scenes.h\"", true,
                    "the engine must not include content"},
        PlantedCase{"GameToContent", "src/game/decorating/egg.cpp", "#include \"content/eggs/egg_content.h\"", true,
                    "the game must not include content"},
        PlantedCase{"ContentToApp", "content/scene/game_scene.cpp", "#include \"app/headless/headless_app.h\"", true,
                    "content must not include the apps"},
        PlantedCase{"GameToApp", "src/game/services/max_manager.cpp", "#include \"app/bot/autoplay.h\"", true,
                    "the game must not include the apps"},
        PlantedCase{"HudToProgress", "src/game/hud/win_panel.cpp", "#include \"game/progress/game_manager.h\"", true,
                    "game/hud must not include game/progress: the game's folders include one way"},
        PlantedCase{"ServicesToHud", "src/game/services/max_manager.cpp", "#include \"game/hud/win_panel.h\"", true,
                    "game/services must not include game/hud"},
        PlantedCase{"SoundToServicesAcross", "src/game/sound/audio_manager_main.cpp",
                    "#include \"game/services/max_manager.h\"", true, "game/sound must not include game/services"},
        PlantedCase{"PoolToEffectsAcross", "src/game/pool/my_object_pool.cpp",
                    "#include \"game/effects/text_effect.h\"", true, "game/pool must not include game/effects"},
        PlantedCase{"UnknownGameFolder", "src/game/extras/thing.cpp", "#include \"game/hud/ui_manager.h\"", true,
                    "src/game/extras is not among the game's folders"},
        PlantedCase{"ProgressToDecoratingDown", "src/game/progress/level_manager.cpp",
                    "#include \"game/decorating/egg.h\"", false, ""},
        PlantedCase{"HudToSoundDown", "src/game/hud/ui_manager.cpp", "#include \"game/sound/audio_manager_main.h\"",
                    false, ""},
        PlantedCase{"GameToEngine", "src/game/hud/ui_manager.cpp", "#include \"platform/scene/engine.h\"", false, ""},
        PlantedCase{"ContentToGame", "content/scene/game_scene.cpp", "#include \"game/hud/ui_manager.h\"", false, ""},
        PlantedCase{"BackendToEngine", "src/platform/gl/gl_renderer.cpp", "#include \"platform/render/mesh.h\"", false,
                    ""},
        PlantedCase{"AppToBackend", "app/desktop/desktop_app.cpp", "#include \"platform/glfw/glfw_window.h\"", false,
                    ""}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace egg
