// The tween system: one flat vector of tween records stepped in creation order each frame.
// The common kinds (move, jump, scale, rotate, path, anchored position) are a switch over
// plain data, so a frame of tweens calls no std::function and allocates nothing.
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/core/log.h"
#include "platform/scene/time.h"
#include "platform/ui/rect_transform.h"

namespace egg {

namespace {


// Animates transforms, UI rects and values behind getters over game time. The DO functions go
// through TweenFactory, which adds a Record to TweenSystem and returns a Tween handle holding the
// record's id. In the tween phase RunPhase steps the records: Step waits out the delay, reads the
// start value, writes blended values with Apply and hands over to Complete, which writes the end
// value and calls the callback. Ended records are marked dead first and erased later by Compact,
// so indexes stay valid while a pass runs.
enum class Kind : uint8_t {
  move,
  localMove,
  moveAxis,
  localMoveAxis,
  jump,
  localJump,
  scale,
  rotate,
  localRotate,
  path,
  localPath,
  anchorPos,
  value,
};

float& Axis(Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

Vec3 Blend(Vec3 a, Vec3 b, float e) { return a + (b - a) * e; }

// A value behind a getter and a setter, carried as a Vec3 (float in x, Vec2 in x and y).
class ValueAccess {
 public:
  virtual ~ValueAccess() = default;
  virtual Vec3 Read() const = 0;
  virtual void Write(Vec3 value) const = 0;
};

// A tweened float or Vec2 travels in the first components of a Vec3.
Vec3 Widen(float v) { return {v, 0, 0}; }
Vec3 Widen(Vec2 v) { return {v.x, v.y, 0}; }
Vec3 Widen(Vec3 v) { return v; }
template <class T>
T Narrow(Vec3 v) {
  if constexpr (std::is_same_v<T, float>) {
    return v.x;
  } else if constexpr (std::is_same_v<T, Vec2>) {
    return {v.x, v.y};
  } else {
    return v;
  }
}

// The value a DOTo tween drives, through the caller's getter and setter.
template <class T>
class GetterSetterAccess final : public ValueAccess {
 public:
  GetterSetterAccess(std::function<T()> get, std::function<void(T)> set) : get_(std::move(get)), set_(std::move(set)) {}
  Vec3 Read() const override { return Widen(get_()); }
  void Write(Vec3 value) const override { set_(Narrow<T>(value)); }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
};

// Points of a path and the distance from the start to each, filled in when the tween starts.
struct PathData {
  // Excludes the start, which is not known until the tween starts. Once distances is filled it
  // matches points entry for entry and does not decrease, which the binary search in SamplePath
  // relies on.
  std::vector<Vec3> points;
  std::vector<float> distances;  // distances[i]: length of the path from the start to points[i]
};

// Turns progress into a distance along the path, so long legs take proportionally longer than
// short ones. From 0 with points at 1 and 4, distances are 1 and 4; e = 0.5 gives d = 2, which
// falls in the second leg with before = 1 and length = 3, so the result lies a third of the way
// from 1 to 4, at 2.
Vec3 SamplePath(const PathData& path, Vec3 start, float e) {
  if (path.points.empty()) return start;
  float total = path.distances.back();
  if (total <= 0) return path.points.back();
  float d = total * e;
  auto it = std::lower_bound(path.distances.begin(), path.distances.end(), d);
  size_t k = it == path.distances.end() ? path.points.size() - 1 : static_cast<size_t>(it - path.distances.begin());
  Vec3 a = k == 0 ? start : path.points[k - 1];
  float before = k == 0 ? 0 : path.distances[k - 1];
  float length = path.distances[k] - before;
  return length > 0 ? Blend(a, path.points[k], (d - before) / length) : path.points[k];
}

// Handles may outlive the engine, so this gives null when there is none, and the Tween methods
// treat null like a tween that has ended.
TweenSystem* FindTweenSystem() { return Engine::Exists() ? Engine::Current().FindSystem<TweenSystem>() : nullptr; }

float CheckedDuration(const char* operation, float duration) {
  // NaN fails this comparison too and becomes 0 like a negative duration; Step then completes the
  // tween without dividing by the duration.
  if (duration >= 0) return duration;
  Debug::LogWarning(std::string("tween: ") + operation + " got duration " + std::to_string(duration) +
                    " s; it jumps to the end at its first update");
  return 0;
}

}  // namespace

// One tween's data. It lives in the system's vector, which may move it when it grows, so a pointer
// or reference to it may dangle after the next Add.
struct TweenSystem::Record {
  uint32_t id = 0;
  Kind kind = Kind::move;
  Ease ease = kDefaultEase;
  uint8_t axis = 0;      // moveAxis kinds: 0 x, 1 y, 2 z
  bool started = false;  // start values read
  bool dead = false;
  ObjectId target;
  uint64_t bornFrame = 0;  // the engine's frame count when the tween was made
  float duration = 0;     // seconds
  double delayLeft = 0;   // game seconds still to wait before starting
  double elapsed = 0;     // game seconds played since the start
  Vec3 from;              // start value, read when the tween starts
  Vec3 to;                // end value (axis kinds: in x)
  Vec3 turn;              // rotate kinds: the shortest turn per axis, degrees
  float jumpPower = 0;    // world units above the base line
  int numJumps = 1;
  std::function<void()> onComplete;
  std::unique_ptr<PathData> path;
  std::unique_ptr<ValueAccess> access;
};

// Builds records for the free functions; the only code besides the system that sees them.
struct TweenFactory {
  // Adds a record with the common fields, or returns null without an engine, which Handle turns
  // into an empty Tween. The pointer leads into the system's vector, so callers fill in their own
  // fields at once and pass on just the id.
  static TweenSystem::Record* New(const char* operation, const Object& target, Kind kind, float duration) {
    if (!Engine::Exists()) {
      Debug::LogWarning(std::string("tween: ") + operation + " needs an engine; nothing animates");
      return nullptr;
    }
    TweenSystem& system = Engine::Current().System<TweenSystem>();
    return &system.Add(static_cast<uint8_t>(kind), target, CheckedDuration(operation, duration));
  }
  static Tween Handle(const TweenSystem::Record* record) { return record ? Tween(record->id) : Tween(); }

