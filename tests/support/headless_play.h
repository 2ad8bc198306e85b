// Playing the real game scene through a HeadlessApp in a test: run frames until something
// happens, and tap a screen point or an object where the player would see it.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "app/headless/headless_app.h"
#include "app/headless/object_point.h"
#include "platform/math/vec.h"
#include "platform/scene/game_object.h"

namespace egg::test {

// Frames until `done()` holds, for at most `seconds` of game time; whether it held.
template <class Done>
bool RunUntil(headless::HeadlessApp& app, Done done, double seconds = 30) {
  for (long long i = app.FramesFor(seconds); i > 0 && !done(); --i) app.Frame();
  return done();
}

// A press at `p` (screen pixels) for one frame, then the release and one more frame.
inline void TapAt(headless::HeadlessApp& app, Vec2 p) {
  app.input().Press(p.x, p.y);
  app.Frame();
  app.input().Release();
  app.Frame();
}

// A tap where `object` shows on screen; fails the test when it is not on screen.
inline void Tap(headless::HeadlessApp& app, const GameObject& object) {
  Vec2 p;
  std::string why;
  ASSERT_TRUE(headless::ScreenPointOfObject(object, p, why)) << object.name << ": " << why;
  TapAt(app, p);
}

}  // namespace egg::test
