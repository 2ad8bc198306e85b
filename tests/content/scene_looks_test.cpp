// Small look components of the scene: the contact shadow under a moving object (flat on the
// table's top or the lawn straight under it, fading as the object rises, gone where the
// object is below that ground), the pots' renderers going off while they are parked, and the
// spray stand rising under the covered egg.
#include <gtest/gtest.h>

#include "content/scene/contact_shadow.h"
#include "content/scene/hide_when_away.h"
#include "content/scene/spray_stand.h"
#include "game/decorating/egg.h"
#include "game/decorating/spray_second_step.h"
#include "content/scene/scene_art.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace egg {
namespace {

TEST(ContactShadowTest, LiesOnTheGroundUnderItsObjectAndFadesAsItRises) {
  Engine engine;
  GameObject& object = engine.CreateGameObject("Egg");
  GameObject& card = engine.CreateGameObject("ContactShadow", &object.transform());
  content::ContactShadow::AddTo(card, 0.75f, 1.0f);
  MeshRenderer& renderer = *card.GetComponent<MeshRenderer>();
  const float tableAlpha = content::scene_art::ContactShadowMaterial()->color.a;

  const struct {
    const char* where;
    Vec3 at;
    bool shown;
    float ground;  // the card's height when shown
  } cases[] = {
      {"resting on the table", {1, content::scene_art::kTableTop + 1, -5}, true, content::scene_art::kTableTop},
      {"over the lawn, beside the table", {-20, content::scene_art::GroundUnder(-20, -4) + 1, -4}, true,
       content::scene_art::GroundUnder(-20, -4)},
      {"sunk into a pot below the table's top", {1, content::scene_art::kTableTop - 0.3f, -2.5f}, false, 0},
      {"far above the ground", {0, 30, -5}, false, 0},
      {"under the stage, like a staged copy", {0, -200, 0}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    object.transform().SetPosition(c.at);
    object.transform().SetRotation(Quat::Euler(0, 70, 20));  // the egg spins; its shadow stays flat
    engine.Frame(1.0 / 60);
    EXPECT_EQ(renderer.enabled(), c.shown);
    if (!c.shown) continue;
    const Vec3 p = card.transform().position();
    EXPECT_NEAR(p.x, c.at.x, 1e-4f);
    EXPECT_NEAR(p.z, c.at.z, 1e-4f);
    EXPECT_NEAR(p.y, c.ground, 0.05f);
    EXPECT_NEAR(card.transform().up().y, 1, 1e-4f);
    EXPECT_NEAR(renderer.sharedMaterials()[0]->color.a, tableAlpha, 1e-4f) << "at rest the shadow is at its full";
  }

  // Rising: fainter and wider.
  object.transform().SetPosition({1, content::scene_art::kTableTop + 1, -5});
  engine.Frame(1.0 / 60);
  const float restWidth = card.transform().lossyScale().x;
  object.transform().SetPosition({1, content::scene_art::kTableTop + 3.5f, -5});
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(renderer.enabled());
  EXPECT_LT(renderer.sharedMaterials()[0]->color.a, 0.7f * tableAlpha);
  EXPECT_GT(card.transform().lossyScale().x, restWidth);
}

TEST(HideWhenAwayTest, ParkedObjectsAreNotDrawnAndComeBackAsTheyWere) {
  Engine engine;
  GameObject& holder = engine.CreateGameObject("Pots");
  holder.AddComponent<content::HideWhenAway>([](content::HideWhenAway& h) { h.awayX = -12; });
  GameObject& pot = engine.CreateGameObject("Pot", &holder.transform());
  MeshRenderer& shown = pot.AddComponent<MeshRenderer>();
  GameObject& other = engine.CreateGameObject("Unlit", &holder.transform());
  MeshRenderer& off = other.AddComponent<MeshRenderer>();
  off.SetEnabled(false);  // off for its own reasons: it stays off

  engine.Frame(1.0 / 60);
  EXPECT_TRUE(shown.enabled());
  holder.transform().SetPosition({-15, 0, 0});
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(shown.enabled());
  holder.transform().SetPosition({0, 0, 0});
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(shown.enabled());
  EXPECT_FALSE(off.enabled());
}

TEST(SprayStandTest, RisesUnderTheCoveredEggHoldsTheDecoratedEggAndSinksAsItLeaves) {
  Engine engine;
  SpraySecondStep& step = engine.CreateGameObject("Steps").AddComponent<SpraySecondStep>();
  GameObject& egg = engine.CreateGameObject("Egg");
  step.currentEgg = egg.AddComponent<Egg>();
  GameObject& stand = engine.CreateGameObject("SprayStand");
  MeshRenderer& look = stand.AddComponent<MeshRenderer>();
  stand.transform().SetPosition({0, 0.2f, -7.5f});
  stand.AddComponent<content::SprayStand>([&](content::SprayStand& s) {
    s.step = step;
    s.raisedY = 6.1f;
    s.loweredY = 0.2f;
  });
  auto run = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine.Frame(1.0 / 60);
  };

  egg.transform().SetPosition({0, 4, -10});  // waiting for its cover
  run(1);
  EXPECT_NEAR(stand.transform().position().y, 0.2f, 1e-4f);
  EXPECT_FALSE(look.enabled()) << "down in the table it is not drawn";

  step.isPlaying = true;
  step.moldCovered = true;
  run(1);
  EXPECT_NEAR(stand.transform().position().y, 0.2f, 1e-4f) << "the covered egg has not risen yet";
  egg.transform().SetPosition({0, 7.5f, -7.5f});
  run(1);
  EXPECT_NEAR(stand.transform().position().y, 6.1f, 1e-4f);
  EXPECT_TRUE(look.enabled());

  step.isPlaying = false;  // the covers fly off and the egg sinks for the decoration
  egg.transform().SetPosition({0, 5, -7.5f});
  run(1);
  EXPECT_NEAR(stand.transform().position().y, 5 - 1.22f, 1e-4f) << "the cup holds the egg by its foot";
  EXPECT_TRUE(look.enabled());

  egg.transform().SetPosition({-0.5f, 5.5f, -7.5f});  // the hop towards the basket
  run(1);
  EXPECT_NEAR(stand.transform().position().y, 0.2f, 1e-4f);
  EXPECT_FALSE(look.enabled());
}

}  // namespace
}  // namespace egg
