// The script runner: checking a script against the command table, running it, and the
// built-in commands.
#include "app/headless/script_runner.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/headless/dump.h"
#include "app/headless/object_point.h"
#include "app/headless/tester_commands.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace egg::headless {
namespace {

// Turns the text of a script into actions on the app. A script is parsed and checked as a whole
// against the command table, and only when no problem is found does the run loop take its lines in
// order. Each line gets a fresh CommandContext, through which the handler reads its arguments,
// reaches the app and reports failure; the first failed context ends the run. Argument limits come
// from the same usage string that the help prints, so the two agree. The built-in commands are
// registered in the constructor, through the same AddCommand that adds others later.
constexpr size_t kRestArgs = std::numeric_limits<size_t>::max();

// Argument counts from a synopsis such as "X Y [NAME] [TEXT...]".
void ArityOf(const std::string& usage, size_t& minArgs, size_t& maxArgs) {
  // The usage is read word by word. "NAME TEXT [SECONDS]" gives 2 and 3, "TEXT..." gives 1 and
  // kRestArgs, "[TEXT...]" gives 0 and kRestArgs, and an empty usage gives 0 and 0.
  minArgs = 0;
  maxArgs = 0;
  std::istringstream words(usage);
  std::string w;
  while (words >> w) {
    const bool optional = w.front() == '[';
    const bool rest = w.find("...") != std::string::npos;
    if (!optional) ++minArgs;
    maxArgs = rest ? kRestArgs : maxArgs + 1;
    // A repeating word has to be the last one: whatever follows it in the usage is not counted,
    // and adding to kRestArgs would wrap around to 0.
    if (rest) break;
  }
}

std::string Plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Counts the single-character insertions, deletions and replacements that turn `a` into `b`,
// keeping one row of the usual table instead of all of it. For "tap" and "tp" the row goes from 0
// 1 2 to 1 0 1, then 2 1 1, then 3 2 1, and the last cell gives 1. Swapping two neighbouring
// letters counts as two edits.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // The old cell is saved before it is overwritten, because the next column needs it as its
      // diagonal neighbour.
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

}  // namespace

// ---------------------------------------------------------------------------
// CommandContext

HeadlessApp& CommandContext::app() { return runner_.app(); }
std::ostream& CommandContext::out() { return runner_.out(); }

const std::string& CommandContext::Arg(size_t index) const {
  // Static, so that the returned reference stays valid after the call.
  static const std::string empty;
  return index < line_.args.size() ? line_.args[index] : empty;
}

// Words are joined by one space however many stood between them in the script, while spaces inside
// a quoted word are kept. Gives "" when `first` is past the last argument.
std::string CommandContext::ArgsFrom(size_t first) const {
  std::string joined;
  for (size_t i = first; i < line_.args.size(); ++i) {
    if (i > first) joined += ' ';
    joined += line_.args[i];
  }
  return joined;
}

// `value` is written only on success, so a default put there by the caller survives a failure. The
// caller still has to return by itself when this gives false.
bool CommandContext::Number(size_t index, double& value) {
  const std::string& text = Arg(index);
  char* end = nullptr;
  errno = 0;
  const double parsed = text.empty() ? 0 : std::strtod(text.c_str(), &end);
  // The whole word has to be used up: for "1.5s" strtod stops at the s, so `end` falls short and
  // the word is refused. "1e999" is caught by ERANGE, and "inf" and "nan", which strtod accepts,
  // by isfinite. An empty word is tested first, as `end` is still null then.
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(parsed)) {
    Fail("argument " + std::to_string(index + 1) + " " + Quoted(text) + " is not a number");
    return false;
  }
  value = parsed;
  return true;
}

bool CommandContext::Integer(size_t index, long long& value) {
  const std::string& text = Arg(index);
  char* end = nullptr;
  errno = 0;
  // Base 10 is fixed, so "010" is ten, and "0x10" is refused because parsing stops at the x. "2.5"
  // is refused in the same way, at the point.
  const long long parsed = text.empty() ? 0 : std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE) {
    Fail("argument " + std::to_string(index + 1) + " " + Quoted(text) + " is not a whole number");
    return false;
  }
  value = parsed;
  return true;
}

