// The four egg variants. Each changes what a dip colours (extra parts that always take the
// colour, or a third material slot) or how the egg turns once its decoration is placed.
#pragma once

#include <memory>

#include "game/decorating/egg.h"

namespace egg {

// A crewmate egg: its visor takes the colour of every dip, covers or not, and it turns to
// face the camera at an angle when the decoration is placed.
class AmongUs_Egg : public Egg {
  EGG_COMPONENT(AmongUs_Egg)

  Ref<MeshRenderer> topRender;  // design-time: the visor, coloured on every dip

  void ChangeUpperColor(std::shared_ptr<Material> material) override;
  void ChangeLowerColor(std::shared_ptr<Material> material) override;
  void CahngeBothColor(std::shared_ptr<Material> material) override;
  void HasBothCoversOn(std::shared_ptr<Material> material) override;
  // Turns the egg root to world Euler (0, -45, 0) over 0.4 s.
  void DecorationStepEnded() override;
};

// An avocado egg: colours like the base egg, turns to world Euler (0, -35, 0) at the end.
class Avocado_Egg : public Egg {
  EGG_COMPONENT(Avocado_Egg)

  void DecorationStepEnded() override;
};

// A burger egg: three slots, top bun (upper), filling (middle) and bottom bun. The filling
// takes the colour of every dip.
class Burger_Egg : public Egg {
  EGG_COMPONENT(Burger_Egg)

  int middleBurgerIndex = 1;  // design-time: material slot of the filling

  void ChangeUpperColor(std::shared_ptr<Material> material) override;
  void ChangeLowerColor(std::shared_ptr<Material> material) override;
  // Slots 0, 2 and middleBurgerIndex; slot 1 only when it is the middle one.
  void CahngeBothColor(std::shared_ptr<Material> material) override;
  void HasBothCoversOn(std::shared_ptr<Material> material) override;
};

// A spider egg: its two eyes take the colour of every dip.
class Spider_egg : public Egg {
  EGG_COMPONENT(Spider_egg)

  Ref<MeshRenderer> eye1;  // design-time: first eye
  Ref<MeshRenderer> eye2;  // design-time: second eye

  void ChangeUpperColor(std::shared_ptr<Material> material) override;
  void ChangeLowerColor(std::shared_ptr<Material> material) override;
  void CahngeBothColor(std::shared_ptr<Material> material) override;
  void HasBothCoversOn(std::shared_ptr<Material> material) override;

 private:
  void PaintEyes(const std::shared_ptr<Material>& material) const;
};

}  // namespace egg
