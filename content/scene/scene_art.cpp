// The game scene's backdrop and props, built from surfaces of revolution, boxes and spheres
// in a soft pastel palette, with flat shadow cards where props stand on the table.
#include "content/scene/scene_art.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "content/art/meshes.h"
#include "content/art/sprites.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"
#include "platform/scene/transform.h"

namespace egg::content::scene_art {
namespace {

using art::ProfilePoint;

// One material per name for the whole process, shared by every renderer that shows it.
// Lit looks glow a little of their own colour, so the scene reads bright and soft like
// plastic toys; `glow` says how much.
std::shared_ptr<Material> Look(const std::string& name, Color color, ShaderKind kind = ShaderKind::lit,
                               float glow = 0.16f) {
  static std::map<std::string, std::shared_ptr<Material>> made;
  std::shared_ptr<Material>& m = made[name];
  if (!m) {
    m = std::make_shared<Material>(name, kind);
    m->color = color;
    if (kind == ShaderKind::lit) m->emissionColor = Color{color.r, color.g, color.b, 1} * glow;
  }
  return m;
}

// A look for the large backdrop surfaces: lit at the vertices, which costs a pixel about
// what an unlit one does and looks the same where the light changes slowly across them.
std::shared_ptr<Material> BackdropLook(const std::string& name, Color color, float glow = 0.16f) {
  std::shared_ptr<Material> m = Look(name, color, ShaderKind::lit, glow);
  m->vertexLighting = true;
  return m;
}

std::shared_ptr<Material> ShadowLook() {
  static std::shared_ptr<Material> shadow;
  if (!shadow) {
    shadow = Look("ContactShadow", {0.25f, 0.14f, 0.3f, 0.32f}, ShaderKind::transparent);
    shadow->mainTexture = art::DrawSoftBlob("ContactShadow", 64, 0.15f)->texture;
  }
  return shadow;
}

// Cells along `length` world units no longer than `cell` (at least one).
int Cells(float length, float cell) {
  return std::max(1, static_cast<int>(std::ceil(length / cell - 1e-4f)));
}

// A grid of quads on one face: its centre, its outward normal and two edge vectors whose
// cross product points along the normal, split into `cellsU` × `cellsV` cells.
void AddGridFace(Mesh& mesh, Vec3 center, Vec3 normal, Vec3 edgeU, Vec3 edgeV, int cellsU, int cellsV) {
  const auto first = static_cast<uint32_t>(mesh.vertices.size());
  for (int j = 0; j <= cellsV; ++j) {
    for (int i = 0; i <= cellsU; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(cellsU);
      const float v = static_cast<float>(j) / static_cast<float>(cellsV);
      mesh.vertices.push_back(center + edgeU * (u - 0.5f) + edgeV * (v - 0.5f));
      mesh.normals.push_back(normal);
      mesh.uv.push_back({u, v});
    }
  }
  if (mesh.subMeshes.empty()) mesh.subMeshes.emplace_back();
  auto& triangles = mesh.subMeshes[0];
  const auto row = static_cast<uint32_t>(cellsU + 1);
  for (int j = 0; j < cellsV; ++j) {
    for (int i = 0; i < cellsU; ++i) {
      const uint32_t a = first + static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
      // Outward: Cross(b - a, c - a) along the normal.
      triangles.insert(triangles.end(), {a, a + 1, a + row + 1, a, a + row + 1, a + row});
    }
  }
}

// A box whose faces are grids of cells no larger than `cell` world units, so that lighting
// worked out at the vertices (Material::vertexLighting) follows the surface as closely as it
// would per pixel. The faces share their edges' vertices: the box stays a closed surface.
std::shared_ptr<Mesh> GridBox(const char* name, Vec3 size, Vec3 center, float cell) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  const int nx = Cells(size.x, cell), ny = Cells(size.y, cell), nz = Cells(size.z, cell);
  const Vec3 x{size.x, 0, 0}, y{0, size.y, 0}, z{0, 0, size.z};
  AddGridFace(*mesh, center + x * 0.5f, {1, 0, 0}, y, z, ny, nz);
  AddGridFace(*mesh, center - x * 0.5f, {-1, 0, 0}, z, y, nz, ny);
  AddGridFace(*mesh, center + y * 0.5f, {0, 1, 0}, z, x, nz, nx);
  AddGridFace(*mesh, center - y * 0.5f, {0, -1, 0}, x, z, nx, nz);
  AddGridFace(*mesh, center + z * 0.5f, {0, 0, 1}, x, y, nx, ny);
  AddGridFace(*mesh, center - z * 0.5f, {0, 0, -1}, y, x, ny, nx);
  mesh->RecalculateBounds();
  return mesh;
}

// A flat card facing up (+y), `size` in x and z, centred on `center`; in cells no larger than
// `cell` world units when given (see GridBox).
std::shared_ptr<Mesh> FloorCard(const char* name, Vec2 size, Vec3 center, float cell = 0) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  if (cell > 0) {
    // Corner (0, 0) of the texture at (-x, -z), as below.
    AddGridFace(*mesh, center, {0, 1, 0}, {0, 0, size.y}, {size.x, 0, 0}, Cells(size.y, cell), Cells(size.x, cell));
    for (Vec2& t : mesh->uv) t = {t.y, t.x};
    mesh->RecalculateBounds();
    return mesh;
  }
  const float hx = size.x / 2, hz = size.y / 2;
  mesh->vertices = {center + Vec3{-hx, 0, -hz}, center + Vec3{-hx, 0, hz}, center + Vec3{hx, 0, hz},
                    center + Vec3{hx, 0, -hz}};
  mesh->normals.assign(4, Vec3{0, 1, 0});
  mesh->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  mesh->subMeshes = {{0, 1, 2, 0, 2, 3}};
  mesh->RecalculateBounds();
  return mesh;
}