GameObject* CommandContext::ActiveObject(size_t index) {
  const std::string& name = Arg(index);
  GameObject* g = app().engine().Find(name);
  if (g == nullptr) {
    bool inactive = false;
    // This pass over all objects only improves the message; an inactive object is still a failure,
    // and null is returned.
    for (const GameObject* o : app().engine().AllObjects()) inactive = inactive || o->name == name;
    Fail("no active object named " + Quoted(name) + (inactive ? " (there is an inactive one)" : ""));
  }
  return g;
}

// Only records the failure. The handler keeps running until it returns, which is why the handlers
// leave right after calling this.
void CommandContext::Fail(std::string message) {
  if (failed_) return;  // the first reason is the useful one
  failed_ = true;
  failure_ = std::move(message);
}

// ---------------------------------------------------------------------------
// ScriptRunner

ScriptRunner::ScriptRunner(HeadlessApp& app, std::ostream& out, std::ostream& err)
    : app_(app), out_(out), err_(err) {
  AddBuiltInCommands();
}

ScriptRunner::ScriptRunner(HeadlessApp& app) : ScriptRunner(app, std::cout, std::cerr) {}

void ScriptRunner::AddCommand(std::string name, std::string usage, CommandHandler handler, std::string help) {
  Command c;
  // Has to come before `usage` is moved from below, or the limits would be computed from a
  // moved-from string.
  ArityOf(usage, c.minArgs, c.maxArgs);
  c.usage = std::move(usage);
  c.help = std::move(help);
  c.handler = std::move(handler);
  // Assigning the whole entry lets a later registration replace an earlier one completely:
  // handler, help and argument limits.
  commands_[std::move(name)] = std::move(c);
}

// The map's transparent comparison (std::less<>) lets a string_view be looked up without building
// a std::string.
bool ScriptRunner::HasCommand(std::string_view name) const { return commands_.find(name) != commands_.end(); }

void ScriptRunner::PrintHelp(std::ostream& os) const {
  for (const auto& [name, c] : commands_) {
    std::string synopsis = c.usage.empty() ? name : name + " " + c.usage;
    os << synopsis;
    // Help texts line up at column 28. "tap X Y" is 7 characters long and gets 21 spaces; a
    // synopsis of 28 characters or more gets a single space, which also keeps the subtraction from
    // wrapping.
    if (!c.help.empty()) os << std::string(synopsis.size() < 28 ? 28 - synopsis.size() : 1, ' ') << c.help;
    os << "\n";
  }
}

void ScriptRunner::Report(std::string message) {
  // Every message is printed, but only the first is kept for error(). Printing comes first because
  // the message may be moved away on the next line.
  err_ << message << "\n";
  if (error_.empty()) error_ = std::move(message);
}

std::string ScriptRunner::Suggest(std::string_view unknown) const {
  std::string best;
  size_t bestDistance = 3;  // further than two edits is no longer a typo
  for (const auto& entry : commands_) {
    size_t d = EditDistance(unknown, entry.first);
    // The strict comparison keeps the first of equally close names in map order: with only the
    // built-in commands, "frams" is one edit from both "frame" and "frames", and "frame" is
    // suggested.
    if (d < bestDistance) {
      bestDistance = d;
      best = entry.first;
    }
  }
  return best;
}

