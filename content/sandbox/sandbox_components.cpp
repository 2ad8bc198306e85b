// Behaviour of the sandbox's components.
#include "content/sandbox/sandbox_components.h"

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/camera/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace egg::content::sandbox {

// Two components act once per frame and a third runs as a coroutine. A press over the UI never
// reaches the raycast, so a button does not also log a tap. Enabling the timeline starts its
// sequence, which shares no state with the others.
void TapReporter::Update() {
  if (!Input::GetMouseButtonDown(0) || Input::IsPointerOverUI()) return;
  Camera* camera = Camera::main();
  if (camera == nullptr) {
    Debug::LogWarning("TapReporter: no camera tagged MainCamera; the tap is ignored");
    return;
  }
  const Ray ray = camera->ScreenPointToRay(Input::mousePosition());
  RaycastHit hit;
  if (Physics::Raycast(ray, hit, maxDistance, layerMask)) {
    Debug::Log("tapped " + hit.collider->gameObject().name);
  } else {
    Debug::Log("tapped nothing");
  }
}

void Spinner::Update() { transform().Rotate({0, degreesPerSecond * Time::deltaTime(), 0}, Space::world); }

void GiftTimeline::OnEnable() { StartCoroutine(Reveal()); }

Sequence GiftTimeline::Reveal() {
  co_await Wait(1);
  Debug::Log("sandbox: one second passed");
  // The first second has already passed, so a revealDelay of 2 leaves 1 second to wait here.
  co_await Wait(revealDelay - 1);
  if (gift) {
    gift->SetActive(true);
    Debug::Log("sandbox: the gift appeared");
  } else {
    Debug::LogWarning("GiftTimeline: no gift to show");
  }
}

}  // namespace egg::content::sandbox
