// Reference pictures: the target egg built from its template, painted the way a finished egg
// looks, rendered by a camera of its own at twice the picture's size and filtered down, then
// given a white outline so that it reads like a sticker over the scene.
#include "content/eggs/reference_pictures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "content/art/pixels.h"
#include "content/eggs/cover_patterns.h"
#include "content/eggs/cover_stencil.h"
#include "content/scene/game_scene.h"
#include "game/decorating/attachable_mold.h"
#include "game/decorating/egg.h"
#include "game/decorating/egg_variants.h"
#include "game/progress/game_manager.h"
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
constexpr double kStencilStepSeconds = 0.004;  // of the pattern stencil's build per step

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

// The body's look as one texture: each sub-mesh in its slot's colour, and the spray colour
// wherever the cover lets paint through (the stencil the sprayed look keeps its paint in).
// Texels no triangle owns take their neighbours' colour, so that filtering at the charts'
// edges does not pull in black.
std::shared_ptr<Texture2D> PaintBody(const std::shared_ptr<Mesh>& mesh, const std::vector<Color>& slotColors,
                                     Color spray, eggs::CoverCut cut) {
  auto texture = std::make_shared<Texture2D>(kBodyTexture, kBodyTexture, "ReferenceBody");
  uint8_t* bytes = texture->MutablePixels();
  const eggs::CoverStencil& stencil = eggs::StencilOf(mesh, cut, kBodyTexture);
  const Color sprayed{spray.r, spray.g, spray.b, 1};
  if (stencil.size == kBodyTexture && !slotColors.empty()) {
    for (size_t i = 0; i < stencil.slot.size(); ++i) {
      const uint8_t sub = stencil.slot[i];
      if (sub == eggs::CoverStencil::kNoSlot) continue;
      const Color base = slotColors[std::min<size_t>(sub, slotColors.size() - 1)];
      art::StorePixel(bytes + i * 4, stencil.shape[i] >= 0 ? sprayed : base);
    }
  }
  texture->MarkChanged();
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
// `big` is kSupersample times the target's size (the caller makes it so).
void FilterInto(const Texture2D& big, Texture2D& target) {
  const int w = target.width(), h = target.height();
  // A byte reads as Texture2D::GetPixel reads it.
  float byteValue[256];
  for (int b = 0; b < 256; ++b) byteValue[b] = static_cast<float>(b) / 255.0f;
  const uint8_t* source = big.data().data();
  const size_t bigWidth = static_cast<size_t>(big.width());
  std::vector<Color> picture(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Color sum{0, 0, 0, 0};
      for (int sy = 0; sy < kSupersample; ++sy) {
        for (int sx = 0; sx < kSupersample; ++sx) {
          const uint8_t* b =
              source + (static_cast<size_t>(y * kSupersample + sy) * bigWidth + static_cast<size_t>(x * kSupersample + sx)) * 4;
          const Color c{byteValue[b[0]], byteValue[b[1]], byteValue[b[2]], byteValue[b[3]]};
          sum = sum + Color{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
        }
      }
      const float n = static_cast<float>(kSupersample * kSupersample);
      const float a = sum.a / n;
      picture[static_cast<size_t>(y * w + x)] =
          a > 0 ? Color{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, a} : Color::Clear();
    }
  }
  // The outline: the shape's coverage grown by kOutlinePixels with a soft last pixel. The
  // weight of each offset is worked out once; the offsets of weight 0 cannot raise it.
  constexpr int kReach = kOutlinePixels + 1;
  constexpr int kSide = 2 * kReach + 1;
  const float reach = static_cast<float>(kOutlinePixels);
  struct Tap {
    int dx, dy;
    float weight;
  };
  std::vector<Tap> taps;
  for (int dy = -kReach; dy <= kReach; ++dy) {
    for (int dx = -kReach; dx <= kReach; ++dx) {
      const float distance = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
      const float weight = Clamp01(reach + 1 - distance);
      if (weight > 0) taps.push_back({dx, dy, weight});
    }
  }
  // Covered pixels counted over every rectangle from the origin, so that a pixel with none
  // within reach is known clear at once.
  std::vector<int> covered(static_cast<size_t>((w + 1) * (h + 1)), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      covered[static_cast<size_t>((y + 1) * (w + 1) + x + 1)] = (picture[static_cast<size_t>(y * w + x)].a > 0 ? 1 : 0) +
                                                                covered[static_cast<size_t>(y * (w + 1) + x + 1)] +
                                                                covered[static_cast<size_t>((y + 1) * (w + 1) + x)] -
                                                                covered[static_cast<size_t>(y * (w + 1) + x)];
    }
  }
  auto coveredIn = [&](int x0, int y0, int x1, int y1) {  // the half-open rectangle, clipped
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w), y1 = std::min(y1, h);
    if (x0 >= x1 || y0 >= y1) return 0;
    return covered[static_cast<size_t>(y1 * (w + 1) + x1)] - covered[static_cast<size_t>(y0 * (w + 1) + x1)] -
           covered[static_cast<size_t>(y1 * (w + 1) + x0)] + covered[static_cast<size_t>(y0 * (w + 1) + x0)];
  };
  uint8_t* out = target.MutablePixels();
  const Color white = Color::White();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Color c = picture[static_cast<size_t>(y * w + x)];
      uint8_t* texel = out + static_cast<size_t>(y * w + x) * 4;
      // An opaque pixel hides its outline; a pixel with nothing covered within reach has none.
      if (c.a >= 1) {
        art::StorePixel(texel, c);
        continue;
      }
      if (coveredIn(x - kReach, y - kReach, x - kReach + kSide, y - kReach + kSide) == 0) {
        art::StorePixel(texel, Color::Clear());
        continue;
      }
      float outline = 0;
      for (const Tap& tap : taps) {
        const int nx = x + tap.dx, ny = y + tap.dy;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const float a = picture[static_cast<size_t>(ny * w + nx)].a;
        if (a <= 0) continue;
        outline = std::max(outline, a * tap.weight);
      }
      // The shape over a white sticker of `outline` coverage.
      const float a = c.a + outline * (1 - c.a);
      const Color result = a > 0 ? Color{(c.r * c.a + white.r * outline * (1 - c.a)) / a,
                                         (c.g * c.a + white.g * outline * (1 - c.a)) / a,
                                         (c.b * c.a + white.b * outline * (1 - c.a)) / a, a}
                                 : Color::Clear();
      art::StorePixel(texel, result);
    }
  }
  target.MarkChanged();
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
  shell->mainTexture = PaintBody(filter->sharedMesh, colors, level.sprayColor, eggs::CoverCutOf(coverName));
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

