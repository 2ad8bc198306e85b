// Particle emitters run headless: emission over time and in bursts, lifetimes, Stop and
// Clear, gravity, shapes, simulation spaces, copies, and collisions through physics ray casts
// with their OnParticleCollision events.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/particles/particles.h"
#include "platform/scene/engine.h"

namespace egg {
namespace {

// Runs particle emitters in a headless engine with fixed frames and checks particle counts,
// positions and collision events against values worked out by hand. Each fixture emitter starts
// from quiet settings, which the test then overrides before the component wakes, so playOnAwake
// acts on the final values. Stepping the engine emits, moves, ages and collides the particles. For
// collisions, a listener on the emitter and another on the floor copy the hit points during the
// callback, because the emitter drops them at its next step. Counts are mostly read away from the
// instant a burst or a lifetime ends, so rounding in the frame time cannot tip them.
constexpr double kFrame = 1.0 / 60.0;

// Settings that make counts easy to reason about: no emission unless a test asks, particles
// that stay put and live long.
void Quiet(ParticleSystem& ps) {
  ps.main.startSpeed = 0;
  // Longer than the counting tests run, so unless a test shortens it, the count equals the number
  // emitted so far.
  ps.main.startLifetime = 10;
  ps.main.duration = 1;
  ps.emission.rateOverTime = 0;
  // With this shape particles start at the emitter's origin and leave along its forward axis, so
  // there is no random spread to allow for.
  ps.shape.shapeType = ParticleShapeType::forward;
}

// Records OnParticleCollision calls and the collision points the emitter reports for them.
class Listener : public Component {
  EGG_COMPONENT(Listener)
  struct Call {
    // Only the name is kept, so the record stays readable whatever later happens to the object.
    std::string other;
    std::vector<ParticleCollisionEvent> events;
  };
  std::vector<Call> calls;

  // Called on both objects of a collision, with `other` being the opposite one. The points are
  // copied at once, since they are gone after the emitter's next step.
  void OnParticleCollision(GameObject& other) override {
    Call call{other.name, {}};
    // The emitter side asks its own system about `other`; the hit side asks the emitter's
    // system about itself.
    if (auto* own = GetComponent<ParticleSystem>()) {
      // Having a particle system of its own is what marks the emitter side. An object that gets
      // hit should therefore not carry one, or it would ask the wrong system.
      own->GetCollisionEvents(other, call.events);
    } else if (auto* theirs = other.GetComponent<ParticleSystem>()) {
      theirs->GetCollisionEvents(gameObject(), call.events);
    }
    calls.push_back(std::move(call));
  }
  // Adds up the points over all calls. Several particles hitting in one step share a call, so this
  // can be larger than the number of calls.
  size_t EventCount() const {
    size_t n = 0;
    for (const auto& c : calls) n += c.events.size();
    return n;
  }
};

class ParticlesTest : public ::testing::Test {
 protected:
  template <class Setup>
  ParticleSystem& NewEmitter(const std::string& name, Setup&& setup) {
    GameObject& g = engine.CreateGameObject(name);
    // Quiet runs first so that the test's settings win, and both run before the component wakes.
    // playOnAwake stays at its default unless the test changes it.
    return g.AddComponent<ParticleSystem>([&](ParticleSystem& ps) {
      Quiet(ps);
      setup(ps);
    });
  }

