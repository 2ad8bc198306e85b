// The finished egg against its reference picture: a level of every cover pattern in the
// catalogue, dipped and then sprayed the way a player sweeps over the covers, ends with the
// cover's shapes in the spray colour and the rest of the shell in the dip colour, which is
// what its reference picture shows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/bot/play_targets.h"
#include "app/headless/object_point.h"
#include "content/eggs/cover_patterns.h"
#include "content/eggs/cover_stencil.h"
#include "game/decorating/color_container.h"
#include "game/decorating/coloring_first_step.h"
#include "game/decorating/egg.h"
#include "game/decorating/mold_cover_holder.h"
#include "game/decorating/spray_second_step.h"
#include "game/hud/ui_manager.h"
#include "game/progress/level_manager.h"
#include "platform/prefs/preferences.h"
#include "platform/render/renderers.h"
#include "platform/tween/tween.h"
#include "support/game_app.h"

namespace egg::headless {
namespace {

using content::eggs::CoverCut;
using content::eggs::CoverCutOf;
using content::eggs::CoverStencil;
using content::eggs::StencilOf;

class SprayedPatternTest : public GameAppTest {
 protected:
  template <class Done>
  bool RunUntil(Done done, double seconds = 10) {
    for (long long i = 0; i < app.FramesFor(seconds); ++i) {
      if (done()) return true;
      app.Frame();
    }
    return done();
  }
  void TapAt(Vec2 p) {
    app.input().Press(p.x, p.y);
    app.Frame();
    app.input().Release();
    app.Frame();
  }
  bool TapObject(const GameObject& object) {
    Vec2 p;
    std::string why;
    if (!ScreenPointOfObject(object, p, why)) return false;
    TapAt(p);
    return true;
  }
  bool TapNext() { return RunUntil(NextShown) && TapObject(*UIManager::instance->nextButton); }
};

struct Share {
  float cutOut = 0;  // of the cover's shapes: the share in the spray colour
  float closed = 0;  // of the rest of the shell: the share in the spray colour
};

bool Near(const uint8_t* texel, Color c) {
  return std::abs(texel[0] - std::lround(c.r * 255)) <= 3 && std::abs(texel[1] - std::lround(c.g * 255)) <= 3 &&
         std::abs(texel[2] - std::lround(c.b * 255)) <= 3;
}

Share Measure(const Texture2D& look, const CoverStencil& stencil, Color spray) {
  const std::vector<uint8_t>& bytes = look.data();
  const int w = look.width(), h = look.height();
  long cut = 0, cutSprayed = 0, closed = 0, closedSprayed = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t s = static_cast<size_t>(stencil.Index(x * stencil.size / w, y * stencil.size / h));
      if (stencil.slot[s] == CoverStencil::kNoSlot) continue;
      const bool sprayed = Near(&bytes[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4], spray);
      if (stencil.shape[s] >= 0) {
        ++cut;
        cutSprayed += sprayed;
      } else {
        ++closed;
        closedSprayed += sprayed;
      }
    }
  }
  return {cut > 0 ? static_cast<float>(cutSprayed) / static_cast<float>(cut) : 0,
          closed > 0 ? static_cast<float>(closedSprayed) / static_cast<float>(closed) : 0};
}

