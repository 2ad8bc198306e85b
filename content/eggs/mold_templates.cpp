// Mold sets of the colouring step and cover mold groups of the spray step. Both are shells
// around the egg outline of parts.h with their origin at the egg's centre, so that a mold
// placed on an egg holder (or a cover half on its spray holder) wraps that half exactly.
//
// Mold set: a root that slides in along world x to 0 (it starts 16 to the right), with its
// molds 1.5 either side of it: each tagged "mold" on kPickLayer, with a sphere collider, a
// renderer that takes the dip colour, and an AttachableMold.
// Cover group: a root that slides along world x to -1.25 (it starts 18 to the left, at the
// height and depth of the egg's spray place), with two halves UpperPart and BottomPart tagged
// "mold" on kPickLayer, which the spray gun paints. Each group but the plain one has shapes
// cut out of its halves (cover_patterns.h), so the spray leaves them on the egg.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "content/eggs/cover_patterns.h"
#include "content/eggs/egg_content.h"
#include "content/eggs/parts.h"
#include "content/scene/layout.h"
#include "game/decorating/attachable_mold.h"
#include "game/decorating/mold_cover_holder.h"
#include "platform/paint/paint_canvas.h"
#include "platform/physics/collider.h"
#include "platform/scene/transform.h"

namespace egg::content::eggs {
namespace {

// A tap anywhere on the waiting cover group starts the covering, also where the two halves
// meet or a pattern is cut out (the hint hand points at the group's origin, between the
// halves): a sphere on the group's root takes such taps. Once the group sits on the egg the
// sphere is switched off, so that the spray and its particles reach the halves and, through
// their cut-outs, the egg.
class CoverTapTarget : public Component {
  EGG_COMPONENT(CoverTapTarget)

  void Start() override { waitingUnder_ = transform().parent(); }
  void LateUpdate() override {
    if (transform().parent() == waitingUnder_) return;
    if (SphereCollider* sphere = GetComponent<SphereCollider>(); sphere != nullptr && sphere->enabled()) {
      sphere->SetEnabled(false);
    }
  }

 private:
  const Transform* waitingUnder_ = nullptr;  // the level holder the group waits under
};

constexpr float kMoldGrowth = 1.08f;   // molds sit just outside the egg
constexpr float kCoverGrowth = 1.18f;  // cover halves close around molds and egg alike
// The halves wait this far along x from the group's root (which stops 1.25 beside the egg),
// so that they stand clear of the egg instead of cutting into it, the root still within
// their outline where the hint hand points.
constexpr float kCoverAside = -0.7f;
constexpr float kTop = 10, kBottom = -10;  // heights beyond any egg, for slicing

// A colouring-step mold: the half shell with a rolled lip round its open edge, like a
// plastic toy mold.
std::shared_ptr<Mesh> HalfShell(std::string name, bool upper, float growth) {
  art::RevolveDesc desc;
  desc.name = name;
  const auto egg = art::ScaleProfile(BaseEggProfile(), growth, growth);
  desc.profile = upper ? art::SliceProfile(egg, kTop, 0) : art::SliceProfile(egg, 0, kBottom);
  desc.segments = 48;
  auto mesh = art::Revolve(desc);
  const float rim = kEggRadius * growth;
  const float side = upper ? 1.0f : -1.0f;
  art::RevolveDesc lip;
  lip.name = name + "Lip";
  lip.segments = 48;
  for (int i = 0; i <= 8; ++i) {
    // A half-round bead on the outside of the edge.
    const float a = kPi * static_cast<float>(i) / 8;
    lip.profile.push_back({rim + 0.07f * std::sin(a), side * (0.06f + 0.06f * std::cos(a))});
  }
  if (!upper) std::reverse(lip.profile.begin(), lip.profile.end());
  art::Append(*mesh, *art::Revolve(lip), Mat4::Identity());
  art::MergeSubMeshes(*mesh);
  return mesh;
}

GameObject& Mold(const ContentLibrary& library, GameObject& set, const char* name, MoldPos pos, Vec3 localPosition) {
  const bool upper = pos == MoldPos::upper;
  GameObject& g = MeshPart(set, name, HalfShell(std::string(name) + "Shell", upper, kMoldGrowth),
                           {Mat(library, "MoldPlastic")}, localPosition);
  g.tag = "mold";
  g.layer = kPickLayer;
  g.AddComponent<SphereCollider>([upper](SphereCollider& c) {
    c.center = {0, upper ? 0.45f : -0.45f, 0};
    c.radius = 0.8f;
  });
  g.AddComponent<AttachableMold>([pos](AttachableMold& m) { m.moldPos = pos; });
  return g;
}

void MoldSet(ContentLibrary& library, const char* name, bool withUpper, bool withBottom) {
  GameObject& set = NewTemplate(name, nullptr, layout::kMoldSetStart);
  // The shells rise above (upper) or hang below (bottom) their origin; offset them so that
  // both show at the same height in the set.
  if (withUpper) Mold(library, set, "UpperMold", MoldPos::upper, {-1.5f, -0.5f, 0});
  if (withBottom) Mold(library, set, "BottomMold", MoldPos::bottom, {1.5f, 0.5f, 0});
  library.AddTemplate(set);
}

GameObject& CoverHalf(const ContentLibrary& library, GameObject& group, const char* name, bool upper, CoverCut cut) {
  auto shell = CoverShell(std::string(name) + "Shell", upper, kCoverGrowth, cut);
  GameObject& g = MeshPart(group, name, shell, {Mat(library, "CoverPlastic")}, {kCoverAside, upper ? 0.3f : -0.3f, 0});
  g.tag = "mold";
  g.layer = kPickLayer;
  // The shell itself takes the taps and the paint, so paint goes through the cut-outs.
  g.AddComponent<MeshCollider>([&](MeshCollider& c) { c.sharedMesh = shell; });
  g.AddComponent<PaintCanvas>();
  return g;
}

void CoverGroup(ContentLibrary& library, const char* name) {
  const CoverCut cut = CoverCutOf(name);
  GameObject& group = NewTemplate(name, nullptr, layout::kCoverGroupStart);
  GameObject& upper = CoverHalf(library, group, "UpperPart", true, cut);
  GameObject& bottom = CoverHalf(library, group, "BottomPart", false, cut);
  group.layer = kPickLayer;
  group.AddComponent<SphereCollider>([](SphereCollider& c) { c.radius = 1.3f; });
  group.AddComponent<CoverTapTarget>();
  group.AddComponent<MoldCoverHolder>([&](MoldCoverHolder& h) {
    h.upperPart = upper;
    h.bottomPart = bottom;
  });
  library.AddTemplate(group);
}

}  // namespace

void RegisterMoldTemplates(ContentLibrary& library) {
  MoldSet(library, "MoldSet_UpperBottom", true, true);
  MoldSet(library, "MoldSet_Upper", true, false);
  MoldSet(library, "MoldSet_Bottom", false, true);
  CoverGroup(library, "CoverMold_Plain");
  CoverGroup(library, "CoverMold_Stripes");  // wavy bands
  CoverGroup(library, "CoverMold_Dots");
  CoverGroup(library, "CoverMold_Hearts");
  CoverGroup(library, "CoverMold_Stars");
}

}  // namespace egg::content::eggs
