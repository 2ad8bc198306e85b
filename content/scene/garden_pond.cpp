// The pond, its duck, its flowers and the butterfly: toy-like shapes in the scene's pastel
// palette, each made once per process and shared by every level's copy.
#include "content/scene/garden_pond.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "content/art/meshes.h"
#include "content/finale/finale.h"
#include "content/finale/finale_art.h"
#include "content/scene_object.h"
#include "game/effects/camera_rig.h"
#include "game/effects/world_utilities.h"
#include "platform/anim/animator.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderers.h"
#include "platform/render/texture.h"
#include "platform/scene/engine.h"

namespace egg::content {

namespace {

using art::ProfilePoint;
using finale::Paint;

constexpr float kPondRadius = 1.8f;   // the water's edge
constexpr float kWaterHeight = 0.42f; // the water's surface above the lawn
constexpr float kRimWidth = 0.4f;

// Ripples that repeat seamlessly across the texture: pale crests on white (the water's colour
// tints them).
std::shared_ptr<Texture2D> RippleTexture() {
  constexpr int kSize = 64;
  auto texture = std::make_shared<Texture2D>(kSize, kSize, "PondRipples");
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float u = 2 * kPi * static_cast<float>(x) / kSize, v = 2 * kPi * static_cast<float>(y) / kSize;
      const float wave = std::sin(u * 2 + std::sin(v) * 1.5f) * 0.5f + std::sin(v * 3 + std::cos(u) * 1.2f) * 0.5f;
      const float crest = std::pow(std::max(0.0f, wave), 6.0f);
      // Crests go white (brighter than the tint), the troughs stay the water's own colour.
      texture->SetPixel(x, y, {0.78f + 0.22f * crest, 0.8f + 0.2f * crest, 0.85f + 0.15f * crest, 1});
    }
  }
  texture->wrapMode = TextureWrapMode::repeat;
  return texture;
}

// The water: a disc of the pond's radius at the surface, uv across it (three ripple tiles),
// blended and fading out where the bed comes near it.
std::shared_ptr<Material> WaterLook() {
  static const std::shared_ptr<Material> water = [] {
    auto m = std::make_shared<Material>("PondWater", ShaderKind::transparent);
    m->color = {0.3f, 0.62f, 0.92f, 0.88f};
    m->mainTexture = RippleTexture();
    m->SetTextureScale("_MainTex", {3, 3});
    m->depthFadeDistance = 0.3f;
    return m;
  }();
  return water;
}

std::shared_ptr<Mesh> WaterMesh() {
  static const std::shared_ptr<Mesh> disc = [] {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "PondWater";
    constexpr int kSteps = 40;
    mesh->vertices.push_back({0, 0, 0});
    mesh->normals.push_back({0, 1, 0});
    mesh->uv.push_back({0.5f, 0.5f});
    mesh->subMeshes.emplace_back();
    for (int i = 0; i < kSteps; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / kSteps;
      mesh->vertices.push_back({kPondRadius * std::cos(a), 0, kPondRadius * std::sin(a)});
      mesh->normals.push_back({0, 1, 0});
      mesh->uv.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
      const auto next = static_cast<uint32_t>(1 + (i + 1) % kSteps);
      // Up: Cross(b − a, c − a) along +y.
      mesh->subMeshes[0].insert(mesh->subMeshes[0].end(), {0, next, static_cast<uint32_t>(1 + i)});
    }
    return mesh;
  }();
  return disc;
}

