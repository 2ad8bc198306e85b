// The sandbox's objects. The camera looks along +z at three props standing on a floor; the
// layout fits a portrait phone screen (1080 × 1920 pixels, 60° vertical field of view).
#include "content/sandbox/sandbox_scene.h"

#include <memory>
#include <string>

#include "content/sandbox/sandbox_components.h"
#include "content/art/meshes.h"
#include "platform/camera/camera.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"

namespace egg::content::sandbox {
namespace {

// Builds the scene in one pass: a camera, visible props, then an object without a mesh that
// carries the tap and timing logic. Props share meshes but each gets its own material, so a colour
// stays with one prop. The helper adds no collider; callers do, which lets raycasts find the prop.
// The gift must exist before the timeline that refers to it.
GameObject& Prop(const std::string& name, std::shared_ptr<Mesh> mesh, Color color, Vec3 position, Vec3 scale) {
  GameObject& g = Engine::Current().CreateGameObject(name);
  g.transform().SetPosition(position);
  g.transform().SetLocalScale(scale);
  // The mesh parameter is this call's own shared pointer, so moving it leaves the caller's cube
  // usable for the next prop.
  g.AddComponent<MeshFilter>([&](MeshFilter& f) { f.sharedMesh = std::move(mesh); });
  auto material = std::make_shared<Material>(name + " material");
  material->color = color;
  g.AddComponent<MeshRenderer>([&](MeshRenderer& r) { r.SetSharedMaterial(material); });
  return g;
}

}  // namespace

void AuthorScene() {
  Engine& engine = Engine::Current();
  const auto cube = art::Box("Cube", {1, 1, 1});
  const auto sphere = art::Sphere("Sphere", 0.5f);

  GameObject& camera = engine.CreateGameObject("Main Camera");
  camera.tag = "MainCamera";
  camera.transform().SetPosition({0, 1.5f, -8});
  // At the props' depth, 8 units away, half the view is 8 × tan 30° ≈ 4.6 high and about 2.6 wide
  // in portrait, so edges at x ±1.7 fit.
  camera.AddComponent<Camera>([](Camera& c) { c.fieldOfView = 60; });

  // Centre -0.1 plus half the 0.2 thickness puts the floor's top at y 0, where the box, ball and
  // gift rest.
  Prop("Floor", cube, Color(0.85f, 0.8f, 0.75f), {0, -0.1f, 2}, {6, 0.2f, 8}).AddComponent<BoxCollider>();
  Prop("Box", cube, Color(0.9f, 0.45f, 0.4f), {-1.2f, 0.5f, 0}, {1, 1, 1}).AddComponent<BoxCollider>();
  Prop("Ball", sphere, Color(0.4f, 0.6f, 0.9f), {1.2f, 0.5f, 0}, {1, 1, 1}).AddComponent<SphereCollider>();

  GameObject& spinner = Prop("Spinner", cube, Color(0.95f, 0.8f, 0.3f), {0, 2.6f, 0}, {1.6f, 0.3f, 0.3f});
  spinner.AddComponent<BoxCollider>();
  spinner.AddComponent<Spinner>([](Spinner& s) { s.degreesPerSecond = 90; });

  GameObject& gift = Prop("Gift", cube, Color(0.6f, 0.85f, 0.5f), {0, 0.3f, -1.5f}, {0.6f, 0.6f, 0.6f});
  gift.AddComponent<BoxCollider>();
  gift.SetActive(false);

  GameObject& director = engine.CreateGameObject("Sandbox");
  director.AddComponent<TapReporter>();
  director.AddComponent<GiftTimeline>([&](GiftTimeline& t) {
    t.gift = gift;
    t.revealDelay = 2;
  });
}

}  // namespace egg::content::sandbox