// A card standing upright facing +z, `size` in x and y, centred on `center`.
std::shared_ptr<Mesh> WallCard(const char* name, Vec2 size, Vec3 center) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  const float hx = size.x / 2, hy = size.y / 2;
  mesh->vertices = {center + Vec3{hx, -hy, 0}, center + Vec3{hx, hy, 0}, center + Vec3{-hx, hy, 0},
                    center + Vec3{-hx, -hy, 0}};
  mesh->normals.assign(4, Vec3{0, 0, 1});
  mesh->uv = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
  mesh->subMeshes = {{0, 1, 2, 0, 2, 3}};
  mesh->RecalculateBounds();
  return mesh;
}

// The part of `sphere` (from art::Sphere, about the origin) above its ring of vertices at
// height `cut`, closed there by a flat disc facing down. Above the cut it is the sphere,
// vertex for vertex; the disc's rim shares the ring's positions, so it stays closed.
std::shared_ptr<Mesh> Dome(const char* name, const Mesh& sphere, float cut) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  constexpr float kOnRing = 1e-4f;
  std::vector<int> kept(sphere.vertices.size(), -1);
  std::vector<uint32_t> triangles;
  for (const auto& list : sphere.subMeshes) {
    for (size_t i = 0; i + 2 < list.size(); i += 3) {
      bool above = true;
      for (size_t k = 0; k < 3; ++k) above = above && sphere.vertices[list[i + k]].y >= cut - kOnRing;
      if (!above) continue;
      for (size_t k = 0; k < 3; ++k) {
        const uint32_t v = list[i + k];
        if (kept[v] < 0) {
          kept[v] = static_cast<int>(mesh->vertices.size());
          mesh->vertices.push_back(sphere.vertices[v]);
          mesh->normals.push_back(v < sphere.normals.size() ? sphere.normals[v] : Vec3{0, 1, 0});
          mesh->uv.push_back(v < sphere.uv.size() ? sphere.uv[v] : Vec2{});
        }
        triangles.push_back(static_cast<uint32_t>(kept[v]));
      }
    }
  }
  // The rim: the ring's positions once each (the seam repeats one), in order round the axis.
  std::vector<Vec3> rim;
  for (const Vec3& p : mesh->vertices) {
    if (std::abs(p.y - cut) > kOnRing) continue;
    bool seen = false;
    for (const Vec3& q : rim) seen = seen || (q - p).SqrLength() < kOnRing * kOnRing;
    if (!seen) rim.push_back(p);
  }
  std::sort(rim.begin(), rim.end(), [](Vec3 a, Vec3 b) { return std::atan2(a.z, a.x) < std::atan2(b.z, b.x); });
  const auto centre = static_cast<uint32_t>(mesh->vertices.size());
  mesh->vertices.push_back({0, cut, 0});
  for (const Vec3& p : rim) mesh->vertices.push_back(p);
  mesh->normals.resize(mesh->vertices.size(), Vec3{0, -1, 0});
  mesh->uv.resize(mesh->vertices.size(), Vec2{0.5f, 0.5f});
  const auto count = static_cast<uint32_t>(rim.size());
  for (uint32_t i = 0; i < count; ++i) {
    // Round the axis the way atan2(z, x) grows: Cross(b - a, c - a) points down, outward.
    triangles.insert(triangles.end(), {centre, centre + 1 + i, centre + 1 + (i + 1) % count});
  }
  mesh->subMeshes = {triangles};
  mesh->RecalculateBounds();
  return mesh;
}