  static Tween Make(const char* operation, const Object& target, Kind kind, Vec3 to, float duration) {
    TweenSystem::Record* r = New(operation, target, kind, duration);
    if (r) r->to = to;
    return Handle(r);
  }
  static Tween Axis(const char* operation, Transform& t, Kind kind, int axis, float to, float duration) {
    TweenSystem::Record* r = New(operation, t, kind, duration);
    if (r) {
      r->axis = static_cast<uint8_t>(axis);
      r->to = {to, 0, 0};
    }
    return Handle(r);
  }
  static Tween Jump(const char* operation, Transform& t, Kind kind, Vec3 end, float power, int jumps, float duration) {
    // Zero jumps would give sin(0) in JumpPosition throughout, a straight slide without a hop.
    if (jumps < 1) {
      Debug::LogWarning(std::string("tween: ") + operation + " got numJumps " + std::to_string(jumps) +
                        "; making one hop");
      jumps = 1;
    }
    TweenSystem::Record* r = New(operation, t, kind, duration);
    if (r) {
      r->to = end;
      r->jumpPower = power;
      r->numJumps = jumps;
    }
    return Handle(r);
  }
  static Tween Path(const char* operation, Transform& t, Kind kind, std::vector<Vec3> points, float duration) {
    // An empty list still makes a tween, so its duration and OnComplete callback work as usual:
    // SamplePath returns the start and ApplyEnd writes it back.
    if (points.empty()) {
      Debug::LogWarning(std::string("tween: ") + operation + " got no points; '" + t.name() +
                        "' stays where it is for the duration");
    }
    TweenSystem::Record* r = New(operation, t, kind, duration);
    if (r) {
      r->path = std::make_unique<PathData>();
      // Sized before points is moved from, while its size is still known; ReadStart can then fill
      // the distances without allocating during a frame.
      r->path->distances.reserve(points.size());
      r->path->points = std::move(points);
    }
    return Handle(r);
  }
  // The target ties the tween to an object's life and lets DOKill find it; the value itself goes
  // through access. A null target or an empty function is refused here, before a record exists,
  // because Read and Write call the functions unchecked.
  static Tween Value(Ref<Object> target, std::unique_ptr<ValueAccess> access, Vec3 end, float duration,
                     bool callable) {
    Object* object = target.get();
    if (object == nullptr) {
      Debug::LogWarning("tween: DOTo got a null or destroyed target; nothing animates");
      return {};
    }
    if (!callable) {
      Debug::LogWarning("tween: DOTo got an empty getter or setter; nothing animates");
      return {};
    }
    TweenSystem::Record* r = New("DOTo", *object, Kind::value, duration);
    if (r) {
      r->to = end;
      r->access = std::move(access);
    }
    return Handle(r);
  }
};

float EaseValue(Ease ease, float t) {
  // OutQuad starts fast and slows down: t = 0.5 gives 0.5 * 1.5 = 0.75, and t = 1 gives 1.
  t = Clamp01(t);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return t * (2 - t);
  }
  return t;
}

// ---------------------------------------------------------------------------
// The system

TweenSystem::TweenSystem() { tweens_.reserve(256); }
TweenSystem::~TweenSystem() = default;

// Appends a live record with the next id, so the vector stays sorted by id. The kind comes as a
// plain number because the Kind enum is local to this file.
TweenSystem::Record& TweenSystem::Add(uint8_t kind, const Object& target, float duration) {
  Record& r = tweens_.emplace_back();
  r.id = nextId_++;
  r.kind = static_cast<Kind>(kind);
  r.target = target.id();
  r.bornFrame = Engine::Current().time().frameCount;
  r.duration = duration;
  ++live_;
  return r;
}

// Binary search over ids that ascend in creation order. An id of 0 and a dead record both give
// null, so a handle stops working as soon as its tween ends, even before Compact erases the
// record.
TweenSystem::Record* TweenSystem::Find(uint32_t id) {
  if (id == 0) return nullptr;
  auto it = std::lower_bound(tweens_.begin(), tweens_.end(), id,
                             [](const Record& r, uint32_t wanted) { return r.id < wanted; });
  if (it == tweens_.end() || it->id != id || it->dead) return nullptr;
  return &*it;
}

void TweenSystem::RunPhase(FramePhase phase) {
  // A call reached from inside a running pass, for example through a callback, returns here; a
  // nested pass would step tweens twice and compact the vector under the outer loop.
  if (phase != FramePhase::tweens || running_) return;
  running_ = true;
  const float dt = Time::deltaTime();
  const uint64_t frame = Time::frameCount();
  // A tween's clock starts at the time of the frame that made it: made earlier in this frame
  // (in Update, a delayed call or a sequence) it takes a step of 0 now, which reads its start
  // values and ends a tween of no length; its first real step is the next frame's. So a tween
  // of D seconds made at time t ends on the frame whose time reaches t + D, just as a wait of
  // D seconds started then resumes on it. Tweens created while this runs land past `count`
  // and wait for the next frame.
  size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    if (!tweens_[i].dead) Step(i, tweens_[i].bornFrame == frame ? 0.0f : dt);
  }
  running_ = false;
  // Erasing waits until the loop is over, since it shifts the records behind the erased one and
  // the loop's indexes would then name other tweens.
  Compact();
}

