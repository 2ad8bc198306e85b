// Top decorations of the decoration step. Each template starts switched off and sits where
// the sweep runs: above the egg's place in that step (the egg rises to (0, 7.5, -7.5) for the
// spray and sinks 2.5 when it ends), at the sweep's right end; the step drives only world x.
#include <cmath>
#include <memory>
#include <vector>
#include <string>

#include "content/eggs/parts.h"
#include "content/scene/layout.h"
#include "content/scene_object.h"
#include "platform/scene/transform.h"

namespace egg::content::eggs {
namespace {

using art::ProfilePoint;

const Vec3 kSweepStart = layout::kDecorationStart;
// The meshes below are modelled small; this brings them to a size that reads on the egg.
constexpr float kDecorationScale = 1.35f;

GameObject& Decoration(ContentLibrary& library, const char* name, std::shared_ptr<Mesh> mesh,
                       std::vector<std::shared_ptr<Material>> materials) {
  GameObject& g = NewTemplate(name, nullptr, kSweepStart);
  g.transform().SetLocalScale(Vec3::One() * kDecorationScale);
  AddMesh(g, std::move(mesh), std::move(materials));
  g.SetActive(false);
  library.AddTemplate(g);
  return g;
}

// A gold band with five rounded points and a ball on each (sub-mesh 0), blue stones set round
// the band (sub-mesh 1); its origin is the middle of its base.
std::shared_ptr<Mesh> CrownMesh() {
  auto crown = std::make_shared<Mesh>();
  crown->name = "Crown";
  // The band with its points: a surface of revolution whose top edge rises into five
  // points, built ring by ring so the points are part of the band.
  constexpr int kAround = 60, kRings = 6;
  constexpr float kRadius = 0.38f;
  auto band = std::make_shared<Mesh>();
  band->name = "CrownBand";
  for (int ring = 0; ring <= kRings; ++ring) {
    const float t = static_cast<float>(ring) / kRings;  // 0 at the foot, 1 at the top edge
    for (int s = 0; s <= kAround; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / kAround;
      // Five points: the top edge rises where cos(5a) is near 1.
      const float point = std::pow(0.5f + 0.5f * std::cos(5 * a), 3.0f);
      const float top = 0.16f + 0.22f * point;
      const float r = kRadius + 0.03f * t;  // flares a little
      band->vertices.push_back({r * std::cos(a), top * t, r * std::sin(a)});
      band->normals.push_back(Vec3{std::cos(a), -0.08f, std::sin(a)}.Normalized());
      band->uv.push_back({static_cast<float>(s) / kAround, t});
    }
  }
  std::vector<uint32_t> triangles;
  for (uint32_t ring = 0; ring < static_cast<uint32_t>(kRings); ++ring) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(kAround); ++s) {
      const uint32_t a = (ring + 1) * (kAround + 1) + s, b = a + 1, c = ring * (kAround + 1) + s, d = c + 1;
      triangles.insert(triangles.end(), {a, b, c, b, d, c});
    }
  }
  band->subMeshes = {triangles};
  band->RecalculateBounds();
  art::Append(*crown, *band, Mat4::Identity(), 0);
  // A rolled rim round the foot, balls on the points, stones round the band.
  art::RevolveDesc rim;
  rim.name = "CrownRim";
  for (int i = 0; i <= 8; ++i) {
    const float a = kPi * static_cast<float>(i) / 8;
    rim.profile.push_back({kRadius + 0.035f * std::sin(a), 0.035f + 0.035f * std::cos(a)});
  }
  art::Append(*crown, *art::Revolve(rim), Mat4::Identity(), 0);
  const auto ball = art::Sphere("CrownBall", 0.05f, {}, 8, 12);
  const auto stone = art::Sphere("CrownStone", 0.06f, {}, 8, 12);
  for (int i = 0; i < 5; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 5;
    const Vec3 out{std::cos(a), 0, std::sin(a)};
    art::Append(*crown, *ball, Mat4::Translate(out * (kRadius + 0.03f) + Vec3{0, 0.4f, 0}), 0);
    const float between = a + kPi / 5;
    const Vec3 side{std::cos(between), 0, std::sin(between)};
    art::Append(*crown, *stone, Mat4::TRS(side * (kRadius + 0.02f) + Vec3{0, 0.1f, 0}, Quat::Identity(), {1, 1, 0.6f}), 1);
  }
  return crown;
}