// A rounded slab: a box with a bulging front edge, for the table top; faces in cells of
// `cell` world units (GridBox).
void AddRoundedSlab(Mesh& into, Vec3 size, Vec3 center, int subMesh, float cell) {
  art::Append(into, *GridBox("Slab", {size.x, size.y * 0.5f, size.z}, center + Vec3{0, size.y * 0.25f, 0}, cell),
              Mat4::Identity(), subMesh);
  // The lower half a little inset, so the edge reads as rounded from above.
  // Only its thin sides show: a face for each is enough.
  art::Append(into, *GridBox("SlabUnder", {size.x - 0.12f, size.y * 0.5f, size.z - 0.12f},
                             center - Vec3{0, size.y * 0.25f, 0}, size.z),
              Mat4::Identity(), subMesh);
  // A bullnose along the front edge (+z), a cylinder lying along x.
  // Turned half a segment about its own axis, so that no edge of its end caps lies on an
  // edge of the slab's sides: the table stays a closed surface, whose hidden back faces the
  // renderer skips.
  const auto nose = art::RevolveProfile("Bullnose", {{0, size.x / 2}, {size.y * 0.5f, size.x / 2}, {size.y * 0.5f, -size.x / 2},
                                          {0, -size.x / 2}},
                             20);
  art::Append(into, *nose,
              Mat4::TRS(center + Vec3{0, 0, size.z / 2}, Quat::Euler(0, 0, 90) * Quat::Euler(0, 9, 0), {1, 1, 1}),
              subMesh);
}

GameObject& Prop(const char* name, Transform* parent, std::shared_ptr<Mesh> mesh,
                 std::vector<std::shared_ptr<Material>> materials, Vec3 position = {}) {
  GameObject& g = Engine::Current().CreateGameObject(name, parent);
  g.transform().SetLocalPosition(position);
  g.AddComponent<MeshFilter>([&](MeshFilter& f) { f.sharedMesh = std::move(mesh); });
  g.AddComponent<MeshRenderer>([&](MeshRenderer& r) { r.SetSharedMaterials(std::move(materials)); });
  return g;
}

// A soft round shrub: a few overlapping spheres.
std::shared_ptr<Mesh> Shrub(const char* name, float size) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  const auto ball = art::Sphere("Leaves", 1, {}, 10, 20);
  const Vec3 balls[] = {{0, 0.55f, 0}, {-0.55f, 0.35f, 0.1f}, {0.55f, 0.38f, 0.05f}, {0.1f, 0.9f, -0.1f}};
  const float radii[] = {0.75f, 0.55f, 0.6f, 0.5f};
  for (int i = 0; i < 4; ++i) {
    art::Append(*mesh, *ball, Mat4::TRS(balls[i] * size, Quat::Identity(), Vec3{1, 1, 1} * (radii[i] * size)));
  }
  return mesh;
}

