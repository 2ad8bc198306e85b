// The finale's templates: filler eggs for the basket and the customers who come to the door,
// each customer with its hand anchor and the walk-in animation behind the trigger "start".
//   customer root   CharcterModel, Animator; at the feet, facing +z (towards the camera)
//     Body          head, torso, legs and whatever the customer wears; bobs as it walks
//       ArmL, ArmR  pivots at the shoulders, the arm hanging down −y
//         Hand      (ArmR only) the anchor the delivered egg is put into
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/art/meshes.h"
#include "content/finale/customer_delight.h"
#include "content/finale/finale.h"
#include "content/finale/finale_art.h"
#include "content/finale/finale_layout.h"
#include "content/scene/contact_shadow.h"
#include "content/scene_object.h"
#include "game/progress/charcter_model.h"
#include "game/effects/world_utilities.h"
#include "platform/anim/animator.h"
#include "platform/scene/engine.h"

namespace egg::content::finale {

namespace {

using art::ProfilePoint;

GameObject& NewTemplate(std::string name, GameObject* parent, Vec3 localPosition = {}) {
  GameObject& g = Engine::Current().CreateTemplate(std::move(name), parent != nullptr ? &parent->transform() : nullptr);
  g.transform().SetLocalPosition(localPosition);
  return g;
}

// --- Filler eggs -----------------------------------------------------------------------

// The outline of the game's eggs: 2 tall, centred on the origin, a little narrower on top.
std::vector<ProfilePoint> EggOutline() { return art::EggProfile(2.0f, 0.75f, 0.12f, 33); }

// The egg's radius at `height`, from its outline (points from the top down).
float RadiusAt(const std::vector<ProfilePoint>& profile, float height) {
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    const ProfilePoint& a = profile[i];
    const ProfilePoint& b = profile[i + 1];
    if (height <= a.height && height >= b.height) {
      const float span = a.height - b.height;
      return span > 0 ? Lerp(a.radius, b.radius, (a.height - height) / span) : a.radius;
    }
  }
  return 0;
}

GameObject& FillerEgg(const std::string& name, std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> paints) {
  GameObject& egg = NewTemplate(name, nullptr);
  AddMesh(egg, std::move(mesh), std::move(paints));
  return egg;
}

// Bands of colour between `cuts`, materials taken in turn from `paints`.
GameObject& BandedEgg(const std::string& name, std::vector<float> cuts, std::vector<std::shared_ptr<Material>> paints) {
  art::RevolveDesc desc;
  desc.name = name;
  desc.profile = EggOutline();
  desc.cuts = std::move(cuts);
  auto mesh = art::Revolve(desc);
  std::vector<std::shared_ptr<Material>> slots;
  for (int i = 0; i < mesh->subMeshCount(); ++i) slots.push_back(paints[static_cast<size_t>(i) % paints.size()]);
  return FillerEgg(name, std::move(mesh), std::move(slots));
}

// One colour with rows of raised dots.
GameObject& DottedEgg(const std::string& name, const std::shared_ptr<Material>& shell, const std::shared_ptr<Material>& dots) {
  art::RevolveDesc desc;
  desc.name = name;
  desc.profile = EggOutline();
  auto mesh = art::Revolve(desc);
  const auto dot = art::Sphere("Dot", 0.1f, {}, 6, 10);
  const float rows[] = {0.6f, 0.2f, -0.2f, -0.6f};
  for (int row = 0; row < 4; ++row) {
    const float r = RadiusAt(desc.profile, rows[row]) * 0.96f;
    for (int i = 0; i < 8; ++i) {
      const float around = 2 * kPi * (static_cast<float>(i) + (row % 2 == 0 ? 0 : 0.5f)) / 8;
      art::Append(*mesh, *dot, Mat4::Translate({r * std::cos(around), rows[row], r * std::sin(around)}), 1);
    }
  }
  return FillerEgg(name, std::move(mesh), {shell, dots});
}

std::vector<Ref<GameObject>> BuildFillerEggs() {
  const auto white = Paint("FillerWhite", {0.98f, 0.96f, 0.92f, 1});
  return {
      BandedEgg("FillerEggRose", {0.25f, -0.1f}, {Paint("FillerRose", {0.97f, 0.55f, 0.68f, 1}), white}),
      BandedEgg("FillerEggSky", {0}, {Paint("FillerSky", {0.45f, 0.72f, 0.97f, 1}), Paint("FillerLemon", {1.0f, 0.88f, 0.35f, 1})}),
      DottedEgg("FillerEggMint", Paint("FillerMint", {0.5f, 0.88f, 0.72f, 1}), white),
      BandedEgg("FillerEggLilac", {0.55f, 0.3f, -0.3f, -0.55f}, {Paint("FillerLilac", {0.72f, 0.6f, 0.95f, 1}), white}),
  };
}

// --- Customers -------------------------------------------------------------------------

enum class Outfit { baker, lady, grandpa };

struct CustomerLook {
  const char* name;
  Outfit outfit;
  Color skin, top, bottom, shoes, hair, accent;
};

// Body sub-meshes.
enum : int { kSkin = 0, kTop, kBottom, kShoes, kFeatures, kHair, kAccent, kEyeWhite, kCheeks, kBodySlots };

constexpr float kShoulderHeight = 4.6f;
constexpr float kShoulderX = 1.08f;
constexpr float kArmLength = 2.1f;   // shoulder to the middle of the hand
// The anchor sits in the palm, a little in front of the hand's middle.
constexpr Vec3 kHandAnchor{0, -kArmLength - 0.1f, 0.12f};

void AddBox(Mesh& into, Vec3 size, Vec3 center, int subMesh) {
  art::Append(into, *art::Box("Part", size, center), Mat4::Identity(), subMesh);
}

void AddRevolved(Mesh& into, const char* name, std::vector<ProfilePoint> profile, int subMesh) {
  art::RevolveDesc desc;
  desc.name = name;
  desc.profile = std::move(profile);
  art::Append(into, *art::Revolve(desc), Mat4::Identity(), subMesh);
}

void AddSphere(Mesh& into, float radius, Vec3 center, int subMesh) {
  art::Append(into, *art::Sphere("Part", radius), Mat4::Translate(center), subMesh);
}

std::shared_ptr<Mesh> BodyMesh(const CustomerLook& look) {
  auto body = std::make_shared<Mesh>();
  body->name = std::string(look.name) + "Body";
  body->subMeshes.resize(kBodySlots);
  // Head and a friendly face: big round eyes with a glint, rosy cheeks, a smile.
  AddSphere(*body, 0.7f, {0, 5.65f, 0}, kSkin);
  AddSphere(*body, 0.1f, {0, 5.6f, 0.7f}, kSkin);
  const auto ball = art::Sphere("FacePart", 1);
  for (float side : {-1.0f, 1.0f}) {
    art::Append(*body, *ball, Mat4::TRS({side * 0.25f, 5.82f, 0.58f}, Quat::Identity(), {0.15f, 0.18f, 0.1f}), kEyeWhite);
    art::Append(*body, *ball, Mat4::TRS({side * 0.24f, 5.8f, 0.655f}, Quat::Identity(), {0.09f, 0.11f, 0.05f}), kFeatures);
    art::Append(*body, *ball, Mat4::TRS({side * 0.24f - 0.03f, 5.85f, 0.7f}, Quat::Identity(), {0.03f, 0.03f, 0.02f}), kEyeWhite);
    art::Append(*body, *ball, Mat4::TRS({side * 0.42f, 5.5f, 0.52f}, Quat::Identity(), {0.12f, 0.07f, 0.06f}), kCheeks);
  }
  for (int i = 0; i < 7; ++i) {
    const float a = (-50.0f + 100.0f * static_cast<float>(i) / 6) * kDeg2Rad;  // along the smile's arc
    art::Append(*body, *ball, Mat4::TRS({0.22f * std::sin(a), 5.5f - 0.12f * std::cos(a), 0.64f}, Quat::Identity(),
                                        {0.035f, 0.035f, 0.03f}), kFeatures);
  }

  if (look.outfit == Outfit::lady) {
    // A dress flaring from the waist, short legs under it, hair with a bun.
    AddRevolved(*body, "Dress", {{0, 4.95f}, {0.55f, 4.95f}, {0.8f, 4.6f}, {0.72f, 3.7f}, {0.85f, 3.2f}, {1.25f, 1.3f}, {0, 1.3f}}, kTop);
    for (float x : {-0.3f, 0.3f}) {
      AddBox(*body, {0.3f, 1.3f, 0.3f}, {x, 0.95f, 0}, kBottom);
      AddBox(*body, {0.36f, 0.3f, 0.6f}, {x, 0.15f, 0.1f}, kShoes);
    }
    AddSphere(*body, 0.74f, {0, 5.72f, -0.1f}, kHair);
    AddSphere(*body, 0.32f, {0, 6.5f, -0.25f}, kHair);
    AddBox(*body, {1.1f, 0.14f, 0.06f}, {0, 3.75f, 0.74f}, kAccent);  // a sash
    return body;
  }

  AddRevolved(*body, "Torso", {{0, 4.95f}, {0.6f, 4.95f}, {0.85f, 4.65f}, {0.9f, 3.6f}, {0.82f, 2.45f}, {0, 2.45f}}, kTop);
  for (float x : {-0.33f, 0.33f}) {
    AddBox(*body, {0.5f, 2.3f, 0.55f}, {x, 1.45f, 0}, kBottom);
    AddBox(*body, {0.56f, 0.3f, 0.8f}, {x, 0.15f, 0.12f}, kShoes);
  }
  if (look.outfit == Outfit::baker) {
    // An apron and a tall white hat.
    AddBox(*body, {1.3f, 2.2f, 0.06f}, {0, 3.3f, 0.88f}, kAccent);
    AddRevolved(*body, "ChefHat", {{0, 7.2f}, {0.5f, 7.15f}, {0.68f, 6.9f}, {0.62f, 6.6f}, {0.5f, 6.45f}, {0.5f, 6.2f}, {0, 6.2f}}, kHair);
  } else {
    // A tie, a flat cap with a peak and a moustache.
    AddBox(*body, {0.22f, 1.4f, 0.05f}, {0, 4.05f, 0.9f}, kAccent);
    AddRevolved(*body, "Cap", {{0, 6.55f}, {0.62f, 6.45f}, {0.72f, 6.2f}, {0, 6.2f}}, kHair);
    AddBox(*body, {0.9f, 0.08f, 0.5f}, {0, 6.22f, 0.75f}, kHair);
    AddBox(*body, {0.55f, 0.14f, 0.1f}, {0, 5.45f, 0.68f}, kHair);
  }
  return body;
}

// A sleeve (sub-mesh 0) and a hand (1), hanging from the shoulder at the origin.
std::shared_ptr<Mesh> ArmMesh(const std::string& name) {
  auto arm = std::make_shared<Mesh>();
  arm->name = name;
  AddBox(*arm, {0.36f, 1.9f, 0.36f}, {0, -0.9f, 0}, 0);
  AddSphere(*arm, 0.26f, {0, -kArmLength, 0}, 1);
  return arm;
}

AnimationTrack Track(std::string path, AnimatedProperty property, std::vector<AnimationKey> keys,
                     KeyInterpolation interpolation = KeyInterpolation::smooth) {
  AnimationTrack t;
  t.path = std::move(path);
  t.property = property;
  t.interpolation = interpolation;
  t.keys = std::move(keys);
  return t;
}

std::shared_ptr<const AnimationClip> MakeClip(std::string name, float length, bool loop, std::vector<AnimationTrack> tracks) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = std::move(name);
  clip->length = length;
  clip->loop = loop;
  clip->tracks = std::move(tracks);
  return clip;
}

