// The game scene booted through the headless runner, with the game's script commands, for
// the tests that play it the way the app does.
#pragma once

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/bot/game_commands.h"
#include "app/headless/headless_app.h"
#include "app/headless/script_runner.h"
#include "content/scenes.h"
#include "game/progress/game_manager.h"
#include "support/source_tree.h"

namespace egg::headless {

// The source tree's root, for the content files the tests play.
inline std::string SourceRoot() { return egg::testing::SourceRoot(); }

inline HeadlessDesc GameDesc() {
  HeadlessDesc d;
  d.echoLogToStderr = false;
  d.echoWarningsToStderr = false;
  d.registerScenes = content::RegisterScenes;
  return d;
}

class GameAppTest : public ::testing::Test {
 protected:
  GameAppTest() : app(GameDesc()), runner(app, out, err) {
    AddGameCommands(runner);
    GameManager::AdsCount = 0;
    EXPECT_TRUE(app.LoadScene("game"));
  }
  HeadlessApp app;
  std::ostringstream out, err;
  ScriptRunner runner;
};

}  // namespace egg::headless
