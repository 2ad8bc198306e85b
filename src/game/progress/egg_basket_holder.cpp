// EggBasketHolder: the two filler eggs. A missing place or template logs one line and that
// place stays empty; the basket still works for the player's egg.
#include "game/progress/egg_basket_holder.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/engine.h"

namespace egg {

namespace {

constexpr size_t kFillerPlaces = 2;  // places 0 and 1

void LogBasket(const std::string& what) { Debug::Log("EggBasketHolder: " + what); }

}  // namespace

void EggBasketHolder::Start() {
  if (eggsPrefabs.empty()) {
    LogBasket("eggsPrefabs is empty, so the basket has no filler eggs");
    return;
  }
  for (size_t place = 0; place < kFillerPlaces; ++place) {
    Transform* at = place < eggsPosition.size() ? eggsPosition[place].get() : nullptr;
    if (at == nullptr) {
      LogBasket("egg place " + std::to_string(place) + " is missing, so it stays empty");
      continue;
    }
    const int i = Random::Range(0, static_cast<int>(eggsPrefabs.size()));
    GameObject* prefab = eggsPrefabs[static_cast<size_t>(i)].get();
    if (prefab == nullptr) {
      LogBasket("filler egg template " + std::to_string(i) + " is missing, so place " + std::to_string(place) +
                " stays empty");
      continue;
    }
    Instantiate(*prefab, at);
  }
}

}  // namespace egg
