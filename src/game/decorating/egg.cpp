// Egg: the dip table, the slot edits, the rated names and the spray-step looks.
#include "game/decorating/egg.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/scene/transform.h"
#include "platform/tween/tween.h"

namespace egg {
namespace {
// Maps each dip onto material slots and attached molds, and switches the egg's looks through the
// spray step. Start fills cashedMats; slot edits change that list in memory and reach the renderer
// only when AssignMaterials hands over the whole list. ChangeColorOfEgg picks one virtual method
// from the two cover flags, so a variant alters a dip by overriding that method.
// SetTepObjecsAsSame opens the temporary look and EndSprayStep closes it. Rating names are read
// from the renderer's list, not from cashedMats.
constexpr std::string_view kInstanceSuffix = " (Instance)";
constexpr float kResetRotationSeconds = 0.5f;
}  // namespace

// Copies the stretches between suffixes and skips the suffixes themselves. "Red (Instance)
// (Instance)" gives "Red": the first match is at 3, so from becomes 14, where the second match
// starts and moves from on to 25, the end. Without a match the whole name is copied by the last
// append.
std::string StripInstanceSuffixes(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  size_t from = 0;
  for (size_t at = name.find(kInstanceSuffix); at != std::string_view::npos;
       at = name.find(kInstanceSuffix, from)) {
    out.append(name.substr(from, at - from));
    from = at + kInstanceSuffix.size();
  }
  out.append(name.substr(from));
  return out;
}

void Egg::Start() {
  if (!eggRenderer) eggRenderer = GetComponent<MeshRenderer>();
  if (eggRenderer) {
    // The renderer's own copies, so that nothing the egg edits leaks into shared materials.
    cashedMats = eggRenderer->materials();
  } else {
    // cashedMats stays empty in this case, so each later SetCachedSlot call is refused and logged.
    Debug::Log("Egg '" + name() + "': no mesh renderer on the egg, so dips colour nothing");
  }
  rotate = GetComponent<Rotate>();
}

// ---------------------------------------------------------------------------
// Slot edits

bool Egg::SetCachedSlot(int index, std::shared_ptr<Material> material) {
  // The sign is tested before the cast to size_t, and the upper bound is exclusive: with two
  // slots, index 2 is refused. A null material is not refused here; ChangeColorOfEgg turns null
  // away before a dip gets this far.
  if (index < 0 || static_cast<size_t>(index) >= cashedMats.size()) {
    Debug::Log("Egg '" + name() + "': no material slot " + std::to_string(index) + " (the renderer has " +
               std::to_string(cashedMats.size()) + "); that slot keeps its colour");
    return false;
  }
  cashedMats[static_cast<size_t>(index)] = std::move(material);
  return true;
}

void Egg::AssignMaterials() {
  if (eggRenderer) eggRenderer->SetMaterials(cashedMats);
}

// Works on a separate renderer, so cashedMats is untouched and no AssignMaterials call has to
// follow.
void Egg::PaintPart(const Ref<MeshRenderer>& renderer, const char* field, std::shared_ptr<Material> material) const {
  if (!renderer) {
    Debug::Log("Egg '" + name() + "': " + field + " is not set, so that part keeps its colour");
    return;
  }
  renderer->SetMaterial(std::move(material));
}

void Egg::ChangeUpperColor(std::shared_ptr<Material> material) {
  // A refused index leaves the list as it was, and the hand-over below then repeats the current
  // materials.
  SetCachedSlot(upperRenderIndex, std::move(material));
  AssignMaterials();
}

void Egg::ChangeLowerColor(std::shared_ptr<Material> material) {
  SetCachedSlot(bottomRenderIndex, std::move(material));
  AssignMaterials();
}

void Egg::CahngeBothColor(std::shared_ptr<Material> material) {
  // Slots 0 and 1 whatever the index fields say: the two halves of every egg mesh.
  SetCachedSlot(0, material);
  // The first call copies the pointer and this one moves it, so both slots share one Material
  // object.
  SetCachedSlot(1, std::move(material));
  AssignMaterials();
}

void Egg::HasBothCoversOn(std::shared_ptr<Material> /*material*/) {}

void Egg::DecorationStepEnded() {}

// ---------------------------------------------------------------------------
// The dip

void Egg::ChangeColorOfEgg(std::shared_ptr<Material> material) {
  if (!material) {
    Debug::Log("Egg '" + name() + "': dipped without a material; the egg keeps its colours");
    return;
  }
  // The flags alone choose the slots: with only hasUpperCover set, the base egg's lower slot takes
  // the material and the upper one keeps its earlier colour. Each call gets a copy of the pointer,
  // because the molds below still need it.
  if (!hasUpperCover && !hasBottomcover) {
    CahngeBothColor(material);
  } else if (hasUpperCover && !hasBottomcover) {
    ChangeLowerColor(material);
  } else if (!hasUpperCover && hasBottomcover) {
    ChangeUpperColor(material);
  } else {
    HasBothCoversOn(material);
  }
  // The molds go into the paint too and keep its colour after they come off.
  if (upperMold) {
    if (MeshRenderer* r = upperMold->GetComponent<MeshRenderer>()) r->SetMaterial(material);
  }
  if (bootomMold) {
    if (MeshRenderer* r = bootomMold->GetComponent<MeshRenderer>()) r->SetMaterial(material);
  }
}

// ---------------------------------------------------------------------------
// Rating names

std::string Egg::SlotMaterialName(int index, const char* field) const {
  if (!eggRenderer) {
    Debug::Log("Egg '" + name() + "': no egg renderer to read the " + field + " material from");
    return "";
  }
  // The list as it is: reading it must not make fresh copies of the slots.
  const auto& list = eggRenderer->sharedMaterials();
  // Both bounds are checked before the entry is read, because || stops at the first true test.
  if (index < 0 || static_cast<size_t>(index) >= list.size() || !list[static_cast<size_t>(index)]) {
    Debug::Log("Egg '" + name() + "': " + field + " slot " + std::to_string(index) + " holds no material");
    return "";
  }
  return StripInstanceSuffixes(list[static_cast<size_t>(index)]->name);
}

std::string Egg::GetSelectedTopMatName() const { return SlotMaterialName(upperRenderIndex, "upper"); }

std::string Egg::GetSelectedBottomMatName() const { return SlotMaterialName(bottomRenderIndex, "bottom"); }

// ---------------------------------------------------------------------------
// Spray step

void Egg::SetTepObjecsAsSame() {
  for (int slot : {1, 0}) {
    // The emission colour is set in the Material object itself, before the list goes to the
    // temporary copy, which therefore receives materials that are already black in emission.
    if (static_cast<size_t>(slot) < cashedMats.size() && cashedMats[static_cast<size_t>(slot)]) {
      cashedMats[static_cast<size_t>(slot)]->SetColor("_EmissionColor", Color::Black());
    } else {
      Debug::Log("Egg '" + name() + "': no material in slot " + std::to_string(slot) + " to take the glow off");
    }
  }
  if (!tempEffect) {
    Debug::Log("Egg '" + name() + "': tempEffect is not set, so no temporary copy is shown");
    return;
  }
  if (MeshRenderer* r = tempEffect->GetComponent<MeshRenderer>()) {
    r->SetMaterials(cashedMats);
  } else {
    Debug::Log("Egg '" + name() + "': tempEffect '" + tempEffect->name + "' has no mesh renderer to colour");
  }
  // The copy is shown even when it has no mesh renderer; it then just lacks the dipped colours.
  tempEffect->SetActive(true);
}

void Egg::EndSprayStep() {
  if (tempEffect) {
    tempEffect->SetActive(false);
  } else {
    Debug::Log("Egg '" + name() + "': tempEffect is not set");
  }
  if (SparayEffect) {
    SparayEffect->SetActive(true);
  } else {
    Debug::Log("Egg '" + name() + "': SparayEffect is not set, so no sprayed look is shown");
  }
}

void Egg::EnableRotation() {
  if (!rotate) {
    Debug::Log("Egg '" + name() + "': no Rotate component, so the egg does not spin");
    return;
  }
  rotate->SetEnabled(true);
}

void Egg::DisableRotation() {
  // Stopping the spinner first keeps its Update from turning the root away from identity again.
  // The reset below runs even without a spinner.
  if (rotate) rotate->SetEnabled(false);
  transform().SetLocalRotation(Quat::Identity());
}

void Egg::ResetRenderEggRotation() {
  if (!eggRenderer) {
    Debug::Log("Egg '" + name() + "': no egg renderer to turn back");
    return;
  }
  // Starts a tween and returns at once. It turns the renderer's object, while DisableRotation
  // resets the egg root.
  DOLocalRotate(eggRenderer->transform(), resetRotationTo, kResetRotationSeconds);
}

// ---------------------------------------------------------------------------
// Mold list

void Egg::AddMold(GameObject& t) { moldOnEgg.emplace_back(t); }

void Egg::RemoveMold(GameObject& t) {
  // Compares object identity and finds the first match only. AddMold does not look for duplicates,
  // so an object added twice needs two removals.
  auto it = std::find_if(moldOnEgg.begin(), moldOnEgg.end(), [&t](const Ref<GameObject>& m) { return m == &t; });
  if (it != moldOnEgg.end()) moldOnEgg.erase(it);
}

}  // namespace egg
