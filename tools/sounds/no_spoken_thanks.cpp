// The thank-yous of a build made without espeak-ng: none are spoken, so the customer sings
// the synthesised chime (see tools/sounds/sounds.cmake).
#include "content/audio/spoken_thanks.h"

namespace egg::content {

std::vector<SpokenRecording> SpokenThanks() { return {}; }

}  // namespace egg::content
