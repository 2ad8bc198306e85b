// Sprites drawn in code from signed distance shapes (content/art/shapes.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/sprite.h"

namespace egg::content::art {

// An upright egg on a transparent square `size` pixels wide, its upper half in `top` and its
// lower half in `bottom`, with a soft outline and a highlight: the stand-in reference picture
// of a level until pictures are rendered from the target egg.
std::shared_ptr<Sprite> DrawTwoToneEgg(std::string name, Color top, Color bottom, int size = 128);

// A rounded rectangle `width` × `height` pixels of one colour with soft edges; corner radius
// in pixels (half the shorter side makes a pill).
std::shared_ptr<Sprite> DrawRoundedRect(std::string name, Color color, int width, int height, float radius);
// A filled disc of one colour on a transparent square `size` pixels wide.
std::shared_ptr<Sprite> DrawDisc(std::string name, Color color, int size = 64);
// A padlock (a locked level) and a magnifying glass (a picture that enlarges on a tap), in
// one colour on a transparent square.
std::shared_ptr<Sprite> DrawPadlock(std::string name, Color color, int size = 128);
std::shared_ptr<Sprite> DrawMagnifier(std::string name, Color color, int size = 128);

// --- The HUD's drawn sprites (white or grey where an Image's colour tints them) ----------

// A glossy pill button `width` × `height` pixels: white with a highlight on its upper half
// and a darker lip along its bottom, so that a tint reads as a raised candy button.
std::shared_ptr<Sprite> DrawCandyButton(std::string name, int width, int height);
// A white card with rounded corners (`radius` pixels) and a faint inner edge.
std::shared_ptr<Sprite> DrawPanel(std::string name, int width, int height, float radius);
// A gold coin seen face on, with a rim and an embossed star.
std::shared_ptr<Sprite> DrawCoin(std::string name, int size = 128);
// A stage marker: `stage` 0 waiting (a soft grey ring), 1 under way (a glowing yellow dot),
// 2 done (a green disc with a white tick).
std::shared_ptr<Sprite> DrawStageMarker(std::string name, int stage, int size = 96);
// A white gear on a disc of `color`: the settings button.
std::shared_ptr<Sprite> DrawGearButton(std::string name, Color color, int size = 128);
// A toggle's track in `color`, with an inner shadow along its top.
std::shared_ptr<Sprite> DrawToggleTrack(std::string name, Color color, int width = 128, int height = 64);
// A toggle's knob: a white (or `color`) ball with a soft shadow under it.
std::shared_ptr<Sprite> DrawToggleKnob(std::string name, Color color, int size = 64);
// The tutorial hand: a cartoon hand pointing up and to the left, white with a dark outline.
// Its fingertip is at (0.32, 0.86) of the picture, which the hint images place on the target.
std::shared_ptr<Sprite> DrawPointingHand(std::string name, int size = 160);
// An emoji face. Kinds: 0 smiling, 1 heart eyes, 2 star eyes, 3 sad, 4 dizzy.
std::shared_ptr<Sprite> DrawEmoji(std::string name, int kind, int size = 96);
// A soft round blob, white in the middle fading out: particles and contact shadows.
std::shared_ptr<Sprite> DrawSoftBlob(std::string name, int size = 64, float hardness = 0.5f);
// A sparkle: a four-pointed white star.
std::shared_ptr<Sprite> DrawSparkle(std::string name, int size = 64);
// Soft rays from the middle of a transparent square, white fading out towards the edge:
// `rays` light wedges, for an Image's colour to tint (a glow turning behind a prize).
std::shared_ptr<Sprite> DrawRays(std::string name, int rays, int size = 256);
// A flip-book of `frames` pictures `width` × `height` pixels: gold sparkles at fixed
// places across the strip, each growing and shrinking through the frames at its own phase,
// so that shown in turn they twinkle. Painted in their own colours (a flip-book's image is
// white).
std::vector<std::shared_ptr<Sprite>> DrawTwinkleFrames(std::string name, int frames, int width, int height);
// A soft round glow of `color`, strongest in the middle, on a transparent square.
std::shared_ptr<Sprite> DrawGlow(std::string name, Color color, int size = 64);
// A vertical gradient `width` × `height` pixels from `bottom` to `top` through `middle`.
std::shared_ptr<Sprite> DrawGradient(std::string name, Color top, Color middle, Color bottom, int width = 8,
                                     int height = 256);

}  // namespace egg::content::art
