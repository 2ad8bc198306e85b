// RefrenceImage: the picture and its normal size; the animated parts come later.
#include "ui/refrence_image.h"

#include <utility>

#include "platform/core/log.h"
#include "platform/math/vec.h"
#include "platform/scene/transform.h"

namespace egg {

void RefrenceImage::SetImageValue(std::shared_ptr<Sprite> value) {
  Image* image = refImage.get();
  if (image == nullptr) {
    Debug::Log("RefrenceImage: refImage is not set, so the level's picture is not shown");
    return;
  }
  image->sprite = std::move(value);
}

void RefrenceImage::SetStartScale() { transform().SetLocalScale(Vec3::One()); }

}  // namespace egg
