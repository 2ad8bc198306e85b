// The page's canvas as the game's screen: its WebGL 2 context, its place on the page (the
// whole window in portrait, a centred 9:16 box in landscape) and its drawing buffer, sized
// from the CSS size × devicePixelRatio so the game draws one pixel per device pixel.
//
//   WebCanvas canvas;
//   if (!canvas.Open()) return;               // no WebGL 2: logged
//   if (canvas.Layout()) engine.SetScreenSize(canvas.width(), canvas.height());
#pragma once

#include <string>

#include "platform/math/vec.h"

namespace egg {

struct WebCanvasDesc {
  std::string selector = "#canvas";  // CSS selector of the page's canvas element
  // Width / height of a centred box the game keeps to in a landscape window; 0 fills the
  // window in either orientation (the game lays itself out for landscape).
  float portraitAspect = 0;
  bool antialias = true;               // multisampled drawing buffer, where the browser can
};

// The canvas's size on the page in CSS pixels for a window of the given inner size (CSS
// pixels): the whole window when it is portrait (taller than wide, or square), else a box of
// the window's height and `aspect` × that width, which the page centres.
struct CanvasBox {
  double width = 0;   // CSS pixels
  double height = 0;  // CSS pixels
};
CanvasBox PortraitCanvasBox(double windowWidth, double windowHeight, float aspect);

// Drawing-buffer pixels for `cssPixels` at `pixelRatio` device pixels per CSS pixel: rounded,
// at least 1. A ratio that is not a positive number counts as 1.
int DrawingBufferPixels(double cssPixels, double pixelRatio);

class WebCanvas {
 public:
  WebCanvas() = default;
  ~WebCanvas();
  WebCanvas(const WebCanvas&) = delete;
  WebCanvas& operator=(const WebCanvas&) = delete;

  // Lays the canvas out, creates its WebGL 2 context and makes it current. False, with a
  // log line, when the element is missing or the browser gives no WebGL 2 context.
  bool Open(const WebCanvasDesc& desc = {});
  bool isOpen() const { return context_ != 0; }

  // Lays the canvas out for the window as it is now (size, orientation, devicePixelRatio)
  // and sizes the drawing buffer to match. True when the drawing buffer changed size (the
  // first call after Open included). Cheap when nothing changed: call it every frame.
  bool Layout();

  // The drawing buffer, pixels: the engine's Screen size.
  int width() const { return width_; }
  int height() const { return height_; }
  // The canvas on the page, CSS pixels, and device pixels per CSS pixel.
  double cssWidth() const { return cssWidth_; }
  double cssHeight() const { return cssHeight_; }
  double pixelRatio() const { return pixelRatio_; }

  // A point of the page (CSS pixels from the top-left of the viewport, as in mouse and touch
  // events) in drawing-buffer pixels from the bottom-left corner: the engine's screen space.
  Vec2 ScreenFromClient(double clientX, double clientY) const;
  // The reverse: where on the page (CSS pixels from the viewport's top-left) a screen pixel is.
  Vec2 ClientFromScreen(Vec2 screen) const;

  const std::string& selector() const { return desc_.selector; }

 private:
  WebCanvasDesc desc_;
  int context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE; 0 until Open succeeds
  int width_ = 0;
  int height_ = 0;
  double cssWidth_ = 0;
  double cssHeight_ = 0;
  double pixelRatio_ = 1;
  double left_ = 0;  // the canvas's top-left corner on the page, CSS pixels
  double top_ = 0;
  double windowWidth_ = -1;  // the window the layout was made for, CSS pixels
  double windowHeight_ = -1;
};

}  // namespace egg