// idle (waiting behind the door) --"start"--> enter (a short pause while the door swings
// clear, four steps to the doorway, then the right arm comes up to take the egg; 1.9 s, so
// the hand is still when the egg arrives 2 s after the trigger) --end--> hold.
std::shared_ptr<const AnimatorController> CustomerController(const char* name, float idlePeriod, float idleBob,
                                                             float idleSwing) {
  using P = AnimatedProperty;
  const float walk = layout::kCustomerWalk;
  const Vec3 raised{-70, 0, 0};
  const float half = idlePeriod / 2;
  auto c = std::make_shared<AnimatorController>();
  c->name = name;
  c->defaultState = "idle";
  AnimatorState idle{"idle",
                     MakeClip(std::string(name) + "Idle", idlePeriod, true,
                              {Track("Body", P::localPosition, {{0, {0, 0, 0}}, {half, {0, idleBob, 0}}, {idlePeriod, {0, 0, 0}}}),
                               Track("Body/ArmL", P::localEulerAngles,
                                     {{0, {0, 0, 0}}, {half, {idleSwing, 0, -idleSwing}}, {idlePeriod, {0, 0, 0}}}),
                               Track("Body/ArmR", P::localEulerAngles,
                                     {{0, {0, 0, 0}}, {half, {-idleSwing, 0, idleSwing}}, {idlePeriod, {0, 0, 0}}})}),
                     1,
                     {{"start", "enter"}},
                     ""};
  AnimatorState enter{
      "enter",
      MakeClip("CustomerEnter", 1.9f, false,
               {Track("", P::localPosition, {{0, {0, 0, 0}}, {0.4f, {0, 0, 0}}, {1.5f, {0, 0, walk}}}),
                Track("Body", P::localPosition,
                      {{0.4f, {0, 0, 0}}, {0.675f, {0, 0.15f, 0}}, {0.95f, {0, 0, 0}}, {1.225f, {0, 0.15f, 0}}, {1.5f, {0, 0, 0}}}),
                Track("Body/ArmL", P::localEulerAngles,
                      {{0.4f, {0, 0, 0}}, {0.675f, {-20, 0, 0}}, {0.95f, {20, 0, 0}}, {1.225f, {-20, 0, 0}}, {1.5f, {0, 0, 0}}}),
                Track("Body/ArmR", P::localEulerAngles,
                      {{0.4f, {0, 0, 0}}, {0.675f, {20, 0, 0}}, {0.95f, {-20, 0, 0}}, {1.225f, {20, 0, 0}}, {1.5f, {0, 0, 0}},
                       {1.9f, raised}})}),
      1,
      {},
      "hold"};
  AnimatorState hold{"hold",
                     MakeClip("CustomerHold", 2.0f, true,
                              {Track("Body/ArmR", P::localEulerAngles, {{0, raised}}, KeyInterpolation::constant),
                               Track("Body", P::localPosition, {{0, {0, 0, 0}}, {1, {0, 0.04f, 0}}, {2, {0, 0, 0}}}),
                               Track("Body/ArmL", P::localEulerAngles, {{0, {0, 0, 0}}, {1, {0, 0, -4}}, {2, {0, 0, 0}}})}),
                     1,
                     {},
                     ""};
  c->states = {idle, enter, hold};
  return c;
}

