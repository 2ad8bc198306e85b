// CharcterHolder: the random customer, its entrance and its hand.
#include "game/progress/charcter_holder.h"

#include <string>

#include "game/progress/charcter_model.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/engine.h"

namespace egg {

namespace {

void LogHolder(const char* what) { Debug::Log(std::string("CharcterHolder: ") + what); }

}  // namespace

// Each early return leaves charcterModel and charcterAnimator unset, the state GetHandTransform
// and MoveCharcter test for, so a failed start costs log lines later but no crash there.
void CharcterHolder::Start() {
  if (charcterPrefabs.empty()) {
    LogHolder("charcterPrefabs is empty, so no customer waits behind the door");
    return;
  }
  // The draw is used directly as an index, so the list must be known non-empty by here; with three
  // templates the valid results are 0, 1 and 2.
  const int i = Random::Range(0, static_cast<int>(charcterPrefabs.size()));
  GameObject* prefab = charcterPrefabs[static_cast<size_t>(i)].get();
  if (prefab == nullptr) {
    LogHolder("the drawn customer template is missing, so no customer waits behind the door");
    return;
  }
  GameObject& charcter = Instantiate(*prefab, &transform());
  charcterModel = charcter.GetComponent<CharcterModel>();
  charcterAnimator = charcter.GetComponent<Animator>();
  // The two parts are checked separately and the customer stays either way: one without an
  // Animator can still offer its hand, and one without a CharcterModel can still make its
  // entrance.
  if (!charcterModel) LogHolder("the customer has no CharcterModel, so it has no hand to take the egg");
  if (!charcterAnimator) LogHolder("the customer has no Animator, so it cannot come to the door");
}

// A missing model and an unset handHolder end in the same log line and nullptr, so callers must
// test the result.
Transform* CharcterHolder::GetHandTransform() const {
  CharcterModel* model = charcterModel.get();
  Transform* hand = model != nullptr ? model->handHolder.get() : nullptr;
  if (hand == nullptr) LogHolder("there is no customer's hand to give the egg to");
  return hand;
}

void CharcterHolder::MoveCharcter() {
  if (Animator* animator = charcterAnimator.get()) {
    animator->SetTrigger("start");
  } else {
    LogHolder("there is no customer's Animator, so the customer stays behind the door");
  }
}

}  // namespace egg
