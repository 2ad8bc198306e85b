// RectTransform is data only: the UI layout reads it, nothing runs per frame.
#include "platform/ui/rect_transform.h"

namespace egg {

RectTransform::RectTransform() { SetReceivesCallbacks(false); }

}  // namespace egg
