// egg-boutique: the game's entry point. It opens the game's window (docs/desktop.md) where
// there is a display and the build has one; the headless mode runs the game on a simulated
// clock, driven by a script of taps and waits or by the bot (docs/headless-runner.md).
// Progress is kept in the player's preference file unless --fresh or --prefs says otherwise.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/bot/autoplay.h"
#if EGG_DESKTOP
#include "app/bot/window_autoplay.h"
#endif
#include "app/bot/fault_commands.h"
#include "app/bot/game_commands.h"
#include "app/bot/session_record.h"
#include "app/headless/dump.h"
#include "app/headless/headless_app.h"
#include "app/headless/script_runner.h"
#include "content/content_folder.h"
#include "content/scenes.h"
#include "platform/prefs/preferences.h"
#include "game/hud/ui_manager.h"
#include "platform/prefs/preferences.h"
#if EGG_DESKTOP
#include "app/desktop/desktop_app.h"
#include "platform/glfw/glfw_window.h"
#include "platform/physics/mesh_bvh.h"
#endif

namespace {

#if EGG_DESKTOP
// As near the start of the process as this program can see (static initialisation), for the
// "first frame shown after N ms" line.
const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();
#endif

// The defaults and ranges in this text are written by hand. The values that apply are the
// initialisers of Options and the checks in ParseOptions, so a change there has to be made here
// too, for example the 540x960 window or the 3 fallback levels.
constexpr const char* kUsage =
    "usage: egg-boutique [--window WIDTHxHEIGHT] [--quit-after SECONDS] [--screenshot FILE.png] [--record FILE]\n"
    "                    [--msaa N] [--render-scale S]\n"
    "                    [--headless] [--script FILE] [--frame-time SECONDS] [--screen WIDTHxHEIGHT]\n"
    "                    [--autoplay N [--skill match|random] [--reward normal|double]] [--replay FILE]\n"
    "                    [--scene NAME] [--seed N] [--prefs FILE | --fresh] [--fallback-levels N]\n"
    "                    [--content DIR] [--help] [--version]\n"
    "\n"
    "With no mode option the game opens its window when there is a display; without one it says\n"
    "so in one line and the bot plays headless instead (--fallback-levels, default 3).\n"
    "\n"
    "The window (each of these asks for it):\n"
    "  --window WxH          the window's size in screen coordinates (default: 540x960); Escape\n"
    "                        closes it, F11 toggles full screen\n"
    "  --quit-after SECONDS  close the window by itself that many real seconds after the first frame\n"
    "  --screenshot FILE     write the last frame drawn as a PNG when the window closes\n"
    "  --msaa N              samples per pixel of the 3D, 0 (off) to 16 (default: 4 where the\n"
    "                        driver rasterises in hardware, off on a software rasteriser)\n"
    "  --render-scale S      draw the 3D at S (0.25 to 1) of the window's resolution, the UI at\n"
    "                        full (default: full, lowered only while frames miss 60 Hz)\n"
    "  --record FILE         record the session (seed, preferences, pointer, frame lengths and\n"
    "                        the final state) for --replay\n"
    "  --autoplay N          with --window: the bot plays N levels in the window (each frame\n"
    "                        1/60 s of play, as headless) and the window closes when it is done\n"
    "\n"
    "Headless, on a simulated clock (each of these asks for it):\n"
    "  --headless            run without a window; without a script, run one frame and print the\n"
    "                        state as JSON\n"
    "  --script FILE         run the commands in FILE ('-' reads standard input)\n"
    "  --frame-time SECONDS  simulated seconds per frame, 0 < SECONDS <= 1 (default: 1/60)\n"
    "  --screen WxH          screen size in pixels (default: 1080x1920)\n"
    "  --autoplay N          let the bot play N levels from the stored progress, by taps only,\n"
    "                        printing a line per level and a summary\n"
    "  --skill match|random  the bot dips the target colours (default) or any colours\n"
    "  --reward normal|double  the bot takes the plain reward (default) or watches the ad\n"
    "  --replay FILE         play a session record of the window or the page back and check that\n"
    "                        it ends in the recorded state\n"
    "\n"
    "Both:\n"
    "  --scene NAME          scene to load first (default: game; 'sandbox' is the engine demo)\n"
    "  --seed N              random seed, 0 to 4294967295 (default: 1)\n"
    "  --prefs FILE          keep progress and settings in FILE (default: the player's own file\n"
    "                        in $XDG_DATA_HOME/egg-boutique or ~/.local/share/egg-boutique)\n"
    "  --fresh               start from empty preferences kept in memory only (and, in the\n"
    "                        window, write no analytics file)\n"
    "  --fallback-levels N   levels the bot plays when no window can open (default: 3)\n"
    "  --content DIR         read the level catalogue and ad settings (levels.json, ads.json)\n"
    "                        from DIR (default: $EGG_BOUTIQUE_CONTENT, else content/ beside the\n"
    "                        executable, else ../share/egg-boutique/ from it)\n"
    "  --help                print this and exit\n"
    "  --version             print the game's version and exit\n"
    "\n"
    "Script commands: docs/headless-runner.md, or a script containing `help`.\n"
    "Exit status: 0 when the run (or script) passed, 1 when it failed, 2 for bad arguments.\n";

// ParseOptions fills this from the command line, and main and the three Run functions only read
// it, apart from main settling headlessOption. An empty string means the option was not given. The
// numbers are longs, and the limits checked while parsing keep them small enough for the later
// casts to int.
struct Options {
  // The first option given that asks for a headless run or for the window ("" = none).
  std::string headlessOption;
  // The option's name is kept rather than a flag, so that main can quote it in its messages, both
  // when it clashes with a headless option and when no window can be opened.
  std::string windowOption;
  // Held apart from headlessOption because these options suit either mode. main copies it there
  // once all arguments are read, and only when --window is absent.
  std::string botOption;  // the first of --autoplay, --skill and --reward
  bool windowSizeGiven = false;  // --window: the bot's options then play in the window
  long windowWidth = 540;  // screen coordinates
  long windowHeight = 960;
  double quitAfter = 0;  // real seconds; 0: until closed
  std::string screenshot;
  // 0 is a real choice here (off), so "not given" needs a value below it. RunWindow hands the -1
  // on unchanged.
  long msaa = -1;           // samples per pixel of the 3D; below 0: the driver decides
  // 0 can stand for "not given" because ParseOptions refuses anything below 0.25.
  double renderScale = 0;   // the 3D's fixed scale; 0: adapts
  std::string record;  // the window's session record ("" = none)
  std::string replay;  // a session record to play back headless
  long fallbackLevels = 3;
  bool headless = false;
  bool help = false;
  bool version = false;
  std::string script;
  std::string scene = "game";
  // Left empty, it passes no file on, and the default place applies. main refuses it together with
  // --fresh.
  std::string prefsFile;
  std::string contentFolder;
  bool fresh = false;
  long autoplay = 0;  // levels for the bot; 0: no bot
  egg::headless::AutoplayOptions::Skill skill = egg::headless::AutoplayOptions::Skill::match;
  egg::headless::AutoplayOptions::Reward reward = egg::headless::AutoplayOptions::Reward::normal;
  double frameTime = 1.0 / 60.0;
  // ParseOptions caps it at 4294967295, so the casts to uint32_t lose nothing.
  unsigned long seed = 1;
  // The simulated screen of a headless run, in pixels. The window's size is windowWidth and
  // windowHeight, in other units, so the two pairs are not interchangeable.
  long width = 1080;
  long height = 1920;
};

// Returns the exit status itself, so a caller can report and leave in one statement. It also
// serves for an unknown scene name, which is noticed only after the app has been built.
int BadArgument(const std::string& message) {
  std::fprintf(stderr, "egg-boutique: %s (try --help)\n", message.c_str());
  return 2;
}

// The whole text must be a finite number: "1.5s" fails because strtod stops at the "s", and "inf"
// and "nan" are turned away by isfinite. Empty text needs its own test, since end would then equal
// the end of the string. errno is cleared first because strtod sets it on a range error but does
// not reset it. `out` is written even on failure, so callers must give up when this returns false.
bool ParseDouble(const std::string& text, double& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && errno == 0 && std::isfinite(out);
}

// Accepts plain decimal digits up to and including `max`. The first character is tested by hand
// because strtoull skips leading spaces and accepts a sign, which would turn "-1" into a huge
// number. `out` keeps its old value on failure.
bool ParseUnsigned(const std::string& text, unsigned long max, unsigned long& out) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  errno = 0;
  // unsigned long long has at least 64 bits, so 4294967296 is still read exactly and found above
  // the seed's maximum where unsigned long has only 32. The narrowing cast comes after that
  // comparison.
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size() || errno != 0 || v > max) return false;
  out = static_cast<unsigned long>(v);
  return true;
}