float Distance(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

TEST_F(SprayedPatternTest, EveryCoverLeavesItsShapesOnTheEggInTheSprayColour) {
  // The covers by catalogue entry, read before the scene reloads (each load has its own copy).
  std::vector<CoverCut> covers;
  for (const EggVariationData& v : GameManager::instance->eggVariationDatas) {
    covers.push_back(CoverCutOf(v.coverSprayMold ? v.coverSprayMold->name : ""));
  }
  std::set<CoverCut> seen;
  for (size_t index = 0; index < covers.size(); ++index) {
    const CoverCut cut = covers[index];
    if (!seen.insert(cut).second) continue;
    // Level n plays catalogue entry n modulo the catalogue's size.
    PlayerPrefs::SetInt("levelSaveId", index == 0 ? static_cast<int>(covers.size()) : static_cast<int>(index));
    ASSERT_TRUE(app.LoadScene("game"));
    ASSERT_TRUE(RunUntil([] { return LevelManager::instance && LevelManager::instance->coloringFirstStep &&
                                     LevelManager::instance->coloringFirstStep->isPlaying; }));
    LevelManager& lm = *LevelManager::instance;
    const EggVariationData& v = *lm.eggVariationData;
    SCOPED_TRACE(v.name);

    // One dip in the pot farthest from the spray colour, so paint and shell tell apart.
    ColoringFirstStep& colouring = *lm.coloringFirstStep;
    ColorContainer* pot = nullptr;
    for (const auto& p : GameManager::instance->colorContainers) {
      if (p && p->GetMaterial() && (!pot || Distance(p->GetMaterial()->color, v.sprayColor) >
                                                Distance(pot->GetMaterial()->color, v.sprayColor))) {
        pot = p.get();
      }
    }
    ASSERT_NE(pot, nullptr);
    ASSERT_TRUE(RunUntil([&] { return colouring.isPlaying; }));
    ASSERT_TRUE(TapObject(pot->gameObject()));
    ASSERT_TRUE(TapNext());

    // Cover the egg, then sweep the finger over it until Next returns, as the bot does.
    SpraySecondStep& spray = *lm.spraySecondStep;
    ASSERT_TRUE(RunUntil([&] { return spray.isPlaying && !IsTweening(spray.moldCoverHolder->transform()); }));
    Vec2 aim;
    ASSERT_TRUE(PointOnObject(spray.moldCoverHolder->gameObject(), aim));
    TapAt(aim);
    ASSERT_TRUE(RunUntil([&] { return spray.isPlaying && spray.moldCovered; }));
    Vec2 centre;
    std::string why;
    ASSERT_TRUE(ScreenPointOfObject(spray.currentEgg->gameObject(), centre, why)) << why;
    app.input().Press(centre.x, centre.y);
    for (long long i = 0; i < app.FramesFor(30) && !NextShown(); ++i) {
      const float t = static_cast<float>(i) * 0.12f;
      app.input().MoveTo(centre.x + 120 * std::sin(t), centre.y + 220 * std::sin(0.37f * t));
      app.Frame();
    }
    app.input().Release();
    app.Frame();
    ASSERT_TRUE(TapNext());
    Egg& egg = *lm.currentEgg;
    ASSERT_TRUE(RunUntil([&] { return egg.SparayEffect && egg.SparayEffect->activeInHierarchy(); }));

    const MeshRenderer& look = *egg.SparayEffect->GetComponent<MeshRenderer>();
    ASSERT_FALSE(look.sharedMaterials().empty());
    const std::shared_ptr<Texture2D> texture = look.sharedMaterials()[0]->mainTexture;
    ASSERT_TRUE(texture);
    const MeshFilter& filter = *egg.SparayEffect->GetComponent<MeshFilter>();
    const CoverStencil& stencil = StencilOf(filter.sharedMesh, cut, 256);
    ASSERT_GT(stencil.shapeCount, 0) << "the cover leaves no pattern";
    const Share share = Measure(*texture, stencil, v.sprayColor);
    std::printf("[ pattern  ] %-26s shapes %.3f sprayed, rest %.4f\n", v.name.c_str(), static_cast<double>(share.cutOut),
                static_cast<double>(share.closed));
    // How much of the shapes 4 s of the bot's sweep paints depends on where the sweep stands
    // against the cover, frame by frame (0.84 to 1 over the catalogue); a cover that keeps
    // the colour out paints next to none.
    EXPECT_GE(share.cutOut, 0.8f) << "the cover's shapes did not take the spray colour";
    EXPECT_LE(share.closed, 0.01f) << "spray shows where the cover was closed";
  }
  EXPECT_GE(seen.size(), 4u) << "the catalogue's cover patterns";
}

}  // namespace
}  // namespace egg::headless
