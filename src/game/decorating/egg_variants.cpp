// The variants' dips and end-of-step turns; each runs the base egg's behaviour first unless
// its comment says it replaces it.
#include "game/decorating/egg_variants.h"

#include "platform/scene/transform.h"
#include "platform/tween/tween.h"

namespace egg {
namespace {
// Extends the dip and the closing pose for eggs with extra parts. The base ChangeColorOfEgg calls
// one of the overrides here. Those for a single half let the base edit its slot, then colour the
// variant's own parts: separate renderers through PaintPart, or one more slot through
// SetCachedSlot and AssignMaterials. With both covers on, the half slots are left alone and just
// the extra parts change. The two closing turns share this duration.
constexpr float kPresentationTurnSeconds = 0.4f;
}  // namespace

// ---------------------------------------------------------------------------
// AmongUs_Egg

void AmongUs_Egg::ChangeUpperColor(std::shared_ptr<Material> material) {
  // The base call gets a copy of the pointer, so the original can still be moved into PaintPart.
  Egg::ChangeUpperColor(material);
  PaintPart(topRender, "topRender", std::move(material));
}

void AmongUs_Egg::ChangeLowerColor(std::shared_ptr<Material> material) {
  Egg::ChangeLowerColor(material);
  PaintPart(topRender, "topRender", std::move(material));
}

void AmongUs_Egg::CahngeBothColor(std::shared_ptr<Material> material) {
  Egg::CahngeBothColor(material);
  PaintPart(topRender, "topRender", std::move(material));
}

void AmongUs_Egg::HasBothCoversOn(std::shared_ptr<Material> material) {
  PaintPart(topRender, "topRender", std::move(material));
}

// Starts the turn and returns at once; the base version is empty, so leaving it out loses nothing.
void AmongUs_Egg::DecorationStepEnded() { DORotate(transform(), Vec3{0, -45, 0}, kPresentationTurnSeconds); }

// ---------------------------------------------------------------------------
// Avocado_Egg

void Avocado_Egg::DecorationStepEnded() { DORotate(transform(), Vec3{0, -35, 0}, kPresentationTurnSeconds); }

// ---------------------------------------------------------------------------
// Burger_Egg

void Burger_Egg::ChangeUpperColor(std::shared_ptr<Material> material) {
  Egg::ChangeUpperColor(material);
  // The base call has already handed the list over, so this later edit needs its own
  // AssignMaterials.
  SetCachedSlot(middleBurgerIndex, std::move(material));
  AssignMaterials();
}

void Burger_Egg::ChangeLowerColor(std::shared_ptr<Material> material) {
  Egg::ChangeLowerColor(material);
  SetCachedSlot(middleBurgerIndex, std::move(material));
  AssignMaterials();
}

void Burger_Egg::CahngeBothColor(std::shared_ptr<Material> material) {
  // Replaces the base egg's slots 0 and 1: the buns are slots 0 and 2.
  SetCachedSlot(0, material);
  SetCachedSlot(2, material);
  // With middleBurgerIndex at 1, slots 0, 1 and 2 all hold the same Material object, and one
  // hand-over covers the three edits.
  SetCachedSlot(middleBurgerIndex, std::move(material));
  AssignMaterials();
}

void Burger_Egg::HasBothCoversOn(std::shared_ptr<Material> material) {
  SetCachedSlot(middleBurgerIndex, std::move(material));
  AssignMaterials();
}

// ---------------------------------------------------------------------------
// Spider_egg

void Spider_egg::PaintEyes(const std::shared_ptr<Material>& material) const {
  // PaintPart checks each eye separately, so a missing eye1 is logged and eye2 is still coloured.
  PaintPart(eye1, "eye1", material);
  PaintPart(eye2, "eye2", material);
}

void Spider_egg::ChangeUpperColor(std::shared_ptr<Material> material) {
  Egg::ChangeUpperColor(material);
  PaintEyes(material);
}

void Spider_egg::ChangeLowerColor(std::shared_ptr<Material> material) {
  Egg::ChangeLowerColor(material);
  PaintEyes(material);
}

void Spider_egg::CahngeBothColor(std::shared_ptr<Material> material) {
  Egg::CahngeBothColor(material);
  PaintEyes(material);
}

void Spider_egg::HasBothCoversOn(std::shared_ptr<Material> material) { PaintEyes(material); }

}  // namespace egg