// "WIDTHxHEIGHT", each side 1 to 16384.
bool ParseSize(const std::string& text, long& width, long& height) {
  // Splits at the first "x": "1080x1920" gives 1080 and 1920, while "1x2x3" leaves "2x3" for the
  // height, which ParseUnsigned refuses.
  size_t x = text.find('x');
  unsigned long w = 0, h = 0;
  // ParseUnsigned lets 0 through, so the lower bound of 1 is tested here.
  if (x == std::string::npos || !ParseUnsigned(text.substr(0, x), 16384, w) ||
      !ParseUnsigned(text.substr(x + 1), 16384, h) || w == 0 || h == 0) {
    return false;
  }
  // Assigned only once both sides have passed, so a refused size leaves both of the caller's
  // values as they were.
  width = static_cast<long>(w);
  height = static_cast<long>(h);
  return true;
}

// The options that settle on a headless run by themselves. Options that serve both modes, such as
// --seed or --scene, belong in neither this list nor IsWindowOption. A new option of one mode has
// to be named in its list as well as in ParseOptions, or main will not take it into account when
// it picks the mode.
bool IsHeadlessOption(const std::string& arg) {
  return arg == "--headless" || arg == "--script" || arg == "--frame-time" || arg == "--screen" || arg == "--replay";
}

