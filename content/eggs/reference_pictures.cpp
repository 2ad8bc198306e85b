// Reference pictures: the target egg built from its template, painted the way a finished egg
// looks, rendered by a camera of its own at twice the picture's size and filtered down, then
// given a white outline so that it reads like a sticker over the scene.
#include "content/eggs/reference_pictures.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "content/eggs/cover_patterns.h"
#include "content/scene/game_scene.h"
#include "decorating/attachable_mold.h"
#include "decorating/egg.h"
#include "decorating/egg_variants.h"
#include "platform/core/log.h"
#include "platform/render/renderers.h"
#include "platform/render/sprite.h"
#include "platform/scene/engine.h"
#include "platform/scene/transform.h"

namespace egg::content {
namespace {

// Where the picture's egg stands: far below anything the game builds.
constexpr Vec3 kPicturePlace{0, -400, 0};
constexpr int kBodyTexture = 256;  // pixels a side of the painted body
constexpr int kSupersample = 2;
constexpr int kOutlinePixels = 5;  // of the white sticker edge, in the final picture
constexpr float kCameraDistance = 9;  // world units
constexpr float kCameraPitch = 10;    // degrees looking down

void SetLayerRecursively(GameObject& g, int layer) {
  g.layer = layer;
  for (Transform* child : g.transform().children()) SetLayerRecursively(child->gameObject(), layer);
}

// The half a player dips last: with a bottom mold they cover the lower half and dip the
// upper colour last; with only an upper mold, the other way round. The parts that take every
// dip (eyes, visor, the burger's filling) end in that colour.
std::shared_ptr<Material> LastDip(const EggVariationData& level) {
  bool bottomMold = false, upperMold = false;
  if (const GameObject* set = level.selectingMold.get()) {
    for (const AttachableMold* m : set->GetComponentsInChildren<AttachableMold>(true)) {
      (m->moldPos == MoldPos::bottom ? bottomMold : upperMold) = true;
    }
  }
  return !bottomMold && upperMold ? level.bottomMat : level.topMat;
}

struct Barycentric {
  float a, b, c;
};

// The body's look as one texture: each sub-mesh in its slot's colour, and the spray colour
// wherever the cover lets paint through. Texels no triangle owns take their neighbours'
// colour, so that filtering at the charts' edges does not pull in black.
std::shared_ptr<Texture2D> PaintBody(const Mesh& mesh, const std::vector<Color>& slotColors, Color spray, eggs::CoverCut cut) {
  auto texture = std::make_shared<Texture2D>(kBodyTexture, kBodyTexture, "ReferenceBody");
  std::vector<uint8_t> owned(static_cast<size_t>(kBodyTexture * kBodyTexture), 0);
  const float size = static_cast<float>(kBodyTexture);
  for (size_t sub = 0; sub < mesh.subMeshes.size(); ++sub) {
    const Color base = slotColors[std::min(sub, slotColors.size() - 1)];
    const auto& triangles = mesh.subMeshes[sub];
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
      const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
      if (std::max({i0, i1, i2}) >= mesh.uv.size()) continue;
      const Vec2 p0 = mesh.uv[i0] * size, p1 = mesh.uv[i1] * size, p2 = mesh.uv[i2] * size;
      const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
      if (std::fabs(area) < 1e-9f) continue;
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min({p0.x, p1.x, p2.x}))));
      const int x1 = std::min(kBodyTexture - 1, static_cast<int>(std::ceil(std::max({p0.x, p1.x, p2.x}))));
      const int y0 = std::max(0, static_cast<int>(std::floor(std::min({p0.y, p1.y, p2.y}))));
      const int y1 = std::min(kBodyTexture - 1, static_cast<int>(std::ceil(std::max({p0.y, p1.y, p2.y}))));
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
          const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
          Barycentric w{((p1.x - p.x) * (p2.y - p.y) - (p2.x - p.x) * (p1.y - p.y)) / area,
                        ((p2.x - p.x) * (p0.y - p.y) - (p0.x - p.x) * (p2.y - p.y)) / area, 0};
          w.c = 1 - w.a - w.b;
          // A little slack, so that texels on a shared edge belong to one side or both.
          if (w.a < -0.02f || w.b < -0.02f || w.c < -0.02f) continue;
          const Vec3 at = mesh.vertices[i0] * w.a + mesh.vertices[i1] * w.b + mesh.vertices[i2] * w.c;
          texture->SetPixel(x, y, eggs::CoverOpenAt(cut, at) ? Color{spray.r, spray.g, spray.b, 1} : base);
          owned[static_cast<size_t>(y * kBodyTexture + x)] = 1;
        }
      }
    }
  }
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<uint8_t> next = owned;
    for (int y = 0; y < kBodyTexture; ++y) {
      for (int x = 0; x < kBodyTexture; ++x) {
        if (owned[static_cast<size_t>(y * kBodyTexture + x)]) continue;
        for (const auto& d : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
          const int nx = x + d.first, ny = y + d.second;
          if (nx < 0 || ny < 0 || nx >= kBodyTexture || ny >= kBodyTexture) continue;
          if (!owned[static_cast<size_t>(ny * kBodyTexture + nx)]) continue;
          texture->SetPixel(x, y, texture->GetPixel(nx, ny));
          next[static_cast<size_t>(y * kBodyTexture + x)] = 1;
          break;
        }
      }
    }
    owned = std::move(next);
  }
  return texture;
}