  Engine engine;
};

TEST_F(ParticlesTest, PlayingEmitsAtTheRateOverTime) {
  ParticleSystem& ps = NewEmitter("smoke", [](ParticleSystem& p) {
    p.emission.rateOverTime = 20;
    p.main.duration = 5;
  });
  EXPECT_TRUE(ps.isPlaying()) << "playOnAwake";
  // 30 frames are 0.5 s, and 20 per second gives 10 particles. None has died by the end, as they
  // live for 10 s.
  engine.RunFrames(30, kFrame);
  EXPECT_EQ(ps.particleCount(), 10);
  engine.RunFrames(30, kFrame);
  EXPECT_EQ(ps.particleCount(), 20);
  EXPECT_TRUE(ps.isEmitting());
}

TEST_F(ParticlesTest, BurstsFireOncePerCycle) {
  ParticleSystem& ps = NewEmitter("confetti", [](ParticleSystem& p) {
    // The cycle is Quiet's 1 s and it loops, so a full cycle adds 5 + 3 = 8 particles.
    p.emission.bursts = {{0, 5}, {0.5f, 3}};
  });
  struct Check {
    int frames;  // run this many more frames
    int count;   // then expect this many particles
  };
  // Checked a quarter of a cycle away from each burst: 0.25 s, 0.75 s, 1.25 s, 2.25 s, 3.25 s.
  const Check checks[] = {{15, 5}, {30, 8}, {30, 13}, {60, 21}, {60, 29}};
  int frame = 0;
  // The frames add up across the checks. After 195 frames, or 3.25 s, three full cycles have given
  // 24 and the fourth has fired its first burst: 24 + 5 = 29.
  for (const Check& c : checks) {
    engine.RunFrames(c.frames, kFrame);
    frame += c.frames;
    EXPECT_EQ(ps.particleCount(), c.count) << "after frame " << frame;
  }
}

TEST_F(ParticlesTest, AOneShotStopsEmittingAfterItsDurationAndPlayingOnceItsParticlesDie) {
  ParticleSystem& ps = NewEmitter("puff", [](ParticleSystem& p) {
    p.main.loop = false;
    p.main.duration = 0.5f;
    p.main.startLifetime = 1;
    p.emission.rateOverTime = 20;
  });
  // One frame past the 0.5 s duration. Emission is over with 0.5 × 20 = 10 particles out, but they
  // live for 1 s, so the system still counts as playing.
  engine.RunFrames(31, kFrame);
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 10);
  // Longer than the 1 s lifetime, so even the last particle emitted has died, and with it the
  // playing state.
  engine.RunFor(1.1, kFrame);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());

  ps.Play();  // a finished one-shot plays again from the start
  engine.RunFrames(30, kFrame);
  EXPECT_EQ(ps.particleCount(), 10);
}

TEST_F(ParticlesTest, ParticlesDieAtTheEndOfTheirLifetime) {
  ParticleSystem& ps = NewEmitter("spark", [](ParticleSystem& p) {
    p.main.playOnAwake = false;
    p.main.startLifetime = 0.5f;
  });
  EXPECT_FALSE(ps.isPlaying());
  // Emit works on a system that was not started. It then counts as playing because particles are
  // alive, but not as emitting.
  ps.Emit(4);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_FALSE(ps.isEmitting());
  engine.RunFrames(27, kFrame);  // 0.45 s
  EXPECT_EQ(ps.particleCount(), 4);
  // 27 steps of 1/60 s make an age of 0.45 s, so a particle emitted between frames ages by the
  // whole of the next frame.
  EXPECT_NEAR(ps.particles()[0].age, 0.45f, 1e-4f);
  // The two checks sit at 0.45 s and 0.55 s, either side of the 0.5 s lifetime, so neither depends
  // on which frame exactly ends it.
  engine.RunFrames(6, kFrame);  // 0.55 s
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticlesTest, StopLetsLiveParticlesFinishAndStopAndClearDoesNot) {
  ParticleSystem& ps = NewEmitter("steam", [](ParticleSystem& p) {
    p.emission.rateOverTime = 10;
    p.main.startLifetime = 1;
  });
  engine.RunFrames(30, kFrame);
  ASSERT_EQ(ps.particleCount(), 5);
  ps.Stop();
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying()) << "still playing while particles live";
  int previous = ps.particleCount();
  // 60 frames match the 1 s lifetime, so particles already alive at Stop are gone by the end,
  // while the count may only fall on the way.
  for (int i = 0; i < 60; ++i) {
    engine.Frame(kFrame);
    EXPECT_LE(ps.particleCount(), previous) << "no particle is emitted after Stop";
    previous = ps.particleCount();
  }
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());

  ps.Play();
  engine.RunFrames(30, kFrame);
  EXPECT_EQ(ps.particleCount(), 5);
  // Clearing as well leaves nothing alive, so the system stops playing at once instead of waiting
  // for the lifetimes to run out.
  ps.Stop(ParticleStopBehavior::stopEmittingAndClear);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticlesTest, ClearRemovesParticlesButEmissionGoesOn) {
  ParticleSystem& ps = NewEmitter("drip", [](ParticleSystem& p) { p.emission.rateOverTime = 10; });
  engine.RunFrames(30, kFrame);
  // Only the particles go. The emitter carries on at 10 per second, which makes 5 new ones in the
  // next 30 frames.
  ps.Clear();
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isPlaying());
  engine.RunFrames(30, kFrame);
  EXPECT_EQ(ps.particleCount(), 5);
}