void TweenSystem::OnSceneUnloaded() {
  // Tweens of the old scene's objects would die at the next update anyway; drop them now so
  // counts taken right after a load are right.
  for (Record& r : tweens_) {
    if (!r.dead && ObjectRegistry::Resolve(r.target) == nullptr) MarkDead(r);
  }
  if (!running_) Compact();
}

namespace {

void ReadStart(TweenSystem::Record& r, Object& target);
void Apply(const TweenSystem::Record& r, Object& target, float e);
void ApplyEnd(const TweenSystem::Record& r, Object& target);

}  // namespace

void TweenSystem::Step(size_t index, float deltaTime) {
  Record& r = tweens_[index];
  Object* target = ObjectRegistry::Resolve(r.target);
  // A tween whose target is gone ends silently: its OnComplete callback is dropped, not called.
  if (target == nullptr) {
    MarkDead(r);
    return;
  }
  double dt = deltaTime;
  if (!r.started) {
    if (r.delayLeft > 0) {
      // Time beyond the delay is played in the same frame. With 0.1 s left and a frame of 0.25 s,
      // delayLeft becomes -0.15 and the tween starts 0.15 s in.
      r.delayLeft -= dt;
      if (r.delayLeft > kTimeSlack) return;
      // The part of this frame past the delay; float dust from summing frames counts as none.
      dt = r.delayLeft < -kTimeSlack ? -r.delayLeft : 0;
      r.delayLeft = 0;
    }
    ReadStart(r, *target);
    r.started = true;
  }
  r.elapsed += dt;
  // The slack lets a sum of frame times that falls a hair short of the duration count as finished.
  // A duration of 0 skips the division below and goes to Complete.
  if (r.duration > 0 && r.elapsed + kTimeSlack < r.duration) {
    Apply(r, *target, EaseValue(r.ease, static_cast<float>(r.elapsed / r.duration)));
    return;
  }
  Complete(index);
}

