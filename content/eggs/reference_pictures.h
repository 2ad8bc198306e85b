// The reference picture of each level, rendered from its finished target egg: the level's
// egg in its target colours, the spray colour where its cover lets paint through, and its
// top decoration, on a transparent background with a white sticker outline. The window and
// web builds call RenderReferencePictures once the renderer works; headless runs keep the
// drawn two-tone stand-ins (art::DrawTwoToneEgg) that the catalogue loading made.
#pragma once

#include <functional>
#include <vector>

#include "game/egg_variation_data.h"
#include "platform/physics/camera.h"
#include "platform/render/texture.h"
#include "platform/scene/game_object.h"

namespace egg::content {

// Draws `camera`'s view alone into `target` (rows bottom to top, alpha 0 where nothing was
// drawn): GlRenderer::RenderCameraToTexture in the apps. False when it cannot.
using RenderCameraToTexture = std::function<bool(Camera& camera, Texture2D& target)>;

// Layer of the picture's objects; only the picture camera draws it.
inline constexpr int kReferencePictureLayer = 31;

// Renders the picture of every level of the game scene's catalogue into the texture of that
// level's itemSprite (the HUD shows it from the next level load on). Needs a current Engine;
// call it after RegisterScenes and before or between levels, never inside a frame. Returns
// how many pictures were rendered; a level that cannot be drawn keeps its stand-in and is
// named in a warning.
int RenderReferencePictures(const RenderCameraToTexture& render);
int RenderReferencePictures(std::vector<EggVariationData>& levels, const RenderCameraToTexture& render);

// The finished target egg of `level` as a live object at `position` (world units), every
// part on `layer`: the slots in the target colours (extra parts such as eyes and visor in the
// colour of the last dip a player makes), the spray pattern of the level's cover, the top
// decoration on it, turned as the decoration step leaves it. Null with a warning when the
// level has no egg template. The caller destroys it (Engine::DestroyImmediate).
GameObject* BuildTargetEgg(const EggVariationData& level, Vec3 position, int layer);

}  // namespace egg::content