TEST_F(ParticlesTest, MaxParticlesCapsRateAndBursts) {
  ParticleSystem& ps = NewEmitter("cap", [](ParticleSystem& p) {
    p.main.maxParticles = 5;
    p.emission.rateOverTime = 100;
    p.emission.bursts = {{0, 10}};
  });
  // The burst of 10 already meets the cap of 5, and the rate would add 100 more over this second.
  // Neither they nor the direct Emit below may go past the limit.
  engine.RunFrames(60, kFrame);
  EXPECT_EQ(ps.particleCount(), 5);
  ps.Emit(3);
  EXPECT_EQ(ps.particleCount(), 5);
}

struct GravityCase {
  float modifier;
  Vec3 emitterEuler;  // gravity is world-down whatever the emitter's rotation
  ParticleSimulationSpace space;
  float expectedY;  // world y after one second (semi-implicit steps of 1/60 s)
};

// Deriving from both gives each case the emitter helper and its own parameters.
class ParticleGravityTest : public ParticlesTest, public ::testing::WithParamInterface<GravityCase> {};

TEST_P(ParticleGravityTest, GravityPullsTowardsWorldDown) {
  const GravityCase& c = GetParam();
  ParticleSystem& ps = NewEmitter("drop", [&](ParticleSystem& p) {
    p.main.playOnAwake = false;
    p.main.gravityModifier = c.modifier;
    p.main.simulationSpace = c.space;
  });
  // Placed and turned before the particle is emitted, so the particle starts from this pose.
  ps.transform().SetPosition({1, 10, 0});
  ps.transform().SetEulerAngles(c.emitterEuler);
  ps.Emit(1);
  engine.RunFrames(60, kFrame);
  ASSERT_EQ(ps.particleCount(), 1);
  // In local space the stored position is relative to the turned emitter. WorldPosition brings
  // both spaces to one frame, so the same expectation serves them.
  Vec3 p = ps.WorldPosition(ps.particles()[0]);
  // The tolerance of 0.01 also fixes the way of stepping: exact motion would fall 4.905, and
  // adding speed before position gives 4.987.
  EXPECT_NEAR(p.y, 10 + c.expectedY, 0.01f);
  EXPECT_NEAR(p.x, 1, 1e-3f);
  EXPECT_NEAR(p.z, 0, 1e-3f);
}

// -9.81 × (1/60)² × (60 · 61 / 2) = -4.987 after 60 steps.
INSTANTIATE_TEST_SUITE_P(
    GravityModifiers, ParticleGravityTest,
    ::testing::Values(GravityCase{0, {0, 0, 0}, ParticleSimulationSpace::world, 0},
                      GravityCase{1, {0, 0, 0}, ParticleSimulationSpace::world, -4.987f},
                      GravityCase{2, {0, 0, 0}, ParticleSimulationSpace::world, -9.974f},
                      GravityCase{1, {0, 0, 90}, ParticleSimulationSpace::local, -4.987f},
                      GravityCase{1, {90, 30, 0}, ParticleSimulationSpace::local, -4.987f}));

