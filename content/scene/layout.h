// Where things stand in the game scene, in world units. The camera looks along −z from above
// and behind the play area (so world +x is the screen's left); the colouring happens low and
// near, the spray higher and farther, the decoration after the camera has tilted up. The
// play steps move the egg and the groups to fixed world points (x −7, 0, 17, −15 for the
// stand, the mold set and the pots; (0, 4, −10) and (0, 7.5, −7.5) for the egg; x −1.25 and 0
// for the cover group and the gun), and these places are chosen around them.
#pragma once

#include "platform/math/vec.h"

namespace egg::content::layout {

// Camera: the view of the three play steps, portrait, vertical field of view in degrees.
inline constexpr Vec3 kCameraPosition{0, 8, 6};
inline constexpr Vec3 kCameraEuler{24, 180, 0};
inline constexpr float kCameraFieldOfView = 55;
// The narrowest view across, degrees: on a screen narrower than about 3:4 the camera sees
// more above and below instead of losing the outer pots (see Camera::minHorizontalFieldOfView).
inline constexpr float kCameraMinHorizontalFieldOfView = 41;
// The spray step's view: the camera tilts up as the step opens, so that both the egg waiting
// for its cover (0, 4, −10) and the covered egg at the spray place (0, 7.5, −7.5) stand near
// the middle of the screen, between the top bar and the lower buttons, where the hint hand
// sweeps. The step's own end turns it on to (8, 180, 0) for the decoration.
inline constexpr Vec3 kSprayCameraEuler{4, 180, 0};
inline constexpr float kSprayCameraTurnSeconds = 0.8f;
// From the spray step on the pots have gone, and a narrow phone may show the egg larger.
inline constexpr float kSprayMinHorizontalFieldOfView = 30;
// And a landscape screen shows no more across than this from the spray step on, so that the
// gun (x 10) and the mold set (x 17) where the play steps park them stay beyond its edges.
inline constexpr float kSprayMaxHorizontalFieldOfView = 80;
// Once the covers have closed and the egg rises to the spray place, a landscape view closes
// in on it to this: the cover halves' flight off the egg at the end of the step (10 to either
// side, 13.5 in front of the camera) then leaves the view, and the egg is shown large, its
// stand running off the bottom edge. It takes as long as the egg's rise.
inline constexpr float kSprayCoveredMaxHorizontalFieldOfView = 60;
inline constexpr float kSprayCoveredZoomSeconds = 0.65f;

// Colouring: the egg on its stand, the pots in a row in front of it.
inline constexpr Vec3 kEggSpawn{0, 3.2f, -5};      // the egg's root at level start
inline constexpr Vec3 kStand{0, 2.0f, -5};         // the stand's top under the egg
inline constexpr Vec3 kWaitPos{0, 3.6f, -5};       // where the egg waits between dips
inline constexpr Vec3 kPotRow{0, 1.8f, -2.5f};     // the pots' holder; the pot rims are at its height
inline constexpr float kPotSpacing = 1.6f;         // between pot centres
inline constexpr int kPotCount = 4;
// The mold set arrives from x 19 to x 0 at this height and depth (molds 1.5 to either side);
// it waits beyond the edge of even a 21:9 landscape view (at x 16 its rim showed at 844 × 390).
inline constexpr Vec3 kMoldSetStart{19, 3.6f, -5};

// Spray: the cover group waits off to the side at the egg's height after colouring, and the
// gun beyond the other side, both out of even a landscape view (the framing test checks it).
inline constexpr Vec3 kCoverGroupStart{-24, 4, -10};
inline constexpr Vec3 kGunStart{14, 7, -4};        // off screen; slides to x 0 when the covers close

// Decoration: the top decoration starts at one end of its sweep above the egg.
inline constexpr Vec3 kDecorationStart{1.5f, 7, -7.5f};

}  // namespace egg::content::layout