std::shared_ptr<Material> Plain(const std::string& name, Color color) {
  auto m = std::make_shared<Material>(name, ShaderKind::lit);
  m->color = color;
  return m;
}

// The world bounds of every drawn mesh under `root`.
bool DrawnBounds(const GameObject& root, Bounds& out) {
  bool any = false;
  for (const MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>()) {
    if (!r->enabled()) continue;
    const Bounds b = r->bounds();
    if (!any) {
      out = b;
      any = true;
    } else {
      out.Encapsulate(b.min());
      out.Encapsulate(b.max());
    }
  }
  return any;
}

// `big` filtered down into `target` (kSupersample texels each way per target texel), colour
// weighted by coverage, then a soft white outline laid behind the shape.
void FilterInto(const Texture2D& big, Texture2D& target) {
  const int w = target.width(), h = target.height();
  std::vector<Color> picture(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Color sum{0, 0, 0, 0};
      for (int sy = 0; sy < kSupersample; ++sy) {
        for (int sx = 0; sx < kSupersample; ++sx) {
          const Color c = big.GetPixel(x * kSupersample + sx, y * kSupersample + sy);
          sum = sum + Color{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
        }
      }
      const float n = static_cast<float>(kSupersample * kSupersample);
      const float a = sum.a / n;
      picture[static_cast<size_t>(y * w + x)] =
          a > 0 ? Color{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, a} : Color::Clear();
    }
  }
  // The outline: the shape's coverage grown by kOutlinePixels with a soft last pixel.
  const float reach = static_cast<float>(kOutlinePixels);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float outline = 0;
      for (int dy = -kOutlinePixels - 1; dy <= kOutlinePixels + 1; ++dy) {
        for (int dx = -kOutlinePixels - 1; dx <= kOutlinePixels + 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const float a = picture[static_cast<size_t>(ny * w + nx)].a;
          if (a <= 0) continue;
          const float distance = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
          outline = std::max(outline, a * Clamp01(reach + 1 - distance));
        }
      }
      const Color c = picture[static_cast<size_t>(y * w + x)];
      // The shape over a white sticker of `outline` coverage.
      const float a = c.a + outline * (1 - c.a);
      const Color white = Color::White();
      Color out = a > 0 ? Color{(c.r * c.a + white.r * outline * (1 - c.a)) / a,
                                (c.g * c.a + white.g * outline * (1 - c.a)) / a,
                                (c.b * c.a + white.b * outline * (1 - c.a)) / a, a}
                        : Color::Clear();
      target.SetPixel(x, y, out);
    }
  }
}

}  // namespace

