// The commands a tester checks what a player sees with, over time: labels, preferences, log
// lines and sounds, waited for or expected, and the placing of a moment (set-position, a
// one-off frame length). Part of every runner's table; docs/headless-runner.md lists them.
#pragma once

namespace egg::headless {

class ScriptRunner;

void AddTesterCommands(ScriptRunner& runner);

}  // namespace egg::headless
