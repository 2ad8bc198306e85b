// The finger in the browser: the first touch on the canvas (touchstart / move / end / cancel)
// or, on a computer, the left mouse button, in drawing-buffer pixels from the bottom-left
// corner (the engine's Screen space).
//
//   desc.input = std::make_shared<WebInputBackend>(canvas);   // listens from now on; EngineDesc
//
// Touch handlers take the event (preventDefault), so the browser neither scrolls, zooms nor
// sends the mouse events it would emulate after a tap, which would press twice.
#pragma once

#include <vector>

#include "platform/input/input.h"
#include "platform/input/pointer_queue.h"

namespace egg {

class WebCanvas;

class WebInputBackend final : public InputBackend {
 public:
  // Listens to `canvas`'s touches and mouse (which must outlive this backend) until destroyed.
  explicit WebInputBackend(const WebCanvas& canvas);
  ~WebInputBackend() override;
  WebInputBackend(const WebInputBackend&) = delete;
  WebInputBackend& operator=(const WebInputBackend&) = delete;

  // What the event handlers report, positions already in screen pixels. A press while down
  // or a release while up (an event the page missed) only moves the pointer.
  void OnPress(Vec2 position);
  void OnMove(Vec2 position);
  void OnRelease(Vec2 position);
  // The page went to the background or lost focus: a held finger may never report its end,
  // so it is lifted where it is.
  void LiftFinger();

  // The samples since the last poll, as PointerSampleQueue gathers them.
  void Poll(std::vector<PointerSample>& out) override;

  bool isDown() const { return samples_.isDown(); }
  // The touch being followed as the finger (-1: none; the mouse is not a touch).
  long fingerTouch() const { return finger_; }
  void SetFingerTouch(long identifier) { finger_ = identifier; }
  const WebCanvas& canvas() const { return canvas_; }

 private:
  const WebCanvas& canvas_;
  PointerSampleQueue samples_;
  long finger_ = -1;
};

}  // namespace egg