// The bot's options: they ask for a headless run, unless --window is given.
bool IsBotOption(const std::string& arg) { return arg == "--autoplay" || arg == "--skill" || arg == "--reward"; }

// Each of these asks for the window, and main refuses them beside a headless option. Only --window
// also lets the bot play there, through windowSizeGiven.
bool IsWindowOption(const std::string& arg) {
  return arg == "--window" || arg == "--quit-after" || arg == "--screenshot" || arg == "--record" ||
         arg == "--msaa" || arg == "--render-scale";
}

// Returns 0 to go on, or the exit status for a bad argument (2).
int ParseOptions(int argc, char** argv, Options& o) {
  // argv[0] is the program's name, so the options start at 1. When an option is repeated, the
  // later value replaces the earlier one.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasValue = false;
    // "--seed=7" becomes "--seed" with the value "7". Only the first "=" splits, so "--prefs=a=b"
    // names the file "a=b". An argument that does not begin with "--" is left whole.
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasValue = true;
    }
    // The value of an option: after '=' or the next argument.
    auto takeValue = [&]() {
      // A value after "=" counts as given even when it is empty, as in "--script=", which is why
      // the branches for names and files test value.empty() too.
      if (hasValue) return true;
      if (i + 1 >= argc) return false;
      // Moves the loop's own index on, so the value is not read again as an option. It is taken
      // whatever it begins with, which is what lets "--script -" name standard input.
      value = argv[++i];
      hasValue = true;
      return true;
    };
    // Noted after the "=" part is cut off, so the lists compare bare names. Only the first of each
    // kind is kept, and it is the one main quotes.
    if (IsHeadlessOption(arg) && o.headlessOption.empty()) o.headlessOption = arg;
    if (IsWindowOption(arg) && o.windowOption.empty()) o.windowOption = arg;
    if (IsBotOption(arg) && o.botOption.empty()) o.botOption = arg;
    if (arg == "--window") o.windowSizeGiven = true;
    if (arg == "--headless" || arg == "--help" || arg == "-h" || arg == "--version") {
      if (hasValue) return BadArgument(arg + " takes no value");
      (arg == "--headless" ? o.headless : arg == "--version" ? o.version : o.help) = true;
    } else if (arg == "--script") {
      if (!takeValue() || value.empty()) return BadArgument("--script needs a file name");
      o.script = value;
    } else if (arg == "--scene") {
      if (!takeValue() || value.empty()) return BadArgument("--scene needs a scene name");
      o.scene = value;
    } else if (arg == "--prefs") {
      if (!takeValue() || value.empty()) return BadArgument("--prefs needs a file name");
      o.prefsFile = value;
    } else if (arg == "--content") {
      if (!takeValue() || value.empty()) return BadArgument("--content needs a folder");
      o.contentFolder = value;
    } else if (arg == "--autoplay") {
      unsigned long n = 0;
      if (!takeValue() || !ParseUnsigned(value, 100000, n) || n == 0) {
        return BadArgument("--autoplay needs a number of levels from 1 to 100000");
      }
      o.autoplay = static_cast<long>(n);
    } else if (arg == "--skill") {
      if (!takeValue() || (value != "match" && value != "random")) return BadArgument("--skill is match or random");
      o.skill = value == "match" ? egg::headless::AutoplayOptions::Skill::match
                                 : egg::headless::AutoplayOptions::Skill::random;
    } else if (arg == "--reward") {
      if (!takeValue() || (value != "normal" && value != "double")) return BadArgument("--reward is normal or double");
      // The option's word is "double", but that is a reserved word in C++, so the enumerator is
      // called twice.
      o.reward = value == "normal" ? egg::headless::AutoplayOptions::Reward::normal
                                   : egg::headless::AutoplayOptions::Reward::twice;
    } else if (arg == "--fresh") {
      if (hasValue) return BadArgument("--fresh takes no value");
      o.fresh = true;
    } else if (arg == "--frame-time") {
      if (!takeValue()) return BadArgument("--frame-time needs a number of seconds");
      // Both limits follow the parse: 0 and below are refused, as a frame has to move the clock
      // forward, and exactly 1 is allowed.
      if (!ParseDouble(value, o.frameTime) || !(o.frameTime > 0) || o.frameTime > 1) {
        return BadArgument("--frame-time must be a number of seconds above 0 and at most 1, not '" + value + "'");
      }
    } else if (arg == "--seed") {
      if (!takeValue()) return BadArgument("--seed needs a number");
      if (!ParseUnsigned(value, 4294967295ul, o.seed)) {
        return BadArgument("--seed must be a whole number from 0 to 4294967295, not '" + value + "'");
      }
    } else if (arg == "--screen") {
      if (!takeValue()) return BadArgument("--screen needs a size such as 1080x1920");
      if (!ParseSize(value, o.width, o.height)) {
        return BadArgument("--screen must be WIDTHxHEIGHT in pixels (1 to 16384 each), not '" + value + "'");
      }
    } else if (arg == "--window") {
      if (!takeValue()) return BadArgument("--window needs a size such as 540x960");
      if (!ParseSize(value, o.windowWidth, o.windowHeight)) {
        return BadArgument("--window must be WIDTHxHEIGHT in screen coordinates (1 to 16384 each), not '" + value + "'");
      }
    } else if (arg == "--quit-after") {
      if (!takeValue()) return BadArgument("--quit-after needs a number of seconds");
      if (!ParseDouble(value, o.quitAfter) || !(o.quitAfter > 0) || o.quitAfter > 86400) {
        return BadArgument("--quit-after must be a number of seconds above 0 and at most 86400, not '" + value + "'");
      }
    } else if (arg == "--record") {
      if (!takeValue() || value.empty()) return BadArgument("--record needs a file name");
      o.record = value;
    } else if (arg == "--replay") {
      if (!takeValue() || value.empty()) return BadArgument("--replay needs a record file");
      o.replay = value;
    } else if (arg == "--msaa") {
      unsigned long n = 0;
      // No test for 0 as with the level counts, because 0 samples means off.
      if (!takeValue() || !ParseUnsigned(value, 16, n)) return BadArgument("--msaa needs a number of samples from 0 to 16");
      o.msaa = static_cast<long>(n);
    } else if (arg == "--render-scale") {
      if (!takeValue() || !ParseDouble(value, o.renderScale) || o.renderScale < 0.25 || o.renderScale > 1) {
        return BadArgument("--render-scale needs a fraction from 0.25 to 1");
      }
    } else if (arg == "--screenshot") {
      if (!takeValue() || value.empty()) return BadArgument("--screenshot needs a file name");
      o.screenshot = value;
    } else if (arg == "--fallback-levels") {
      unsigned long n = 0;
      if (!takeValue() || !ParseUnsigned(value, 100000, n) || n == 0) {
        return BadArgument("--fallback-levels needs a number of levels from 1 to 100000");
      }
      o.fallbackLevels = static_cast<long>(n);
    } else if (arg.rfind("-", 0) == 0) {
      // Reached only when no branch above knew the name. A lone "-" ends here too unless an option
      // before it took it as its value.
      return BadArgument("unknown option '" + arg + "'");
    } else {
      return BadArgument("unexpected argument '" + arg + "'");
    }
  }
  return 0;
}