// The stone rim (sub-mesh 0) round a shallow bowl (1) that rises from under the middle of the
// water to just below its edge, so the water goes clear towards the shore.
std::shared_ptr<Mesh> PondMesh() {
  static const std::shared_ptr<Mesh> pond = [] {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Pond";
    const float inner = kPondRadius - 0.05f, outer = kPondRadius + kRimWidth;
    const float top = kWaterHeight + 0.16f;
    art::Append(*mesh, *art::RevolveProfile("PondRim", {{inner, top}, {outer - 0.12f, top}, {outer, top - 0.12f}, {outer + 0.04f, 0}}),
                Mat4::Identity(), 0);
    // The rim's inner wall, facing the water.
    auto wall = art::RevolveProfile("PondRimInside", {{inner, top}, {inner, kWaterHeight - 0.06f}});
    finale::FlipFaces(*wall);
    art::Append(*mesh, *wall, Mat4::Identity(), 0);
    // The bowl, seen from above: its inside faces up.
    auto bed = art::RevolveProfile("PondBed", {{inner, kWaterHeight - 0.06f}, {inner * 0.75f, kWaterHeight - 0.2f},
                                    {inner * 0.35f, kWaterHeight - 0.34f}, {0, kWaterHeight - 0.36f}});
    finale::FlipFaces(*bed);
    art::Append(*mesh, *bed, Mat4::Identity(), 1);
    return mesh;
  }();
  return pond;
}

// A rubber duck: body, head, beak and eyes; its origin at the water line.
std::shared_ptr<Mesh> DuckMesh() {
  static const std::shared_ptr<Mesh> duck = [] {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "ToyDuck";
    const auto ball = art::Sphere("DuckPart", 1, {}, 12, 20);
    art::Append(*mesh, *ball, Mat4::TRS({0, 0.12f, 0}, Quat::Identity(), {0.42f, 0.3f, 0.55f}), 0);   // body
    art::Append(*mesh, *ball, Mat4::TRS({0, 0.3f, -0.42f}, Quat::Euler(-30, 0, 0), {0.12f, 0.12f, 0.2f}), 0);  // tail
    art::Append(*mesh, *ball, Mat4::TRS({0, 0.55f, 0.28f}, Quat::Identity(), Vec3::One() * 0.26f), 0);  // head
    art::Append(*mesh, *ball, Mat4::TRS({0, 0.5f, 0.56f}, Quat::Identity(), {0.13f, 0.06f, 0.12f}), 1);  // beak
    for (float side : {-1.0f, 1.0f}) {
      art::Append(*mesh, *ball, Mat4::TRS({side * 0.13f, 0.62f, 0.48f}, Quat::Identity(), Vec3::One() * 0.05f), 2);
    }
    return mesh;
  }();
  return duck;
}

// Three flower shapes, petals in sub-mesh 0 (the random colour), stem and leaves 1, heart 2.
std::vector<std::shared_ptr<Mesh>> FlowerMeshes() {
  static const std::vector<std::shared_ptr<Mesh>> flowers = [] {
    const auto ball = art::Sphere("FlowerPart", 1, {}, 8, 14);
    auto stem = [&](Mesh& m, float height) {
      art::Append(m, *art::Box("Stem", {0.06f, height, 0.06f}, {0, height / 2, 0}), Mat4::Identity(), 1);
      art::Append(m, *ball, Mat4::TRS({0.12f, height * 0.35f, 0}, Quat::Euler(0, 0, -40), {0.16f, 0.05f, 0.08f}), 1);
    };
    std::vector<std::shared_ptr<Mesh>> list;
    {  // a daisy: a ring of round petals facing the sky and a little forwards
      auto m = std::make_shared<Mesh>();
      m->name = "Daisy";
      stem(*m, 0.7f);
      for (int i = 0; i < 7; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 7;
        art::Append(*m, *ball,
                    Mat4::TRS({0.17f * std::cos(a), 0.72f, 0.17f * std::sin(a)}, Quat::Euler(-20, -a * kRad2Deg, 0), {0.13f, 0.04f, 0.08f}), 0);
      }
      art::Append(*m, *ball, Mat4::TRS({0, 0.75f, 0}, Quat::Identity(), Vec3::One() * 0.09f), 2);
      list.push_back(m);
    }
    {  // a tulip: a cup of petals
      auto m = std::make_shared<Mesh>();
      m->name = "Tulip";
      stem(*m, 0.8f);
      art::Append(*m, *art::RevolveProfile("TulipCup", {{0, 1.12f}, {0.1f, 1.1f}, {0.17f, 1.0f}, {0.16f, 0.86f}, {0, 0.78f}}, 12), Mat4::Identity(), 0);
      art::Append(*m, *ball, Mat4::TRS({0, 1.06f, 0}, Quat::Identity(), Vec3::One() * 0.05f), 2);
      list.push_back(m);
    }
    {  // a round pompom
      auto m = std::make_shared<Mesh>();
      m->name = "Pompom";
      stem(*m, 0.6f);
      art::Append(*m, *ball, Mat4::TRS({0, 0.76f, 0}, Quat::Identity(), Vec3::One() * 0.2f), 0);
      art::Append(*m, *ball, Mat4::TRS({0, 0.9f, 0.08f}, Quat::Identity(), Vec3::One() * 0.06f), 2);
      list.push_back(m);
    }
    return list;
  }();
  return flowers;
}