std::shared_ptr<Mesh> Cloud(const char* name) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  const auto ball = art::Sphere("Puff", 1, {}, 10, 20);
  const Vec3 puffs[] = {{0, 0, 0}, {-2.2f, -0.6f, 0}, {2.3f, -0.5f, 0}, {-1, 1, 0}, {1.2f, 0.9f, 0}};
  const float radii[] = {2.2f, 1.5f, 1.6f, 1.5f, 1.4f};
  for (int i = 0; i < 5; ++i) {
    art::Append(*mesh, *ball, Mat4::TRS(puffs[i], Quat::Identity(), Vec3{1, 0.8f, 0.6f} * radii[i]));
  }
  return mesh;
}

}  // namespace

Color SkyHorizon() { return {1.0f, 0.91f, 0.88f, 1}; }

void AuthorBackdrop() {
  Engine& engine = Engine::Current();
  GameObject& root = engine.CreateGameObject("Backdrop");
  Transform* r = &root.transform();

  // The sky: a far card with a gradient from a clear blue at the top to a warm haze.
  auto sky = Look("Sky", Color::White(), ShaderKind::unlit);
  sky->mainTexture = art::DrawGradient("Sky", {0.42f, 0.7f, 0.98f}, {0.7f, 0.86f, 1.0f}, SkyHorizon(), 4, 256)->texture;
  // The card stops a unit under the grass: further down it would lie behind the lawn from
  // every eye above it and only cost the rasteriser hidden pixels. The gradient is laid out
  // over 110 units from 25 under the grass, so v starts part way up.
  constexpr float kSkyTop = 85, kSkyOldBottom = -25, kSkyBottom = -1;
  auto skyCard = WallCard("Sky", {260, kSkyTop - kSkyBottom}, {-20, (kSkyTop + kSkyBottom) / 2, -80});
  for (Vec2& uv : skyCard->uv) {
    if (uv.y == 0) uv.y = (kSkyBottom - kSkyOldBottom) / (kSkyTop - kSkyOldBottom);
  }
  Prop("Sky", r, skyCard, {sky});
  const auto cloud = Cloud("Cloud");
  auto cloudLook = Look("Cloud", {0.92f, 0.94f, 1.0f, 1}, ShaderKind::lit, 0.38f);
  const Vec3 clouds[] = {{14, 24, -70}, {-8, 30, -72}, {-36, 22, -70}, {-58, 28, -72}, {30, 31, -74}};
  for (const Vec3& at : clouds) Prop("Cloud", r, cloud, {cloudLook}, at);

  // Rolling hills on the horizon, and the lawn everything stands on.
  // Their lower parts lie under the lawn (the highest centre is 13 units down, 20 units tall),
  // so each is the dome above the sphere's fourth ring (half a unit under the grass at most):
  // the hidden rest would cost the rasteriser most of a screen of pixels behind the lawn.
  const auto hill = Dome("Hill", *art::Sphere("HillSphere", 1, {}, 14, 32), std::cos(kPi * 4 / 14));
  const Vec3 hills[] = {{18, -14, -58}, {-10, -16, -62}, {-40, -13, -56}, {-70, -15, -60}, {42, -16, -60}};
  const Color hillColors[] = {{0.55f, 0.82f, 0.55f}, {0.47f, 0.76f, 0.52f}, {0.6f, 0.85f, 0.58f},
                              {0.5f, 0.78f, 0.55f}, {0.58f, 0.83f, 0.6f}};
  for (int i = 0; i < 5; ++i) {
    GameObject& h = Prop("Hill", r, hill, {BackdropLook("Hill" + std::to_string(i), hillColors[i])}, hills[i]);
    h.transform().SetLocalScale({26, 20, 14});
  }
  Prop("Lawn", r, art::Box("Lawn", {220, 0.2f, 120}, {-20, -0.12f, -40}), {Look("Lawn", {0.56f, 0.8f, 0.46f}, ShaderKind::lit, 0.08f)});

  // The garden wall behind the table, with a rounded cap and shrubs at its foot. It ends
  // short of the customer's street, which the finale's camera pans to.
  auto wall = std::make_shared<Mesh>();
  wall->name = "GardenWall";
  art::Append(*wall, *GridBox("Wall", {26, 6.5f, 0.8f}, {1, 3.25f, -13}, 2), Mat4::Identity(), 0);
  const auto cap = art::RevolveProfile("WallCap", {{0, 13.2f}, {0.55f, 13.2f}, {0.55f, -13.2f}, {0, -13.2f}}, 20);
  art::Append(*wall, *cap, Mat4::TRS({1, 6.5f, -13}, Quat::Euler(0, 0, 90), {1, 1, 1}), 1);
  for (float x : {-12.0f, 14.0f}) {
    art::Append(*wall, *art::Box("Pillar", {1.4f, 7.6f, 1.4f}, {x, 3.8f, -13}), Mat4::Identity(), 1);
    art::Append(*wall, *art::Sphere("PillarBall", 0.75f), Mat4::Translate({x, 8.3f, -13}), 1);
  }
  Prop("GardenWall", r, wall, {BackdropLook("WallPlaster", {1.0f, 0.8f, 0.78f}), Look("WallCap", {1.0f, 0.95f, 0.9f})});
  const auto shrub = Shrub("Shrub", 1.5f);
  const float shrubs[] = {-9.5f, -6.5f, 5.5f, 9, 12};
  for (int i = 0; i < 5; ++i) {
    Prop("Shrub", r, shrub, {Look(i % 2 == 0 ? "ShrubLight" : "ShrubDark", i % 2 == 0 ? Color{0.45f, 0.78f, 0.45f} : Color{0.36f, 0.68f, 0.42f})},
         {shrubs[i], 0, -11.8f});
  }

  // The work table: a butter-yellow top with a bullnose edge, on a pale-blue cabinet.
  auto table = std::make_shared<Mesh>();
  table->name = "WorkTable";
  AddRoundedSlab(*table, {10, 0.3f, 12}, {0, kTableTop - 0.15f, -5}, 0, 1.5f);
  art::Append(*table, *GridBox("Cabinet", {9.4f, kTableTop - 0.3f, 11.4f}, {0, (kTableTop - 0.3f) / 2, -5.2f}, 3),
              Mat4::Identity(), 1);
  Prop("WorkTable", r, table, {BackdropLook("TableTop", {0.98f, 0.8f, 0.56f}, 0.08f), BackdropLook("TableCabinet", {0.66f, 0.82f, 0.96f})});
  // A checked cloth under the stand, where the egg starts.
  Prop("TableCloth", r, FloorCard("TableCloth", {3.2f, 2.6f}, {0, kTableTop + 0.005f, -5}, 1),
       {[] {
         auto cloth = BackdropLook("TableCloth", Color::White());
         auto texture = std::make_shared<Texture2D>(8, 8, "TableCloth");
         for (int y = 0; y < 8; ++y) {
           for (int x = 0; x < 8; ++x) {
             const bool dark = ((x / 2) + (y / 2)) % 2 == 0;
             texture->SetPixel(x, y, dark ? Color{1.0f, 0.7f, 0.76f} : Color{1.0f, 0.95f, 0.95f});
           }
         }
         texture->filterMode = FilterMode::point;
         cloth->mainTexture = texture;
         return cloth;
       }()});
}