// A session record played back on the simulated clock: 0 when it ends in the recorded state.
int RunReplay(const Options& options) {
  // Opened as binary so that the parser gets the bytes as stored, with no newline translation. The
  // record's path is the only option used in this function: --seed, --scene and the like do not
  // reach the replay.
  std::ifstream file(options.replay, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "egg-boutique: cannot open the record %s\n", options.replay.c_str());
    return 1;
  }
  std::ostringstream text;
  text << file.rdbuf();
  egg::headless::SessionRecord record;
  std::string error;
  if (!egg::headless::ParseSessionRecord(text.str(), record, error)) {
    std::fprintf(stderr, "egg-boutique: %s: %s\n", options.replay.c_str(), error.c_str());
    return 1;
  }
  // The running version is passed along with the record, whose header carries the version it was
  // made with.
  const egg::headless::ReplayResult result =
      egg::headless::ReplaySession(record, EGG_VERSION, egg::content::RegisterScenes);
  std::fprintf(result.ok ? stdout : stderr, "egg-boutique: replay of %s: %s\n", options.replay.c_str(),
               result.message.c_str());
  return result.ok ? 0 : 1;
}

// The game on the simulated clock: the bot, a script, or one frame's state. `autoplay` levels
// for the bot (0: none).
int RunHeadless(const Options& options, long autoplay) {
  // `autoplay` is a parameter rather than read from the options because main's fallback passes
  // fallbackLevels instead. Everything else comes from the options, and the whole description must
  // be filled in before the app is built from it.
  egg::headless::HeadlessDesc desc;
  desc.frameTime = options.frameTime;
  desc.seed = static_cast<uint32_t>(options.seed);
  desc.screenWidth = static_cast<int>(options.width);
  desc.screenHeight = static_cast<int>(options.height);
  desc.registerScenes = egg::content::RegisterScenes;
  desc.freshPreferences = options.fresh;
  // The bot prints its table; the game's log stays in memory unless something goes wrong.
  desc.echoLogToStderr = autoplay == 0;
  desc.preferencesFile = options.prefsFile;
  egg::headless::HeadlessApp app(desc);
  // The scene's name can be checked only now, since the app has to exist with its scenes
  // registered. An unknown one still ends with status 2, like any other bad argument.
  if (!app.LoadScene(options.scene)) {
    return BadArgument("no scene named '" + options.scene + "'");
  }

  if (autoplay > 0) {
    egg::headless::AutoplayOptions bot;
    bot.levels = static_cast<int>(autoplay);
    bot.skill = options.skill;
    bot.reward = options.reward;
    egg::headless::Autoplay player(app, bot, std::cout);
    if (!player.Run()) {
      // The last lines of the game's log say what the scene was doing.
      const auto& lines = app.log().entries();
      // Prints at most the last 15 entries: with 40 it starts at 25, with 10 at 0. The size is
      // compared before subtracting because size_t is unsigned, and 10 - 15 would wrap to a huge
      // index and print nothing.
      for (size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i) {
        std::fprintf(stderr, "  %s\n", lines[i].text.c_str());
      }
      std::fprintf(stderr, "egg-boutique: %s\n", player.error().c_str());
      return 1;
    }
    // The warning of the failed save is on standard error already; the status says it too.
    return egg::PlayerPrefs::LastSaveFailed() ? 1 : 0;
  }

  if (options.script.empty()) {
    // A look at the scene after its first frames: the HUD of the game, or the whole state.
    app.RunFrames(2);
    // Whether a UIManager exists decides what is printed, not the scene's name: with one the
    // output is the HUD, without one the whole state.
    const bool game = egg::UIManager::instance.get() != nullptr;
    std::cout << egg::headless::DumpText(game ? egg::headless::HudJson() : egg::headless::StateJson(app)) << "\n";
    return 0;
  }

  // Both sets of commands are added to the runner's table before RunFile, so that the script can
  // use them from its first line.
  egg::headless::ScriptRunner runner(app);
  egg::headless::AddGameCommands(runner);
  egg::headless::AddFaultCommands(runner);
  const bool passed = runner.RunFile(options.script);
  // Taken after the script has run, so the summary below counts the frames the script went
  // through.
  const egg::TimeState& time = app.engine().time();
  const std::string source = options.script == "-" ? "<stdin>" : options.script;
  std::fprintf(stderr, "egg-boutique: %s %s after %llu frames, %.3f s simulated\n", source.c_str(),
               passed ? "passed" : "FAILED", static_cast<unsigned long long>(time.frameCount),
               time.unscaledTime);
  return passed ? 0 : 1;
}