// Three clumps of three flowers each, mixing the shapes at their own turns and sizes: a clump
// is one mesh and one draw, its petals one colour.
std::vector<std::shared_ptr<Mesh>> FlowerClumps() {
  static const std::vector<std::shared_ptr<Mesh>> clumps = [] {
    const std::vector<std::shared_ptr<Mesh>> flowers = FlowerMeshes();
    struct Place {
      int shape;
      Vec3 at;
      float turn, size;
    };
    const std::vector<Place> mixes[] = {
        {{0, {-0.35f, 0, 0.05f}, 20, 1.3f}, {1, {0.1f, 0, -0.15f}, 80, 1.5f}, {2, {0.4f, 0, 0.15f}, 140, 1.2f}},
        {{1, {-0.3f, 0, -0.1f}, 200, 1.4f}, {1, {0.05f, 0, 0.2f}, 10, 1.15f}, {0, {0.38f, 0, -0.05f}, 300, 1.35f}},
        {{2, {-0.32f, 0, 0.1f}, 60, 1.45f}, {0, {0.02f, 0, -0.2f}, 250, 1.25f}, {0, {0.35f, 0, 0.12f}, 170, 1.1f}},
    };
    std::vector<std::shared_ptr<Mesh>> list;
    for (const std::vector<Place>& mix : mixes) {
      auto clump = std::make_shared<Mesh>();
      clump->name = "FlowerClump";
      clump->subMeshes.resize(3);
      for (const Place& f : mix) {
        const Mesh& flower = *flowers[static_cast<size_t>(f.shape)];
        const Mat4 placed = Mat4::TRS(f.at, Quat::Euler(0, f.turn, 0), Vec3::One() * f.size);
        for (int sub = 0; sub < flower.subMeshCount(); ++sub) {
          Mesh part;
          part.vertices = flower.vertices;
          part.normals = flower.normals;
          part.uv = flower.uv;
          part.subMeshes = {flower.subMeshes[static_cast<size_t>(sub)]};
          art::Append(*clump, part, placed, sub);
        }
      }
      list.push_back(clump);
    }
    return list;
  }();
  return clumps;
}

std::vector<std::shared_ptr<Material>> PetalLooks() {
  return {Paint("PetalPink", {1.0f, 0.6f, 0.74f, 1}), Paint("PetalLilac", {0.78f, 0.64f, 1.0f, 1}),
          Paint("PetalLemon", {1.0f, 0.9f, 0.4f, 1}), Paint("PetalCoral", {1.0f, 0.55f, 0.45f, 1}),
          Paint("PetalWhite", {0.98f, 0.97f, 0.95f, 1})};
}

// The butterfly: a small body and two wings hinged on it that flap.
std::shared_ptr<const AnimatorController> FlutterController() {
  static const std::shared_ptr<const AnimatorController> controller = [] {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Flutter";
    clip->length = 0.36f;
    clip->loop = true;
    for (const char* wing : {"WingL", "WingR"}) {
      const float side = wing[4] == 'L' ? 1.0f : -1.0f;
      AnimationTrack t;
      t.path = wing;
      t.property = AnimatedProperty::localEulerAngles;
      t.keys = {{0, {0, 0, side * 10}}, {0.18f, {0, 0, side * 70}}, {0.36f, {0, 0, side * 10}}};
      clip->tracks.push_back(std::move(t));
    }
    auto c = std::make_shared<AnimatorController>();
    c->name = "Butterfly";
    c->defaultState = "flutter";
    c->states = {{"flutter", clip, 1, {}, ""}};
    return c;
  }();
  return controller;
}

