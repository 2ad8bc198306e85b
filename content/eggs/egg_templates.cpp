// The egg templates: the plain egg and its four variants. Every egg has the same frame of
// holders and looks around its body, so that molds, cover halves and decorations fit them all:
//   root        body mesh (sub-mesh 0 upper half, 1 lower half; the burger has three),
//               MeshRenderer, Rotate (off), the Egg component
//   UpperHolder, BottomHolder   where colouring-step molds land (the egg's centre: mold meshes
//                               are shells built around it)
//   DecorationPos               the top of the egg
//   UpperHolderSpray            0.8 below the centre: the covering lands the upper cover half
//                               0.8 above this point, centred on the egg
//   BottomHolderSpray           the centre: the lower cover half ends its path here
//   TempEgg     tempEffect, off: a copy of the body tagged "Player" with a mesh collider, the
//               surface paint particles land on
//   SprayedLook SparayEffect, off: on once the spray step ends, showing the paint TempEgg took
//               (SprayedLookPaint), so the cover's pattern stays on the egg
//   ContactShadow  a soft shadow on the ground under the egg (ContactShadow)
// Faces (visor, eyes, the avocado's stone) look along +z, towards the game's camera; the
// crewmate's and the avocado's sit turned by as much as the decoration step turns them back
// (Euler y −45 and −35), so that they end facing the camera.
#include <cmath>
#include <memory>
#include <string>

#include "content/eggs/egg_content.h"
#include "content/eggs/parts.h"
#include "content/eggs/sprayed_look.h"
#include "content/scene/contact_shadow.h"
#include "content/scene_object.h"
#include "game/decorating/egg.h"
#include "game/decorating/egg_variants.h"
#include "game/decorating/rotate.h"
#include "platform/paint/paint_canvas.h"
#include "platform/physics/collider.h"
#include "platform/scene/transform.h"