#if EGG_DESKTOP
// Describes the window, builds the app, opens the record if one is wanted, loads the scene and
// runs until the window closes, then settles the bot and the record. Returns 0, 1 for a failure,
// or 2 for an unknown scene. A failed bot or a record that would not close turns the status to 1
// even when the run itself ended well.
int RunWindow(const Options& options) {
  // A player's window keeps what the level it plays built from meshes, not every level's.
  egg::SetSharedMeshDataScenes(2);
  egg::DesktopDesc desc;
  desc.windowWidth = static_cast<int>(options.windowWidth);
  desc.windowHeight = static_cast<int>(options.windowHeight);
  desc.seed = static_cast<uint32_t>(options.seed);
  desc.freshPreferences = options.fresh;
  desc.preferencesFile = options.prefsFile;
  desc.quitAfterSeconds = options.quitAfter;
  desc.screenshotFile = options.screenshot;
  // A screenshot shows the frame at full size, unless a scale is asked for.
  desc.adaptiveRenderScale = options.screenshot.empty() && options.renderScale == 0;
  // With --render-scale 0.5 the scale is 0.5 and stays there, as the line above has turned
  // adapting off. With --screenshot alone it stays at 1, and with neither it starts at 1 and may
  // adapt.
  desc.renderScale = options.renderScale > 0 ? static_cast<float>(options.renderScale) : 1.0f;
  desc.msaaSamples = static_cast<int>(options.msaa);
  desc.processStart = kProcessStart;
  desc.registerScenes = egg::content::RegisterScenes;
  // Declared before the app, as are the pointers and the bot below, because the callbacks in
  // `desc` hold references to them. Locals are destroyed in reverse order, so the app goes first
  // and its callbacks never outlive what they refer to.
  egg::headless::SessionRecorder recorder;
  // Both pointers stay null until the app is built, as the callbacks have to be in `desc` before
  // that. The callbacks capture the variables by reference and so see the later values. No frame
  // may run until both are set, because afterFrame dereferences them.
  egg::Engine* engine = nullptr;
  egg::DesktopApp* window = nullptr;
  // The bot, when asked for, plays in the window on the headless runner's clock.
  std::unique_ptr<egg::headless::WindowAutoplay> bot;
  // A bot gets here only together with --window, since otherwise main has sent it to the headless
  // run. --frame-time is refused beside --window, so frameTime is its default of 1/60 here.
  if (options.autoplay > 0) {
    egg::headless::AutoplayOptions play;
    play.levels = static_cast<int>(options.autoplay);
    play.skill = options.skill;
    play.reward = options.reward;
    bot = std::make_unique<egg::headless::WindowAutoplay>(play, options.frameTime, std::cout);
    // The same length the bot was built with. The two must stay equal, or the bot would count time
    // differently from the game it plays.
    desc.fixedFrameSeconds = options.frameTime;
    desc.frameRateCap = 0;  // as fast as it draws: the steps of play are fixed anyway
    desc.personPlays = false;
  }
  const bool recording = !options.record.empty();
  desc.afterFrame = [&](double seconds) {
    // The frame is closed in the record before the bot gets its turn, so what the bot does next
    // falls after the frame just recorded.
    if (recording) recorder.EndFrame(*engine, seconds);
    // AfterFrame returns false when the bot wants no more frames. This only asks for the window to
    // close, and whether the bot passed is judged after Run returns.
    if (bot && !bot->AfterFrame(*engine)) window->window().RequestClose();
  };
  desc.wrapInput = [&](std::shared_ptr<egg::InputBackend> mouse) -> std::shared_ptr<egg::InputBackend> {
    // The bot's finger replaces the mouse instead of joining it, so a person's pointer does not
    // disturb the play. The recorder goes around whichever input was chosen, and a bot's session
    // can thus be recorded like a person's.
    if (bot) mouse = bot->finger();
    return recording ? recorder.Wrap(std::move(mouse)) : mouse;
  };
  egg::DesktopApp app(desc);
  window = &app;
  // A window that fails to open ends the run with 1. There is no switch to headless from here,
  // even when no option asked for the window.
  if (!app.isOpen()) {
    std::fprintf(stderr, "egg-boutique: the window could not open (see the warning above)\n");
    return 1;
  }
  engine = &app.engine();
  if (!options.record.empty()) {
    // Before the scene loads: the preferences it starts from are the ones recorded.
    egg::headless::SessionHeader header;
    // What a replay needs to start from the same point: the seed, the screen, the scene and the
    // preferences. The screen's size is asked of the engine, not taken from --window, so it is the
    // size the game really works with.
    header.version = EGG_VERSION;
    header.seed = static_cast<uint32_t>(options.seed);
    header.screenWidth = engine->screenWidth();
    header.screenHeight = engine->screenHeight();
    header.scene = options.scene;
    header.preferences = egg::PlayerPrefs::Entries();
    std::string error;
    // A record that cannot be opened stops the run before any play, so nobody plays a session that
    // would then not be kept.
    if (!recorder.OpenFile(options.record, header, error)) {
      std::fprintf(stderr, "egg-boutique: %s\n", error.c_str());
      return 1;
    }
  }
  if (!app.LoadScene(options.scene)) return BadArgument("no scene named '" + options.scene + "'");
  int status = app.Run();
  if (bot) {
    bot->Stop();
    if (!bot->passed()) {
      // A bot that has not passed and has no error of its own was cut short by the window closing,
      // so that reason is given in its place.
      const std::string why = bot->error().empty() ? "autoplay: the window was closed" : bot->error();
      std::fprintf(stderr, "egg-boutique: %s\n", why.c_str());
      status = 1;
    }
  }
  // Closed here explicitly, not left to a destructor, because a failure to finish the file must
  // still reach the exit status.
  if (recorder.isOpen()) {
    std::string error;
    if (!recorder.Close(error)) {
      std::fprintf(stderr, "egg-boutique: %s: %s\n", options.record.c_str(), error.c_str());
      status = 1;
    }
  }
  return status;
}
#endif

}  // namespace