// Returns what waits for the finale: its wing beat and its following.
std::vector<Ref<Component>> AuthorButterfly(Transform& basket) {
  static const std::shared_ptr<Mesh> body = [] {
    auto m = art::Sphere("ButterflyBody", 1, {}, 6, 10);
    for (Vec3& v : m->vertices) v = {v.x * 0.05f, v.y * 0.05f, v.z * 0.2f};
    return m;
  }();
  static const std::shared_ptr<Mesh> wing = [] {
    auto m = std::make_shared<Mesh>();
    m->name = "ButterflyWing";
    const auto ball = art::Sphere("WingPart", 1, {}, 6, 12);
    art::Append(*m, *ball, Mat4::TRS({0.2f, 0, 0.07f}, Quat::Identity(), {0.2f, 0.015f, 0.16f}));
    art::Append(*m, *ball, Mat4::TRS({0.15f, 0, -0.12f}, Quat::Identity(), {0.14f, 0.015f, 0.11f}));
    return m;
  }();
  // Above the basket and to the screen's right of it, a little nearer the camera.
  GameObject& fly = Create("Butterfly", nullptr, basket.position() + Vec3{-1.6f, 2.0f, 0.8f});
  fly.transform().SetEulerAngles({-25, 200, 0});  // tipped towards the camera, so its wings show
  fly.transform().SetLocalScale(Vec3::One() * 2.2f);
  AddMesh(fly, body, {Paint("ButterflyBody", {0.35f, 0.25f, 0.4f, 1})});
  for (const char* name : {"WingL", "WingR"}) {
    GameObject& w = Create(name, &fly.transform(), {});
    if (name[4] == 'R') w.transform().SetLocalScale({-1, 1, 1});
    AddMesh(w, wing, {Paint("ButterflyWing", {1.0f, 0.62f, 0.82f, 1})});
  }
  Animator& flutter = fly.AddComponent<Animator>([](Animator& a) { a.controller = FlutterController(); });
  CameraFollow& follow = fly.AddComponent<CameraFollow>([&](CameraFollow& f) {
    f.target = basket.gameObject();
    f.SmoothTime = 0.35f;  // it lags behind the basket's hop, as a butterfly would
  });
  // Its wings beat and it follows only from the finale on (it waits off stage with the
  // basket and slides in with it; the offset it keeps is taken when it starts following).
  follow.SetEnabled(false);
  flutter.SetEnabled(false);
  // While the level is played the basket waits off stage: the butterfly waits with it (so
  // the offset it keeps is the same whichever of the two starts first) and slides in with it.
  if (Transform* finale = basket.parent()) {
    if (auto* stall = finale->gameObject().GetComponent<finale::FinaleStall>()) stall->props.emplace_back(&fly.transform());
  }
  return {Ref<Component>(flutter), Ref<Component>(follow)};
}

}  // namespace

void WakeNearCamera::LateUpdate() {
  if (!camera_) camera_ = Camera::main();
  const Camera* camera = camera_.get();
  if (camera == nullptr) return;
  if (std::fabs(camera->transform().position().x - transform().position().x) > withinX) return;
  if (GameObject* g = wake.get()) g->SetActive(true);
  for (const Ref<Component>& c : enable) {
    if (Component* component = c.get()) component->SetEnabled(true);
  }
  SetEnabled(false);
}