GameObject& Customer(const CustomerLook& look, const std::vector<std::shared_ptr<const AnimatorController>>& controllers) {
  const std::string name = look.name;
  const std::vector<std::shared_ptr<Material>> bodyPaints = {
      Paint(name + "Skin", look.skin),    Paint(name + "Top", look.top),   Paint(name + "Bottom", look.bottom),
      Paint(name + "Shoes", look.shoes),  Paint("CustomerFeatures", {0.15f, 0.1f, 0.12f, 1}),
      Paint(name + "Hair", look.hair),    Paint(name + "Accent", look.accent),
      Paint("CustomerEyeWhite", {1, 1, 1, 1}), Paint("CustomerCheeks", {1.0f, 0.55f, 0.6f, 1})};
  const std::vector<std::shared_ptr<Material>> armPaints = {bodyPaints[kTop], bodyPaints[kSkin]};

  GameObject& root = NewTemplate(name, nullptr);
  GameObject& body = NewTemplate("Body", &root);
  AddMesh(body, BodyMesh(look), bodyPaints);
  GameObject& armL = NewTemplate("ArmL", &body, {-kShoulderX, kShoulderHeight, 0});
  AddMesh(armL, ArmMesh(name + "ArmL"), armPaints);
  GameObject& armR = NewTemplate("ArmR", &body, {kShoulderX, kShoulderHeight, 0});
  AddMesh(armR, ArmMesh(name + "ArmR"), armPaints);
  GameObject& hand = NewTemplate("Hand", &armR, kHandAnchor);
  // A soft shadow on the lawn under the customer, following the body as it walks.
  ContactShadow::AddTo(NewTemplate("ContactShadow", &body), 0.9f, 0);

  AddDelight(root, body, hand);

  root.AddComponent<CharcterModel>([&](CharcterModel& m) { m.handHolder = &hand.transform(); });
  root.AddComponent<Animator>([&](Animator& a) { a.controller = controllers.front(); });
  // Each visit the customer waits in one of a few idle moods; the walk to the door and the
  // hold are the same in all of them.
  root.AddComponent<RandomAnimatorController>([&](RandomAnimatorController& r) { r.runtimeAnimatorControllers = controllers; });
  return root;
}