// Settles what to run, in an order that matters: bad arguments, then --help and --version, then
// options that exclude each other, then the content files, and only then the mode. The modes are
// tried as replay, headless, window asked for, and last the default, which is the window where
// there is a display and the bot without one.
int main(int argc, char** argv) {
  Options options;
  if (int status = ParseOptions(argc, argv, options); status != 0) return status;
  // Answered before the checks on combinations and content, so the help can be read even when the
  // data files are missing. An argument that ParseOptions refuses still ends the program first.
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("egg-boutique %s\n", EGG_VERSION);
    return 0;
  }
  // Combinations are checked here rather than in ParseOptions because options come in any order,
  // and only now are all of them known.
  if (options.fresh && !options.prefsFile.empty()) return BadArgument("--prefs and --fresh exclude each other");
  if (options.autoplay > 0 && !options.script.empty()) return BadArgument("--autoplay and --script exclude each other");
  // "--autoplay 3" alone becomes a headless option and runs headless. "--autoplay 3 --window
  // 540x960" leaves headlessOption empty, so the bot plays in the window. "--autoplay 3 --msaa 4"
  // has no --window, so the check below refuses the pair.
  if (options.headlessOption.empty() && !options.windowSizeGiven) options.headlessOption = options.botOption;
  if (!options.headlessOption.empty() && !options.windowOption.empty()) {
    return BadArgument(options.headlessOption + " runs headless and " + options.windowOption +
                       " is for the window; they exclude each other");
  }

  // The game's data files, before anything opens: one message when they cannot be read.
  egg::content::SetContentFolder(options.contentFolder);
  if (const std::string problem = egg::content::CheckContentFiles(egg::content::ProcessContentSearch());
      !problem.empty()) {
    std::fprintf(stderr, "egg-boutique: %s\n", problem.c_str());
    return 1;
  }

  // This must come before the headless branch: --replay is itself a headless option, and
  // RunHeadless would ignore the record and print the scene's state.
  if (!options.replay.empty()) {
    if (!options.script.empty() || options.autoplay > 0) return BadArgument("--replay excludes --script and --autoplay");
    return RunReplay(options);
  }

  // The count is 0 when no bot was asked for, and RunHeadless then goes on to the script or the
  // state.
  if (!options.headlessOption.empty()) return RunHeadless(options, options.autoplay);

  // The window was asked for by name, so a missing display or a build without one is an error with
  // status 1 and not a reason to play headless.
  if (!options.windowOption.empty()) {
#if EGG_DESKTOP
    if (!egg::GlfwWindow::DisplayAvailable()) {
      std::fprintf(stderr, "egg-boutique: %s: no display found to open the window on\n", options.windowOption.c_str());
      return 1;
    }
    return RunWindow(options);
#else
    std::fprintf(stderr,
                 "egg-boutique: %s: this build has no window (scripts/install-deps desktop, then rebuild)\n",
                 options.windowOption.c_str());
    return 1;
#endif
  }

#if EGG_DESKTOP
  // With no mode option, a display is enough to choose the window. Only its absence leads to the
  // fallback below.
  if (egg::GlfwWindow::DisplayAvailable()) return RunWindow(options);
  const char* why = "No display found";
#else
  const char* why = "This build has no window";
#endif
  std::fprintf(stderr, "%s: playing headless instead (the bot plays %ld level%s).\n", why, options.fallbackLevels,
               options.fallbackLevels == 1 ? "" : "s");
  // No script can be set by now, as --script would have taken the headless branch above, so this
  // is always the bot, with at least one level to play.
  return RunHeadless(options, options.fallbackLevels);
}
