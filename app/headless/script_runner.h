// Runs headless scripts: a table of commands (wait, tap, tap-object, dump, expect-log…) that
// drive a HeadlessApp. The game adds its own commands with AddCommand. The language and
// every built-in command are described in docs/headless-runner.md.
#pragma once

#include <functional>
#include <iosfwd>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless/headless_app.h"
#include "app/headless/script.h"

namespace egg {
class GameObject;
}

namespace egg::headless {

class ScriptRunner;

// What a command handler gets: its arguments, the app, and a way to fail.
class CommandContext {
 public:
  CommandContext(ScriptRunner& runner, const ScriptLine& line) : runner_(runner), line_(line) {}

  ScriptRunner& runner() { return runner_; }
  HeadlessApp& app();
  // Where the command prints its results (standard output in the app).
  std::ostream& out();
  const ScriptLine& line() const { return line_; }
  size_t argCount() const { return line_.args.size(); }
  // Argument `index` (0-based), or "" when absent.
  const std::string& Arg(size_t index) const;
  // The arguments from `first` on, joined by single spaces.
  std::string ArgsFrom(size_t first) const;

  // Parse argument `index`; on bad text they fail the command (naming the argument) and
  // return false.
  bool Number(size_t index, double& value);
  bool Integer(size_t index, long long& value);

  // The active object named by argument `index` (first in creation order), or fails.
  GameObject* ActiveObject(size_t index);

  // Fails the command; the script stops after it and the runner reports
  // "source:line: command: message".
  void Fail(std::string message);
  bool failed() const { return failed_; }
  const std::string& failure() const { return failure_; }

 private:
  ScriptRunner& runner_;
  const ScriptLine& line_;
  bool failed_ = false;
  std::string failure_;
};

using CommandHandler = std::function<void(CommandContext&)>;

class ScriptRunner {
 public:
  // Results go to `out`, failures and the closing summary to `err`.
  explicit ScriptRunner(HeadlessApp& app, std::ostream& out, std::ostream& err);
  // Standard output and standard error.
  explicit ScriptRunner(HeadlessApp& app);

  // Adds a command (or replaces the one of that name). `usage` is its argument synopsis,
  // from which the runner checks argument counts before the script starts:
  //   X        one required argument       [X]      one optional argument
  //   X...     one or more arguments       [X...]   zero or more arguments
  // e.g. "X Y", "[NAME]", "TEXT...". `help` is one line for the `help` command.
  void AddCommand(std::string name, std::string usage, CommandHandler handler, std::string help = {});
  bool HasCommand(std::string_view name) const;

  // Checks the whole script first (quotes, command names, argument counts; every problem
  // is reported), then runs it line by line until the end or the first failed command.
  // Returns true when every command succeeded. "-" reads standard input.
  bool RunFile(const std::string& path);
  bool Run(std::string_view text, std::string_view source = "script");

  // The first problem of the last run as reported ("source:line: ..."); "" after success.
  const std::string& error() const { return error_; }

  HeadlessApp& app() { return app_; }
  std::ostream& out() { return out_; }
  std::ostream& err() { return err_; }
  // "name usage" lines of every command, sorted, with their help.
  void PrintHelp(std::ostream& os) const;

 private:
  struct Command {
    std::string usage;
    std::string help;
    CommandHandler handler;
    size_t minArgs = 0;
    size_t maxArgs = 0;  // SIZE_MAX for a trailing X...
  };

  void AddBuiltInCommands();
  bool Check(const ParsedScript& script, std::string_view source);
  void Report(std::string message);
  std::string Suggest(std::string_view unknown) const;

  HeadlessApp& app_;
  std::ostream& out_;
  std::ostream& err_;
  std::map<std::string, Command, std::less<>> commands_;
  std::string error_;
};

}  // namespace egg::headless
