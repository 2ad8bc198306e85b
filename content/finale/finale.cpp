// The finale's scene objects: the counter and the basket off the play view on the right, the
// customer's house far to the right with its door, doorstep and street, the customer's spot
// inside, and the two bursts. Positions are in finale_layout.h.
#include "content/finale/finale.h"

#include <functional>
#include <memory>
#include <string>

#include "content/art/meshes.h"
#include "content/finale/finale_art.h"
#include "content/finale/finale_layout.h"
#include "content/scene_object.h"
#include "game/progress/level_manager.h"
#include "platform/scene/engine.h"
#include "platform/tween/tween.h"

namespace egg::content::finale {

namespace {

// The counter the basket waits on: a slab on a post, standing on the ground below it.
GameObject& AuthorCounter(Transform& parent) {
  const Vec3 top = layout::kBasketStart;
  GameObject& counter = Create("Counter", &parent, {top.x, 0, top.z});
  // The finale's meshes are made once per process: the scene is authored again for every
  // level, and nothing edits them, so each load shares the same ones (and the renderer keeps
  // their uploads).
  static const std::shared_ptr<Mesh> mesh = [top] {
    auto built = std::make_shared<Mesh>();
    built->name = "Counter";
    art::Append(*built, *art::Box("Slab", {3.4f, 0.25f, 2.6f}, {0, top.y - 0.125f, 0}), Mat4::Identity(), 0);
    art::Append(*built, *art::Box("Post", {0.7f, top.y - 0.4f, 0.7f}, {0, (top.y - 0.4f) / 2 + 0.15f, 0}),
                Mat4::Identity(), 1);
    art::Append(*built, *art::Box("Foot", {1.8f, 0.15f, 1.6f}, {0, 0.075f, 0}), Mat4::Identity(), 1);
    return built;
  }();
  AddMesh(counter, mesh, {Paint("CounterTop", {0.93f, 0.82f, 0.66f, 1}), Paint("CounterWood", {0.62f, 0.42f, 0.3f, 1})});
  return counter;
}

EggBasketHolder& AuthorBasket(Transform& parent, const FinaleTemplates& templates) {
  GameObject& basket = Create("EggBasket", &parent, layout::kBasketStart);
  static const std::shared_ptr<Mesh> mesh = BasketMesh();
  AddMesh(basket, mesh,
          {Paint("WickerLight", {0.86f, 0.66f, 0.4f, 1}), Paint("WickerDark", {0.66f, 0.46f, 0.26f, 1}),
           Paint("BasketInside", {0.55f, 0.38f, 0.22f, 1})});
  std::vector<Ref<Transform>> places;
  for (int i = 0; i < 3; ++i) {
    GameObject& place = Create("EggPlace" + std::to_string(i), &basket.transform(), layout::kEggPlaces[i]);
    place.transform().SetLocalEulerAngles(layout::kEggPlaceTilts[i]);
    place.transform().SetLocalScale(Vec3::One() * layout::kEggPlaceScale);
    places.emplace_back(&place.transform());
  }
  return basket.AddComponent<EggBasketHolder>([&](EggBasketHolder& h) {
    h.eggsPosition = places;
    h.eggsPrefabs = templates.fillerEggs;
  });
}

// The house front around the doorway, the door in it, the doormat the basket lands on and
// the street in front.
GameObject& AuthorHouse(Transform& parent) {
  GameObject& frame = Create("DoorFrame", &parent, layout::kDoorFrame);
  static const std::shared_ptr<Mesh> front = HouseFrontMesh(layout::kDoorWidth, layout::kDoorHeight);
  static const std::shared_ptr<Mesh> leaf = DoorMesh(layout::kDoorWidth, layout::kDoorHeight, layout::kDoorHinge.y);
  static const std::shared_ptr<Mesh> doormat = art::Box("Doormat", {3.2f, 0.04f, 1.6f});
  static const std::shared_ptr<Mesh> street = art::Box("Street", {34, 0.2f, 16});
  AddMesh(frame, front,
          {Paint("HouseWall", {0.98f, 0.86f, 0.76f, 1}), Paint("HouseTrim", {0.98f, 0.98f, 0.96f, 1}),
           Paint("WindowGlass", {0.62f, 0.82f, 0.95f, 1}), Paint("Roof", {0.8f, 0.36f, 0.34f, 1}),
           Paint("HouseInside", {0.3f, 0.24f, 0.26f, 1})});
  GameObject& door = Create("Door", &frame.transform(), layout::kDoorHinge);
  AddMesh(door, leaf,
          {Paint("DoorLeaf", {0.42f, 0.62f, 0.78f, 1}), Paint("DoorPanel", {0.52f, 0.72f, 0.86f, 1}),
           Paint("DoorKnob", {0.95f, 0.8f, 0.35f, 1})});
  GameObject& mat = Create("Doormat", &frame.transform(), {0, 0.02f, 1.0f});
  AddMesh(mat, doormat, {Paint("Doormat", {0.75f, 0.35f, 0.3f, 1})});
  GameObject& road = Create("Street", &parent, {layout::kDoorFrame.x, -0.1f, layout::kDoorFrame.z - 1.5f});
  AddMesh(road, street, {Paint("Street", {0.78f, 0.84f, 0.7f, 1})});
  return frame;
}

ParticleSystem& AuthorBurst(GameObject& g, const std::string& material, Color color,
                            const std::function<void(ParticleSystem&)>& settings) {
  ParticleSystem& particles = g.AddComponent<ParticleSystem>([&](ParticleSystem& p) {
    p.main.playOnAwake = false;
    p.main.loop = false;
    p.main.startColor = color;
    p.emission.rateOverTime = 0;
    settings(p);
  });
  g.AddComponent<ParticleSystemRenderer>(
      [&](ParticleSystemRenderer& r) { r.SetSharedMaterials({Paint(material, Color::White(), ShaderKind::sprite)}); });
  return particles;
}

}  // namespace

void FinaleStall::Start() {
  restX_.clear();
  for (const Ref<Transform>& prop : props) {
    Transform* t = prop.get();
    restX_.push_back(t != nullptr ? t->position().x : 0.0f);
    if (t != nullptr) t->SetPosition(t->position() + Vec3{offstageShift, 0, 0});
  }
  const LevelManager* level = LevelManager::instance.get();
  finaleStarts_ = level != nullptr ? level->finaleStarts() : 0;
}

void FinaleStall::Update() {
  const LevelManager* level = LevelManager::instance.get();
  if (brought_ || level == nullptr || level->finaleStarts() == finaleStarts_) return;
  brought_ = true;
  for (size_t i = 0; i < props.size() && i < restX_.size(); ++i) {
    if (Transform* t = props[i].get()) DOMoveX(*t, restX_[i], slideSeconds);
  }
}

FinaleObjects BuildFinale(Camera& camera) {
  const FinaleTemplates& templates = Templates();
  FinaleObjects out;
  GameObject& root = Create("Finale", nullptr, {});

  GameObject& counter = AuthorCounter(root.transform());
  out.basket = AuthorBasket(root.transform(), templates);
  root.AddComponent<FinaleStall>([&](FinaleStall& stall) {
    stall.props = {Ref<Transform>(&counter.transform()), Ref<Transform>(&out.basket->transform())};
    stall.offstageShift = layout::kStallOffstageShift;
    stall.slideSeconds = layout::kStallSlideSeconds;
  });

  GameObject& frame = AuthorHouse(root.transform());
  out.door = frame.transform().Find("Door");
  GameObject& spot = Create("CustomerSpot", &frame.transform(), layout::kCustomerSpot);
  out.charcterHolder = spot.AddComponent<CharcterHolder>([&](CharcterHolder& h) { h.charcterPrefabs = templates.customers; });

  // Sparkles round the decorated egg as the finale starts.
  GameObject& end = Create("EndParticles", &root.transform(), layout::kEndBurst);
  out.endParticles = AuthorBurst(end, "FinaleSparkle", {1.0f, 0.86f, 0.35f, 1}, [](ParticleSystem& p) {
    p.main.duration = 0.5f;
    p.main.startLifetime = 0.9f;
    p.main.startSpeed = 3.5f;
    p.main.startSize = 0.22f;
    p.main.gravityModifier = 0.2f;
    p.main.simulationSpace = ParticleSimulationSpace::world;
    p.emission.bursts = {{0, 40}};
    p.shape.shapeType = ParticleShapeType::sphere;
    p.shape.radius = 1.2f;
  });

  // Confetti falling through the view from above as the win panel opens; it rides with the
  // camera, which by then stands at the door.
  GameObject& shower = Create("ShowerParticles", &camera.transform(), layout::kShower);
  shower.transform().SetLocalEulerAngles({90, 0, 0});  // emits along its +z: straight down the view
  out.showerParticles = AuthorBurst(shower, "FinaleConfetti", {1.0f, 0.62f, 0.78f, 1}, [](ParticleSystem& p) {
    p.main.duration = 1.0f;
    p.main.startLifetime = 3.5f;
    p.main.startSpeed = 2.5f;
    p.main.startSize = 0.35f;
    p.main.gravityModifier = 0.4f;
    p.emission.bursts = {{0, 60}, {0.4f, 40}};
    p.shape.shapeType = ParticleShapeType::cone;
    p.shape.angle = 40;
    p.shape.radius = 7;
  });
  return out;
}

}  // namespace egg::content::finale
