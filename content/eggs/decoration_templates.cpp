// Top decorations of the decoration step. Each template starts switched off and sits where
// the sweep runs: above the egg's place in that step (the egg rises to (0, 7.5, -7.5) for the
// spray and sinks 2.5 when it ends), at the sweep's right end; the step drives only world x.
#include <memory>
#include <string>

#include "content/eggs/parts.h"
#include "content/scene/layout.h"
#include "platform/scene/transform.h"

namespace egg::content::eggs {
namespace {

using art::ProfilePoint;

const Vec3 kSweepStart = layout::kDecorationStart;

GameObject& Decoration(ContentLibrary& library, const char* name, std::shared_ptr<Mesh> mesh,
                       std::vector<std::shared_ptr<Material>> materials) {
  GameObject& g = NewTemplate(name, nullptr, kSweepStart);
  AddMesh(g, std::move(mesh), std::move(materials));
  g.SetActive(false);
  library.AddTemplate(g);
  return g;
}

// A band with five points on top; its origin is the middle of its base.
std::shared_ptr<Mesh> CrownMesh() {
  art::RevolveDesc band;
  band.name = "CrownBand";
  band.profile = {{0.36f, 0.18f}, {0.36f, 0}};
  auto crown = art::Revolve(band);
  crown->name = "Crown";
  const auto point = art::Box("CrownPoint", {0.14f, 0.14f, 0.06f});
  for (int i = 0; i < 5; ++i) {
    const float yaw = 72.0f * static_cast<float>(i);
    const Quat facing = Quat::Euler(0, yaw, 0);
    // A square turned 45 degrees about its face normal reads as a diamond-shaped point.
    const Vec3 at = facing * Vec3{0, 0, -0.36f} + Vec3{0, 0.24f, 0};
    art::Append(*crown, *point, Mat4::TRS(at, facing * Quat::Euler(0, 0, 45), {1, 1, 1}));
  }
  art::MergeSubMeshes(*crown);
  return crown;
}

// A brim and a tall crown (sub-mesh 0), with a band round its foot (sub-mesh 1).
std::shared_ptr<Mesh> HatMesh() {
  art::RevolveDesc hat;
  hat.name = "Hat";
  hat.profile = {{0, 0.62f}, {0.3f, 0.62f}, {0.3f, 0.18f}, {0.3f, 0.08f}, {0.55f, 0.06f}, {0.55f, 0}, {0, 0}};
  hat.cuts = {0.18f, 0.08f};
  auto mesh = art::Revolve(hat);
  // Crown and brim are one colour: fold the brim's triangles into sub-mesh 0.
  auto& crown = mesh->subMeshes[0];
  crown.insert(crown.end(), mesh->subMeshes[2].begin(), mesh->subMeshes[2].end());
  mesh->subMeshes.resize(2);
  return mesh;
}

// Six petals (sub-mesh 0) round a heart (sub-mesh 1).
std::shared_ptr<Mesh> FlowerMesh() {
  auto flower = std::make_shared<Mesh>();
  flower->name = "Flower";
  const auto petal = art::Sphere("Petal", 0.5f, {}, 8, 16);
  for (int i = 0; i < 6; ++i) {
    const Quat around = Quat::Euler(0, 60.0f * static_cast<float>(i), 0);
    art::Append(*flower, *petal, Mat4::TRS(around * Vec3{0.22f, 0.08f, 0}, around, {0.3f, 0.1f, 0.18f}), 0);
  }
  art::Append(*flower, *art::Sphere("Heart", 0.12f, {}, 8, 16), Mat4::Translate({0, 0.12f, 0}), 1);
  return flower;
}

// A cherry (sub-mesh 0) on a short stalk (sub-mesh 1).
std::shared_ptr<Mesh> CherryMesh() {
  auto cherry = std::make_shared<Mesh>();
  cherry->name = "Cherry";
  art::Append(*cherry, *art::Sphere("Fruit", 0.22f), Mat4::Translate({0, 0.22f, 0}), 0);
  art::Append(*cherry, *art::Box("Stalk", {0.04f, 0.3f, 0.04f}),
              Mat4::TRS({0.04f, 0.55f, 0}, Quat::Euler(0, 0, -15), {1, 1, 1}), 1);
  return cherry;
}

}  // namespace

void RegisterDecorationTemplates(ContentLibrary& library) {
  Decoration(library, "Top_Crown", CrownMesh(), {Mat(library, "Gold")});
  Decoration(library, "Top_Hat", HatMesh(), {Mat(library, "Black"), Mat(library, "Red")});
  Decoration(library, "Top_Flower", FlowerMesh(), {Mat(library, "Pink"), Mat(library, "Yellow")});
  Decoration(library, "Top_Cherry", CherryMesh(), {Mat(library, "Red"), Mat(library, "Green")});
}

}  // namespace egg::content::eggs