// Ends a tween at its final value, whether its time ran out or it was killed with complete set. If
// the target is gone, nothing is written and the callback is not called.
void TweenSystem::Complete(size_t index) {
  Record& r = tweens_[index];
  if (Object* target = ObjectRegistry::Resolve(r.target)) {
    if (!r.started) {
      ReadStart(r, *target);
      r.started = true;
    }
    ApplyEnd(r, *target);
    if (r.elapsed < r.duration) r.elapsed = r.duration;
    // Taken out before MarkDead clears the field. The tween is marked dead before the call, so a
    // callback that asks about it or kills it finds it already ended, and it cannot complete
    // twice.
    std::function<void()> callback = std::move(r.onComplete);
    r.onComplete = nullptr;
    MarkDead(r);
    // May create or kill tweens; `r` must not be touched after this.
    if (callback) callback();
  } else {
    MarkDead(r);
  }
}

void TweenSystem::KillAt(size_t index, bool complete) {
  if (tweens_[index].dead) return;
  if (complete) {
    Complete(index);
  } else {
    MarkDead(tweens_[index]);
  }
}

// Leaves the record in place, so indexes held by a running loop stay right, but releases the
// callback and what it captured now. The record must still be live, or live_ and dead_ would count
// it twice; hence the test in KillAt.
void TweenSystem::MarkDead(Record& record) {
  record.dead = true;
  record.onComplete = nullptr;
  --live_;
  ++dead_;
}

void TweenSystem::Compact() {
  if (dead_ == 0) return;
  // remove_if keeps the order of the remaining records, which Find's search by id depends on.
  auto end = std::remove_if(tweens_.begin(), tweens_.end(), [](const Record& r) { return r.dead; });
  tweens_.erase(end, tweens_.end());
  dead_ = 0;
}

// Counts afresh, because a tween whose target was destroyed since the last pass is not yet marked
// dead; it is left out here.
size_t TweenSystem::liveCount() const {
  size_t n = 0;
  for (const Record& r : tweens_) {
    if (!r.dead && ObjectRegistry::Resolve(r.target) != nullptr) ++n;
  }
  return n;
}

