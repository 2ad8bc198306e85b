// ParticleSystem: emission over a cycle, shapes, ageing, gravity, ray-cast collisions and
// their events; ParticleSystemManager runs them in the frame.
#include "platform/particles/particles.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace egg {
namespace {

// Moves shorter than this (world units) cast no ray.
constexpr float kMinimumCastLength = 1e-6f;

enum WarnFlag : uint32_t {
  kWarnDuration = 1u << 0,
  kWarnLifetime = 1u << 1,
  kWarnRate = 1u << 2,
  kWarnMaxParticles = 1u << 3,
  kWarnBurst = 1u << 4,
  kWarnAngle = 1u << 5,
  kWarnRadius = 1u << 6,
  kWarnSize = 1u << 7,
  kWarnEmit = 1u << 8,
};

bool Finite(float v) { return std::isfinite(v); }

Vec3 RandomUnitVector() {
  float z = Random::Range(-1.0f, 1.0f);
  float phi = Random::Range(0.0f, 2 * kPi);
  float r = std::sqrt(std::max(0.0f, 1 - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

// Calls OnParticleCollision(argument) on `receiver`'s active components. Handles keep this
// safe against callbacks that add, disable or destroy components and objects.
void SendParticleCollision(GameObject& receiver, GameObject& argument) {
  std::vector<Ref<Component>> targets;
  targets.reserve(receiver.components().size());
  for (const auto& c : receiver.components()) targets.emplace_back(c.get());
  Ref<GameObject> arg(argument);
  for (const auto& target : targets) {
    Component* c = target.get();
    GameObject* a = arg.get();
    if (a == nullptr) return;
    if (c != nullptr && c->isActiveAndEnabled() && c->receivesCallbacks()) c->OnParticleCollision(*a);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// ParticleSystem: control

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other), main(other.main), emission(other.emission), shape(other.shape), collision(other.collision) {}

void ParticleSystem::Play() {
  if (playing_ && emitting_) return;
  time_ = 0;
  emitDebt_ = 0;
  playing_ = true;
  emitting_ = true;
}

void ParticleSystem::Stop(ParticleStopBehavior behavior) {
  emitting_ = false;
  if (behavior == ParticleStopBehavior::stopEmittingAndClear) particles_.clear();
  if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Clear() {
  particles_.clear();
  if (!emitting_) playing_ = false;
}

void ParticleSystem::Emit(int count) {
  if (count < 0) {
    WarnOnce(kWarnEmit, "Emit(" + std::to_string(count) + ") needs a count of 0 or more; nothing emitted");
    return;
  }
  EmitParticles(count);
  if (!particles_.empty()) playing_ = true;
}

void ParticleSystem::OnEnable() {
  Engine::Current().System<ParticleSystemManager>().Add(*this);
  if (main.playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  if (auto* manager = Engine::Current().FindSystem<ParticleSystemManager>()) manager->Remove(*this);
  // An effect switched off and on again (a pooled one, say) starts over.
  playing_ = false;
  emitting_ = false;
  time_ = 0;
  emitDebt_ = 0;
  particles_.clear();
  hits_.clear();
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  return main.simulationSpace == ParticleSimulationSpace::local ? transform().TransformPoint(p.position)
                                                                 : p.position;
}

int ParticleSystem::GetCollisionEvents(const GameObject& other, std::vector<ParticleCollisionEvent>& out) const {
  out.clear();
  for (const Hit& h : hits_) {
    if (h.other.get() == &other) out.push_back(h.event);
  }
  return static_cast<int>(out.size());
}

void ParticleSystem::WarnOnce(uint32_t flag, const std::string& text) {
  if ((warned_ & flag) != 0) return;
  warned_ |= flag;
  Debug::LogWarning("ParticleSystem on '" + name() + "': " + text);
}

// ---------------------------------------------------------------------------
// ParticleSystem: simulation

Vec3 ParticleSystem::GravityInSimulationSpace() const {
  float modifier = Finite(main.gravityModifier) ? main.gravityModifier : 0.0f;
  if (modifier == 0) return {};
  Vec3 g = Physics::gravity() * modifier;
  if (main.simulationSpace == ParticleSimulationSpace::local) g = transform().InverseTransformDirection(g);
  return g;
}

void ParticleSystem::Step(float dt, const ParticleRaycastFunction* raycast, PhysicsSystem** physics) {
  if (!(dt > 0)) return;
  hits_.clear();
  if (!playing_) return;
  const bool local = main.simulationSpace == ParticleSimulationSpace::local;
  const Vec3 gravity = GravityInSimulationSpace();
  const int mask = collision.collidesWith;
  if (raycast != nullptr && physics != nullptr) {
    MoveWithDirectQuery(dt, gravity * dt, *raycast, *physics);
    if (emitting_) AdvanceEmission(dt);
    if (!emitting_ && particles_.empty()) playing_ = false;
    return;
  }

  size_t kept = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age + static_cast<float>(kTimeSlack) >= p.lifetime) continue;
    p.velocity += gravity * dt;
    Vec3 next = p.position + p.velocity * dt;
    if (raycast != nullptr) {
      Vec3 from = local ? transform().TransformPoint(p.position) : p.position;
      Vec3 to = local ? transform().TransformPoint(next) : next;
      Vec3 move = to - from;
      float length = move.Length();
      ParticleRayHit hit;
      if (length > kMinimumCastLength && (*raycast)(from, move / length, length, mask, hit) &&
          hit.collider != nullptr) {
        Vec3 worldVelocity = local ? transform().TransformVector(p.velocity) : p.velocity;
        hits_.push_back({Ref<GameObject>(hit.collider->gameObject()),
                         {hit.point, hit.normal, worldVelocity, Ref<Component>(hit.collider)}});
        continue;  // a hit ends the particle
      }
    }
    p.position = next;
    particles_[kept++] = p;
  }
  particles_.resize(kept);

  if (emitting_) AdvanceEmission(dt);
  if (!emitting_ && particles_.empty()) playing_ = false;
}

namespace {

// The three normalisations a particle's cast goes through on its way to the physics system:
// the step's move / length, then Ray's in the query and Ray's again in the facade. Four casts
// at a time where SSE2 is there: each lane takes the scalar steps in the scalar order, and
// square roots and divisions round the same in a lane as alone, so the bits are the same.
// `m` holds the moves as x, y, z columns of `count` (padded to a multiple of four); out come
// the lengths, the directions and the unit directions, columns again.
void CastDirections(const float* mx, const float* my, const float* mz, size_t count, float* length, float* dx,
                    float* dy, float* dz, float* ux, float* uy, float* uz) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128 tiny = _mm_set1_ps(1e-12f);
  // Vec3::Normalized: v / |v|, or zero when |v| is not above 1e-12.
  auto normalise = [&tiny](__m128& x, __m128& y, __m128& z) {
    const __m128 len = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
    const __m128 keep = _mm_cmpgt_ps(len, tiny);
    x = _mm_and_ps(keep, _mm_div_ps(x, len));
    y = _mm_and_ps(keep, _mm_div_ps(y, len));
    z = _mm_and_ps(keep, _mm_div_ps(z, len));
  };
  for (; i + 4 <= count; i += 4) {
    const __m128 x = _mm_loadu_ps(mx + i), y = _mm_loadu_ps(my + i), z = _mm_loadu_ps(mz + i);
    const __m128 len = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
    __m128 nx = _mm_div_ps(x, len), ny = _mm_div_ps(y, len), nz = _mm_div_ps(z, len);
    _mm_storeu_ps(length + i, len);
    _mm_storeu_ps(dx + i, nx);
    _mm_storeu_ps(dy + i, ny);
    _mm_storeu_ps(dz + i, nz);
    normalise(nx, ny, nz);
    normalise(nx, ny, nz);
    _mm_storeu_ps(ux + i, nx);
    _mm_storeu_ps(uy + i, ny);
    _mm_storeu_ps(uz + i, nz);
  }
#endif
  for (; i < count; ++i) {
    const Vec3 move{mx[i], my[i], mz[i]};
    const float len = move.Length();
    const Vec3 d = move / len;
    const Vec3 u = d.Normalized().Normalized();
    length[i] = len;
    dx[i] = d.x;
    dy[i] = d.y;
    dz[i] = d.z;
    ux[i] = u.x;
    uy[i] = u.y;
    uz[i] = u.z;
  }
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Step's loop in three passes with the same results: the moves of the live particles, their
// directions four at a time, then the casts in particle order (so hits keep their order).
// A cast the query would warn about goes through the query itself. The numbers live in
// columns (one float per particle each), written and read one at a time.
void ParticleSystem::MoveWithDirectQuery(float dt, Vec3 gravityStep, const ParticleRaycastFunction& raycast,
                                         PhysicsSystem*& physics) {
  enum Column { kFromX, kFromY, kFromZ, kMoveX, kMoveY, kMoveZ, kLength, kDirX, kDirY, kDirZ, kUnitX, kUnitY, kUnitZ,
                kColumns };
  const bool local = main.simulationSpace == ParticleSimulationSpace::local;
  const Mat4* toWorld = local ? &transform().localToWorldMatrix() : nullptr;
  const int mask = collision.collidesWith;
  const size_t padded = (particles_.size() + 3) / 4 * 4;
  // Grown, never refilled: every number read below is written first in this step.
  if (castScratch_.size() < padded * kColumns) castScratch_.resize(padded * kColumns);
  float* column[kColumns];
  for (size_t k = 0; k < kColumns; ++k) column[k] = castScratch_.data() + k * padded;
  castIndex_.clear();
  // Every move of the step lies in this box (see NarrowQueryBatch below).
  bool any = false;
  Vec3 lo, hi;
  size_t count = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age + static_cast<float>(kTimeSlack) >= p.lifetime) continue;
    p.velocity += gravityStep;
    const Vec3 next = p.position + p.velocity * dt;
    const Vec3 from = local ? toWorld->MultiplyPoint(p.position) : p.position;
    const Vec3 to = local ? toWorld->MultiplyPoint(next) : next;
    const Vec3 move = to - from;
    // Moved now: a particle that hits something is dropped, and its position goes with it.
    p.position = next;
    castIndex_.push_back(static_cast<uint32_t>(i));
    column[kFromX][count] = from.x;
    column[kFromY][count] = from.y;
    column[kFromZ][count] = from.z;
    column[kMoveX][count] = move.x;
    column[kMoveY][count] = move.y;
    column[kMoveZ][count] = move.z;
    ++count;
    const Vec3 a = geometry::Min(from, to), b = geometry::Max(from, to);
    lo = any ? geometry::Min(lo, a) : a;
    hi = any ? geometry::Max(hi, b) : b;
    any = true;
  }
  // The lanes past the last move, which CastDirections works on too: harmless 1s.
  for (size_t k = count; k < (count + 3) / 4 * 4; ++k) column[kMoveX][k] = column[kMoveY][k] = column[kMoveZ][k] = 1;
  CastDirections(column[kMoveX], column[kMoveY], column[kMoveZ], (count + 3) / 4 * 4, column[kLength], column[kDirX],
                 column[kDirY], column[kDirZ], column[kUnitX], column[kUnitY], column[kUnitZ]);
  // Every cast of this step runs inside one box: the physics system may leave out the
  // colliders far from it. It checks each ray against the box all the same, so the box only
  // needs to hold nearly every ray: a ray's end, worked out from its unit direction and
  // length, strays from `to` by rounding only, far less than the widening here. A box spoilt
  // by a NaN or an infinity only sends every ray down the full path.
  if (physics != nullptr && any) {
    const Vec3 widen{1e-3f * (1 + std::max(std::fabs(lo.x), std::fabs(hi.x))),
                     1e-3f * (1 + std::max(std::fabs(lo.y), std::fabs(hi.y))),
                     1e-3f * (1 + std::max(std::fabs(lo.z), std::fabs(hi.z)))};
    physics->NarrowQueryBatch(lo - widen, hi + widen);
  }
  // The casts that cannot hit anything are known before any is made; only the others are cast.
  castMayHit_.assign(count, 1);
  if (physics != nullptr) {
    physics->MarkRaysThatMayHit(column[kFromX], column[kFromY], column[kFromZ], column[kUnitX], column[kUnitY],
                                column[kUnitZ], column[kLength], count, mask, QueryTriggerInteraction::ignore,
                                castMayHit_.data());
  }
  // The casts in particle order, so that hits keep their order; the particles that stay are
  // moved down over the ones that aged out or hit something.
  size_t kept = 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t i = castIndex_[k];
    const float length = column[kLength][k];
    if (length > kMinimumCastLength) {
      Ray unit;
      unit.origin = {column[kFromX][k], column[kFromY][k], column[kFromZ][k]};
      unit.direction = {column[kUnitX][k], column[kUnitY][k], column[kUnitZ][k]};
      const bool plain = Finite(unit.origin) && Finite(unit.direction) && unit.direction.SqrLength() != 0 &&
                         length >= 0;
      // Made by the first query, as the facade would.
      if (plain && physics == nullptr && Engine::Exists()) physics = &Engine::Current().System<PhysicsSystem>();
      ParticleRayHit hit;
      bool struck = false;
      if (plain && physics != nullptr) {
        RaycastHit h;
        if (castMayHit_[k] != 0 && physics->Raycast(unit, h, length, mask, QueryTriggerInteraction::ignore)) {
          hit.point = h.point;
          hit.normal = h.normal;
          hit.distance = h.distance;
          hit.collider = h.collider;
          struck = true;
        }
      } else {
        const Vec3 direction{column[kDirX][k], column[kDirY][k], column[kDirZ][k]};
        struck = raycast(unit.origin, direction, length, mask, hit);
      }
      if (struck && hit.collider != nullptr) {
        const Vec3 velocity = particles_[i].velocity;
        Vec3 worldVelocity = local ? transform().TransformVector(velocity) : velocity;
        hits_.push_back({Ref<GameObject>(hit.collider->gameObject()),
                         {hit.point, hit.normal, worldVelocity, Ref<Component>(hit.collider)}});
        continue;  // a hit ends the particle
      }
    }
    if (kept != i) particles_[kept] = particles_[i];
    ++kept;
  }
  particles_.resize(kept);
}

void ParticleSystem::AdvanceEmission(double dt) {
  double duration = main.duration;
  if (!(duration >= kMinimumDuration)) {
    WarnOnce(kWarnDuration, "duration " + std::to_string(main.duration) + " s is below " +
                                std::to_string(kMinimumDuration) + " s; using that");
    duration = kMinimumDuration;
  }
  double rate = emission.rateOverTime;
  if (!(rate >= 0) || !std::isfinite(rate)) {
    WarnOnce(kWarnRate, "rateOverTime " + std::to_string(emission.rateOverTime) +
                            " must be 0 or more particles per second; using 0");
    rate = 0;
  }
  // A step may cross the end of a cycle (or several short ones): emit cycle by cycle.
  double remaining = dt;
  for (int guard = 0; remaining > 0 && emitting_ && guard < 1000; ++guard) {
    double start = time_;
    double end = std::min(start + remaining, duration);
    if (emission.enabled) {
      emitDebt_ += rate * (end - start);
      // Bounded so that a huge rate cannot overflow the count.
      emitDebt_ = std::min(emitDebt_, static_cast<double>(std::max(main.maxParticles, 0)) + 1);
      auto due = static_cast<int>(std::floor(emitDebt_ + kTimeSlack));
      if (due > 0) {
        emitDebt_ = std::max(0.0, emitDebt_ - due);
        EmitParticles(due);
      }
      for (const ParticleBurst& burst : emission.bursts) {
        if (burst.count < 0 || !(burst.time >= 0) || burst.time >= duration) {
          WarnOnce(kWarnBurst, "a burst needs a count of 0 or more and a time in [0, duration); "
                               "bursts outside that never fire");
          continue;
        }
        if (burst.time >= start && burst.time < end) EmitParticles(burst.count);
      }
    }
    remaining -= end - start;
    time_ = end;
    if (end + kTimeSlack >= duration) {
      if (main.loop) {
        time_ = 0;
      } else {
        emitting_ = false;
      }
    }
  }
}

void ParticleSystem::EmitParticles(int count) {
  int limit = main.maxParticles;
  if (limit < 0) {
    WarnOnce(kWarnMaxParticles, "maxParticles " + std::to_string(limit) + " must be 0 or more; using 0");
    limit = 0;
  }
  int room = limit - particleCount();
  count = std::min(count, room);
  if (count <= 0) return;

  float lifetime = main.startLifetime;
  if (!(lifetime > 0) || !Finite(lifetime)) {
    WarnOnce(kWarnLifetime, "startLifetime " + std::to_string(main.startLifetime) +
                                " s must be above 0; particles die at once");
    lifetime = 0;
  }
  float size = main.startSize;
  if (!(size >= 0) || !Finite(size)) {
    WarnOnce(kWarnSize, "startSize " + std::to_string(main.startSize) + " must be 0 or more; using 0");
    size = 0;
  }
  float speed = Finite(main.startSpeed) ? main.startSpeed : 0.0f;
  float angle = shape.angle;
  if (!(angle >= 0 && angle <= 90)) {
    WarnOnce(kWarnAngle, "shape angle " + std::to_string(shape.angle) + " degrees is outside 0..90; clamped");
    angle = Finite(angle) ? Clamp(angle, 0, 90) : 0;
  }
  float radius = shape.radius;
  if (!(radius >= 0) || !Finite(radius)) {
    WarnOnce(kWarnRadius, "shape radius " + std::to_string(shape.radius) + " must be 0 or more; using 0");
    radius = 0;
  }

  const bool world = main.simulationSpace == ParticleSimulationSpace::world;
  particles_.reserve(particles_.size() + static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Vec3 position, direction;
    switch (shape.shapeType) {
      case ParticleShapeType::cone: {
        // A point on the base disc; the farther out, the more its direction leans out.
        float phi = Random::Range(0.0f, 2 * kPi);
        float reach = std::sqrt(Random::value());
        float tilt = angle * reach * kDeg2Rad;
        Vec3 outward{std::cos(phi), std::sin(phi), 0};
        position = outward * (radius * reach);
        direction = Vec3{outward.x * std::sin(tilt), outward.y * std::sin(tilt), std::cos(tilt)};
        break;
      }
      case ParticleShapeType::sphere: {
        direction = RandomUnitVector();
        position = direction * (radius * std::cbrt(Random::value()));
        break;
      }
      case ParticleShapeType::forward:
        direction = Vec3::Forward();
        break;
    }
    Particle p;
    p.position = position;
    p.velocity = direction * speed;
    if (world) {
      p.position = transform().TransformPoint(position);
      p.velocity = transform().TransformDirection(direction) * speed;
    }
    p.color = main.startColor;
    p.size = size;
    p.lifetime = lifetime;
    particles_.push_back(p);
  }
}

void ParticleSystem::DeliverCollisionEvents() {
  if (hits_.empty()) return;
  // One call per object hit, in the order of the first hits; the receivers read the points.
  std::vector<Ref<GameObject>> others;
  for (const Hit& h : hits_) {
    bool seen = false;
    for (const auto& o : others) seen = seen || o.id() == h.other.id();
    if (!seen) others.push_back(h.other);
  }
  Ref<GameObject> self(gameObject());
  for (const auto& otherRef : others) {
    if (GameObject* other = otherRef.get(); other != nullptr && self) SendParticleCollision(*self, *other);
    if (GameObject* other = otherRef.get(); other != nullptr && self) SendParticleCollision(*other, *self);
  }
}

// ---------------------------------------------------------------------------
// ParticleSystemRenderer

Bounds ParticleSystemRenderer::bounds() const {
  const ParticleSystem* system = GetComponent<ParticleSystem>();
  if (system == nullptr || system->particles().empty()) return {transform().position(), {}};
  Bounds b{system->WorldPosition(system->particles()[0]), {}};
  for (const Particle& p : system->particles()) {
    Vec3 c = system->WorldPosition(p);
    Vec3 half = Vec3::One() * (p.size * 0.5f);
    b.Encapsulate(c - half);
    b.Encapsulate(c + half);
  }
  return b;
}

Bounds ParticleSystemRenderer::localBounds() const {
  const ParticleSystem* system = GetComponent<ParticleSystem>();
  if (system == nullptr || system->particles().empty()) return {};
  const bool local = system->main.simulationSpace == ParticleSimulationSpace::local;
  auto at = [&](const Particle& p) { return local ? p.position : transform().InverseTransformPoint(p.position); };
  Bounds b{at(system->particles()[0]), {}};
  for (const Particle& p : system->particles()) {
    Vec3 half = Vec3::One() * (p.size * 0.5f);
    b.Encapsulate(at(p) - half);
    b.Encapsulate(at(p) + half);
  }
  return b;
}

// ---------------------------------------------------------------------------
// ParticleSystemManager

ParticleSystemManager::ParticleSystemManager() {
  // Particles are points that bounce off nothing: the collision module ignores triggers.
  // This is Physics::Raycast taken apart: the same ray (normalised as the facade does it),
  // the same checks, the same system, without finding the system again for every particle.
  // Anything the facade would warn about goes through the facade itself.
  raycast_ = [this](Vec3 origin, Vec3 direction, float maxDistance, int layerMask, ParticleRayHit& out) {
    const Ray ray(origin, direction);
    const Ray unit(ray.origin, ray.direction);
    const bool plain = std::isfinite(unit.origin.x) && std::isfinite(unit.origin.y) && std::isfinite(unit.origin.z) &&
                       std::isfinite(unit.direction.x) && std::isfinite(unit.direction.y) &&
                       std::isfinite(unit.direction.z) && unit.direction.SqrLength() != 0 && maxDistance >= 0;
    // Made by the first query, as the facade would.
    if (plain && physics_ == nullptr && Engine::Exists()) physics_ = &Engine::Current().System<PhysicsSystem>();
    RaycastHit hit;
    const bool struck = plain && physics_ != nullptr
                            ? physics_->Raycast(unit, hit, maxDistance, layerMask, QueryTriggerInteraction::ignore)
                            : Physics::Raycast(ray, hit, maxDistance, layerMask, QueryTriggerInteraction::ignore);
    if (!struck) return false;
    out.point = hit.point;
    out.normal = hit.normal;
    out.distance = hit.distance;
    out.collider = hit.collider;
    return true;
  };
}

void ParticleSystemManager::Add(ParticleSystem& system) {
  for (const auto& s : systems_) {
    if (s.id() == system.id()) return;
  }
  systems_.emplace_back(system);
}

void ParticleSystemManager::Remove(ParticleSystem& system) {
  systems_.erase(std::remove_if(systems_.begin(), systems_.end(),
                                [&](const Ref<ParticleSystem>& s) { return s.id() == system.id() || !s; }),
                 systems_.end());
}

void ParticleSystemManager::OnSceneUnloaded() {
  systems_.erase(std::remove_if(systems_.begin(), systems_.end(), [](const Ref<ParticleSystem>& s) { return !s; }),
                 systems_.end());
}

void ParticleSystemManager::RunPhase(FramePhase phase) {
  if (phase != FramePhase::physicsStep && phase != FramePhase::lateSystems) return;
  const bool physics = phase == FramePhase::physicsStep;
  const float dt = Time::deltaTime();
  // A snapshot: collision callbacks may switch emitters on and off. Taken out of the member
  // while it is walked, in case a callback reaches this phase again.
  std::vector<Ref<ParticleSystem>> snapshot = std::move(snapshot_);
  snapshot.assign(systems_.begin(), systems_.end());
  // Found, not made: the physics system is made by the first query, as systems run in the
  // order they were made.
  PhysicsSystem* queries = physics && defaultRaycast_ ? Engine::Current().FindSystem<PhysicsSystem>() : nullptr;
  for (const auto& ref : snapshot) {
    ParticleSystem* system = ref.get();
    if (system == nullptr || system->collision.enabled != physics) continue;
    if (!physics) {
      system->Step(dt, nullptr);
      continue;
    }
    if (!raycast_ && !warnedNoRaycast_ && system->isPlaying()) {
      warnedNoRaycast_ = true;
      Debug::LogWarning("ParticleSystem on '" + system->name() +
                        "': collisions are on but no collision query is installed "
                        "(ParticleSystemManager::SetRaycast); particles pass through everything");
    }
    if (queries != nullptr && system->isPlaying()) {
      PhysicsSystem::QueryBatch batch(*queries);
      system->Step(dt, &raycast_, &physics_);
    } else if (defaultRaycast_ && physics) {
      system->Step(dt, &raycast_, &physics_);
    } else {
      system->Step(dt, raycast_ ? &raycast_ : nullptr);
    }
    if (ParticleSystem* still = ref.get()) still->DeliverCollisionEvents();
  }
  snapshot.clear();
  snapshot_ = std::move(snapshot);
}

}  // namespace egg
