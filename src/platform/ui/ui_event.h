// UiEvent<Args...>: the list of listeners behind a button's onClick or a slider's
// onValueChanged (see platform/scene/event.h).
#pragma once

#include "platform/scene/event.h"

namespace egg {

template <class... Args>
using UiEvent = Event<Args...>;

}  // namespace egg