namespace {

// A picture under way, built in steps so that no frame pays for all of it: the egg's
// stencil, the egg and its camera, the draw, and the filtering down.
struct PictureWork {
  enum class Stage { stencil, build, draw, read, finish };
  int level = -1;
  Stage stage = Stage::stencil;
  Ref<GameObject> egg;
  Ref<GameObject> eye;
  std::unique_ptr<Texture2D> big;
  bool drawn = false;
  bool waiting = false;  // the last step found the read-back not there yet
};

Texture2D* TargetOf(EggVariationData& level) { return level.itemSprite ? level.itemSprite->texture.get() : nullptr; }

// Goes on with the stencil of the level's body and cover for about `budgetSeconds`, so that
// building the egg finds it made; true once it is (or when there is none to make).
bool WarmStencil(const EggVariationData& level, double budgetSeconds) {
  const GameObject* eggTemplate = level.eggPrefab.get();
  if (eggTemplate == nullptr) return true;
  const Egg* egg = eggTemplate->GetComponent<Egg>();
  const MeshRenderer* body = egg != nullptr && egg->eggRenderer ? egg->eggRenderer.get() : eggTemplate->GetComponent<MeshRenderer>();
  const MeshFilter* filter = body != nullptr ? body->GetComponent<MeshFilter>() : nullptr;
  if (filter == nullptr || !filter->sharedMesh) return true;
  const std::string coverName = level.coverSprayMold ? level.coverSprayMold->name : std::string();
  return eggs::PrepareStencil(filter->sharedMesh, eggs::CoverCutOf(coverName), kBodyTexture, budgetSeconds);
}

// The egg and its camera; false (with a warning) when the level keeps its stand-in.
bool BuildPicture(EggVariationData& level, PictureWork& work) {
  Engine& engine = Engine::Current();
  Texture2D* target = TargetOf(level);
  if (target == nullptr) {
    Debug::LogWarning("Reference picture of \"" + level.name + "\": the level has no sprite to draw into");
    return false;
  }
  GameObject* egg = BuildTargetEgg(level, kPicturePlace, kReferencePictureLayer);
  if (egg == nullptr) return false;
  Bounds bounds;
  if (!DrawnBounds(*egg, bounds)) bounds = {kPicturePlace, {1, 1, 1}};

  GameObject& eye = engine.CreateGameObject("ReferenceCamera");
  const Quat look = Quat::Euler(kCameraPitch, 180, 0);
  eye.transform().SetRotation(look);
  eye.transform().SetPosition(bounds.center - (look * Vec3{0, 0, 1}) * kCameraDistance);
  eye.AddComponent<Camera>([&](Camera& c) {
    c.backgroundColor = Color::Clear();
    c.cullingMask = 1 << kReferencePictureLayer;
    // Fit the taller of the egg's width and height, with a margin for the outline.
    const float half = std::max({bounds.extents.x, bounds.extents.y, bounds.extents.z}) * 1.12f;
    c.fieldOfView = 2 * std::atan(half / (kCameraDistance - bounds.extents.z)) * kRad2Deg;
  });
  eye.SetActive(false);  // drawn on demand only, never by the frame's own pass
  work.egg = *egg;
  work.eye = eye;
  work.big = std::make_unique<Texture2D>(target->width() * kSupersample, target->height() * kSupersample, "ReferenceRender");
  return true;
}

void DropPicture(PictureWork& work) {
  Engine& engine = Engine::Current();
  if (GameObject* eye = work.eye.get()) engine.DestroyImmediate(*eye);
  if (GameObject* egg = work.egg.get()) engine.DestroyImmediate(*egg);
  work.eye = {};
  work.egg = {};
  work.big.reset();
}

// One step of `work` on `level`; true when the picture is finished (drawn or not), and then
// `drawn` says which.
bool StepPicture(EggVariationData& level, PictureWork& work, const RenderCameraToTexture& render,
                 const FinishCameraToTexture& finish = {}, const DrawCameraOnGpu& gpuDraw = {}) {
  work.waiting = false;
  switch (work.stage) {
    case PictureWork::Stage::stencil:
      if (WarmStencil(level, kStencilStepSeconds)) work.stage = PictureWork::Stage::build;
      return false;
    case PictureWork::Stage::build:
      if (!BuildPicture(level, work)) return true;
      work.stage = PictureWork::Stage::draw;
      return false;
    case PictureWork::Stage::draw: {
      Camera* camera = work.eye ? work.eye->GetComponent<Camera>() : nullptr;
      if (camera == nullptr || !work.egg || !work.big) {
        // A scene load took the egg away between frames: build it again.
        DropPicture(work);
        work.stage = PictureWork::Stage::build;
        return false;
      }
      if (gpuDraw) {
        // Drawn, filtered and outlined on the GPU: nothing comes back to filter here.
        work.drawn = level.itemSprite && gpuDraw(*camera, level.itemSprite->texture, kSupersample, kOutlinePixels);
        work.big.reset();
        work.stage = PictureWork::Stage::finish;
        return false;
      }
      work.drawn = render(*camera, *work.big);
      work.stage = work.drawn && finish ? PictureWork::Stage::read : PictureWork::Stage::finish;
      return false;
    }
    case PictureWork::Stage::read: {
      const PictureRead read = work.big && finish ? finish(*work.big) : PictureRead::failed;
      if (read == PictureRead::waiting) {
        work.waiting = true;
        return false;
      }
      work.drawn = read == PictureRead::done;
      work.stage = PictureWork::Stage::finish;
      return false;
    }
    case PictureWork::Stage::finish: {
      Texture2D* target = TargetOf(level);
      if (work.drawn && target != nullptr && work.big) {
        FilterInto(*work.big, *target);
      } else if (work.drawn && gpuDraw) {
        // Already in the target's GPU copy.
      } else {
        work.drawn = false;
        Debug::LogWarning("Reference picture of \"" + level.name +
                          "\": the renderer could not draw it; the drawn stand-in stays");
      }
      DropPicture(work);
      return true;
    }
  }
  return true;
}

// Renders `level`'s picture into its itemSprite's texture, all steps at once; false (with a
// warning) when it keeps its stand-in.
bool RenderPicture(EggVariationData& level, const RenderCameraToTexture& render) {
  PictureWork work;
  while (!StepPicture(level, work, render)) {
  }
  return work.drawn;
}

void LogRendered(int rendered) {
  if (rendered > 0) Debug::Log("Reference pictures: " + std::to_string(rendered) + " rendered from the target eggs");
}

}  // namespace