TEST_F(ParticlesTest, LocalParticlesFollowTheEmitterAndWorldOnesStay) {
  ParticleSystem& local = NewEmitter("trail", [](ParticleSystem& p) {
    p.main.playOnAwake = false;
    p.main.startSpeed = 2;
    p.main.simulationSpace = ParticleSimulationSpace::local;
  });
  ParticleSystem& world = NewEmitter("wake", [](ParticleSystem& p) {
    p.main.playOnAwake = false;
    p.main.startSpeed = 2;
    p.main.simulationSpace = ParticleSimulationSpace::world;
  });
  // Same speed, direction and time for both, so only the simulation space can make them differ.
  for (ParticleSystem* ps : {&local, &world}) {
    ps->transform().SetEulerAngles({0, 90, 0});  // forward is world +x
    ps->Emit(1);
  }
  engine.RunFrames(30, kFrame);
  for (ParticleSystem* ps : {&local, &world}) {
    Vec3 p = ps->WorldPosition(ps->particles()[0]);
    // A speed of 2 for 0.5 s carries the particle 1 unit along the turned forward axis.
    EXPECT_NEAR(p.x, 1, 1e-3f) << ps->name() << " moves along the emitter's forward at startSpeed";
    EXPECT_NEAR(p.z, 0, 1e-3f);
    // Moving the emitter after the flight separates the two: the local particle rises by 5 with
    // it, and the world one stays at y = 0.
    ps->transform().SetPosition({0, 5, 0});
  }
  EXPECT_NEAR(local.WorldPosition(local.particles()[0]).y, 5, 1e-3f);
  EXPECT_NEAR(world.WorldPosition(world.particles()[0]).y, 0, 1e-3f);
}

struct ShapeCase {
  ParticleShapeType type;
  float angle;   // degrees
  float radius;  // local units
};

class ParticleShapeTest : public ParticlesTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ParticleShapeTest, ParticlesStartInsideTheShapeHeadingOutOfIt) {
  const ShapeCase& c = GetParam();
  ParticleSystem& ps = NewEmitter("shape", [&](ParticleSystem& p) {
    p.main.playOnAwake = false;
    p.main.startSpeed = 3;
    p.shape.shapeType = c.type;
    p.shape.angle = c.angle;
    p.shape.radius = c.radius;
  });
  // Enough random draws for the widest one to come close to the edge of the shape, which the last
  // check relies on.
  ps.Emit(300);
  ASSERT_EQ(ps.particleCount(), 300);
  float widest = 0;  // largest angle from +z
  for (const Particle& p : ps.particles()) {
    ASSERT_NEAR(p.velocity.Length(), 3, 1e-3f);
    // Dividing by the start speed gives a unit direction. The emitter is neither moved nor turned,
    // so +z is its forward in both simulation spaces.
    Vec3 dir = p.velocity / 3;
    // Rounding can push the component slightly past 1, where acos gives NaN, hence the clamp.
    float fromForward = std::acos(Clamp(dir.z, -1, 1)) * kRad2Deg;
    widest = std::max(widest, fromForward);
    switch (c.type) {
      case ParticleShapeType::cone:
        // Cone particles start on a flat disc at the emitter and spread only through their
        // direction.
        EXPECT_NEAR(p.position.z, 0, 1e-5f);
        EXPECT_LE(std::hypot(p.position.x, p.position.y), c.radius + 1e-4f);
        EXPECT_LE(fromForward, c.angle + 0.01f);
        break;
      case ParticleShapeType::sphere:
        EXPECT_LE(p.position.Length(), c.radius + 1e-4f);
        // Too close to the centre, the outward direction cannot be told from rounding, so such
        // particles are left out of this check.
        if (p.position.Length() > 1e-3f) {
          EXPECT_GT(Dot(p.position.Normalized(), dir), 0.999f) << "outward";
        }
        break;
      case ParticleShapeType::forward:
        EXPECT_EQ(p.position, Vec3::Zero());
        break;
    }
  }
  // The spread actually fills the shape rather than repeating one direction.
  float expectedWidest = c.type == ParticleShapeType::cone ? c.angle : (c.type == ParticleShapeType::sphere ? 170 : 0);
  // A cone of 30 degrees has to reach at least 27, and the sphere at least 153. Ten percent of the
  // forward shape's 0 would allow no error at all, so it has a small fixed tolerance.
  EXPECT_NEAR(widest, expectedWidest, c.type == ParticleShapeType::forward ? 1e-3f : expectedWidest * 0.1f);
}

