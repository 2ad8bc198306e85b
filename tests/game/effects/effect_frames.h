// Shared by the visual-feedback tests: the expected frames of a run of blend phases, written
// from the rule the effects follow (the clock goes up by the frame's duration before each
// frame's blend, the fraction is clamped, a phase ends on its target and the next starts in
// the next frame, a wait of D frames between cycles, at least one), and a runner that samples
// a value after each engine frame.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "platform/scene/engine.h"

namespace egg::effects_test {

// Binary fractions of a second, so that every clock in these tests adds up exactly.
constexpr double kFrame64 = 1.0 / 64.0;
constexpr double kFrame32 = 1.0 / 32.0;

struct Phase {
  float length;  // seconds
  float from, to;
};

// `count` samples of cycles of `phases` separated by waits of `waitFrames` frames, the first
// sample being the first step (taken when the effect starts, inside a frame of length dt).
inline std::vector<float> PhaseFrames(const std::vector<Phase>& phases, int waitFrames, float dt, size_t count,
                                      float rest) {
  std::vector<float> out;
  float last = rest;
  while (out.size() < count) {
    for (const Phase& p : phases) {
      for (float t = 0; t < p.length && out.size() < count;) {
        t += dt;
        const float k = std::fmin(1.0f, t / p.length);
        last = p.from + (p.to - p.from) * k;
        out.push_back(last);
      }
    }
    for (int i = 0; i < std::max(1, waitFrames) && out.size() < count; ++i) out.push_back(last);
  }
  return out;
}

// The value read once now and after each of `frames - 1` engine frames of `dt`.
inline std::vector<float> Sample(Engine& engine, size_t frames, double dt, const std::function<float()>& read) {
  std::vector<float> out;
  out.push_back(read());
  while (out.size() < frames) {
    engine.Frame(dt);
    out.push_back(read());
  }
  return out;
}

}  // namespace egg::effects_test
