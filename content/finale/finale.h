// The finale's scene objects and templates: the counter with the basket and its egg places,
// the customer's house with the door in its frame, the customer's spot with the customer
// templates, and the two particle emitters. The game scene calls BuildFinale while it is
// authored and hands the results to LevelManager.
#pragma once

#include <vector>

#include "game/progress/charcter_holder.h"
#include "game/progress/egg_basket_holder.h"
#include "platform/camera/camera.h"
#include "platform/scene/component.h"
#include "platform/particles/particles.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace egg::content::finale {

// What LevelManager's finale fields take.
struct FinaleObjects {
  Ref<EggBasketHolder> basket;         // eggBasket
  Ref<CharcterHolder> charcterHolder;  // charcterHolder
  Ref<Transform> door;                 // doorTransform; its parent is the door frame
  Ref<ParticleSystem> endParticles;    // endParticles
  Ref<ParticleSystem> showerParticles; // showerParticles, a child of the camera
};

// Keeps the counter and the basket out of sight while the level is played, however wide the
// screen (a landscape view takes in the whole garden), and slides them into their places as
// the finale opens, before the egg hops into the basket (at 1.25 s): the finale then finds
// them where finale_layout.h puts them.
class FinaleStall final : public Component {
  EGG_COMPONENT(FinaleStall)
 public:
  std::vector<Ref<Transform>> props;  // the counter and the basket, at their finale places when authored
  float offstageShift = 0;            // world x the props wait at, beside their places
  float slideSeconds = 1.0f;

  void Start() override;
  void Update() override;

 private:
  std::vector<float> restX_;
  int finaleStarts_ = 0;
  bool brought_ = false;
};

// Creates the finale's objects in the current scene (see finale_layout.h for where they
// stand) and, once per engine, the filler egg and customer templates they use.
FinaleObjects BuildFinale(Camera& camera);

// The templates, built on first use in the current engine (they survive scene loads).
struct FinaleTemplates {
  std::vector<Ref<GameObject>> fillerEggs;  // centred on their root, 2 units tall like the game's eggs
  std::vector<Ref<GameObject>> customers;   // root at the feet, facing +z; CharcterModel and Animator on the root
};
const FinaleTemplates& Templates();

}  // namespace egg::content::finale