int RenderReferencePictures(const RenderCameraToTexture& render) { return RenderReferencePictures(GameCatalogue(), render); }

int RenderReferencePictures(std::vector<EggVariationData>& levels, const RenderCameraToTexture& render) {
  if (!render) return 0;
  int rendered = 0;
  for (EggVariationData& level : levels) rendered += RenderPicture(level, render) ? 1 : 0;
  LogRendered(rendered);
  return rendered;
}

struct ReferencePictureQueue::Work : PictureWork {};

ReferencePictureQueue::ReferencePictureQueue() : ReferencePictureQueue(GameCatalogue()) {}

ReferencePictureQueue::ReferencePictureQueue(std::vector<EggVariationData>& levels) : levels_(&levels) {}

ReferencePictureQueue::~ReferencePictureQueue() {
  if (work_ && Engine::Exists()) DropPicture(*work_);
}

int ReferencePictureQueue::NextLevel() const {
  const int count = static_cast<int>(levels_->size());
  auto waiting = [&](int index) {
    return index >= 0 && index < count && (static_cast<size_t>(index) >= tried_.size() || !tried_[static_cast<size_t>(index)]);
  };
  // The level being played shows its picture in the HUD: it goes first.
  if (const GameManager* game = GameManager::instance.get(); game != nullptr && waiting(game->currentLevelIndex)) {
    return game->currentLevelIndex;
  }
  for (int i = 0; i < count; ++i) {
    if (waiting(i)) return i;
  }
  return -1;
}