std::shared_ptr<Mesh> PotMesh(float rimHeight) {
  auto pot = std::make_shared<Mesh>();
  pot->name = "Pot";
  // Outside from the rolled rim down to the foot, then the inside wall down to the paint.
  const auto outside = art::RevolveProfile("PotOutside", {{0.56f, 0.05f}, {0.63f, 0.04f}, {0.67f, -0.02f}, {0.66f, -0.09f},
                                               {0.61f, -0.13f}, {0.64f, -0.3f}, {0.66f, -0.55f}, {0.6f, -0.82f},
                                               {0.5f, -0.97f}, {0.44f, -1.0f}, {0, -1.0f}});
  art::Append(*pot, *outside, Mat4::Identity(), 0);
  auto inside = art::RevolveProfile("PotInside", {{0.56f, 0.05f}, {0.54f, -0.05f}, {0.52f, -0.2f}, {0, -0.2f}});
  for (auto& triangles : inside->subMeshes) {
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) std::swap(triangles[i + 1], triangles[i + 2]);
  }
  for (Vec3& n : inside->normals) n = -n;
  art::Append(*pot, *inside, Mat4::Identity(), 0);
  // A painted band round the belly.
  art::Append(*pot, *art::RevolveProfile("PotBand", {{0.648f, -0.4f}, {0.662f, -0.5f}, {0.655f, -0.6f}}), Mat4::Identity(), 1);
  art::Append(*pot, *FloorCard("PotShadow", {1.8f, 1.6f}, {0, kTableTop - rimHeight + 0.01f, -0.1f}), Mat4::Identity(), 2);
  return pot;
}