void AuthorGardenPond(Camera& camera, Transform* basket) {
  GameObject& root = Create("GardenPond", nullptr, kPondCenter);
  AddMesh(root, PondMesh(), {Paint("PondStone", {0.86f, 0.84f, 0.9f, 1}), Paint("PondBed", {0.62f, 0.86f, 0.8f, 1})});

  GameObject& water = Create("PondWater", &root.transform(), {0, kWaterHeight, 0});
  MeshRenderer& surface = AddMesh(water, WaterMesh(), {WaterLook()});
  TextureOfssetAnim& ripples = water.AddComponent<TextureOfssetAnim>([&](TextureOfssetAnim& t) {
    t.speed = {0.05f, 0.02f};
    t.meshRenderer = surface;
  });

  // What only the finale sees waits until the camera comes to this side of the garden (at
  // the basket, before the hop to the door): the ripples' scroll, the duck's bobbing, the
  // butterfly, and the water's soft edge, which needs the camera's depth texture (a pass of
  // every opaque mesh).
  GameObject& depth = Create("PondDepth", &root.transform(), {});
  depth.AddComponent<CameraDepthEnable>([&](CameraDepthEnable& d) {
    d.mainCamera = camera;
    d.depthTextureMode = kDepthTextureDepth;
  });
  depth.SetActive(false);

  // The duck, a little above its water line: once woken it drops in, bobs, settles and keeps
  // rocking gently. Its body carries no collider, so the physics steps test no trigger
  // against it; it is a root object, so the steps move it without a parent's inverse.
  GameObject& duck = Create("ToyDuck", nullptr, kPondCenter + Vec3{-0.5f, kWaterHeight + 0.12f, 0.3f});
  duck.transform().SetLocalEulerAngles({0, 130, 0});
  AddMesh(duck, DuckMesh(),
          {Paint("DuckYellow", {1.0f, 0.85f, 0.25f, 1}), Paint("DuckBeak", {1.0f, 0.55f, 0.2f, 1}),
           Paint("DuckEye", {0.15f, 0.1f, 0.12f, 1})});
  Rigidbody& body = duck.AddComponent<Rigidbody>([](Rigidbody& r) { r.mass = 1; });
  FloatBoat& buoyancy = duck.AddComponent<FloatBoat>([&](FloatBoat& f) {
    f.rg = body;
    f.waterLevel = kPondCenter.y + kWaterHeight - 0.05f;
    f.floatHeight = 0.5f;
    f.bounceDamp = 0.05f;
    f.randomRange = {-0.35f, 0.35f};
  });

  std::vector<Ref<Component>> woken = {Ref<Component>(ripples), Ref<Component>(body), Ref<Component>(buoyancy)};
  if (basket != nullptr) {
    for (const Ref<Component>& c : AuthorButterfly(*basket)) woken.push_back(c);
  }
  for (const Ref<Component>& c : woken) c->SetEnabled(false);
  root.AddComponent<WakeNearCamera>([&](WakeNearCamera& w) {
    w.wake = depth;
    w.enable = woken;
    w.withinX = 18;  // the camera at the basket (x −6) is 17.5 away; in the play (x 0), 23.5
  });

  // Flowers round the rim, on the side away from the house; each level grows its own mix.
  const std::vector<std::shared_ptr<Mesh>> clumps = FlowerClumps();
  const std::vector<std::shared_ptr<Material>> petals = PetalLooks();
  const std::shared_ptr<Material> leaf = Paint("FlowerLeaf", {0.42f, 0.74f, 0.42f, 1});
  const std::shared_ptr<Material> heart = Paint("FlowerHeart", {1.0f, 0.82f, 0.3f, 1});
  const float around[] = {205, 260, 315, 15};
  for (size_t i = 0; i < std::size(around); ++i) {
    const float a = around[i] * kDeg2Rad;
    const float r = kPondRadius + kRimWidth + 0.5f;
    GameObject& clump = Create("Flowers", &root.transform(), {r * std::cos(a), 0, r * std::sin(a)});
    clump.transform().SetLocalEulerAngles({0, -around[i] - 90, 0});  // along the rim
    AddMesh(clump, clumps.front(), {petals.front(), leaf, heart});
    clump.AddComponent<RandomMesh>([&](RandomMesh& m) { m.meshes = clumps; });
    clump.AddComponent<RandomMaterial>([&](RandomMaterial& m) { m.materials = petals; });
  }
}

}  // namespace egg::content
