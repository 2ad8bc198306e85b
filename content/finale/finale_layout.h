// Where the finale's objects stand, in world units. The camera looks along −z, so world +x is
// the screen's left. The finale's constants put the basket at z −17.5 and 3 below the door,
// and move the camera along x only (to the basket, then to the door's frame): so the counter
// with the basket stands just off the play view on the screen's right, and the customer's
// house further right, where nothing the play steps park (pots at x −15 near the camera,
// the spray gun at x 10, the mold set at x 17) comes into view.
#pragma once

#include "platform/math/vec.h"

namespace egg::content::finale::layout {

// The basket's origin (the middle of its bottom) on top of the counter.
inline constexpr Vec3 kBasketStart{-6, 2.6f, -7.5f};
// While the level is played the counter and the basket wait this far beyond their places
// (towards the screen's right), out of even a landscape view of the garden, and slide in as
// the finale opens (FinaleStall), done before the egg hops into the basket.
inline constexpr float kStallOffstageShift = -20;
inline constexpr float kStallSlideSeconds = 1.0f;
// Egg places in the basket, basket-local: 0 and 1 at the back, 2 (the player's) in front.
inline constexpr Vec3 kEggPlaces[3] = {{0.55f, 0.78f, -0.35f}, {-0.55f, 0.78f, -0.35f}, {0, 0.74f, 0.45f}};
// The filler eggs lean a little outwards; the player's place stands upright.
inline constexpr Vec3 kEggPlaceTilts[3] = {{-8, 0, -10}, {-8, 0, 10}, {0, 0, 0}};
// Every place's local scale: the 2-unit eggs become 1.2 units tall in the basket and stay so
// in the customer's hand.
inline constexpr float kEggPlaceScale = 0.6f;

// The door's frame (the door's parent) stands at the middle of the doorway's foot; the basket
// lands at its x, 1 unit in front of it (z −17.5).
inline constexpr Vec3 kDoorFrame{-24, 0, -18.5f};
// The door turns about its hinge on the frame's +x side, 3 above the floor, so that "3 below
// the door" is the doorstep; the door opens into the house as its local y goes to −125.
inline constexpr Vec3 kDoorHinge{1.8f, 3, 0};  // frame-local
inline constexpr float kDoorWidth = 3.6f;
inline constexpr float kDoorHeight = 7.4f;

// The customer waits inside the house, frame-local, and walks this far towards the door.
inline constexpr Vec3 kCustomerSpot{0, 0, -4};
inline constexpr float kCustomerWalk = 3.3f;

// The sparkle burst around the decorated egg (where the decoration step leaves it).
inline constexpr Vec3 kEndBurst{0, 6.2f, -7.5f};
// The shower, camera-local: above the middle of the view, falling through it.
inline constexpr Vec3 kShower{0, 11, 16};

}  // namespace egg::content::finale::layout