INSTANTIATE_TEST_SUITE_P(EmitterShapes, ParticleShapeTest,
                         ::testing::Values(ShapeCase{ParticleShapeType::cone, 30, 0.5f},
                                           ShapeCase{ParticleShapeType::cone, 60, 0},
                                           ShapeCase{ParticleShapeType::sphere, 0, 1},
                                           ShapeCase{ParticleShapeType::forward, 0, 0}));

TEST(ParticleDeterminism, TheSameSeedGivesTheSameParticles) {
  // Each run has an engine of its own, so nothing but the seed carries over between them.
  auto run = [](uint32_t seed) {
    EngineDesc desc;
    desc.randomSeed = seed;
    Engine engine(desc);
    auto& ps = engine.CreateGameObject("fx").AddComponent<ParticleSystem>([](ParticleSystem& p) {
      p.emission.rateOverTime = 30;
      p.shape.shapeType = ParticleShapeType::sphere;
    });
    // 0.5 s at 30 per second makes 15 particles. The size is checked so that two empty lists
    // cannot pass as equal.
    engine.RunFrames(30, kFrame);
    std::vector<Vec3> out;
    for (const Particle& p : ps.particles()) out.push_back(p.position);
    return out;
  };
  std::vector<Vec3> a = run(7);
  EXPECT_EQ(a.size(), 15u);
  // The same seed must give the same positions in the same order. The next line makes sure the
  // seed is used at all, since a fixed sequence would pass this one.
  EXPECT_EQ(run(7), a);
  EXPECT_NE(run(8), a);
}

TEST_F(ParticlesTest, ReactivatingStartsOverAndPlaysOnlyWithPlayOnAwake) {
  ParticleSystem& ps = NewEmitter("pooled", [](ParticleSystem& p) {
    p.main.playOnAwake = false;
    p.emission.rateOverTime = 10;
  });
  engine.RunFrames(30, kFrame);
  EXPECT_EQ(ps.particleCount(), 0) << "not played yet";
  ps.Play();
  engine.RunFrames(30, kFrame);
  EXPECT_EQ(ps.particleCount(), 5);

  // Switching the object off drops the particles and stops the system straight away, without
  // another frame.
  ps.gameObject().SetActive(false);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
  ps.gameObject().SetActive(true);
  // The system was playing before it was switched off, but that is not resumed: on reactivation
  // only playOnAwake decides.
  EXPECT_FALSE(ps.isPlaying());

  ps.gameObject().SetActive(false);
  // Changed while the object is off, so that the next activation is the one to read it.
  ps.main.playOnAwake = true;
  ps.gameObject().SetActive(true);
  EXPECT_TRUE(ps.isPlaying());
  engine.RunFrames(30, kFrame);
  EXPECT_EQ(ps.particleCount(), 5) << "a fresh cycle";
}

