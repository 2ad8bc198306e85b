// The sprayed look taking over the temporary copy's paint, through the cover's stencil.
#include "content/eggs/sprayed_look.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/eggs/cover_patterns.h"
#include "content/eggs/cover_stencil.h"
#include "game/decorating/egg.h"
#include "game/decorating/particles_paint.h"
#include "game/progress/egg_variation_data.h"
#include "game/progress/level_manager.h"
#include "platform/core/log.h"
#include "platform/particles/particles.h"
#include "platform/render/renderers.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace egg::content::eggs {
namespace {

constexpr int kStencilSize = 256;  // the reference pictures' stencil, shared with them

struct Rgb {
  float r, g, b;
};

Rgb Bytes(Color c) { return {c.r * 255, c.g * 255, c.b * 255}; }

// The copy's paint kept inside the cover's shapes, worked out when the look's pixels are first
// used: the stencil and the queued paint stamps it reads cost more than the rest of a spray
// step, and a run nobody watches never needs them. It holds a snapshot of the paint as it was
// when the look came on, so later paint on the copy does not reach it.
class StencilledPaint final : public DeferredPixelWrites {
 public:
  StencilledPaint(Texture2D paint, std::shared_ptr<Mesh> mesh, CoverCut cut, Color spray, std::vector<Color> slotColors)
      : paint_(std::move(paint)), mesh_(std::move(mesh)), cut_(cut), spray_(spray), slotColors_(std::move(slotColors)) {}

  void Apply(uint8_t* bytes, int w, int h) override;
  void Discard() override {
    paint_ = Texture2D(1, 1);
    mesh_.reset();
  }

 private:
  Texture2D paint_;  // the same size as the look
  std::shared_ptr<Mesh> mesh_;
  CoverCut cut_;
  Color spray_;
  std::vector<Color> slotColors_;
};

void StencilledPaint::Apply(uint8_t* bytes, int w, int h) {
  const uint8_t* in = paint_.data().data();
  std::copy_n(in, static_cast<size_t>(w) * static_cast<size_t>(h) * 4, bytes);
  const CoverStencil& stencil = StencilOf(mesh_, cut_, kStencilSize);
  if (stencil.size != kStencilSize) {
    Discard();
    return;
  }
  const std::vector<Color>& slotColors = slotColors_;

  const Rgb sprayed = Bytes(spray_);
  constexpr float kShare = SprayedLookPaint::kWholeShapeShare;
  auto stencilAt = [&](int x, int y) { return static_cast<size_t>(stencil.Index(x * kStencilSize / w, y * kStencilSize / h)); };
  // Paint took a texel when it moved at least half way from the dip colour to the spray's.
  auto painted = [&](const uint8_t* texel, Rgb base) {
    const float vr = sprayed.r - base.r, vg = sprayed.g - base.g, vb = sprayed.b - base.b;
    const float length2 = vr * vr + vg * vg + vb * vb;
    if (length2 < 15 * 15) return false;  // a spray of the dip's own colour shows nowhere
    const float along = (static_cast<float>(texel[0]) - base.r) * vr + (static_cast<float>(texel[1]) - base.g) * vg +
                        (static_cast<float>(texel[2]) - base.b) * vb;
    return along >= 0.5f * length2;
  };
  auto baseOf = [&](uint8_t slot) { return Bytes(slotColors[std::min<size_t>(slot, slotColors.size() - 1)]); };

  std::vector<int> took(static_cast<size_t>(stencil.shapeCount), 0), area(static_cast<size_t>(stencil.shapeCount), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t s = stencilAt(x, y);
      const int shape = stencil.shape[s];
      if (stencil.slot[s] == CoverStencil::kNoSlot || shape < 0) continue;
      ++area[static_cast<size_t>(shape)];
      if (painted(in + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4, baseOf(stencil.slot[s]))) {
        ++took[static_cast<size_t>(shape)];
      }
    }
  }
  auto store = [](uint8_t* texel, Rgb c) {
    texel[0] = static_cast<uint8_t>(std::clamp(c.r + 0.5f, 0.0f, 255.0f));
    texel[1] = static_cast<uint8_t>(std::clamp(c.g + 0.5f, 0.0f, 255.0f));
    texel[2] = static_cast<uint8_t>(std::clamp(c.b + 0.5f, 0.0f, 255.0f));
    texel[3] = 255;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t s = stencilAt(x, y);
      if (stencil.slot[s] == CoverStencil::kNoSlot) continue;
      uint8_t* texel = bytes + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      const Rgb base = baseOf(stencil.slot[s]);
      const int shape = stencil.shape[s];
      const bool whole = shape >= 0 && static_cast<float>(took[static_cast<size_t>(shape)]) >=
                                           kShare * static_cast<float>(area[static_cast<size_t>(shape)]);
      store(texel, shape >= 0 && (whole || painted(texel, base)) ? sprayed : base);
    }
  }
  Discard();
}

