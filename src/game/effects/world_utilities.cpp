// World utilities: the drift, the buoyancy step, the texture scroll, the pickers, the bottom
// trigger line and the timed self-destruction.
#include "game/effects/world_utilities.h"

#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "game/effects/effect_random.h"

namespace egg {

namespace {

// Holds small scene behaviours that work independently of one another. The drift, buoyancy and
// scroll act every frame or physics step, while the bottom line and the timed destruction are set
// up once. The pickers find their target component, ask the shared Pick helper for an entry and
// assign it. Wave rates, random lift and picks draw from one EffectRandom stream, so adding or
// reordering a draw shifts the later results.
constexpr float kSlowestWave = 0.6f;  // radians per second
constexpr float kFastestWave = 1.1f;

// One of `choices` at random, or null with a log line naming the picker when there is none.
template <class T>
const T* Pick(const std::vector<T>& choices, const Component& picker, const char* what) {
  if (choices.empty()) {
    Debug::Log(std::string(picker.TypeName()) + " on '" + picker.name() + "': no " + what +
               " to choose from; the look stays as it is");
    return nullptr;
  }
  // The upper bound is excluded, so 3 choices give an index from 0 to 2. The pointer leads into
  // the caller's vector and holds only until that vector changes.
  return &choices[static_cast<size_t>(EffectRandom::Stream().Range(0, static_cast<int>(choices.size())))];
}

}  // namespace

// ---------------------------------------------------------------------------
// SinWaveMovment

void SinWaveMovment::Start() { speed = EffectRandom::Stream().Range(kSlowestWave, kFastestWave); }

void SinWaveMovment::Update() {
  // The lift is added to the current position, so it accumulates. At speed 1, magnitude 0.15 and
  // 60 frames per second, the object climbs about 18 units during the positive half of the wave
  // and sinks back during the negative half.
  const float lift = std::sin(Time::time() * speed) * magnitude;
  transform().SetPosition(transform().position() + Vec3::Up() * lift);
}

// ---------------------------------------------------------------------------
// FloatBoat

void FloatBoat::FixedUpdate() {
  Rigidbody* body = rg.get();
  if (body == nullptr) return;
  const float y = body->transform().position().y;
  // With waterLevel 1 and floatHeight 0.5, a height of 1 gives 1, 1.25 gives 0.5, 1.5 gives 0 and
  // 0.5 gives 2; there is no upper limit. It is stored before the test, so lastForceFactor also
  // reports values of 0 or less.
  forceFactor = 1 - (y - waterLevel) / floatHeight;
  // The negated comparison also stops on NaN, which a plain `<= 0` would let through.
  if (!(forceFactor > 0)) return;
  const float r = EffectRandom::Stream().Range(randomRange.x, randomRange.y);
  const float v = body->velocity.y;
  // At the water line, at rest and with no random term, this is gravity exactly reversed. With
  // bounceDamp 0.05, rising at 2 lowers the factor from 1 to 0.9 and sinking at 2 raises it to
  // 1.1, which calms the bobbing.
  body->AddForce(-Physics::gravity() * (forceFactor - v * bounceDamp + r));
}

// ---------------------------------------------------------------------------
// TextureOfssetAnim

void TextureOfssetAnim::Update() {
  // Advanced before the renderer is checked, so the offset keeps running while there is none.
  currentSpeed = currentSpeed + speed * Time::deltaTime();
  MeshRenderer* renderer = meshRenderer.get();
  if (renderer == nullptr) return;
  renderer->material()->SetTextureOffset("_MainTex", currentSpeed);
}

// ---------------------------------------------------------------------------
// Random pickers

void RandomAnimatorController::Start() {
  Animator* animator = GetComponent<Animator>();
  if (animator == nullptr) {
    Debug::Log("RandomAnimatorController on '" + name() + "': no animator to give a controller to");
    return;
  }
  if (const auto* choice = Pick(runtimeAnimatorControllers, *this, "animation controllers")) animator->controller = *choice;
}

void RandomMaterial::Start() {
  Renderer* renderer = GetComponent<Renderer>();
  if (renderer == nullptr) {
    Debug::Log("RandomMaterial on '" + name() + "': no renderer to give a material to");
    return;
  }
  if (const auto* choice = Pick(materials, *this, "materials")) renderer->SetSharedMaterial(*choice);
}

void RandomMesh::Start() {
  MeshFilter* filter = GetComponent<MeshFilter>();
  if (filter == nullptr) {
    Debug::Log("RandomMesh on '" + name() + "': no mesh filter to give a mesh to");
    return;
  }
  if (const auto* choice = Pick(meshes, *this, "meshes")) filter->sharedMesh = *choice;
}

void RandomSprite::OnEnable() {
  SpriteRenderer* renderer = image.get();
  if (renderer == nullptr) {
    Debug::Log("RandomSprite on '" + name() + "': no sprite renderer to give a sprite to");
    return;
  }
  // The sprite already shown is not excluded, so enabling the object again may leave its look
  // unchanged.
  if (const auto* choice = Pick(images, *this, "sprites")) renderer->sprite = *choice;
}

// ---------------------------------------------------------------------------
// ScreenEdgeColliders

void ScreenEdgeColliders::Awake() {
  camera = Camera::main();
  Camera* view = camera.get();
  if (view == nullptr) {
    Debug::Log("ScreenEdgeColliders on '" + name() + "': no main camera, so no bottom line");
    return;
  }
  const float nearPlane = view->nearClipPlane;
  const Vec3 a = view->ViewportToWorldPoint({0, 0, nearPlane});
  const Vec3 b = view->ViewportToWorldPoint({1, 1, nearPlane});
  GameObject& edge = Engine::Current().CreateGameObject("lowerEdge");
  edge.AddComponent<EdgeCollider2D>([&](EdgeCollider2D& line) {
    // Both ends take their height from the lower left corner `a`; the upper right corner `b` gives
    // only the right-hand x.
    line.points = {{a.x, a.y}, {b.x, a.y}};
    line.isTrigger = true;
  });
  // Passing true keeps the world placement, so the line stays where it was computed wherever this
  // object stands.
  edge.transform().SetParent(&transform(), true);
  edge.tag = "end";
}

// ---------------------------------------------------------------------------
// DestroyMeAfter

void DestroyMeAfter::Start() {
  const CoinFlightTiming* spawner = CoinFlightTiming::Current();
  if (spawner == nullptr) {
    Debug::Log("DestroyMeAfter on '" + name() + "': no CoinsCollectSpawner is registered, so it stays");
    return;
  }
  // The delay is fixed here, so later changes to the spawner's times do not move it. A flight of 2
  // s and an extraDelay of 1 give 3 s.
  Engine::Current().Destroy(gameObject(), spawner->FlightSeconds() + extraDelay);
}

}  // namespace egg