// Collects the problems of all lines instead of stopping at the first. Commands are looked up as
// they are registered now, so a script cannot use a name that one of its own earlier lines would
// add.
bool ScriptRunner::Check(const ParsedScript& script, std::string_view source) {
  std::vector<ScriptError> problems = script.errors;
  for (const ScriptLine& line : script.lines) {
    auto it = commands_.find(line.command);
    if (it == commands_.end()) {
      std::string hint = Suggest(line.command);
      problems.push_back({line.number, "unknown command " + Quoted(line.command) +
                                           (hint.empty() ? " (try 'help')" : " (did you mean " + Quoted(hint) + "?)")});
      continue;
    }
    const Command& c = it->second;
    const size_t n = line.args.size();
    if (n < c.minArgs || n > c.maxArgs) {
      // The wording follows the limits: "tap 5" reports "expects 2 arguments, got 1", "expect-log"
      // alone "expects at least 1 argument", and "wait-log" alone "expects 1 to 2 arguments".
      std::string expected = c.minArgs == c.maxArgs ? Plural(c.minArgs, "argument")
                             : c.maxArgs == kRestArgs ? "at least " + Plural(c.minArgs, "argument")
                             : std::to_string(c.minArgs) + " to " + Plural(c.maxArgs, "argument");
      problems.push_back({line.number, line.command + ": expects " + expected + ", got " + std::to_string(n) +
                                           " (usage: " + line.command + (c.usage.empty() ? "" : " " + c.usage) + ")"});
    }
  }
  // Lines with a quoting error have no command, so each line has at most one problem.
  std::stable_sort(problems.begin(), problems.end(),
                   [](const ScriptError& a, const ScriptError& b) { return a.line < b.line; });
  // Because the problems are sorted by now, the one kept by Report for error() is that of the
  // earliest bad line.
  for (const ScriptError& p : problems) Report(std::string(source) + ":" + std::to_string(p.line) + ": " + p.message);
  return problems.empty();
}

bool ScriptRunner::RunFile(const std::string& path) {
  std::string text;
  if (path == "-") {
    std::ostringstream buffer;
    buffer << std::cin.rdbuf();
    text = buffer.str();
    return Run(text, "<stdin>");
  }
  // Binary mode hands the bytes to the parser as they are, without the line-ending translation
  // that text mode does on Windows.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    // Run, which normally clears the last error, is not reached on this path, and Report would
    // otherwise keep the message of an earlier run.
    error_.clear();
    Report(path + ": cannot open the script");
    return false;
  }
  std::ostringstream buffer;
  buffer << file.rdbuf();
  text = buffer.str();
  return Run(text, path);
}

bool ScriptRunner::Run(std::string_view text, std::string_view source) {
  error_.clear();
  const ParsedScript script = ParseScript(text);
  // Nothing has run yet at this point, so a typo on the last line stops the script before its
  // first command touches the app.
  if (!Check(script, source)) return false;
  for (const ScriptLine& line : script.lines) {
    // Looked up again for each line: a command may add or replace others.
    auto it = commands_.find(line.command);
    if (it == commands_.end()) {
      Report(std::string(source) + ":" + std::to_string(line.number) + ": unknown command " + Quoted(line.command));
      return false;
    }
    CommandHandler handler = it->second.handler;  // a copy: the handler may replace itself
    // The context refers to `line` without copying it, so `script` has to outlive the handler
    // call. A new context per line also starts with no failure recorded.
    CommandContext context(*this, line);
    handler(context);
    if (context.failed()) {
      Report(std::string(source) + ":" + std::to_string(line.number) + ": " + line.command + ": " +
             context.failure());
      return false;
    }
  }
  out_.flush();
  return true;
}

// ---------------------------------------------------------------------------
// Built-in commands

