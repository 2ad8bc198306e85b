// The text of a headless script split into commands: one command per line, words separated
// by spaces, "double quotes" around words with spaces (\" and \\ inside them), and # starting
// a comment outside quotes. The language itself is described in docs/headless-runner.md.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace egg::headless {

struct ScriptLine {
  int number = 0;  // 1-based line in the source
  std::string command;
  std::vector<std::string> args;
};

struct ScriptError {
  int line = 0;  // 1-based
  std::string message;
};

struct ParsedScript {
  std::vector<ScriptLine> lines;     // blank and comment-only lines left out
  std::vector<ScriptError> errors;  // one per bad line, in line order
};

// Splits `text` into lines of words. Only the shape of each line is checked here (quotes);
// the runner checks command names and argument counts.
ParsedScript ParseScript(std::string_view text);

// Splits one line into words; false (with `error` set) on an unterminated quote or a quote
// in the middle of a word.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error);

}  // namespace egg::headless