std::vector<std::shared_ptr<Material>> PotMaterials() {
  return {Look("PotCeramic", {0.98f, 0.96f, 0.93f}), Look("PotBand", {0.72f, 0.62f, 0.95f}), ShadowLook()};
}

// Where the paint surface's shading leans (added to its upward normals).
constexpr Vec3 kPaintFacing{0, 0, 1.6f};

std::shared_ptr<Mesh> PaintMesh() {
  auto paint = std::make_shared<Mesh>();
  paint->name = "PaintSurface";
  // A slightly domed surface filling the pot's mouth.
  art::Append(*paint, *art::RevolveProfile("PaintTop", {{0, 0.03f}, {0.3f, 0.02f}, {0.5f, 0.0f}, {0.55f, -0.03f}}), Mat4::Identity());
  // Its light is the light of a surface turned towards the player, like the egg's front: a
  // surface facing straight up takes the key light full on and would show the paint
  // brighter than the egg that comes out of it.
  for (Vec3& n : paint->normals) n = (n + kPaintFacing).Normalized();
  // The paint has brimmed over: a bead of it along the rim, and three drips running down the
  // side that faces the player (+z), each a tapering run ending in a round drop.
  art::RevolveDesc bead;
  bead.name = "PaintBead";
  for (int i = 0; i <= 8; ++i) {
    const float a = kPi * static_cast<float>(i) / 8;
    bead.profile.push_back({0.6f + 0.055f * std::sin(a), 0.1f + 0.045f * std::cos(a)});
  }
  art::Append(*paint, *art::Revolve(bead), Mat4::Identity());
  const auto drop = art::Sphere("Drip", 1, {}, 10, 16);
  const float angles[] = {62, 95, 122};
  const float lengths[] = {0.2f, 0.3f, 0.13f};
  for (int i = 0; i < 3; ++i) {
    const float a = angles[i] * kDeg2Rad;
    const Vec3 out{std::cos(a), 0, std::sin(a)};
    const float length = lengths[i];
    // The run hugs the pot's wall, which leans out a little below the rim.
    art::Append(*paint, *drop, Mat4::TRS(out * 0.665f + Vec3{0, 0.1f - length * 0.5f, 0}, Quat::Identity(),
                                         {0.065f, length * 0.55f, 0.065f}));
    art::Append(*paint, *drop, Mat4::TRS(out * 0.675f + Vec3{0, 0.1f - length, 0}, Quat::Identity(),
                                         {0.075f, 0.08f, 0.075f}));
  }
  art::MergeSubMeshes(*paint);
  return paint;
}

// "PotGlaze" is the name a pot that the level gives no colour reports.
std::shared_ptr<Material> EmptyPaint() { return Look("PotGlaze", {0.86f, 0.82f, 0.8f}); }

std::shared_ptr<Mesh> StandMesh(float topHeight) {
  auto stand = std::make_shared<Mesh>();
  stand->name = "Stand";
  const float foot = kTableTop - topHeight;  // the table, in the stand's frame
  // A shallow cup the egg sits in, a slim stem, a wide foot.
  art::Append(*stand, *art::RevolveProfile("StandCup", {{0.3f, 0.24f}, {0.44f, 0.26f}, {0.48f, 0.2f}, {0.36f, 0.02f}, {0.16f, -0.1f}}),
              Mat4::Identity(), 0);
  art::Append(*stand, *art::RevolveProfile("StandFoot", {{0.16f, foot + 0.3f}, {0.3f, foot + 0.16f}, {0.56f, foot + 0.08f},
                                              {0.58f, foot + 0.02f}, {0.5f, foot}, {0, foot}}),
              Mat4::Identity(), 0);
  art::Append(*stand, *art::RevolveProfile("StandStem", {{0.16f, -0.1f}, {0.12f, foot * 0.5f}, {0.16f, foot + 0.3f}}), Mat4::Identity(), 1);
  art::Append(*stand, *FloorCard("StandShadow", {1.7f, 1.4f}, {0, foot + 0.008f, 0}), Mat4::Identity(), 2);
  return stand;
}