namespace egg::content::eggs {
namespace {

using art::ProfilePoint;

constexpr float kSpinDegreesPerSecond = 60;  // how fast the egg turns while it is sprayed

// The objects every egg template has, for the variant to wire into its Egg component.
struct EggFrame {
  GameObject* root = nullptr;
  MeshRenderer* body = nullptr;
  GameObject* upperHolder = nullptr;
  GameObject* bottomHolder = nullptr;
  GameObject* decorationPos = nullptr;
  GameObject* upperHolderSpray = nullptr;
  GameObject* bottomHolderSpray = nullptr;
  GameObject* tempEgg = nullptr;
  GameObject* sprayedLook = nullptr;
};

EggFrame BuildFrame(const ContentLibrary& library, const std::string& name, const std::shared_ptr<Mesh>& bodyMesh) {
  const int slots = bodyMesh->subMeshCount();
  EggFrame f;
  f.root = &NewTemplate(name, nullptr);
  f.body = &AddMesh(*f.root, bodyMesh, Repeat(Mat(library, "EggShell"), slots));
  f.root->AddComponent<Rotate>([](Rotate& r) {
    r.axis = {0, 1, 0};
    r.speed = kSpinDegreesPerSecond;
    r.SetEnabled(false);  // the spray step switches it on
  });
  const float top = bodyMesh->bounds().max().y;
  f.upperHolder = &NewTemplate("UpperHolder", f.root);
  f.bottomHolder = &NewTemplate("BottomHolder", f.root);
  f.decorationPos = &NewTemplate("DecorationPos", f.root, {0, top + 0.05f, 0});
  f.upperHolderSpray = &NewTemplate("UpperHolderSpray", f.root, {0, -0.8f, 0});
  f.bottomHolderSpray = &NewTemplate("BottomHolderSpray", f.root);

  // Slightly larger than the body so that it shows over it rather than fighting it.
  f.tempEgg =
      &MeshPart(*f.root, "TempEgg", bodyMesh, Repeat(Mat(library, "EggShell"), slots), {}, Vec3{1, 1, 1} * 1.01f);
  f.tempEgg->tag = "Player";
  f.tempEgg->AddComponent<MeshCollider>([&](MeshCollider& c) { c.sharedMesh = bodyMesh; });
  f.tempEgg->AddComponent<PaintCanvas>();  // the paint particles colour it
  f.tempEgg->SetActive(false);

  f.sprayedLook = &MeshPart(*f.root, "SprayedLook", bodyMesh, Repeat(Mat(library, "SprayGlaze"), slots), {},
                            Vec3{1, 1, 1} * 1.02f);
  PaintCanvas& paint = *f.tempEgg->GetComponent<PaintCanvas>();
  f.sprayedLook->AddComponent<SprayedLookPaint>([&](SprayedLookPaint& l) { l.paintSource = paint; });
  f.sprayedLook->SetActive(false);
  // A soft shadow on the table or the lawn under the egg, wherever it goes.
  ContactShadow::AddTo(NewTemplate("ContactShadow", f.root), 0.75f, 1.0f).opacity = 1.6f;
  return f;
}

// The frame's objects into the egg's design-time fields. The plain egg leaves eggRenderer
// unset and finds its root's renderer itself; the variants name it.
void Wire(Egg& egg, const EggFrame& f, bool nameRenderer) {
  if (nameRenderer) egg.eggRenderer = *f.body;
  egg.upperHolder = *f.upperHolder;
  egg.bottomHolder = *f.bottomHolder;
  egg.decorationPos = *f.decorationPos;
  egg.upperHolderSpray = *f.upperHolderSpray;
  egg.bottomHolderSpray = *f.bottomHolderSpray;
  egg.SparayEffect = *f.sprayedLook;
  egg.tempEffect = *f.tempEgg;
  egg.upperRenderIndex = 0;
  egg.bottomRenderIndex = 1;
}

std::shared_ptr<Mesh> TwoHalfBody(std::string name, std::vector<ProfilePoint> profile) {
  art::RevolveDesc desc;
  desc.name = std::move(name);
  desc.profile = std::move(profile);
  desc.cuts = {0};
  desc.segments = 40;
  return art::Revolve(desc);
}

// A squat bean with a flat foot, the crewmate's body.
std::vector<ProfilePoint> CrewmateProfile() {
  auto profile = art::SliceProfile(art::EggProfile(2.0f, 0.8f, -0.06f, 33), 10, -0.82f);
  profile.push_back({0, -0.82f});
  return profile;
}

// Domed top bun, a wider filling and a flatter bottom bun, from the top down.
std::vector<ProfilePoint> BurgerProfile() {
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= 10; ++i) {
    const float t = 0.5f * kPi * static_cast<float>(i) / 10;  // 0 at the top
    profile.push_back({0.85f * std::sin(t), 0.26f + 0.64f * std::cos(t)});
  }
  profile.push_back({0.85f, 0.2f});
  profile.push_back({0.95f, 0.16f});
  profile.push_back({0.95f, -0.16f});
  profile.push_back({0.85f, -0.2f});
  profile.push_back({0.85f, -0.3f});
  profile.push_back({0.80f, -0.68f});
  profile.push_back({0.60f, -0.78f});
  profile.push_back({0, -0.8f});
  return profile;
}

void BuildPlainEgg(ContentLibrary& library) {
  EggFrame f = BuildFrame(library, "Egg", TwoHalfBody("EggBody", BaseEggProfile()));
  f.root->AddComponent<Egg>([&](Egg& e) { Wire(e, f, false); });
  library.AddTemplate(*f.root);
}

void BuildCrewmateEgg(ContentLibrary& library) {
  EggFrame f = BuildFrame(library, "AmongUs_Egg", TwoHalfBody("CrewmateBody", CrewmateProfile()));
  // The visor: a wide, flattened ellipsoid of glass across the front.
  const Quat visorTurn = Quat::Euler(0, 45, 0);
  GameObject& visor = MeshPart(*f.root, "Visor", art::Sphere("Visor", 0.5f, {}, 16, 32), {Mat(library, "Visor")},
                               visorTurn * Vec3{0, 0.32f, 0.64f}, {1.1f, 0.62f, 0.44f});
  visor.transform().SetLocalRotation(visorTurn);
  // A glint on the glass that no dip covers.
  MeshPart(visor, "VisorGlint", art::Sphere("Glint", 0.5f, {}, 8, 16), {Mat(library, "Glint")}, {-0.2f, 0.16f, 0.43f},
           {0.2f, 0.16f, 0.08f});
  f.root->AddComponent<AmongUs_Egg>([&](AmongUs_Egg& e) {
    Wire(e, f, true);
    e.topRender = *visor.GetComponent<MeshRenderer>();
  });
  library.AddTemplate(*f.root);
}

void BuildAvocadoEgg(ContentLibrary& library) {
  EggFrame f = BuildFrame(library, "Avocado_Egg", TwoHalfBody("AvocadoBody", art::EggProfile(2.1f, 0.78f, 0.3f, 33)));
  // The cut face: a pale ring round the stone, both set into the front.
  const Quat faceTurn = Quat::Euler(0, 35, 0);
  GameObject& flesh = MeshPart(*f.root, "Flesh", art::Sphere("Flesh", 0.5f, {}, 12, 28), {Mat(library, "AvocadoFlesh")},
                               faceTurn * Vec3{0, -0.25f, 0.72f}, {1.0f, 1.1f, 0.3f});
  flesh.transform().SetLocalRotation(faceTurn);
  GameObject& pit = MeshPart(*f.root, "Pit", art::Sphere("Pit", 0.32f), {Mat(library, "AvocadoPit")},
                             faceTurn * Vec3{0, -0.28f, 0.8f}, {1, 1, 0.55f});
  pit.transform().SetLocalRotation(faceTurn);
  f.root->AddComponent<Avocado_Egg>([&](Avocado_Egg& e) { Wire(e, f, true); });
  library.AddTemplate(*f.root);
}

void BuildBurgerEgg(ContentLibrary& library) {
  art::RevolveDesc desc;
  desc.name = "BurgerBody";
  desc.profile = BurgerProfile();
  desc.cuts = {0.2f, -0.2f};  // top bun, filling, bottom bun
  desc.segments = 40;
  EggFrame f = BuildFrame(library, "Burger_Egg", art::Revolve(desc));
  // Sesame seeds scattered over the top bun, in a fixed cream colour.
  auto seeds = std::make_shared<Mesh>();
  seeds->name = "Sesame";
  const auto seed = art::Sphere("Seed", 0.5f, {}, 6, 10);
  for (int i = 0; i < 14; ++i) {
    const float around = 2.4f * static_cast<float>(i);  // a golden-angle scatter
    const float t = 0.22f + 0.55f * std::sqrt(static_cast<float>(i) / 14);  // 0 at the crown, 1 at the rim
    const float polar = t * 0.5f * kPi;
    const Vec3 at{0.86f * std::sin(polar) * std::cos(around), 0.26f + 0.645f * std::cos(polar),
                  0.86f * std::sin(polar) * std::sin(around)};
    const Quat lie = Quat::LookRotation(at - Vec3{0, 0.26f, 0}, Vec3{std::cos(around + 1), 0, std::sin(around + 1)});
    art::Append(*seeds, *seed, Mat4::TRS(at, lie, {0.09f, 0.05f, 0.035f}));
  }
  MeshPart(*f.root, "Sesame", seeds, {Mat(library, "Sesame")});
  f.root->AddComponent<Burger_Egg>([&](Burger_Egg& e) {
    Wire(e, f, true);
    e.upperRenderIndex = 0;
    e.middleBurgerIndex = 1;
    e.bottomRenderIndex = 2;
  });
  library.AddTemplate(*f.root);
}

void BuildSpiderEgg(ContentLibrary& library) {
  EggFrame f = BuildFrame(library, "Spider_egg", TwoHalfBody("SpiderBody", art::EggProfile(1.9f, 0.8f, 0.05f, 33)));
  const auto eye = art::Sphere("Eye", 0.17f);
  GameObject& eye1 = MeshPart(*f.root, "Eye1", eye, {Mat(library, "White")}, {-0.27f, 0.4f, 0.66f});
  GameObject& eye2 = MeshPart(*f.root, "Eye2", eye, {Mat(library, "White")}, {0.27f, 0.4f, 0.66f});
  // Pupils and a glint in front of each eye: the eyes take the dip colour, these never do.
  for (GameObject* e : {&eye1, &eye2}) {
    MeshPart(*e, "Pupil", art::Sphere("Pupil", 0.09f), {Mat(library, "Pupil")}, {0, -0.02f, 0.12f}, {1, 1, 0.6f});
    MeshPart(*e, "Glint", art::Sphere("Glint", 0.035f), {Mat(library, "Glint")}, {-0.04f, 0.04f, 0.17f});
  }
  // Four legs a side, each a thigh rising from the body and a shin bending down to the ground.
  auto legs = std::make_shared<Mesh>();
  legs->name = "SpiderLegs";
  const auto bar = art::Box("Leg", {1, 1, 1});
  const auto knee = art::Sphere("Knee", 0.07f, {}, 6, 10);
  for (int side = -1; side <= 1; side += 2) {
    const float sx = static_cast<float>(side);
    for (int i = 0; i < 4; ++i) {
      const float yaw = (-48.0f + 32.0f * static_cast<float>(i)) * kDeg2Rad;
      const Vec3 out{sx * std::cos(yaw), 0, std::sin(yaw)};
      const Vec3 hip = out * 0.62f + Vec3{0, -0.3f, 0};
      const Vec3 kneeAt = out * 1.05f + Vec3{0, 0.05f, 0};
      const Vec3 foot = out * 1.3f + Vec3{0, -0.75f, 0};
      for (const auto& [from, to] : {std::pair{hip, kneeAt}, std::pair{kneeAt, foot}}) {
        const Vec3 along = to - from;
        const Quat turn = Quat::LookRotation(along.Normalized(), Vec3{0, 1, 0.01f});
        art::Append(*legs, *bar, Mat4::TRS((from + to) * 0.5f, turn, {0.08f, 0.08f, along.Length()}));
      }
      art::Append(*legs, *knee, Mat4::Translate(kneeAt));
    }
  }
  MeshPart(*f.root, "Legs", legs, {Mat(library, "SpiderLeg")});
  f.root->AddComponent<Spider_egg>([&](Spider_egg& e) {
    Wire(e, f, true);
    e.eye1 = *eye1.GetComponent<MeshRenderer>();
    e.eye2 = *eye2.GetComponent<MeshRenderer>();
  });
  library.AddTemplate(*f.root);
}

}  // namespace

void RegisterEggTemplates(ContentLibrary& library) {
  BuildPlainEgg(library);
  BuildCrewmateEgg(library);
  BuildAvocadoEgg(library);
  BuildBurgerEgg(library);
  BuildSpiderEgg(library);
}

}  // namespace egg::content::eggs