TEST_F(ParticlesTest, ACopyTakesTheSettingsButNotTheParticles) {
  ParticleSystem& ps = NewEmitter("fx", [](ParticleSystem& p) {
    p.emission.rateOverTime = 10;
    p.main.startColor = {1, 0, 0, 1};
  });
  engine.RunFrames(30, kFrame);
  ASSERT_EQ(ps.particleCount(), 5);
  // Copied while five particles are alive, so a copy that took over the running state would show
  // up in the count.
  GameObject& copy = engine.Instantiate(ps.gameObject());
  auto* cps = copy.GetComponent<ParticleSystem>();
  ASSERT_NE(cps, nullptr);
  EXPECT_EQ(cps->particleCount(), 0);
  EXPECT_EQ(cps->main.startColor, (Color{1, 0, 0, 1}));
  EXPECT_TRUE(cps->isPlaying()) << "plays on awake like the original";
  // Both systems run on from here. The copy begins at zero and reaches 5, while the first goes
  // from 5 to 10.
  engine.RunFrames(30, kFrame);
  EXPECT_EQ(cps->particleCount(), 5);
  EXPECT_EQ(ps.particleCount(), 10);
}

TEST_F(ParticlesTest, RendererBoundsEncloseTheParticleQuads) {
  ParticleSystem& ps = NewEmitter("fx", [](ParticleSystem& p) {
    p.main.playOnAwake = false;
    p.main.startSpeed = 1;
    p.main.startSize = 0.5f;
    p.main.simulationSpace = ParticleSimulationSpace::world;
  });
  auto& renderer = ps.gameObject().AddComponent<ParticleSystemRenderer>();
  ps.transform().SetPosition({2, 0, 0});
  ps.Emit(1);
  // One second at speed 1 puts the particle 1 unit along +z from the emitter, at world (2, 0, 1).
  engine.RunFrames(60, kFrame);
  Bounds b = renderer.bounds();
  EXPECT_NEAR(b.center.x, 2, 1e-3f);
  EXPECT_NEAR(b.center.z, 1, 1e-3f);
  // Half of the start size of 0.5. The box must enclose the drawn quad and not just the particle's
  // centre.
  EXPECT_NEAR(b.extents.x, 0.25f, 1e-4f);
  // The local box is measured from the emitter. It has moved only in x, so z is 1 here as well.
  EXPECT_NEAR(renderer.localBounds().center.z, 1, 1e-3f);
}

TEST_F(ParticlesTest, BadSettingsWarnOnceAndUseSafeValues) {
  // Installed before the emitter is created, so that warnings given while it wakes are recorded
  // too.
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  ParticleSystem& ps = NewEmitter("bad", [](ParticleSystem& p) {
    p.main.duration = 0;
    p.emission.rateOverTime = -5;
    p.emission.bursts = {{0, 2}, {3, 4}};
    p.shape.shapeType = ParticleShapeType::cone;
    p.shape.angle = 120;
  });
  engine.RunFrames(30, kFrame);
  EXPECT_GT(ps.particleCount(), 0) << "the valid burst fires every 0.05 s cycle";
  // Four settings are wrong: the duration, the rate, the second burst and the angle. Exactly four
  // entries after 30 frames means each was reported once and not again on each frame.
  EXPECT_EQ(log.entries().size(), 4u);
  EXPECT_TRUE(log.ContainsFragment("ParticleSystem on 'bad': duration"));
  EXPECT_TRUE(log.ContainsFragment("rateOverTime"));
  EXPECT_TRUE(log.ContainsFragment("a burst needs"));
  EXPECT_TRUE(log.ContainsFragment("shape angle"));
}

// ---------------------------------------------------------------------------
// Collisions

class ParticleCollisionTest : public ParticlesTest {
 protected:
  // A 10 × 10 floor whose top face is y = 0, and an emitter 2 units above it facing down.
  void SetUp() override {
    // The objects belong to the engine. The pointers kept here are plain references to them and
    // are good for as long as the engine is.
    floor = &engine.CreateGameObject("floor");
    floor->AddComponent<BoxCollider>([](BoxCollider& b) {
      b.center = {0, -0.5f, 0};
      b.size = {10, 1, 10};
    });
    floorListener = &floor->AddComponent<Listener>();
    // playOnAwake is off, so tests can still change the floor or the settings before they emit.
    emitter = &NewEmitter("hose", [](ParticleSystem& p) {
      p.main.playOnAwake = false;
      p.main.startSpeed = 5;
      p.main.simulationSpace = ParticleSimulationSpace::world;
      p.collision.enabled = true;
    });
    emitter->transform().SetPosition({0, 2, 0});
    emitter->transform().SetEulerAngles({90, 0, 0});  // forward is world -y
    emitterListener = &emitter->gameObject().AddComponent<Listener>();
  }

