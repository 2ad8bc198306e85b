// MoldCoverHolder: the covering and uncovering of the egg. The waits overlap the tweens on
// purpose (the lower half sets off while the upper one is still in the air), so the halves
// look like one closing motion. A missing half or egg holder logs a line and is skipped.
#include "game/decorating/mold_cover_holder.h"

#include <string>

#include "game/decorating/egg.h"
#include "platform/core/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/tween/tween.h"

namespace egg {

namespace {

constexpr Vec3 kUp{0, 1, 0};
constexpr Vec3 kRight{1, 0, 0};

// The covering.
constexpr float kFlipSeconds = 0.25f;
constexpr Vec3 kFlipEuler{0, 0, 40};             // the upper half tips open, local degrees
constexpr Vec3 kFlipLocalPosition{-0.62f, 1.33f, 0};
constexpr float kUpperJumpSeconds = 0.55f;
constexpr float kUpperJumpPower = 2;              // world units above the line to the egg
constexpr float kUpperAboveHolder = 0.8f;         // the upper half lands this far above its holder
constexpr float kBeforeLowerSeconds = 0.35f;      // the lower half sets off mid-jump
constexpr Vec3 kLowerPathSwing{1, -1.5f, 0};      // the lower half swings in from below and aside
constexpr float kLowerPathSeconds = 1;
constexpr Vec3 kRaisedEgg{0, 7.5f, -7.5f};        // where the covered egg is sprayed
constexpr float kRaiseSeconds = 0.65f;

// The uncovering.
constexpr float kPartSeconds = 0.55f;
constexpr float kPartDistance = 2;                // each half along its parent's up, local units
constexpr float kBeforeFlyOffSeconds = 0.4f;
constexpr float kSinkSeconds = 0.4f;
constexpr float kSinkDepth = 2.5f;
constexpr float kFlyOffSeconds = 1.55f;
constexpr float kFlyOffDistance = 10;             // world units to either side

void LogHolder(const MoldCoverHolder& holder, const std::string& what) {
  Debug::Log("MoldCoverHolder '" + holder.name() + "': " + what);
}

}  // namespace

void MoldCoverHolder::GotoEgg(Egg& egg) { StartCoroutine(StartGotoEggAnim(egg)); }

void MoldCoverHolder::LeaveEgg(Egg& egg) { StartCoroutine(LeaveEggAnim(egg)); }

Sequence MoldCoverHolder::StartGotoEggAnim(Ref<Egg> egg) {
  if (!egg) {
    LogHolder(*this, "there is no egg to cover");
    co_return;
  }
  if (!upperPart) LogHolder(*this, "upperPart is not set, so only the lower half closes");
  if (!bottomPart) LogHolder(*this, "bottomPart is not set, so only the upper half closes");

  // 1. The upper half tips open.
  if (GameObject* upper = upperPart.get()) {
    DOLocalRotate(upper->transform(), kFlipEuler, kFlipSeconds);
    DOLocalMove(upper->transform(), kFlipLocalPosition, kFlipSeconds);
  }
  co_await Wait(kFlipSeconds);

  // 2. It closes again while it jumps onto the top of the egg.
  if (!egg) co_return;
  if (GameObject* upper = upperPart.get()) {
    DOLocalRotate(upper->transform(), Vec3{0, 0, 0}, kFlipSeconds);
    if (GameObject* target = egg->upperHolderSpray.get()) {
      DOJump(upper->transform(), target->transform().position() + kUp * kUpperAboveHolder, kUpperJumpPower, 1,
             kUpperJumpSeconds);
    } else {
      LogHolder(*this, "the egg has no upperHolderSpray, so the upper half stays where it is");
    }
  }
  co_await Wait(kBeforeLowerSeconds);

  // 3. The lower half swings in underneath.
  if (!egg) co_return;
  if (GameObject* bottom = bottomPart.get()) {
    if (GameObject* target = egg->bottomHolderSpray.get()) {
      const Vec3 end = target->transform().position();
      const Vec3 swing = (end + bottom->transform().position()) * 0.5f + kLowerPathSwing;
      DOPath(bottom->transform(), {swing, end}, kLowerPathSeconds);
    } else {
      LogHolder(*this, "the egg has no bottomHolderSpray, so the lower half stays where it is");
    }
  }
  co_await Wait(kLowerPathSeconds);

  // 4. The group joins the egg, which rises to the spray place.
  if (!egg) co_return;
  transform().SetParent(&egg->transform(), true);
  DOMove(egg->transform(), kRaisedEgg, kRaiseSeconds);
}

Sequence MoldCoverHolder::LeaveEggAnim(Ref<Egg> egg) {
  if (!egg) {
    LogHolder(*this, "there is no egg to uncover");
    co_return;
  }

  // 1. The group leaves the egg and its halves part.
  transform().SetParent(egg->transform().parent(), true);
  if (GameObject* upper = upperPart.get()) {
    DOLocalMove(upper->transform(), upper->transform().localPosition() + kUp * kPartDistance, kPartSeconds);
  } else {
    LogHolder(*this, "upperPart is not set, so only the lower half flies off");
  }
  if (GameObject* bottom = bottomPart.get()) {
    DOLocalMove(bottom->transform(), bottom->transform().localPosition() - kUp * kPartDistance, kPartSeconds);
  } else {
    LogHolder(*this, "bottomPart is not set, so only the upper half flies off");
  }
  co_await Wait(kBeforeFlyOffSeconds);

  // 2. The egg sinks and the halves fly off to either side.
  if (Egg* e = egg.get()) DOMoveY(e->transform(), e->transform().position().y - kSinkDepth, kSinkSeconds);
  if (GameObject* upper = upperPart.get()) {
    DOMove(upper->transform(), upper->transform().position() + kRight * kFlyOffDistance, kFlyOffSeconds);
  }
  if (GameObject* bottom = bottomPart.get()) {
    DOMove(bottom->transform(), bottom->transform().position() - kRight * kFlyOffDistance, kFlyOffSeconds);
  }
  co_await Wait(kFlyOffSeconds);

  // 3. Gone.
  gameObject().SetActive(false);
}

}  // namespace egg