GameObject* BuildTargetEgg(const EggVariationData& level, Vec3 position, int layer) {
  const GameObject* eggTemplate = level.eggPrefab.get();
  if (eggTemplate == nullptr || !level.topMat || !level.bottomMat) {
    Debug::LogWarning("Reference picture of \"" + level.name + "\": the level has no egg template or target colours");
    return nullptr;
  }
  Engine& engine = Engine::Current();
  GameObject& copy = engine.Instantiate(*eggTemplate, position, Quat::Identity());
  copy.name = "ReferenceEgg " + level.name;
  Egg* egg = copy.GetComponent<Egg>();
  MeshRenderer* body = egg != nullptr && egg->eggRenderer ? egg->eggRenderer.get() : copy.GetComponent<MeshRenderer>();
  const MeshFilter* filter = body != nullptr ? body->GetComponent<MeshFilter>() : nullptr;
  if (egg == nullptr || filter == nullptr || !filter->sharedMesh) {
    Debug::LogWarning("Reference picture of \"" + level.name + "\": the egg template has no Egg or no body mesh");
    engine.DestroyImmediate(copy);
    return nullptr;
  }

  const std::shared_ptr<Material> last = LastDip(level);
  const int slots = std::max(1, filter->sharedMesh->subMeshCount());
  std::vector<Color> colors(static_cast<size_t>(slots), last->color);
  auto setSlot = [&](int index, const std::shared_ptr<Material>& m) {
    if (index >= 0 && index < slots) colors[static_cast<size_t>(index)] = m->color;
  };
  setSlot(egg->upperRenderIndex, level.topMat);
  setSlot(egg->bottomRenderIndex, level.bottomMat);
  const std::string coverName = level.coverSprayMold ? level.coverSprayMold->name : std::string();
  auto shell = Plain("ReferenceShell", Color::White());
  shell->mainTexture = PaintBody(*filter->sharedMesh, colors, level.sprayColor, eggs::CoverCutOf(coverName));
  body->SetSharedMaterials(std::vector<std::shared_ptr<Material>>(static_cast<size_t>(slots), shell));
  if (auto* crewmate = dynamic_cast<AmongUs_Egg*>(egg)) {
    if (MeshRenderer* visor = crewmate->topRender.get()) visor->SetSharedMaterials({last});
  }
  if (auto* spider = dynamic_cast<Spider_egg*>(egg)) {
    for (const Ref<MeshRenderer>& eye : {spider->eye1, spider->eye2}) {
      if (MeshRenderer* r = eye.get()) r->SetSharedMaterials({last});
    }
  }
  // The decoration step leaves these two turned to show their faces.
  if (dynamic_cast<AmongUs_Egg*>(egg) != nullptr) copy.transform().SetRotation(Quat::Euler(0, -45, 0));
  if (dynamic_cast<Avocado_Egg*>(egg) != nullptr) copy.transform().SetRotation(Quat::Euler(0, -35, 0));

  if (const GameObject* top = level.eggTopDecoration.get(); top != nullptr && egg->decorationPos) {
    GameObject& decoration = engine.Instantiate(*top, &egg->decorationPos->transform(), false);
    decoration.transform().SetLocalPosition({});
    decoration.transform().SetLocalRotation(Quat::Identity());
    decoration.SetActive(true);
  }
  SetLayerRecursively(copy, layer);
  return &copy;
}

int RenderReferencePictures(const RenderCameraToTexture& render) { return RenderReferencePictures(GameCatalogue(), render); }

int RenderReferencePictures(std::vector<EggVariationData>& levels, const RenderCameraToTexture& render) {
  if (!render) return 0;
  Engine& engine = Engine::Current();
  int rendered = 0;
  for (EggVariationData& level : levels) {
    Texture2D* target = level.itemSprite ? level.itemSprite->texture.get() : nullptr;
    if (target == nullptr) {
      Debug::LogWarning("Reference picture of \"" + level.name + "\": the level has no sprite to draw into");
      continue;
    }
    GameObject* egg = BuildTargetEgg(level, kPicturePlace, kReferencePictureLayer);
    if (egg == nullptr) continue;
    Bounds bounds;
    if (!DrawnBounds(*egg, bounds)) bounds = {kPicturePlace, {1, 1, 1}};

    GameObject& eye = engine.CreateGameObject("ReferenceCamera");
    const Quat look = Quat::Euler(kCameraPitch, 180, 0);
    eye.transform().SetRotation(look);
    eye.transform().SetPosition(bounds.center - (look * Vec3{0, 0, 1}) * kCameraDistance);
    Camera& camera = eye.AddComponent<Camera>([&](Camera& c) {
      c.backgroundColor = Color::Clear();
      c.cullingMask = 1 << kReferencePictureLayer;
      // Fit the taller of the egg's width and height, with a margin for the outline.
      const float half = std::max({bounds.extents.x, bounds.extents.y, bounds.extents.z}) * 1.12f;
      c.fieldOfView = 2 * std::atan(half / (kCameraDistance - bounds.extents.z)) * kRad2Deg;
    });
    eye.SetActive(false);  // drawn on demand only, never by the frame's own pass

    Texture2D big(target->width() * kSupersample, target->height() * kSupersample, "ReferenceRender");
    if (render(camera, big)) {
      FilterInto(big, *target);
      target->MarkChanged();
      ++rendered;
    } else {
      Debug::LogWarning("Reference picture of \"" + level.name + "\": the renderer could not draw it; the drawn stand-in stays");
    }
    engine.DestroyImmediate(eye);
    engine.DestroyImmediate(*egg);
  }
  if (rendered > 0) Debug::Log("Reference pictures: " + std::to_string(rendered) + " rendered from the target eggs");
  return rendered;
}

}  // namespace egg::content