// A brim and a tall crown (sub-mesh 0), with a band round its foot (sub-mesh 1).
std::shared_ptr<Mesh> HatMesh() {
  art::RevolveDesc hat;
  hat.name = "Hat";
  hat.profile = {{0, 0.64f},     {0.26f, 0.63f}, {0.3f, 0.6f},  {0.3f, 0.18f}, {0.31f, 0.08f},
                 {0.55f, 0.07f}, {0.58f, 0.04f}, {0.55f, 0.0f}, {0, 0}};
  hat.cuts = {0.18f, 0.08f};
  hat.segments = 40;
  auto mesh = art::Revolve(hat);
  // Crown and brim are one colour: fold the brim's triangles into sub-mesh 0.
  auto& crown = mesh->subMeshes[0];
  crown.insert(crown.end(), mesh->subMeshes[2].begin(), mesh->subMeshes[2].end());
  mesh->subMeshes.resize(2);
  return mesh;
}

// Six rounded petals (sub-mesh 0) round a domed heart (sub-mesh 1).
std::shared_ptr<Mesh> FlowerMesh() {
  auto flower = std::make_shared<Mesh>();
  flower->name = "Flower";
  const auto petal = art::Sphere("Petal", 0.5f, {}, 10, 18);
  for (int i = 0; i < 6; ++i) {
    const Quat around = Quat::Euler(0, 60.0f * static_cast<float>(i), 0);
    // Each petal tips up a little at its outer end, like a daisy's.
    art::Append(*flower, *petal, Mat4::TRS(around * Vec3{0.24f, 0.1f, 0}, around * Quat::Euler(0, 0, 12), {0.34f, 0.1f, 0.2f}), 0);
  }
  art::Append(*flower, *art::Sphere("Heart", 0.13f, {}, 10, 18), Mat4::TRS({0, 0.14f, 0}, Quat::Identity(), {1, 0.7f, 1}), 1);
  return flower;
}

// Two cherries (sub-mesh 0) on stalks joined at the top, with a leaf (sub-mesh 1).
std::shared_ptr<Mesh> CherryMesh() {
  auto cherry = std::make_shared<Mesh>();
  cherry->name = "Cherry";
  const auto fruit = art::Sphere("Fruit", 0.2f, {}, 12, 20);
  art::Append(*cherry, *fruit, Mat4::Translate({-0.14f, 0.2f, 0.04f}), 0);
  art::Append(*cherry, *fruit, Mat4::Translate({0.16f, 0.18f, -0.04f}), 0);
  const auto stalk = art::Box("Stalk", {0.035f, 1, 0.035f});
  const Vec3 joint{0.02f, 0.72f, 0};
  for (const Vec3& from : {Vec3{-0.14f, 0.38f, 0.04f}, Vec3{0.16f, 0.36f, -0.04f}}) {
    const Vec3 along = joint - from;
    const Quat turn = Quat::LookRotation({0, 0, 1}, along.Normalized());
    art::Append(*cherry, *stalk, Mat4::TRS((from + joint) * 0.5f, turn, {1, along.Length(), 1}), 1);
  }
  art::Append(*cherry, *art::Sphere("Leaf", 0.5f, {}, 8, 14),
              Mat4::TRS(joint + Vec3{0.14f, 0.02f, 0}, Quat::Euler(0, 0, 25), {0.3f, 0.05f, 0.14f}), 1);
  return cherry;
}

}  // namespace

void RegisterDecorationTemplates(ContentLibrary& library) {
  Decoration(library, "Top_Crown", CrownMesh(), {Mat(library, "Gold"), Mat(library, "Gem")});
  Decoration(library, "Top_Hat", HatMesh(), {Mat(library, "Black"), Mat(library, "Red")});
  Decoration(library, "Top_Flower", FlowerMesh(), {Mat(library, "Pink"), Mat(library, "Yellow")});
  Decoration(library, "Top_Cherry", CherryMesh(), {Mat(library, "Red"), Mat(library, "Leaf")});
}

}  // namespace egg::content::eggs
