// The finale's palette and its props' meshes, built from boxes, spheres and surfaces of
// revolution.
#include "content/finale/finale_art.h"

#include <cmath>
#include <map>
#include <utility>

#include "content/art/meshes.h"
#include "content/art/sprites.h"

namespace egg::content::finale {

namespace {

// Sub-meshes `which` of `source`, joined into one.
Mesh Bands(const Mesh& source, std::initializer_list<size_t> which) {
  Mesh out = source;
  std::vector<uint32_t> joined;
  for (size_t i : which) {
    if (i < source.subMeshes.size()) joined.insert(joined.end(), source.subMeshes[i].begin(), source.subMeshes[i].end());
  }
  out.subMeshes = {std::move(joined)};
  return out;
}

void AddBox(Mesh& into, Vec3 size, Vec3 center, int subMesh) {
  art::Append(into, *art::Box("Part", size, center), Mat4::Identity(), subMesh);
}

}  // namespace

std::shared_ptr<Material> Paint(const std::string& name, Color color, ShaderKind kind) {
  static std::map<std::string, std::shared_ptr<Material>> made;
  std::shared_ptr<Material>& m = made[name];
  if (!m) {
    m = std::make_shared<Material>(name, kind);
    m->color = color;
    // A little glow of its own colour keeps the toy-like scene bright under the soft lights.
    if (kind == ShaderKind::lit) m->emissionColor = Color{color.r, color.g, color.b, 1} * 0.16f;
    // Particles of the finale are sparkles rather than squares.
    if (kind == ShaderKind::sprite) m->mainTexture = art::DrawSparkle(name + "Sparkle", 64)->texture;
  }
  return m;
}

void FlipFaces(Mesh& mesh) {
  for (auto& triangles : mesh.subMeshes) {
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) std::swap(triangles[i + 1], triangles[i + 2]);
  }
  for (Vec3& n : mesh.normals) n = -n;
  mesh.MarkChanged();
}

std::shared_ptr<Mesh> BasketMesh() {
  auto basket = std::make_shared<Mesh>();
  basket->name = "Basket";

  // The woven outside in alternating bands, narrowing to the foot.
  art::RevolveDesc outside;
  outside.name = "BasketOutside";
  outside.profile = {{1.4f, 0.9f}, {1.36f, 0.7f}, {1.28f, 0.5f}, {1.16f, 0.3f}, {1.02f, 0.1f}, {0.96f, 0}, {0, 0}};
  outside.cuts = {0.7f, 0.5f, 0.3f, 0.1f};
  const auto woven = art::Revolve(outside);
  art::Append(*basket, Bands(*woven, {0, 2, 4}), Mat4::Identity(), 0);
  art::Append(*basket, Bands(*woven, {1, 3}), Mat4::Identity(), 1);

  // The inside wall and floor, seen from above into the open basket.
  art::RevolveDesc inside;
  inside.name = "BasketInside";
  inside.profile = {{1.32f, 0.9f}, {1.28f, 0.7f}, {1.2f, 0.5f}, {1.08f, 0.3f}, {0.96f, 0.14f}, {0, 0.14f}};
  auto inner = art::Revolve(inside);
  FlipFaces(*inner);
  art::Append(*basket, *inner, Mat4::Identity(), 2);

  // The rim closing the gap between the two walls.
  art::RevolveDesc rim;
  rim.name = "BasketRim";
  rim.profile = {{1.32f, 0.9f}, {1.4f, 0.9f}};
  art::Append(*basket, *art::Revolve(rim), Mat4::Identity(), 1);

  // The handle: short bars along a half circle over the rim, in the x-y plane.
  constexpr int kBars = 12;
  constexpr float kArc = 1.33f;
  const auto bar = art::Box("HandleBar", {0.14f, 2 * kPi * kArc / (2 * kBars) + 0.04f, 0.14f});
  for (int i = 0; i < kBars; ++i) {
    const float a = kPi * (static_cast<float>(i) + 0.5f) / kBars;
    const Vec3 at{kArc * std::cos(a), 0.9f + kArc * std::sin(a), 0};
    const Vec3 along{-std::sin(a), std::cos(a), 0};
    art::Append(*basket, *bar, Mat4::TRS(at, Quat::LookRotation({0, 0, 1}, along), {1, 1, 1}), 1);
  }
  return basket;
}

std::shared_ptr<Mesh> DoorMesh(float width, float height, float hingeHeight) {
  auto door = std::make_shared<Mesh>();
  door->name = "Door";
  const float foot = -hingeHeight;  // the floor, in the hinge's frame
  AddBox(*door, {width, height, 0.2f}, {-width / 2, foot + height / 2, 0}, 0);
  // Two raised panels on each face.
  for (float face : {-1.0f, 1.0f}) {
    AddBox(*door, {width * 0.68f, height * 0.3f, 0.05f}, {-width / 2, foot + height * 0.75f, face * 0.12f}, 1);
    AddBox(*door, {width * 0.68f, height * 0.36f, 0.05f}, {-width / 2, foot + height * 0.3f, face * 0.12f}, 1);
    art::Append(*door, *art::Sphere("Knob", 0.14f), Mat4::Translate({-width + 0.35f, foot + 3.4f, face * 0.24f}), 2);
  }
  return door;
}

