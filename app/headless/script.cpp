// Splitting headless scripts into commands and their arguments.
#include "app/headless/script.h"

namespace egg::headless {

// Words found before an error stay in `words`, so callers use them only after true. Positions in
// messages are 1-based columns.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
  words.clear();
  size_t i = 0;
  const size_t n = line.size();
  // Counting '\r' as a space keeps the end of a CRLF line out of its last unquoted word.
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < n) {
    while (i < n && isSpace(line[i])) ++i;
    // A # starts a comment only where a word could begin: a#b is one word.
    if (i >= n || line[i] == '#') break;
    std::string word;
    if (line[i] == '"') {
      const size_t open = i++;
      bool closed = false;
      while (i < n) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // Skipping past an escaped quote here keeps it from closing the word. Before any other
        // character the backslash stays, so \n remains two characters.
        if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        word += c;
      }
      if (!closed) {
        error = "unterminated quote starting at column " + std::to_string(open + 1);
        return false;
      }
      // i is now just past the closing quote, which equals that quote's 1-based column: in "ab"c
      // both are 4.
      if (i < n && !isSpace(line[i]) && line[i] != '#') {
        error = "missing space after the closing quote at column " + std::to_string(i);
        return false;
      }
    } else {
      while (i < n && !isSpace(line[i])) {
        if (line[i] == '"') {
          error = "quote in the middle of a word at column " + std::to_string(i + 1) +
                  " (quote the whole word)";
          return false;
        }
        word += line[i++];
      }
    }
    // Reached for "" too, which gives an empty argument rather than none.
    words.push_back(std::move(word));
  }
  return true;
}

ParsedScript ParseScript(std::string_view text) {
  ParsedScript out;
  int number = 0;
  size_t start = 0;
  std::vector<std::string> words;
  std::string error;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Counted before blank lines are dropped, so numbers match the source.
    ++number;
    if (!SplitWords(line, words, error)) {
      out.errors.push_back({number, error});
    } else if (!words.empty()) {
      ScriptLine parsed;
      parsed.number = number;
      parsed.command = std::move(words.front());
      parsed.args.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
      out.lines.push_back(std::move(parsed));
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return out;
}

}  // namespace egg::headless