  GameObject* floor = nullptr;
  Listener* floorListener = nullptr;
  ParticleSystem* emitter = nullptr;
  Listener* emitterListener = nullptr;
};

TEST_F(ParticleCollisionTest, EachParticleHitsOnceAndBothSidesReadTheIntersections) {
  emitter->Emit(3);
  // At 5 units per second the 2 units to the floor take 0.4 s, so one second leaves ample time.
  engine.RunFor(1.0, kFrame);
  EXPECT_EQ(emitter->particleCount(), 0) << "a hit ends the particle";
  // Three particles moving together hit in the same step: one call per side.
  ASSERT_EQ(emitterListener->calls.size(), 1u);
  ASSERT_EQ(floorListener->calls.size(), 1u);
  EXPECT_EQ(emitterListener->calls[0].other, "floor");
  EXPECT_EQ(floorListener->calls[0].other, "hose");
  for (const Listener* side : {emitterListener, floorListener}) {
    // Both sides read the same list from the emitter, so three particles give three points on each
    // side. The velocity is the one on arrival, still -5 in y.
    ASSERT_EQ(side->calls[0].events.size(), 3u);
    for (const ParticleCollisionEvent& e : side->calls[0].events) {
      EXPECT_NEAR(e.intersection.y, 0, 1e-4f);
      EXPECT_NEAR(e.intersection.x, 0, 1e-4f);
      EXPECT_NEAR(e.normal.y, 1, 1e-4f);
      EXPECT_NEAR(e.velocity.y, -5, 1e-3f);
      EXPECT_EQ(e.colliderComponent.get(), floor->GetComponent<BoxCollider>());
    }
  }
}

TEST_F(ParticleCollisionTest, AStreamDeliversExactlyOneEventPerParticle) {
  emitter->main.loop = false;
  emitter->main.duration = 0.5f;
  emitter->emission.rateOverTime = 40;
  emitter->shape.shapeType = ParticleShapeType::cone;
  emitter->shape.angle = 20;
  emitter->shape.radius = 0.2f;
  emitter->Play();
  // Emission lasts 0.5 s and the flight at most 2 / (5 × cos 20°) ≈ 0.43 s, so all has landed well
  // before the 2 s are over.
  engine.RunFor(2.0, kFrame);
  EXPECT_EQ(emitter->particleCount(), 0);
  EXPECT_FALSE(emitter->isPlaying());
  // 0.5 s at 40 per second makes 20 particles. The cone widens to about 0.93 around the centre by
  // the time it lands, so none misses the 10 × 10 floor.
  EXPECT_EQ(emitterListener->EventCount(), 20u);
  EXPECT_EQ(floorListener->EventCount(), 20u);
  // How the hits are grouped into calls depends on the frames they fall in, so only the match
  // between the two sides is checked, not the number.
  EXPECT_EQ(emitterListener->calls.size(), floorListener->calls.size());
  for (const auto& call : emitterListener->calls) {
    EXPECT_FALSE(call.events.empty()) << "a call comes only with hits";
    for (const auto& e : call.events) EXPECT_NEAR(e.intersection.y, 0, 1e-4f);
  }
}