bool ReferencePictureQueue::done() const { return !work_ && NextLevel() < 0; }

bool ReferencePictureQueue::Step(const RenderCameraToTexture& render) {
  if (!render && !gpuDraw_) return false;
  if (!work_) {
    const int next = NextLevel();
    if (next < 0) return false;
    if (tried_.size() < levels_->size()) tried_.resize(levels_->size(), false);
    tried_[static_cast<size_t>(next)] = true;
    work_ = std::make_unique<Work>();
    work_->level = next;
  }
  if (StepPicture((*levels_)[static_cast<size_t>(work_->level)], *work_, render, finish_, gpuDraw_)) {
    if (work_->drawn) ++rendered_;
    work_.reset();
    if (done()) LogRendered(rendered_);
  }
  return true;
}

bool ReferencePictureQueue::RenderNext(const RenderCameraToTexture& render) {
  if ((!render && !gpuDraw_) || done()) return false;
  const int level = work_ ? work_->level : NextLevel();
  // A read-back still on its way (SetFinish) is asked for again by a later call.
  while (Step(render) && work_ && work_->level == level && !work_->waiting) {
  }
  return true;
}

int ReferencePictureQueue::RunFor(double budgetSeconds, const RenderCameraToTexture& render) {
  const auto start = std::chrono::steady_clock::now();
  int steps = 0;
  do {
    // The draw, the longest step, only ever comes first in a frame's share.
    if (steps > 0 && work_ && work_->stage == PictureWork::Stage::draw) break;
    if (!Step(render)) break;
    ++steps;
    // The read-back is seen arriving only between the browser's tasks: the next frame asks.
    if (work_ && work_->waiting) break;
  } while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < budgetSeconds);
  return steps;
}

}  // namespace egg::content