std::vector<Ref<GameObject>> BuildCustomers() {
  // Idle moods: a calm sway, a brisk bounce and a slow lean (period, bob, arm swing).
  static const std::vector<std::shared_ptr<const AnimatorController>> controllers = {
      CustomerController("Customer", 2.4f, 0.06f, 3), CustomerController("CustomerBouncy", 1.3f, 0.12f, 6),
      CustomerController("CustomerDreamy", 3.4f, 0.04f, 9)};
  const CustomerLook looks[] = {
      {"CustomerBaker", Outfit::baker, {0.96f, 0.78f, 0.64f, 1}, {0.97f, 0.97f, 0.95f, 1}, {0.3f, 0.32f, 0.42f, 1},
       {0.25f, 0.18f, 0.14f, 1}, {1, 1, 1, 1}, {0.95f, 0.6f, 0.45f, 1}},
      {"CustomerLady", Outfit::lady, {0.82f, 0.6f, 0.45f, 1}, {0.93f, 0.42f, 0.55f, 1}, {0.82f, 0.6f, 0.45f, 1},
       {0.55f, 0.2f, 0.3f, 1}, {0.32f, 0.2f, 0.12f, 1}, {1.0f, 0.86f, 0.4f, 1}},
      {"CustomerGrandpa", Outfit::grandpa, {0.93f, 0.74f, 0.62f, 1}, {0.45f, 0.62f, 0.45f, 1}, {0.45f, 0.4f, 0.36f, 1},
       {0.2f, 0.16f, 0.14f, 1}, {0.78f, 0.78f, 0.8f, 1}, {0.75f, 0.2f, 0.22f, 1}},
  };
  std::vector<Ref<GameObject>> customers;
  for (const CustomerLook& look : looks) customers.emplace_back(Customer(look, controllers));
  return customers;
}

bool Alive(const std::vector<Ref<GameObject>>& list) {
  if (list.empty()) return false;
  for (const Ref<GameObject>& g : list) {
    if (!g) return false;
  }
  return true;
}

}  // namespace

const FinaleTemplates& Templates() {
  // Templates belong to an engine: a new engine (each test has its own) builds them again.
  static FinaleTemplates templates;
  if (!Alive(templates.fillerEggs) || !Alive(templates.customers)) {
    templates.fillerEggs = BuildFillerEggs();
    templates.customers = BuildCustomers();
  }
  return templates;
}

}  // namespace egg::content::finale
