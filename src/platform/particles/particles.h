// Particle emitters simulated on the CPU, so effects run (and can be tested) headless. The
// renderer backend later draws each live particle as a camera-facing quad from particles().
//
// ParticleSystemManager steps every playing emitter once per frame in the late-systems phase
// with Time::deltaTime; an emitter with collision.enabled is stepped instead in each physics
// step (fixed step), where every particle's move is a ray cast (Physics::Raycast, triggers
// ignored): a hit kills the particle and sends OnParticleCollision to both objects, and the
// points of that step stay readable through GetCollisionEvents until the emitter's next
// step. Random numbers come from egg::Random, so a run with the same seed gives the same
// particles.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/renderers.h"
#include "platform/scene/component.h"
#include "platform/scene/engine.h"

namespace egg {

class PhysicsSystem;

enum class ParticleSimulationSpace {
  local,  // particles move with the emitter: positions, speeds and gravity in its local axes/units
  world,  // particles stay where they were emitted while the emitter moves on
};
enum class ParticleShapeType {
  cone,     // from a disc of `radius` in the local x-y plane, spreading up to `angle` from +z
  sphere,   // from inside a sphere of `radius`, outward
  forward,  // from the origin along the local +z (forward)
};
enum class ParticleStopBehavior { stopEmitting, stopEmittingAndClear };

struct ParticleBurst {
  float time = 0;  // seconds into the cycle, in [0, duration)
  int count = 0;   // particles emitted at once
};

struct Particle {
  Vec3 position;  // in the simulation space (world units, or the emitter's local units)
  Vec3 velocity;  // per second, same space
  Color color;
  float size = 1;      // side of the camera-facing quad, world units
  float age = 0;       // seconds lived
  float lifetime = 1;  // seconds it lives
};

// One particle hitting a collider, as GetCollisionEvents reports it. World units.
struct ParticleCollisionEvent {
  Vec3 intersection;  // where the particle met the surface
  Vec3 normal;        // surface normal there, unit length
  Vec3 velocity;      // the particle's velocity at the hit, world units per second
  Ref<Component> colliderComponent;  // the collider that was hit
};

// What a collision query reports about the first surface on a segment.
struct ParticleRayHit {
  Vec3 point;                    // world units
  Vec3 normal;                   // unit length
  float distance = 0;            // from the origin, world units
  Component* collider = nullptr; // its object is the one the particle hit
};

// The query particles collide through: the first hit from `origin` along the unit `direction`
// within `maxDistance` world units, on layers in `layerMask` (bit 1 << layer). The manager
// starts with Physics::Raycast against non-trigger colliders.
using ParticleRaycastFunction =
    std::function<bool(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, ParticleRayHit& hit)>;

class ParticleSystem final : public Component {
  EGG_COMPONENT(ParticleSystem)

  static constexpr float kMinimumDuration = 0.05f;  // seconds

  struct MainModule {
    float duration = 5;      // seconds of one emission cycle (at least kMinimumDuration)
    bool loop = true;        // start the next cycle when one ends, until Stop
    bool playOnAwake = true; // Play whenever the object becomes active
    float startLifetime = 5; // seconds each particle lives
    float startSpeed = 5;    // world units per second along the shape's direction
    float startSize = 1;     // world units
    Color startColor = Color::White();
    float gravityModifier = 0;  // × Physics::gravity() (world units/s², world -y by default)
    int maxParticles = 1000;    // emission pauses while this many are alive
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::local;
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10;            // particles per second
    std::vector<ParticleBurst> bursts;  // fired once per cycle each
  };
  struct ShapeModule {
    ParticleShapeType shapeType = ParticleShapeType::cone;
    float angle = 25;  // degrees from +z, 0..90 (cone)
    float radius = 1;  // local units (cone, sphere)
  };
  struct CollisionModule {
    bool enabled = false;
    int collidesWith = -1;  // layer mask (bit 1 << layer); -1 is every layer
  };

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  CollisionModule collision;

  ParticleSystem() { SetReceivesCallbacks(false); }
  // A copy has the settings and none of the particles: it starts stopped (and plays on
  // activation when playOnAwake is set).
  ParticleSystem(const ParticleSystem& other);

