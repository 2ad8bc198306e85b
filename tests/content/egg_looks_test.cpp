// The egg content's looks that the game relies on: the cover molds are open exactly where
// their pattern says (the reference pictures paint the spray colour there), and the sprayed
// look keeps the paint the egg's temporary copy took.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "content/eggs/cover_patterns.h"
#include "content/eggs/egg_content.h"
#include "game/decorating/egg.h"
#include "platform/core/log.h"
#include "platform/paint/paint_canvas.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"
#include "platform/scene/transform.h"

namespace egg {
namespace {

using content::eggs::CoverCut;
using content::eggs::CoverCutOf;
using content::eggs::CoverOpenAt;

class EggLooks : public ::testing::Test {
 protected:
  EggLooks() { content::RegisterEggContent(library); }
  RecordingLogSink log;
  ScopedLogSink scope{log};
  Engine engine;
  ContentLibrary library;
};

Vec3 Direction(float azimuth, float polar) {
  return {std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth)};
}

// Rays from outside towards the egg's centre hit a shipped cover half exactly where the
// pattern is closed (the plain cover's speckles are a sieve the rays do not see: its shell is
// whole). Directions within a few degrees of a shape's edge are left out.
TEST_F(EggLooks, CoverHalvesAreOpenWhereTheirPatternSays) {
  const struct {
    const char* cover;
    CoverCut cut;
  } cases[] = {{"CoverMold_Plain", CoverCut::speckles},   {"CoverMold_Stripes", CoverCut::waves},
               {"CoverMold_Dots", CoverCut::dots},    {"CoverMold_Hearts", CoverCut::hearts},
               {"CoverMold_Stars", CoverCut::stars}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cover);
    EXPECT_EQ(CoverCutOf(c.cover), c.cut);
    const CoverCut shellCut = content::eggs::ShellCut(c.cut);
    Ref<GameObject> group = library.FindTemplate(c.cover);
    ASSERT_TRUE(group);
    for (const char* halfName : {"UpperPart", "BottomPart"}) {
      SCOPED_TRACE(halfName);
      const Transform* half = group->transform().Find(halfName);
      ASSERT_NE(half, nullptr);
      const MeshCollider* shell = half->gameObject().GetComponent<MeshCollider>();
      ASSERT_TRUE(shell != nullptr && shell->sharedMesh);
      // The half's mesh on its own, centred where the egg's centre is when the cover is on.
      GameObject& probe = engine.CreateGameObject("Probe");
      probe.AddComponent<MeshCollider>([&](MeshCollider& m) { m.sharedMesh = shell->sharedMesh; });
      const bool upper = std::string(halfName) == "UpperPart";
      int open = 0, closed = 0;
      for (int i = 0; i < 72; ++i) {
        for (int j = 1; j < 12; ++j) {
          // Off the mesh's own grid, so that no ray runs along an edge between triangles.
          const float azimuth = 2 * kPi * (static_cast<float>(i) + 0.37f) / 72;
          const float polar = (upper ? 0.0f : 0.5f * kPi) + 0.5f * kPi * (static_cast<float>(j) + 0.29f) / 12.6f;
          const bool isOpen = CoverOpenAt(shellCut, Direction(azimuth, polar));
          bool clear = true;
          for (float da : {-0.06f, 0.06f}) {
            for (float dp : {-0.06f, 0.06f}) clear = clear && CoverOpenAt(shellCut, Direction(azimuth + da, polar + dp)) == isOpen;
          }
          if (!clear) continue;
          const Vec3 d = Direction(azimuth, polar);
          RaycastHit hit;
          // From 3 units out, far enough to reach the near wall (radius at most 1.2) but not
          // the far one.
          const bool blocked = Physics::Raycast(Ray(d * 3, -d), hit, 2.5f);
          EXPECT_EQ(blocked, !isOpen) << "azimuth " << azimuth << ", polar " << polar;
          (isOpen ? open : closed) += 1;
        }
      }
      EXPECT_GT(closed, 0);
      if (shellCut != CoverCut::none) {
        EXPECT_GT(open, 0) << "the pattern has holes in this half";
      }
      engine.DestroyImmediate(probe);
    }
  }
}

// Paint the temporary copy takes while the egg is sprayed shows on the sprayed look, which
// replaces it when the spray step ends.
TEST_F(EggLooks, TheSprayedLookShowsThePaintOfTheTemporaryCopy) {
  Ref<GameObject> eggTemplate = library.FindTemplate("Egg");
  ASSERT_TRUE(eggTemplate);
  GameObject& egg = engine.Instantiate(*eggTemplate);
  Egg& component = *egg.GetComponent<Egg>();
  GameObject& copy = *component.tempEffect;
  copy.SetActive(true);
  PaintCanvas& canvas = *copy.GetComponent<PaintCanvas>();
  PaintBrush brush;
  brush.color = {0.1f, 0.2f, 0.9f, 1};
  brush.radius = 0.3f;
  ASSERT_TRUE(canvas.PaintAtNearestSurface(brush, {0, 0, 1}));
  // What EndSprayStep does.
  copy.SetActive(false);
  component.SparayEffect->SetActive(true);
  const MeshRenderer& look = *component.SparayEffect->GetComponent<MeshRenderer>();
  ASSERT_FALSE(look.sharedMaterials().empty());
  for (const auto& m : look.sharedMaterials()) {
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mainTexture, canvas.texture()) << m->name;
    EXPECT_EQ(m->color, Color::White()) << "the texture alone shows the surface";
    EXPECT_FALSE(m->isTransparent()) << "the look hides the plain body under it";
  }
}

}  // namespace
}  // namespace egg