std::vector<std::shared_ptr<Material>> StandMaterials() {
  return {Look("StandPink", {1.0f, 0.62f, 0.72f}), Look("StandGold", {1.0f, 0.82f, 0.38f}), ShadowLook()};
}

std::shared_ptr<Mesh> GunMesh() {
  auto gun = std::make_shared<Mesh>();
  gun->name = "SprayGun";
  const Quat alongZ = Quat::Euler(90, 0, 0);  // turns a surface of revolution about y to lie along z
  // The body: a rounded barrel from the back (z −0.45) to the nozzle's collar (z 0.42).
  art::Append(*gun, *art::RevolveProfile("GunBarrel", {{0, 0.42f}, {0.12f, 0.42f}, {0.2f, 0.34f}, {0.22f, 0.1f}, {0.21f, -0.3f},
                                            {0.16f, -0.42f}, {0, -0.46f}}, 28),
              Mat4::TRS({}, alongZ, {1, 1, 1}), 0);
  // The grip and trigger guard under it, leaning back.
  art::Append(*gun, *art::Box("Grip", {0.18f, 0.55f, 0.22f}), Mat4::TRS({0, -0.36f, -0.22f}, Quat::Euler(-18, 0, 0), {1, 1, 1}), 0);
  // Trim: the nozzle, a ring at the collar, the trigger.
  art::Append(*gun, *art::RevolveProfile("Nozzle", {{0, 0.62f}, {0.05f, 0.62f}, {0.07f, 0.56f}, {0.1f, 0.42f}, {0, 0.42f}}, 20),
              Mat4::TRS({0, 0.05f, 0}, alongZ, {1, 1, 1}), 1);
  art::Append(*gun, *art::RevolveProfile("Collar", {{0.16f, 0.44f}, {0.24f, 0.4f}, {0.24f, 0.32f}, {0.16f, 0.28f}}, 28),
              Mat4::TRS({}, alongZ, {1, 1, 1}), 1);
  art::Append(*gun, *art::Box("Trigger", {0.08f, 0.16f, 0.07f}), Mat4::TRS({0, -0.26f, -0.02f}, Quat::Euler(20, 0, 0), {1, 1, 1}), 1);
  // The paint tank on top: a round bottle with a cap.
  art::Append(*gun, *art::RevolveProfile("Tank", {{0, 0.62f}, {0.1f, 0.6f}, {0.12f, 0.52f}, {0.2f, 0.45f}, {0.22f, 0.3f},
                                       {0.18f, 0.2f}, {0, 0.18f}}, 24),
              Mat4::Translate({0, 0.05f, -0.1f}), 2);
  return gun;
}

std::vector<std::shared_ptr<Material>> GunMaterials() {
  return {Look("GunPlastic", {0.36f, 0.78f, 0.96f}), Look("GunTrim", {1.0f, 0.55f, 0.7f}),
          Look("GunTank", {1.0f, 0.86f, 0.35f})};
}

std::shared_ptr<Material> ParticleMaterial(const char* name, const std::shared_ptr<Sprite>& sprite) {
  auto m = std::make_shared<Material>(name, ShaderKind::sprite);
  m->color = Color::White();
  if (sprite) m->mainTexture = sprite->texture;
  return m;
}


std::shared_ptr<Material> ContactShadowMaterial() { return ShadowLook(); }

std::shared_ptr<Mesh> ShadowCardMesh() {
  static const std::shared_ptr<Mesh> card = FloorCard("ShadowCard", {1, 1}, {0, 0, 0});
  return card;
}

float GroundUnder(float x, float z) {
  // The table's top: 10 wide and 12 deep around (0, -5), its rounded edge left out.
  constexpr float kLawn = -0.02f;
  return std::fabs(x) <= 4.9f && z >= -10.9f && z <= 0.9f ? kTableTop : kLawn;
}

}  // namespace egg::content::scene_art
