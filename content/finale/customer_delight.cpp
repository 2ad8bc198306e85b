// The customer's bubble and the glow behind the delivered egg.
#include "content/finale/customer_delight.h"

#include <memory>

#include "content/art/sprites.h"
#include "content/finale/finale_art.h"
#include "content/scene_object.h"
#include "game/effects/camera_rig.h"
#include "game/effects/fades_and_flashes.h"
#include "game/effects/world_utilities.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"

namespace egg::content::finale {

namespace {

// A unit square in the object's x-y plane, facing +z, uv over it (quads are drawn from both
// sides).
std::shared_ptr<Mesh> GlowCard() {
  static const std::shared_ptr<Mesh> card = [] {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "GlowCard";
    mesh->vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    mesh->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh->subMeshes = {{0, 2, 1, 0, 3, 2}};
    return mesh;
  }();
  return card;
}

std::shared_ptr<Material> GlowLook() {
  static const std::shared_ptr<Material> look = [] {
    auto m = std::make_shared<Material>("DeliveryGlow", ShaderKind::sprite);
    m->color = Color::Clear();  // LerpMatColor brings it in
    m->mainTexture = art::DrawGlow("DeliveryGlow", {1.0f, 0.88f, 0.5f, 1}, 128)->texture;
    return m;
  }();
  return look;
}

GameObject& Hidden(const char* name, GameObject& parent, Vec3 localPosition) {
  GameObject& g = Engine::Current().CreateTemplate(name, &parent.transform());
  g.transform().SetLocalPosition(localPosition);
  g.SetActive(false);
  return g;
}

}  // namespace

void ShowWhenHolding::LateUpdate() {
  Transform* holder = hand.get();
  if (holder == nullptr || holder->childCount() == 0) return;
  for (const Ref<GameObject>& g : show) {
    if (GameObject* object = g.get()) object->SetActive(true);
  }
  SetEnabled(false);  // once is enough: nothing to watch for any more
}

void AddDelight(GameObject& root, GameObject& body, GameObject& hand) {
  static const std::vector<std::shared_ptr<Sprite>> faces = {
      art::DrawEmoji("DelightSmile", 0, 128), art::DrawEmoji("DelightLove", 1, 128), art::DrawEmoji("DelightStars", 2, 128)};

  // Beside the head on the side away from the egg (the customer's left, the screen's right),
  // in front of the house's wall so that the doorway never cuts it.
  GameObject& bubble = Hidden("DelightBubble", body, {-1.35f, 6.35f, 1.3f});
  bubble.transform().SetLocalScale(Vec3::One() * 0.95f);
  SpriteRenderer& face = bubble.AddComponent<SpriteRenderer>([](SpriteRenderer& r) { r.sortingOrder = 2; });
  bubble.AddComponent<RandomSprite>([&](RandomSprite& r) {
    r.images = faces;
    r.image = face;
  });
  bubble.AddComponent<BillBoard>();
  bubble.AddComponent<SpriteFlashDisappear>([&](SpriteFlashDisappear& f) {
    f.spriteRenderer = face;
    f.flashesCount = 3;
  });

  // Round the egg in the hand, through its middle, so that the egg hides the glow's heart and
  // it shines out around it: beside the hand anchor, on the arm.
  Transform* arm = hand.transform().parent();
  GameObject& glow = Hidden("DeliveryGlow", arm != nullptr ? arm->gameObject() : body, hand.transform().localPosition());
  glow.transform().SetLocalScale(Vec3::One() * 3.2f);
  MeshRenderer& card = AddMesh(glow, GlowCard(), {GlowLook()});
  card.sortingOrder = 1;
  glow.AddComponent<LerpMatColor>();
  glow.AddComponent<BillBoard>();

  root.AddComponent<ShowWhenHolding>([&](ShowWhenHolding& s) {
    s.hand = &hand.transform();
    s.show = {Ref<GameObject>(bubble), Ref<GameObject>(glow)};
  });
}

}  // namespace egg::content::finale
