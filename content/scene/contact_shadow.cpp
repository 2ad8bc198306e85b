// Placing the contact shadow under its object each frame.
#include "content/scene/contact_shadow.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "content/scene/scene_art.h"
#include "platform/render/renderers.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace egg::content {

ContactShadow& ContactShadow::AddTo(GameObject& g, float radius, float restHeight) {
  g.AddComponent<MeshFilter>([](MeshFilter& f) { f.sharedMesh = scene_art::ShadowCardMesh(); });
  g.AddComponent<MeshRenderer>([](MeshRenderer& r) {
    r.SetSharedMaterials({scene_art::ContactShadowMaterial()});
    r.SetEnabled(false);  // until the first placing finds ground under the object
  });
  return g.AddComponent<ContactShadow>([&](ContactShadow& s) {
    s.radius = radius;
    s.restHeight = restHeight;
  });
}

void ContactShadow::LateUpdate() {
  const Transform* parent = transform().parent();
  MeshRenderer* card = GetComponent<MeshRenderer>();
  if (parent == nullptr || card == nullptr) return;
  const Vec3 at = parent->position();
  const float ground = scene_art::GroundUnder(at.x, at.z);
  // 0 at rest, 1 at the fade height; below the ground (in a pot, under the stage) nothing.
  const float rise = (at.y - ground - restHeight) / std::max(fadeHeight, 0.01f);
  const bool shown = at.y >= ground + 0.2f * restHeight && rise < 1;
  if (card->enabled() != shown) card->SetEnabled(shown);
  if (!shown) return;
  const float lift = Clamp01(rise);
  transform().SetPosition({at.x, ground + 0.015f, at.z});
  transform().SetRotation(Quat::Identity());
  // Wider and fainter as it rises.
  const float size = 2 * radius * (1 + 0.5f * lift);
  const Vec3 parentScale = parent->lossyScale();
  transform().SetLocalScale({size / std::max(parentScale.x, 1e-4f), 1, size / std::max(parentScale.z, 1e-4f)});
  const float alpha = scene_art::ContactShadowMaterial()->color.a * opacity * (1 - lift);
  const std::vector<std::shared_ptr<Material>> own = card->materials();
  if (!own.empty() && own[0] && own[0]->color.a != alpha) own[0]->color.a = alpha;
}

}  // namespace egg::content