bool TweenSystem::HasTweensOn(const Object& target) const {
  for (const Record& r : tweens_) {
    if (!r.dead && r.target == target.id()) return true;
  }
  return false;
}

bool IsTweening(const Object& target) {
  const TweenSystem* tweens = Engine::Current().FindSystem<TweenSystem>();
  return tweens != nullptr && tweens->HasTweensOn(target);
}

int TweenSystem::Kill(const Object& target, bool complete, bool includeComponents) {
  ObjectId id = target.id();
  int killed = 0;
  size_t count = tweens_.size();  // tweens created by OnComplete callbacks below are kept
  for (size_t i = 0; i < count; ++i) {
    if (tweens_[i].dead) continue;
    bool match = tweens_[i].target == id;
    // With includeComponents, a tween on a component whose gameObject() is the target matches as
    // well. A destroyed tween target resolves to null and does not match.
    if (!match && includeComponents) {
      auto* component = dynamic_cast<Component*>(ObjectRegistry::Resolve(tweens_[i].target));
      match = component != nullptr && &component->gameObject() == &target;
    }
    if (!match) continue;
    KillAt(i, complete);
    ++killed;
  }
  return killed;
}

// ---------------------------------------------------------------------------
// Reading and writing the animated values

namespace {

// Unchecked downcasts: they hold because the DO functions pair the transform kinds with a
// Transform and anchorPos with a RectTransform. A new kind must keep to that.
Transform& AsTransform(Object& o) { return static_cast<Transform&>(o); }
RectTransform& AsRect(Object& o) { return static_cast<RectTransform&>(o); }

// Runs once per tween, after the delay, so a delayed tween sets off from wherever its target is by
// then. Apply blends from these values, so a change made to the animated value from outside is
// overwritten at the next step.
void ReadStart(TweenSystem::Record& r, Object& target) {
  switch (r.kind) {
    case Kind::move:
    case Kind::jump: r.from = AsTransform(target).position(); break;
    case Kind::localMove:
    case Kind::localJump: r.from = AsTransform(target).localPosition(); break;
    case Kind::moveAxis: {
      Vec3 p = AsTransform(target).position();
      r.from = {Axis(p, r.axis), 0, 0};
      break;
    }
    case Kind::localMoveAxis: {
      Vec3 p = AsTransform(target).localPosition();
      r.from = {Axis(p, r.axis), 0, 0};
      break;
    }
    case Kind::scale: r.from = AsTransform(target).localScale(); break;
    case Kind::rotate:
    case Kind::localRotate: {
      Transform& t = AsTransform(target);
      r.from = r.kind == Kind::rotate ? t.eulerAngles() : t.localEulerAngles();
      // Wrapped so that each axis turns the short way round: from 350 to 10 the raw difference is
      // -340, the wrapped one 20, and the tween is at 360 halfway rather than turning back through
      // 180.
      r.turn = {WrapDegrees180(r.to.x - r.from.x), WrapDegrees180(r.to.y - r.from.y),
                WrapDegrees180(r.to.z - r.from.z)};
      break;
    }
    case Kind::path:
    case Kind::localPath: {
      Transform& t = AsTransform(target);
      r.from = r.kind == Kind::path ? t.position() : t.localPosition();
      PathData& path = *r.path;
      path.distances.clear();
      float total = 0;
      Vec3 previous = r.from;
      for (Vec3 p : path.points) {
        total += Distance(previous, p);
        path.distances.push_back(total);
        previous = p;
      }
      break;
    }
    case Kind::anchorPos: {
      Vec2 a = AsRect(target).anchoredPosition();
      r.from = {a.x, a.y, 0};
      break;
    }
    case Kind::value: r.from = r.access->Read(); break;
  }
}

Vec3 JumpPosition(const TweenSystem::Record& r, float e) {
  Vec3 p = Blend(r.from, r.to, e);
  p.y += r.jumpPower * std::fabs(std::sin(kPi * static_cast<float>(r.numJumps) * e));
  return p;
}

void Apply(const TweenSystem::Record& r, Object& target, float e) {
  switch (r.kind) {
    case Kind::move: AsTransform(target).SetPosition(Blend(r.from, r.to, e)); break;
    case Kind::localMove: AsTransform(target).SetLocalPosition(Blend(r.from, r.to, e)); break;
    case Kind::moveAxis: {
      Transform& t = AsTransform(target);
      // The position is read afresh and one component replaced, so tweens on the other axes, or
      // code moving them, keep their effect.
      Vec3 p = t.position();
      Axis(p, r.axis) = r.from.x + (r.to.x - r.from.x) * e;
      t.SetPosition(p);
      break;
    }
    case Kind::localMoveAxis: {
      Transform& t = AsTransform(target);
      Vec3 p = t.localPosition();
      Axis(p, r.axis) = r.from.x + (r.to.x - r.from.x) * e;
      t.SetLocalPosition(p);
      break;
    }
    case Kind::jump: AsTransform(target).SetPosition(JumpPosition(r, e)); break;
    case Kind::localJump: AsTransform(target).SetLocalPosition(JumpPosition(r, e)); break;
    case Kind::scale: AsTransform(target).SetLocalScale(Blend(r.from, r.to, e)); break;
    case Kind::rotate: AsTransform(target).SetRotation(Quat::Euler(r.from + r.turn * e)); break;
    case Kind::localRotate: AsTransform(target).SetLocalRotation(Quat::Euler(r.from + r.turn * e)); break;
    case Kind::path: AsTransform(target).SetPosition(SamplePath(*r.path, r.from, e)); break;
    case Kind::localPath: AsTransform(target).SetLocalPosition(SamplePath(*r.path, r.from, e)); break;
    case Kind::anchorPos: {
      Vec3 a = Blend(r.from, r.to, e);
      AsRect(target).SetAnchoredPosition({a.x, a.y});
      break;
    }
    case Kind::value: r.access->Write(Blend(r.from, r.to, e)); break;
  }
}

// Writes the end value itself instead of calling Apply with e = 1, where from + (to - from) could
// miss it by rounding. Jumps land on it with no height added.
void ApplyEnd(const TweenSystem::Record& r, Object& target) {
  switch (r.kind) {
    case Kind::move:
    case Kind::jump: AsTransform(target).SetPosition(r.to); break;
    case Kind::localMove:
    case Kind::localJump: AsTransform(target).SetLocalPosition(r.to); break;
    case Kind::rotate: AsTransform(target).SetRotation(Quat::Euler(r.to)); break;
    case Kind::localRotate: AsTransform(target).SetLocalRotation(Quat::Euler(r.to)); break;
    case Kind::path:
    case Kind::localPath: {
      const PathData& path = *r.path;
      Vec3 end = path.points.empty() ? r.from : path.points.back();
      if (r.kind == Kind::path) {
        AsTransform(target).SetPosition(end);
      } else {
        AsTransform(target).SetLocalPosition(end);
      }
      break;
    }
    case Kind::moveAxis: {
      Transform& t = AsTransform(target);
      Vec3 p = t.position();
      Axis(p, r.axis) = r.to.x;
      t.SetPosition(p);
      break;
    }
    case Kind::localMoveAxis: {
      Transform& t = AsTransform(target);
      Vec3 p = t.localPosition();
      Axis(p, r.axis) = r.to.x;
      t.SetLocalPosition(p);
      break;
    }
    case Kind::scale: AsTransform(target).SetLocalScale(r.to); break;
    case Kind::anchorPos: AsRect(target).SetAnchoredPosition({r.to.x, r.to.y}); break;
    case Kind::value: r.access->Write(r.to); break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The handle

void Tween::Kill(bool complete) const {
  TweenSystem* system = FindTweenSystem();
  if (system == nullptr) return;
  TweenSystem::Record* r = system->Find(id_);
  if (r == nullptr) return;
  system->KillAt(static_cast<size_t>(r - system->tweens_.data()), complete);
}

bool Tween::IsActive() const {
  TweenSystem* system = FindTweenSystem();
  if (system == nullptr) return false;
  TweenSystem::Record* r = system->Find(id_);
  // Between the target's destruction and the next pass the record is not yet marked dead, so the
  // target is checked as well.
  return r != nullptr && ObjectRegistry::Resolve(r->target) != nullptr;
}

Tween Tween::OnComplete(std::function<void()> callback) const {
  TweenSystem* system = FindTweenSystem();
  TweenSystem::Record* r = system ? system->Find(id_) : nullptr;
  if (r == nullptr) {
    Debug::LogWarning("tween: OnComplete on a tween that has already ended; the callback will not run");
    return *this;
  }
  r->onComplete = std::move(callback);
  return *this;
}

Tween Tween::SetDelay(float seconds) const {
  TweenSystem* system = FindTweenSystem();
  TweenSystem::Record* r = system ? system->Find(id_) : nullptr;
  if (r == nullptr) return *this;
  if (r->started) {
    Debug::LogWarning("tween: SetDelay on a tween that has already started; ignored");
    return *this;
  }
  // Written as a negated comparison so that NaN is caught along with negative values.
  if (!(seconds >= 0)) {
    Debug::LogWarning("tween: SetDelay got " + std::to_string(seconds) + " s; using no delay");
    seconds = 0;
  }
  r->delayLeft = seconds;
  return *this;
}

Tween Tween::SetEase(Ease ease) const {
  TweenSystem* system = FindTweenSystem();
  // Takes effect at the next step, even in mid-play, where the value then jumps to the new curve.
  // Ended tweens are ignored without a warning.
  if (TweenSystem::Record* r = system ? system->Find(id_) : nullptr) r->ease = ease;
  return *this;
}

// Played time without the delay. 0 stands both for a tween not yet started and for one that has
// ended, since Find no longer returns it.
float Tween::elapsed() const {
  TweenSystem* system = FindTweenSystem();
  TweenSystem::Record* r = system ? system->Find(id_) : nullptr;
  return r ? static_cast<float>(r->elapsed) : 0.0f;
}

float Tween::duration() const {
  TweenSystem* system = FindTweenSystem();
  TweenSystem::Record* r = system ? system->Find(id_) : nullptr;
  return r ? r->duration : 0.0f;
}

// ---------------------------------------------------------------------------
// Operations

Tween DOMove(Transform& transform, Vec3 worldPosition, float duration) {
  return TweenFactory::Make("DOMove", transform, Kind::move, worldPosition, duration);
}
Tween DOLocalMove(Transform& transform, Vec3 localPosition, float duration) {
  return TweenFactory::Make("DOLocalMove", transform, Kind::localMove, localPosition, duration);
}
Tween DOMoveX(Transform& transform, float worldX, float duration) {
  return TweenFactory::Axis("DOMoveX", transform, Kind::moveAxis, 0, worldX, duration);
}
Tween DOMoveY(Transform& transform, float worldY, float duration) {
  return TweenFactory::Axis("DOMoveY", transform, Kind::moveAxis, 1, worldY, duration);
}
Tween DOMoveZ(Transform& transform, float worldZ, float duration) {
  return TweenFactory::Axis("DOMoveZ", transform, Kind::moveAxis, 2, worldZ, duration);
}
Tween DOLocalMoveX(Transform& transform, float localX, float duration) {
  return TweenFactory::Axis("DOLocalMoveX", transform, Kind::localMoveAxis, 0, localX, duration);
}
Tween DOLocalMoveY(Transform& transform, float localY, float duration) {
  return TweenFactory::Axis("DOLocalMoveY", transform, Kind::localMoveAxis, 1, localY, duration);
}
Tween DOLocalMoveZ(Transform& transform, float localZ, float duration) {
  return TweenFactory::Axis("DOLocalMoveZ", transform, Kind::localMoveAxis, 2, localZ, duration);
}

Tween DOJump(Transform& transform, Vec3 endPosition, float jumpPower, int numJumps, float duration) {
  return TweenFactory::Jump("DOJump", transform, Kind::jump, endPosition, jumpPower, numJumps, duration);
}
Tween DOLocalJump(Transform& transform, Vec3 endPosition, float jumpPower, int numJumps, float duration) {
  return TweenFactory::Jump("DOLocalJump", transform, Kind::localJump, endPosition, jumpPower, numJumps, duration);
}

Tween DOScale(Transform& transform, Vec3 scale, float duration) {
  return TweenFactory::Make("DOScale", transform, Kind::scale, scale, duration);
}
Tween DOScale(Transform& transform, float uniformScale, float duration) {
  return TweenFactory::Make("DOScale", transform, Kind::scale, {uniformScale, uniformScale, uniformScale}, duration);
}

Tween DORotate(Transform& transform, Vec3 worldEulerDegrees, float duration) {
  return TweenFactory::Make("DORotate", transform, Kind::rotate, worldEulerDegrees, duration);
}
Tween DOLocalRotate(Transform& transform, Vec3 localEulerDegrees, float duration) {
  return TweenFactory::Make("DOLocalRotate", transform, Kind::localRotate, localEulerDegrees, duration);
}

Tween DOPath(Transform& transform, std::vector<Vec3> points, float duration) {
  return TweenFactory::Path("DOPath", transform, Kind::path, std::move(points), duration);
}
Tween DOLocalPath(Transform& transform, std::vector<Vec3> points, float duration) {
  return TweenFactory::Path("DOLocalPath", transform, Kind::localPath, std::move(points), duration);
}

Tween DOAnchorPos(RectTransform& rect, Vec2 anchoredPosition, float duration) {
  return TweenFactory::Make("DOAnchorPos", rect, Kind::anchorPos, {anchoredPosition.x, anchoredPosition.y, 0},
                            duration);
}

namespace {

// A DOTo tween: the value travels through the caller's getter and setter.
template <class T>
Tween TweenThrough(Ref<Object> target, std::function<T()> get, std::function<void(T)> set, T end, float duration) {
  // Tested before the functions are moved into the access object, after which get and set can no
  // longer be relied on.
  const bool callable = get && set;
  return TweenFactory::Value(target, std::make_unique<GetterSetterAccess<T>>(std::move(get), std::move(set)),
                             Widen(end), duration, callable);
}

}  // namespace

Tween DOTo(Ref<Object> target, std::function<float()> get, std::function<void(float)> set, float end,
           float duration) {
  return TweenThrough(target, std::move(get), std::move(set), end, duration);
}
Tween DOTo(Ref<Object> target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
           float duration) {
  return TweenThrough(target, std::move(get), std::move(set), end, duration);
}
Tween DOTo(Ref<Object> target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
           float duration) {
  return TweenThrough(target, std::move(get), std::move(set), end, duration);
}

// Kills tweens made on exactly this object. The overload is picked by static type, so a GameObject
// passed as an Object& leaves the tweens on its components running.
int DOKill(const Object& target, bool complete) {
  TweenSystem* system = FindTweenSystem();
  return system ? system->Kill(target, complete, false) : 0;
}

int DOKill(const GameObject& target, bool complete) {
  TweenSystem* system = FindTweenSystem();
  return system ? system->Kill(target, complete, true) : 0;
}

size_t LiveTweenCount() {
  TweenSystem* system = FindTweenSystem();
  return system ? system->liveCount() : 0;
}

}  // namespace egg
