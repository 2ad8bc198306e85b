// What both fuzz targets check of every message the game would show: one line, no control
// bytes (no terminal escapes, no NUL cutting it short). A broken promise aborts, which is
// what libFuzzer reports as a finding, with the input that caused it saved.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace egg::fuzz {

[[noreturn]] inline void Broken(const char* promise, std::string_view detail) {
  std::fprintf(stderr, "fuzz: broken promise: %s\n  detail: %.*s\n", promise, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

inline void Expect(bool holds, const char* promise, std::string_view detail = {}) {
  if (!holds) Broken(promise, detail);
}

inline bool HasControlBytes(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

}  // namespace egg::fuzz
