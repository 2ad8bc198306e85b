// The egg the player decorates: its material slots take the colour of each dip, molds on its
// upper or lower half shield that half, and through the later steps it shows a temporary copy
// of itself, spins while it is sprayed and switches to its sprayed look. Variants derive from
// it (egg_variants.h) and change what a dip colours and how the egg turns at the end.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/decorating/attachable_mold.h"
#include "game/decorating/rotate.h"
#include "platform/math/vec.h"
#include "platform/render/material.h"
#include "platform/render/renderers.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

namespace egg {

class Egg : public Component {
  EGG_COMPONENT(Egg)

  Ref<MeshRenderer> eggRenderer;      // design-time: renderer whose slots are coloured; unset: the root's own
  Ref<GameObject> upperHolder;        // design-time: where an upper mold is placed
  Ref<GameObject> bottomHolder;       // design-time: where a bottom mold is placed
  Ref<GameObject> decorationPos;      // design-time: where the top decoration lands
  Ref<GameObject> upperHolderSpray;   // design-time: target of the upper cover half in the spray step
  Ref<GameObject> bottomHolderSpray;  // design-time: target of the lower cover half in the spray step
  bool hasUpperCover = false;         // an upper mold is attached
  bool hasBottomcover = false;        // a bottom mold is attached
  Ref<AttachableMold> bootomMold;     // the attached bottom mold, or none
  Ref<AttachableMold> upperMold;      // the attached upper mold, or none
  Ref<GameObject> SparayEffect;       // design-time: the sprayed look, switched on when the spray step ends
  Ref<GameObject> tempEffect;         // design-time: temporary copy with a mesh renderer, shown while sprayed
  int bottomRenderIndex = 1;          // design-time: material slot of the lower half
  int upperRenderIndex = 0;           // design-time: material slot of the upper half
  Vec3 resetRotationTo;               // design-time: Euler degrees the renderer's object turns to for the spray

 protected:
  std::vector<std::shared_ptr<Material>> cashedMats;  // the renderer's materials, edited slot by slot

 public:
  Ref<Rotate> rotate;                  // the root's spinner, turning the egg while it is sprayed
  std::vector<Ref<GameObject>> moldOnEgg;  // kept by AddMold and RemoveMold

  // Takes the renderer, its own material copies and the spinner.
  void Start() override;

  // --- What a dip colours; variants override these, in this order ---
  virtual void ChangeUpperColor(std::shared_ptr<Material> material);
  virtual void ChangeLowerColor(std::shared_ptr<Material> material);
  virtual void CahngeBothColor(std::shared_ptr<Material> material);
  // Both halves are shielded: the base egg changes nothing.
  virtual void HasBothCoversOn(std::shared_ptr<Material> material);
  // The decoration has been placed; the base egg keeps its pose.
  virtual void DecorationStepEnded();

  // The dip: colours what the cover flags leave open, then the attached molds.
  void ChangeColorOfEgg(std::shared_ptr<Material> material);
  // The material names of the two rated slots without any " (Instance)"; empty when the slot
  // does not exist.
  std::string GetSelectedTopMatName() const;
  std::string GetSelectedBottomMatName() const;
  // Shows the temporary copy with the dipped colours and no glow.
  void SetTepObjecsAsSame();
  // The temporary copy off, the sprayed look on.
  void EndSprayStep();
  void EnableRotation();
  // The spinner off and the egg root's local rotation back to identity.
  void DisableRotation();
  // Turns the renderer's object to resetRotationTo over 0.5 s.
  void ResetRenderEggRotation();
  void AddMold(GameObject& t);
  // Removes `t` when it is in moldOnEgg; does nothing otherwise.
  void RemoveMold(GameObject& t);

  // The slot list as the egg last handed it to its renderer (for tests and dumps).
  const std::vector<std::shared_ptr<Material>>& cachedMaterials() const { return cashedMats; }

 protected:
  // cashedMats[index] = material; false, with a log line, when there is no such slot.
  bool SetCachedSlot(int index, std::shared_ptr<Material> material);
  // Hands cashedMats to the egg renderer.
  void AssignMaterials();
  // Gives `renderer` `material` as its own; logs when the renderer is missing.
  void PaintPart(const Ref<MeshRenderer>& renderer, const char* field, std::shared_ptr<Material> material) const;

 private:
  std::string SlotMaterialName(int index, const char* field) const;
};

// " (Instance)" removed wherever it occurs in `name` (one pass, left to right).
std::string StripInstanceSuffixes(std::string_view name);

}  // namespace egg