void ScriptRunner::AddBuiltInCommands() {
  AddCommand("help", "", [](CommandContext& c) { c.runner().PrintHelp(c.out()); },
             "list every command");

  AddCommand("echo", "[TEXT...]", [](CommandContext& c) { c.out() << c.ArgsFrom(0) << "\n"; },
             "print TEXT on standard output");

  // --- time ---
  AddCommand(
      "wait", "SECONDS",
      [](CommandContext& c) {
        double seconds = 0;
        if (!c.Number(0, seconds)) return;
        if (seconds < 0) return c.Fail("cannot wait a negative time (" + c.Arg(0) + " s)");
        c.app().RunFor(seconds);
      },
      "run frames until SECONDS of real time have passed (rounded up to whole frames)");

  AddCommand(
      "frames", "N",
      [](CommandContext& c) {
        long long n = 0;
        if (!c.Integer(0, n)) return;
        if (n < 0) return c.Fail("cannot run a negative number of frames (" + c.Arg(0) + ")");
        c.app().RunFrames(n);
      },
      "run N frames");

  AddCommand(
      "timescale", "S",
      [](CommandContext& c) {
        double s = 0;
        if (!c.Number(0, s)) return;
        if (s < 0) return c.Fail("the time scale cannot be negative (" + c.Arg(0) + ")");
        Time::SetTimeScale(static_cast<float>(s));
      },
      "set Time.timeScale (0 stops game time; wait still runs frames)");

  // --- pointer ---
  AddCommand(
      "press", "X Y",
      [](CommandContext& c) {
        double x = 0, y = 0;
        if (!c.Number(0, x) || !c.Number(1, y)) return;
        // A press is refused while the pointer is down, so the commands that press can be combined
        // with an explicit "press" only after a "release".
        if (c.app().input().isDown()) return c.Fail("the pointer is already down (release it first)");
        c.app().input().Press(static_cast<float>(x), static_cast<float>(y));
      },
      "put the finger down at pixel (X, Y), origin bottom-left; seen at the next frame");

  AddCommand(
      "move", "X Y",
      [](CommandContext& c) {
        double x = 0, y = 0;
        if (!c.Number(0, x) || !c.Number(1, y)) return;
        c.app().input().MoveTo(static_cast<float>(x), static_cast<float>(y));
      },
      "move the pointer to pixel (X, Y), down or not");

  AddCommand(
      "release", "",
      [](CommandContext& c) {
        if (!c.app().input().isDown()) return c.Fail("the pointer is not down");
        c.app().input().Release();
      },
      "lift the finger where it is");

  AddCommand(
      "tap", "X Y",
      [](CommandContext& c) {
        double x = 0, y = 0;
        if (!c.Number(0, x) || !c.Number(1, y)) return;
        if (c.app().input().isDown()) return c.Fail("the pointer is already down (release it first)");
        c.app().input().Press(static_cast<float>(x), static_cast<float>(y));
        // The frame between press and release lets the app see the finger down; without it both
        // would happen before the same frame.
        c.app().Frame();
        c.app().input().Release();
        c.app().Frame();
      },
      "press at (X, Y), run one frame, release, run one frame");

  AddCommand(
      "drag", "X1 Y1 X2 Y2 SECONDS",
      [](CommandContext& c) {
        double v[5] = {};
        // All five numbers are read before the pointer is touched, so a bad last argument does not
        // leave the finger down.
        for (size_t i = 0; i < 5; ++i) {
          if (!c.Number(i, v[i])) return;
        }
        if (v[4] < 0) return c.Fail("cannot drag for a negative time (" + c.Arg(4) + " s)");
        if (c.app().input().isDown()) return c.Fail("the pointer is already down (release it first)");
        const Vec2 from{static_cast<float>(v[0]), static_cast<float>(v[1])};
        const Vec2 to{static_cast<float>(v[2]), static_cast<float>(v[3])};
        ScriptedInput& finger = c.app().input();
        finger.Press(from.x, from.y);
        c.app().Frame();
        const long long steps = c.app().FramesFor(v[4]);
        for (long long i = 1; i <= steps; ++i) {
          // Counting from 1 makes the last step land on the end point, since the first frame
          // already showed the start. With 4 steps from x = 0 to x = 100 the pointer visits 25,
          // 50, 75 and 100.
          const Vec2 p = Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps));
          finger.MoveTo(p.x, p.y);
          c.app().Frame();
        }
        // Without steps the loop is skipped, and the release would otherwise happen at the start
        // point.
        if (steps == 0) finger.MoveTo(to.x, to.y);
        finger.Release();
        c.app().Frame();
      },
      "press at (X1, Y1) for a frame, move in a straight line to (X2, Y2) one step per frame "
      "over SECONDS, release there and run one more frame");

  // Shared by the three object commands, which capture it by copy because this local is gone when
  // they run. When it returns false the command has already failed, so they simply return. The
  // error text is written to follow the name, as in "'Door' is behind the main camera".
  auto objectPoint = [](CommandContext& c, Vec2& point) {
    GameObject* g = c.ActiveObject(0);
    if (g == nullptr) return false;
    std::string error;
    if (!ScreenPointOfObject(*g, point, error)) {
      c.Fail(Quoted(g->name) + " " + error);
      return false;
    }
    return true;
  };

  AddCommand(
      "press-object", "NAME",
      [objectPoint](CommandContext& c) {
        Vec2 p;
        if (!objectPoint(c, p)) return;
        if (c.app().input().isDown()) return c.Fail("the pointer is already down (release it first)");
        c.app().input().Press(p.x, p.y);
      },
      "press at the screen point of the active object NAME (its world position, main camera)");

  AddCommand(
      "move-object", "NAME",
      [objectPoint](CommandContext& c) {
        Vec2 p;
        if (!objectPoint(c, p)) return;
        c.app().input().MoveTo(p.x, p.y);
      },
      "move the pointer to the screen point of the active object NAME");

  AddCommand(
      "tap-object", "NAME",
      [objectPoint](CommandContext& c) {
        Vec2 p;
        if (!objectPoint(c, p)) return;
        if (c.app().input().isDown()) return c.Fail("the pointer is already down (release it first)");
        c.app().input().Press(p.x, p.y);
        c.app().Frame();
        c.app().input().Release();
        c.app().Frame();
      },
      "tap at the screen point of the active object NAME");

  // --- state ---
  AddCommand(
      "dump", "[NAME]",
      [](CommandContext& c) {
        if (c.argCount() == 0) {
          c.out() << DumpText(StateJson(c.app())) << "\n";
          return;
        }
        // Find is tried first, and the scan over all objects is the fallback that lets an inactive
        // object be dumped too. The other object commands go through ActiveObject and refuse it.
        const GameObject* g = c.app().engine().Find(c.Arg(0));
        if (g == nullptr) {
          for (const GameObject* o : c.app().engine().AllObjects()) {
            if (o->name == c.Arg(0)) {
              g = o;
              break;
            }
          }
        }
        if (g == nullptr) return c.Fail("no object named " + Quoted(c.Arg(0)));
        c.out() << DumpText(ObjectJson(*g, true)) << "\n";
      },
      "print the whole state as JSON, or one object (active first) with its children");

  AddCommand(
      "log", "",
      [](CommandContext& c) {
        for (size_t i = 0; i < c.app().log().entries().size(); ++i) c.out() << LogLineText(c.app(), i) << "\n";
      },
      "print every log line so far, each with its frame and game and real time");

  AddCommand("prefs", "", [](CommandContext& c) { c.out() << DumpText(PrefsJson()) << "\n"; },
             "print the stored preferences as JSON");

  AddCommand(
      "load", "SCENE",
      [](CommandContext& c) {
        if (!c.app().LoadScene(c.Arg(0))) c.Fail("no scene named " + Quoted(c.Arg(0)) + " is registered");
      },
      "load scene SCENE now, between two frames");

  // --- expectations ---
  AddCommand(
      "expect-log", "TEXT...",
      [](CommandContext& c) {
        const std::string text = c.ArgsFrom(0);
        if (c.app().log().Contains(text)) return;
        std::string message = "no log line equals \"" + text + "\"";
        const auto& entries = c.app().log().entries();
        // A near miss is shown to help fix the script: if "Score" is expected and "Score: 5" was
        // logged, the message quotes that line. It does not make the command pass.
        for (const auto& e : entries) {
          if (e.text.find(text) != std::string::npos) {
            message += " (one contains it: \"" + e.text + "\")";
            break;
          }
        }
        if (entries.empty()) message += " (nothing was logged)";
        c.Fail(message);
      },
      "fail unless some log line so far equals TEXT exactly");

  AddCommand(
      "expect-no-log", "TEXT...",
      [](CommandContext& c) {
        const std::string text = c.ArgsFrom(0);
        const int n = c.app().log().Count(text);
        if (n > 0) c.Fail(Plural(static_cast<size_t>(n), "log line") + " equal \"" + text + "\"");
      },
      "fail if some log line so far equals TEXT");

  // The handler needs no test of its own, since ActiveObject fails the command when it finds
  // nothing.
  AddCommand(
      "expect-object", "NAME",
      [](CommandContext& c) { c.ActiveObject(0); },
      "fail unless an active object is named NAME");

  AddCommand(
      "expect-no-object", "NAME",
      [](CommandContext& c) {
        if (c.app().engine().Find(c.Arg(0)) != nullptr) c.Fail("an active object is named " + Quoted(c.Arg(0)));
      },
      "fail if an active object is named NAME");

  // Added last, so a tester command with the name of one registered above would replace it.
  AddTesterCommands(*this);
}

}  // namespace egg::headless