  // Starts emitting from the beginning of a cycle; does nothing while already emitting.
  // Particles still alive from before are kept.
  void Play();
  // Stops emitting; live particles finish their lives unless the behaviour clears them.
  void Stop(ParticleStopBehavior behavior = ParticleStopBehavior::stopEmitting);
  // Removes every live particle now; emission goes on if it was on.
  void Clear();
  // Emits `count` particles at once, playing or not (limited by maxParticles).
  void Emit(int count);

  // Emitting, or stopped with particles still alive.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  bool isStopped() const { return !playing_; }
  // Seconds into the current cycle.
  float time() const { return static_cast<float>(time_); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Live particles, oldest first.
  const std::vector<Particle>& particles() const { return particles_; }
  Vec3 WorldPosition(const Particle& p) const;

  // The hits of this emitter's last step on `other`'s colliders, into `out` (cleared first);
  // returns how many. Call it from OnParticleCollision, on either side.
  int GetCollisionEvents(const GameObject& other, std::vector<ParticleCollisionEvent>& out) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class ParticleSystemManager;
  struct Hit {
    Ref<GameObject> other;
    ParticleCollisionEvent event;
  };
  // Ages, moves (casting rays when `raycast` is given) and emits for `dt` seconds. With
  // `physics` (the manager's own query in use), the rays go straight to that system, their
  // directions made ready four particles at a time; *physics is filled in by the first ray.
  void Step(float dt, const ParticleRaycastFunction* raycast, PhysicsSystem** physics = nullptr);
  // Step's moves with the manager's own query (see Step).
  void MoveWithDirectQuery(float dt, Vec3 gravityStep, const ParticleRaycastFunction& raycast, PhysicsSystem*& physics);
  // Sends OnParticleCollision for the hits of the last step, once per object hit.
  void DeliverCollisionEvents();
  void AdvanceEmission(double dt);
  void EmitParticles(int count);
  Vec3 GravityInSimulationSpace() const;
  // Logs a bad setting once per emitter and kind.
  void WarnOnce(uint32_t flag, const std::string& text);

  bool playing_ = false;
  bool emitting_ = false;
  double time_ = 0;            // seconds into the cycle
  double emitDebt_ = 0;        // fractional particles owed by rateOverTime
  std::vector<Particle> particles_;
  std::vector<Hit> hits_;      // the last step's
  // Scratch of MoveWithDirectQuery: the live particles' indices, and columns of numbers for
  // their casts (see there).
  std::vector<uint32_t> castIndex_;
  std::vector<float> castScratch_;
  std::vector<uint8_t> castMayHit_;
  uint32_t warned_ = 0;
};

// Draws a ParticleSystem on the same object: material slot 0 textures its quads.
class ParticleSystemRenderer final : public Renderer {
  EGG_COMPONENT(ParticleSystemRenderer)
  ParticleSystemRenderer() = default;

  // Around the live particles' quads (empty at the origin with none).
  Bounds bounds() const override;
  Bounds localBounds() const override;
};

class ParticleSystemManager final : public EngineSystem {
 public:
  ParticleSystemManager();
  void RunPhase(FramePhase phase) override;
  void OnSceneUnloaded() override;

  // Replaces the collision query (Physics::Raycast to begin with). With none (nullptr),
  // colliding emitters log one warning and their particles pass through everything.
  void SetRaycast(ParticleRaycastFunction raycast) {
    raycast_ = std::move(raycast);
    defaultRaycast_ = false;
  }
  bool hasRaycast() const { return static_cast<bool>(raycast_); }

  // Active emitters register themselves (OnEnable / OnDisable).
  void Add(ParticleSystem& system);
  void Remove(ParticleSystem& system);
  int systemCount() const { return static_cast<int>(systems_.size()); }

 private:
  std::vector<Ref<ParticleSystem>> systems_;
  std::vector<Ref<ParticleSystem>> snapshot_;  // scratch of RunPhase
  ParticleRaycastFunction raycast_;
  // Still the query the manager started with: an emitter's step then casts its rays in one
  // physics query batch, since nothing but the step runs between them.
  bool defaultRaycast_ = true;
  PhysicsSystem* physics_ = nullptr;  // the default query's, from its first use
  bool warnedNoRaycast_ = false;
};

}  // namespace egg
