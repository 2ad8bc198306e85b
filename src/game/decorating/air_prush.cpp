// AirPrush: switching the spray on and off, and the paint ray that counts the time on the
// cover molds and paints them. Only surfaces tagged "mold" count; a mold without a canvas
// still counts, it just takes no paint.
#include "game/decorating/air_prush.h"

#include <string>

#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "game/hud/ui_manager.h"

namespace egg {

namespace {

void LogGun(const AirPrush& gun, const std::string& what) { Debug::Log("AirPrush '" + gun.name() + "': " + what); }

}  // namespace

void AirPrush::Update() {
  if (!startPainting) return;
  GameObject* nozzle = castPoint.get();
  if (nozzle == nullptr) {
    if (!warnedNoCastPoint_) LogGun(*this, "castPoint is not set, so the gun paints nothing");
    warnedNoCastPoint_ = true;
    return;
  }

  // The nozzle's backward axis taken into the gun's own frame and used as a world direction:
  // the gun's turn cancels out, so the ray keeps the one world direction set by how the
  // nozzle sits on the gun (its backward axis as seen from the gun) while the gun yaws.
  const Vec3 origin = nozzle->transform().position();
  const Vec3 direction = transform().InverseTransformDirection(-nozzle->transform().forward());
  if (!Physics::Raycast(Ray(origin, direction), hit, Physics::kInfinity, kDefaultRaycastLayers)) return;
  GameObject& target = hit.collider->gameObject();
  if (!target.CompareTag("mold")) return;

  paintSeconds_ += Time::deltaTime();
  currentPainttime = static_cast<float>(paintSeconds_);
  if (TimeReached(paintSeconds_, paintTime)) {
    if (UIManager* hud = UIManager::instance.get()) {
      hud->ActivateNextButton();
    } else if (!warnedNoHud_) {
      LogGun(*this, "there is no UIManager, so the Next button cannot be shown");
      warnedNoHud_ = true;
    }
  }

  paintCanvas = target.GetComponent<PaintCanvas>();
  if (PaintCanvas* canvas = paintCanvas.get()) canvas->PaintAtNearestSurface(brush, hit.point);
}

void AirPrush::StartSpray() {
  startPainting = true;
  if (ParticleSystem* particles = paintParticles.get()) {
    particles->Play();
  } else {
    LogGun(*this, "paintParticles is not set, so no spray is seen");
  }
  // The engine's audio source has no pause, so the sound starts again from its beginning
  // where it would resume; a looping hiss sounds the same either way.
  if (AudioSource* sound = paintSound.get()) {
    sound->Play();
  } else {
    LogGun(*this, "paintSound is not set, so the spray is silent");
  }
}

void AirPrush::StopSpray() {
  startPainting = false;
  if (ParticleSystem* particles = paintParticles.get()) particles->Stop();
  if (AudioSource* sound = paintSound.get()) sound->Stop();
}

void AirPrush::ChangebrushColor(Color value) { brush.color = value; }

void AirPrush::ChangeSprayColor(Color value) {
  if (ParticleSystem* particles = paintParticles.get()) {
    particles->main.startColor = value;
  } else {
    LogGun(*this, "paintParticles is not set, so the spray colour has nowhere to go");
  }
}

}  // namespace egg