std::shared_ptr<Mesh> HouseFrontMesh(float width, float height) {
  auto house = std::make_shared<Mesh>();
  house->name = "HouseFront";
  constexpr float kHalfFront = 8;   // the front spans x −8..8
  constexpr float kWallTop = 10.5f;
  constexpr float kJamb = 0.3f;
  const float side = width / 2 + kJamb;
  // Walls round the doorway (sub-mesh 0).
  const float sideWidth = kHalfFront - side;
  AddBox(*house, {sideWidth, kWallTop, 0.4f}, {side + sideWidth / 2, kWallTop / 2, 0}, 0);
  AddBox(*house, {sideWidth, kWallTop, 0.4f}, {-side - sideWidth / 2, kWallTop / 2, 0}, 0);
  AddBox(*house, {2 * side, kWallTop - height - kJamb, 0.4f}, {0, (kWallTop + height + kJamb) / 2, 0}, 0);
  // The door frame and the window frames (sub-mesh 1).
  AddBox(*house, {kJamb, height + kJamb, 0.55f}, {width / 2 + kJamb / 2, (height + kJamb) / 2, 0}, 1);
  AddBox(*house, {kJamb, height + kJamb, 0.55f}, {-width / 2 - kJamb / 2, (height + kJamb) / 2, 0}, 1);
  AddBox(*house, {2 * side, kJamb, 0.55f}, {0, height + kJamb / 2, 0}, 1);
  for (float x : {-5.2f, 5.2f}) {
    AddBox(*house, {2.6f, 2.6f, 0.08f}, {x, 5.6f, 0.22f}, 1);
    AddBox(*house, {2.2f, 2.2f, 0.06f}, {x, 5.6f, 0.28f}, 2);  // the glass (sub-mesh 2)
  }
  // The roof's edge (sub-mesh 3), and a gable over it: a prism of two sloping slabs.
  AddBox(*house, {2 * kHalfFront + 1, 0.6f, 2.2f}, {0, kWallTop + 0.3f, 0.5f}, 3);
  {
    constexpr float kRidge = 3.6f;  // the gable's height over the wall
    const float slope = std::atan2(kRidge, kHalfFront + 0.5f) * kRad2Deg;
    const float length = std::hypot(kRidge, kHalfFront + 0.5f);
    for (float half : {-1.0f, 1.0f}) {
      const Vec3 at{half * (kHalfFront + 0.5f) / 2, kWallTop + 0.6f + kRidge / 2, -0.4f};
      art::Append(*house, *art::Box("RoofSlab", {length + 0.4f, 0.35f, 3.6f}),
                  Mat4::TRS(at, Quat::Euler(0, 0, -half * slope), {1, 1, 1}), 3);
    }
    // The gable's face in the wall's colour, a triangle of stacked boxes narrowing upwards.
    for (int i = 0; i < 6; ++i) {
      const float t = (static_cast<float>(i) + 0.5f) / 6;
      AddBox(*house, {2 * (kHalfFront - 0.2f) * (1 - t), kRidge / 6, 0.3f}, {0, kWallTop + 0.6f + kRidge * t, 0}, 0);
    }
    // A round window in the gable.
    AddBox(*house, {1.3f, 1.3f, 0.1f}, {0, kWallTop + 1.8f, 0.2f}, 1);
    AddBox(*house, {1.0f, 1.0f, 0.1f}, {0, kWallTop + 1.8f, 0.26f}, 2);
  }
  // A scalloped awning over the door (roof colour) and flower boxes under the windows (trim)
  // with red flowers (roof colour).
  AddBox(*house, {width + 1.6f, 0.18f, 1.3f}, {0, height + 1.0f, 0.75f}, 3);
  const auto scallop = art::Sphere("Scallop", 0.32f, {}, 8, 14);
  for (int i = 0; i < 6; ++i) {
    const float x = (static_cast<float>(i) - 2.5f) * (width + 1.4f) / 6;
    art::Append(*house, *scallop, Mat4::TRS({x, height + 0.9f, 1.35f}, Quat::Identity(), {1, 0.7f, 0.4f}), 3);
  }
  for (float x : {-5.2f, 5.2f}) {
    AddBox(*house, {2.8f, 0.5f, 0.6f}, {x, 4.05f, 0.45f}, 1);
    for (int i = 0; i < 4; ++i) {
      art::Append(*house, *art::Sphere("Bloom", 0.24f, {}, 8, 12),
                  Mat4::Translate({x - 0.95f + 0.63f * static_cast<float>(i), 4.45f, 0.5f}), 3);
    }
  }
  // The room behind the door, dim, so that the open doorway shows inside rather than sky
  // (sub-mesh 4).
  AddBox(*house, {7, 9, 0.2f}, {0, 4.5f, -5.6f}, 4);
  AddBox(*house, {0.2f, 9, 5.4f}, {3.5f, 4.5f, -2.9f}, 4);
  AddBox(*house, {0.2f, 9, 5.4f}, {-3.5f, 4.5f, -2.9f}, 4);
  AddBox(*house, {7, 0.2f, 5.4f}, {0, 9, -2.9f}, 4);
  return house;
}

}  // namespace egg::content::finale
