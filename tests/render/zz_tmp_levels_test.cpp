/*
 * Plays the game scene headlessly ten times, taps the pot that matches the egg's top material and
 * saves a PNG of each outcome. Each pass builds its own app on one shared GL context, and the sole
 * assertion is that the renderer initializes, so the pictures have to be judged by eye.
 */
#if EGG_RENDER_GAME
#include <gtest/gtest.h>
#include "app/headless/headless_app.h"
#include "app/game/play_targets.h"
#include "app/headless/object_point.h"
#include "content/eggs/reference_pictures.h"
#include "content/scenes.h"
#include "decorating/color_container.h"
#include "decorating/coloring_first_step.h"
#include "game/level_manager.h"
#include "game/game_manager.h"
#include "platform/gl/gl_renderer.h"
#include "platform/prefs/preferences.h"
#include "render/gl_test_context.h"
namespace egg {
TEST(TmpLevels, Starts) {
  render_test::GlTestContext context; std::string reason;
  if (!context.Open(1080, 1920, reason)) GTEST_SKIP();
  for (int level = 0; level < 10; ++level) {
    headless::HeadlessDesc desc; desc.echoLogToStderr = false; desc.registerScenes = content::RegisterScenes;
    auto app = std::make_unique<headless::HeadlessApp>(desc);
    GlRenderer& r = app->engine().System<GlRenderer>(); r.autoRender = false; ASSERT_TRUE(r.Initialize());
    content::RenderReferencePictures([&](Camera& c, Texture2D& t) { return r.RenderCameraToTexture(c, t); });
    // Stored before the scene loads so that it is in place at startup. Pass 0 stores 10 and passes
    // 1 to 9 their own number, so tmp_level_0 belongs to saved id 10.
    PlayerPrefs::SetInt("levelSaveId", level == 0 ? 10 : level);
    app->LoadScene("game");
    app->RunFor(1.7);
    auto& step = *LevelManager::instance->coloringFirstStep;
    ColorContainer* pot = headless::PotOf(LevelManager::instance->eggVariationData->topMat->name);
    Vec2 p; std::string why;
    // The frame between press and release lets the game see the pointer down. Without a pot or a
    // screen point there is no tap, yet a picture is still saved.
    if (pot && headless::ScreenPointOfObject(pot->gameObject(), p, why)) { app->input().Press(p.x,p.y); app->Frame(); app->input().Release(); }
    app->RunFor(3.0);
    (void)step;
    // With autoRender off, the frame to read back is drawn explicitly.
    r.RenderFrame(1080, 1920); std::vector<uint8_t> rgb; r.ReadPixels(0,0,1080,1920,rgb);
    render_test::SavePng("tmp_level_" + std::to_string(level), 1080, 1920, 3, rgb);
    app.reset();
  }
}
}
#endif
