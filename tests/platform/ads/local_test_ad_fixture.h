// What the tests of the local test network and its screens share: a frame length that lands
// on every deadline, quick network timings, and a look for live objects by name.
#pragma once

#include <string>

#include "platform/ads/local_test_ad_network.h"
#include "platform/scene/engine.h"

namespace egg::test {

constexpr double kFrame = 0.125;  // seconds; exact in binary, so deadlines land on frames

// Start-up in 0.25 s, loads in 0.5 s, ads of 5 s that close by themselves after
// `autoCloseSeconds` (0: never) when no screens are up.
inline LocalTestAdNetworkSettings QuickAdSettings(double autoCloseSeconds) {
  LocalTestAdNetworkSettings s;
  s.initSeconds = 0.25;
  s.loadSeconds = 0.5;
  s.adSeconds = 5;
  s.autoCloseSeconds = autoCloseSeconds;
  return s;
}

// Live objects called `name`.
inline int ObjectsNamed(const Engine& engine, const std::string& name) {
  int n = 0;
  for (const GameObject* g : engine.AllObjects()) n += g->name == name ? 1 : 0;
  return n;
}

}  // namespace egg::test