// The look's texture: the copy's paint kept inside the cover's shapes once it is used; null
// when there is nothing to go by.
std::shared_ptr<Texture2D> Stencilled(const Texture2D& paint, const std::shared_ptr<Mesh>& mesh, CoverCut cut,
                                      Color spray, std::vector<Color> slotColors) {
  if (!mesh || slotColors.empty() || paint.width() <= 0 || paint.height() <= 0) return nullptr;
  auto out = std::make_shared<Texture2D>(paint.width(), paint.height(), "SprayedLook");
  out->DeferWrites(std::make_shared<StencilledPaint>(paint.Snapshot(), mesh, cut, spray, std::move(slotColors)));
  out->MarkChanged();
  return out;
}

}  // namespace

void SprayedLookPaint::OnEnable() {
  PaintCanvas* source = paintSource.get();
  MeshRenderer* look = GetComponent<MeshRenderer>();
  if (source == nullptr || look == nullptr) {
    Debug::Log("Egg look '" + name() + "': no paint to show (" + (source == nullptr ? "no source" : "no renderer") +
               "); the plain glaze stays");
    return;
  }
  std::shared_ptr<Texture2D> paint = source->texture();
  if (!paint) return;
  std::shared_ptr<Texture2D> shown = paint;
  const LevelManager* level = LevelManager::instance.get();
  const Transform* root = transform().parent();
  const Egg* egg = root != nullptr ? root->gameObject().GetComponent<Egg>() : nullptr;
  const MeshFilter* filter = GetComponent<MeshFilter>();
  if (level != nullptr && level->eggVariationData != nullptr && egg != nullptr && filter != nullptr) {
    const EggVariationData& v = *level->eggVariationData;
    std::vector<Color> slotColors;
    for (const auto& m : egg->cachedMaterials()) slotColors.push_back(m ? m->color : Color::White());
    const CoverCut cut = CoverCutOf(v.coverSprayMold ? v.coverSprayMold->name : std::string());
    if (auto kept = Stencilled(*paint, filter->sharedMesh, cut, v.sprayColor, std::move(slotColors))) shown = kept;
  }
  for (const std::shared_ptr<Material>& m : look->materials()) {
    // The texture already holds the dip colours the copy was filled with.
    m->shader = ShaderKind::lit;
    m->SetRenderQueue(-1);
    m->color = Color::White();
    m->mainTexture = shown;
    m->mainTextureScale = {1, 1};
    m->mainTextureOffset = {0, 0};
  }
}

void SprayPaintColor::Update() {
  const ParticleSystem* particles = GetComponent<ParticleSystem>();
  ParticlesPaint* paint = GetComponent<ParticlesPaint>();
  if (particles == nullptr || paint == nullptr) return;
  paint->brush.color = particles->main.startColor;
}

}  // namespace egg::content::eggs
