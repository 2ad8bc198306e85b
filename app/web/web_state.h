// The game as the browser test sees it: level, coins, stage, HUD texts, the settings, and
// where on the page (CSS pixels from the viewport's top-left, ready for a tap) each thing a
// player taps is: the pots, the molds, the cover group, the egg, the Next button, the
// sweeping decoration, the buttons of the HUD, the settings and the win panel, and the ad's
// close button. Read-only: building it changes nothing in the game.
#pragma once

#include "platform/core/json.h"

namespace egg {

class WebCanvas;

// {"level", "coins", "stage", "variation", "target": {upper, lower}, "egg": {upper, lower,
// at}, "hud" (HudJson), "steps": {coloring, spray, decoration}, "pots": [{material, at}],
// "molds": {upper, bottom}, "next", "buttons": {name: at}, "settings": {sound, music,
// vibration}, "ad": {showing, close, views: [{format, visible, filled,
// drawn}]}}; every "at" is {"x", "y"} in CSS pixels or null when
// the thing is not on screen. Without a game scene: {"game": false}.
Json PlayStateJson(const WebCanvas& canvas);

}  // namespace egg
