// World utilities: a bobbing drift (SinWaveMovment), a buoyancy force that keeps a body on a
// water line (FloatBoat), a scrolling texture (TextureOfssetAnim), random pickers that give
// each copy of an object its own look (RandomAnimatorController, RandomMaterial, RandomMesh,
// RandomSprite), a trigger line along the bottom of the camera's view (ScreenEdgeColliders)
// and a self-destruction timed to the coin flight (DestroyMeAfter). docs/visual-feedback.md
// tells each one's frames.
//
// Their random numbers come from EffectRandom's stream, so they never move the game's own.
#pragma once

#include <memory>
#include <vector>

#include "game/effects/coin_flight_timing.h"
#include "platform/anim/animator.h"
#include "platform/camera/camera.h"
#include "platform/math/vec.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderers.h"
#include "platform/render/sprite.h"
#include "platform/scene/component.h"

namespace egg {

// Every frame moves its object up by sin(T × speed) × magnitude, T the game time since the
// start: a displacement per frame, so twice the frame rate moves twice as far.
class SinWaveMovment : public Component {
  EGG_COMPONENT(SinWaveMovment)
  float magnitude = 0.15f;  // world units per frame at the crest

  void Start() override;
  void Update() override;
  float waveSpeed() const { return speed; }

 private:
  float speed = 1;  // radians per second, drawn in [0.6, 1.1] on the first frame
};

// Each physics step, while the body is below waterLevel + floatHeight, pushes it up with
// −gravity × (factor − vertical speed × bounceDamp + random term), factor = 1 − (y −
// waterLevel) / floatHeight.
class FloatBoat : public Component {
  EGG_COMPONENT(FloatBoat)
  // "floating Settings"
  Ref<Rigidbody> rg;           // the body that floats
  float waterLevel = 1;        // world height of the water line
  float floatHeight = 0.5f;    // height above the water line where the lift reaches 0
  float bounceDamp = 0.05f;    // damping of the vertical speed
  Vec2 randomRange;            // low (x) and high (y) of the random term added to the lift

  void FixedUpdate() override;
  float lastForceFactor() const { return forceFactor; }

 private:
  float forceFactor = 0;
};

// Scrolls the "_MainTex" offset of meshRenderer's own material instance by `speed` per second,
// without bound (the texture's wrap mode repeats it).
class TextureOfssetAnim : public Component {
  EGG_COMPONENT(TextureOfssetAnim)
  Vec2 speed;                    // texture units per second
  Ref<MeshRenderer> meshRenderer;  // the renderer whose material scrolls

  void Update() override;
  Vec2 offset() const { return currentSpeed; }

 private:
  Vec2 currentSpeed;  // the accumulated offset
};

// On the first frame: the animator of this object gets one of the controllers at random.
class RandomAnimatorController : public Component {
  EGG_COMPONENT(RandomAnimatorController)
  std::vector<std::shared_ptr<const AnimatorController>> runtimeAnimatorControllers;

  void Start() override;
};

// On the first frame: the renderer of this object gets one of the materials at random.
class RandomMaterial : public Component {
  EGG_COMPONENT(RandomMaterial)
  std::vector<std::shared_ptr<Material>> materials;

  void Start() override;
};

// On the first frame: the mesh filter of this object gets one of the meshes at random.
class RandomMesh : public Component {
  EGG_COMPONENT(RandomMesh)
  std::vector<std::shared_ptr<Mesh>> meshes;

  void Start() override;
};

// Every time it is enabled: `image` shows one of the sprites at random.
class RandomSprite : public Component {
  EGG_COMPONENT(RandomSprite)
  std::vector<std::shared_ptr<Sprite>> images;
  Ref<SpriteRenderer> image;

  void OnEnable() override;
};

// On creation: a child "lowerEdge", tagged "end", with a 2D edge trigger along the bottom of
// the main camera's view at its near plane, in world coordinates.
class ScreenEdgeColliders : public Component {
  EGG_COMPONENT(ScreenEdgeColliders)
  void Awake() override;

 private:
  Ref<Camera> camera;
};

// On the first frame: schedules the destruction of its object after the registered coin-flight
// spawner's TimeFlying + TimeSpwaning seconds, plus extraDelay.
class DestroyMeAfter : public Component {
  EGG_COMPONENT(DestroyMeAfter)
  // Seconds added to the spawner's times (design-time, 0 by default): a coin drifts for 1 s
  // before its flight, which the spawner's two times leave out.
  float extraDelay = 0;

  void Start() override;
};

}  // namespace egg
