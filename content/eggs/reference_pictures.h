// The reference picture of each level, rendered from its finished target egg: the level's
// egg in its target colours, the spray colour where its cover lets paint through, and its
// top decoration, on a transparent background with a white sticker outline. The window and
// web builds call RenderReferencePictures once the renderer works; headless runs keep the
// drawn two-tone stand-ins (art::DrawTwoToneEgg) that the catalogue loading made.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "game/progress/egg_variation_data.h"
#include "platform/camera/camera.h"
#include "platform/render/texture.h"
#include "platform/scene/game_object.h"

namespace egg::content {

// Draws `camera`'s view alone into `target` (rows bottom to top, alpha 0 where nothing was
// drawn): GlRenderer::RenderCameraToTexture in the apps. False when it cannot.
using RenderCameraToTexture = std::function<bool(Camera& camera, Texture2D& target)>;

// For a RenderCameraToTexture that only starts the read-back (GlRenderer::
// StartCameraToTexture, the web's: a read that waits would hold its frame until the GPU is
// through): hands the pixels into `target` once they are there (GlRenderer::
// FinishCameraToTexture), `waiting` until then.
enum class PictureRead { done, failed, waiting };
using FinishCameraToTexture = std::function<PictureRead(Texture2D& target)>;

// For the page: draws `camera`'s view straight into `target`'s GPU copy, `supersample` times
// its size, filtered down and outlined `outlinePixels` wide in white the way the CPU path
// does it (GlRenderer::RenderCameraToGpuTexture), so that nothing is read back. The target's
// own pixels keep the drawn stand-in. False when it cannot.
using DrawCameraOnGpu =
    std::function<bool(Camera& camera, const std::shared_ptr<Texture2D>& target, int supersample, int outlinePixels)>;

// Wall time the apps give the pictures' steps after each frame: a step that starts within it
// may run past it, and a frame holds one step at least.
inline constexpr double kWarmUpSecondsPerFrame = 0.006;

// Layer of the picture's objects; only the picture camera draws it.
inline constexpr int kReferencePictureLayer = 31;

// Renders the picture of every level of the game scene's catalogue into the texture of that
// level's itemSprite (the HUD's own texture: a picture on screen changes in place). Needs a
// current Engine; call it after RegisterScenes and before or between levels, never inside a
// frame. Returns how many pictures were rendered; a level that cannot be drawn keeps its
// stand-in and is named in a warning.
int RenderReferencePictures(const RenderCameraToTexture& render);
int RenderReferencePictures(std::vector<EggVariationData>& levels, const RenderCameraToTexture& render);

// The same pictures one at a time, so that no frame waits for all of them: each RenderNext
// renders one, the level being played first (GameManager's current level: its picture is
// the one the HUD shows), then the others in catalogue order. A level keeps its stand-in
// until its turn comes; the textures change in place, so the HUD needs no telling. Call it
// between frames, as RenderReferencePictures. The levels must outlive the queue.
class ReferencePictureQueue {
 public:
  ReferencePictureQueue();  // the game scene's catalogue
  explicit ReferencePictureQueue(std::vector<EggVariationData>& levels);
  // With `finish` given, a picture's draw only starts its read-back, and a later step (in a
  // later frame: RunFor stops at a picture still waiting) asks `finish` for its pixels.
  void SetFinish(FinishCameraToTexture finish) { finish_ = std::move(finish); }
  // With `draw` given, each picture is drawn and filtered on the GPU in one step and never
  // read back (RenderNext, Step and RunFor then need no RenderCameraToTexture).
  void SetGpuDraw(DrawCameraOnGpu draw) { gpuDraw_ = std::move(draw); }
  ~ReferencePictureQueue();  // a picture still under way is dropped
  ReferencePictureQueue(const ReferencePictureQueue&) = delete;
  ReferencePictureQueue& operator=(const ReferencePictureQueue&) = delete;

  // Renders the next picture whole (or tries to: a level that cannot be drawn keeps its
  // stand-in and is not tried again); finishes the one under way first, if any. False when
  // none was left, or without a renderer. With SetFinish, it stops at a read-back still on
  // its way, which a later call goes on with.
  bool RenderNext(const RenderCameraToTexture& render);
  // One step of a picture: its egg's pattern stencil, the egg and its camera, the draw, the
  // filtering down (each a few milliseconds). False when no picture was left, or without a
  // renderer. A scene load between steps only makes the egg be built again.
  bool Step(const RenderCameraToTexture& render);
  // Steps until `budgetSeconds` of wall time have gone, at least one, and the draw only as the
  // first: the warm-up the apps run after each frame, which keeps every frame short. Returns
  // the steps taken.
  int RunFor(double budgetSeconds, const RenderCameraToTexture& render);
  // Whether every level has had its turn.
  bool done() const;
  // Pictures rendered so far.
  int rendered() const { return rendered_; }

 private:
  struct Work;
  int NextLevel() const;  // -1 when every level has had its turn

  std::vector<EggVariationData>* levels_;
  std::vector<bool> tried_;
  int rendered_ = 0;
  std::unique_ptr<Work> work_;  // the picture under way
  FinishCameraToTexture finish_;
  DrawCameraOnGpu gpuDraw_;
};

// The finished target egg of `level` as a live object at `position` (world units), every
// part on `layer`: the slots in the target colours (extra parts such as eyes and visor in the
// colour of the last dip a player makes), the spray pattern of the level's cover, the top
// decoration on it, turned as the decoration step leaves it. Null with a warning when the
// level has no egg template. The caller destroys it (Engine::DestroyImmediate).
GameObject* BuildTargetEgg(const EggVariationData& level, Vec3 position, int layer);

}  // namespace egg::content