TEST_F(ParticleCollisionTest, PointsStayReadableUntilTheEmittersNextStep) {
  emitter->Emit(2);
  std::vector<ParticleCollisionEvent> events;
  // Step frame by frame until the hit; the points are still there after the frame ends.
  for (int i = 0; i < 60 && emitterListener->calls.empty(); ++i) engine.Frame(0.02);
  // Each frame moves the particles 0.1 units, so the floor is reached in about 20 frames. The
  // limit of 60 only keeps the loop from running on if no hit comes.
  ASSERT_EQ(emitterListener->calls.size(), 1u);
  EXPECT_EQ(emitter->GetCollisionEvents(*floor, events), 2);
  EXPECT_EQ(emitter->GetCollisionEvents(emitter->gameObject(), events), 0) << "keyed by the object hit";
  // One more step of the emitter discards the points, and asking again also empties the list
  // passed in.
  engine.Frame(0.02);
  EXPECT_EQ(emitter->GetCollisionEvents(*floor, events), 0);
  EXPECT_TRUE(events.empty());
}

struct FilterCase {
  const char* name;
  int floorLayer;
  // A bit mask with one bit per layer: 1 << 8 selects layer 8, and -1 has all bits set.
  int collidesWith;
  bool floorIsTrigger;
  bool hits;
};

// GoogleTest builds the test name from this, so each case needs a distinct name made of letters,
// digits and underscores.
std::string FilterName(const ::testing::TestParamInfo<FilterCase>& param) { return param.param.name; }

class ParticleCollisionFilterTest : public ParticleCollisionTest,
                                    public ::testing::WithParamInterface<FilterCase> {};

TEST_P(ParticleCollisionFilterTest, LayerMaskAndTriggersDecideWhatParticlesHit) {
  const FilterCase& c = GetParam();
  // SetUp has already built the scene, but nothing has been emitted yet, so these changes apply
  // from the first particle on.
  floor->layer = c.floorLayer;
  floor->GetComponent<BoxCollider>()->isTrigger = c.floorIsTrigger;
  emitter->collision.collidesWith = c.collidesWith;
  emitter->Emit(1);
  engine.RunFor(1.0, kFrame);
  EXPECT_EQ(floorListener->calls.size(), c.hits ? 1u : 0u);
  EXPECT_EQ(emitterListener->calls.size(), c.hits ? 1u : 0u);
  // A hit ends the particle. One that passes through is still alive after a second, because its
  // lifetime is 10 s.
  EXPECT_EQ(emitter->particleCount(), c.hits ? 0 : 1);
}

// "other_layers" sets all bits but the floor's own. The trigger case passes the mask and differs
// only in the flag, so the flag alone must keep the particle from hitting.
INSTANTIATE_TEST_SUITE_P(CollisionFilters, ParticleCollisionFilterTest,
                         ::testing::Values(FilterCase{"everything", 8, -1, false, true},
                                           FilterCase{"its_layer", 8, 1 << 8, false, true},
                                           FilterCase{"other_layers", 8, ~(1 << 8), false, false},
                                           FilterCase{"trigger", 0, -1, true, false}),
                         FilterName);

TEST_F(ParticleCollisionTest, DisabledCollisionsAndAMissingQueryLetParticlesThrough) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  emitter->collision.enabled = false;
  emitter->Emit(1);
  engine.RunFor(1.0, kFrame);
  EXPECT_EQ(emitter->particleCount(), 1);
  // After 1 s at speed 5 from y = 2 the particle is near -3, below the underside of the floor at
  // -1, so it really went through.
  EXPECT_LT(emitter->particles()[0].position.y, -2);

  // Removes the particle from the first half, so the count below speaks only for the new one.
  emitter->Clear();
  emitter->collision.enabled = true;
  // Without the ray cast function the system cannot look for hits. Particles then fly on as if
  // collisions were off.
  engine.System<ParticleSystemManager>().SetRaycast(nullptr);
  emitter->Emit(1);
  engine.RunFor(1.0, kFrame);
  EXPECT_EQ(emitter->particleCount(), 1);
  EXPECT_TRUE(floorListener->calls.empty());
  // A single entry for the whole test: the missing query is reported once and not on each of the
  // 60 frames, and the half with collisions disabled adds nothing.
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_TRUE(log.ContainsFragment("no collision query is installed"));
}

}  // namespace
}  // namespace egg
