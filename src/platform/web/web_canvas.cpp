// The canvas's layout and WebGL 2 context. The layout is done here rather than in the page's
// style sheet so the drawing buffer, the CSS box and the touch mapping always agree.
#include "platform/web/web_canvas.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cmath>

#include "platform/core/json.h"
#include "platform/core/log.h"

namespace egg {
namespace {

// The window's inner size (CSS pixels) and devicePixelRatio into out[0..2].
EM_JS(void, egg_web_window_metrics, (double* out), {
  HEAPF64[out >> 3] = window.innerWidth;
  HEAPF64[(out >> 3) + 1] = window.innerHeight;
  HEAPF64[(out >> 3) + 2] = window.devicePixelRatio || 1;
});

// Gives the canvas its CSS size and reads back where the page placed it: left, top, width,
// height in CSS pixels into out[0..3]. False when there is no such element.
EM_JS(int, egg_web_place_canvas, (const char* selector, double width, double height, double* out), {
  var canvas = document.querySelector(UTF8ToString(selector));
  if (!canvas) return 0;
  canvas.style.width = width + 'px';
  canvas.style.height = height + 'px';
  var rect = canvas.getBoundingClientRect();
  HEAPF64[out >> 3] = rect.left;
  HEAPF64[(out >> 3) + 1] = rect.top;
  HEAPF64[(out >> 3) + 2] = rect.width;
  HEAPF64[(out >> 3) + 3] = rect.height;
  return 1;
});

}  // namespace

CanvasBox PortraitCanvasBox(double windowWidth, double windowHeight, float aspect) {
  if (!(windowWidth > 0) || !(windowHeight > 0)) return {1, 1};
  if (windowHeight >= windowWidth || !(aspect > 0)) return {windowWidth, windowHeight};
  const double width = std::min(windowWidth, windowHeight * static_cast<double>(aspect));
  return {width, windowHeight};
}

int DrawingBufferPixels(double cssPixels, double pixelRatio) {
  if (!(pixelRatio > 0) || !std::isfinite(pixelRatio)) pixelRatio = 1;
  const double pixels = std::round(cssPixels * pixelRatio);
  if (!(pixels >= 1)) return 1;
  return pixels > 16384 ? 16384 : static_cast<int>(pixels);
}

WebCanvas::~WebCanvas() {
  if (context_ != 0) emscripten_webgl_destroy_context(context_);
}

bool WebCanvas::Open(const WebCanvasDesc& desc) {
  desc_ = desc;
  windowWidth_ = windowHeight_ = -1;
  if (!Layout() && width_ == 0) {
    Debug::LogWarning("web: no canvas element matches \"" + desc_.selector + "\"; the game cannot draw");
    return false;
  }
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;  // the page behind never shows through the game
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = desc_.antialias ? EM_TRUE : EM_FALSE;
  // The screenshot reads the frame back within the frame that drew it, so the buffer need
  // not be kept after it is shown.
  attributes.preserveDrawingBuffer = EM_FALSE;
  attributes.premultipliedAlpha = EM_TRUE;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  attributes.failIfMajorPerformanceCaveat = EM_FALSE;
  // index.html asks for the context with these same attributes while the module loads (the
  // first request's attributes are the ones the canvas keeps): keep the two alike.
  // The renderer keeps to WebGL 2's core; turning every extension on costs start-up time.
  attributes.enableExtensionsByDefault = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(desc_.selector.c_str(), &attributes);
  if (context <= 0) {
    Debug::LogWarning("web: the browser gives no WebGL 2 context on \"" + desc_.selector +
                      "\" (error " + std::to_string(context) + "); the game cannot draw");
    return false;
  }
  if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
    emscripten_webgl_destroy_context(context);
    Debug::LogWarning("web: the WebGL 2 context of \"" + desc_.selector + "\" cannot be made current");
    return false;
  }
  context_ = static_cast<int>(context);
  return true;
}

bool WebCanvas::Layout() {
  double metrics[3] = {0, 0, 1};
  egg_web_window_metrics(metrics);
  if (metrics[0] == windowWidth_ && metrics[1] == windowHeight_ && metrics[2] == pixelRatio_) return false;

  const CanvasBox box = PortraitCanvasBox(metrics[0], metrics[1], desc_.portraitAspect);
  double placed[4] = {0, 0, 0, 0};
  if (!egg_web_place_canvas(desc_.selector.c_str(), box.width, box.height, placed)) return false;
  windowWidth_ = metrics[0];
  windowHeight_ = metrics[1];
  pixelRatio_ = metrics[2] > 0 && std::isfinite(metrics[2]) ? metrics[2] : 1;
  left_ = placed[0];
  top_ = placed[1];
  cssWidth_ = placed[2] > 0 ? placed[2] : box.width;
  cssHeight_ = placed[3] > 0 ? placed[3] : box.height;

  const int width = DrawingBufferPixels(cssWidth_, pixelRatio_);
  const int height = DrawingBufferPixels(cssHeight_, pixelRatio_);
  if (width == width_ && height == height_) return false;
  width_ = width;
  height_ = height;
  // Setting the size, even to the same one, makes the browser allocate the buffer again.
  int currentWidth = 0;
  int currentHeight = 0;
  emscripten_get_canvas_element_size(desc_.selector.c_str(), &currentWidth, &currentHeight);
  if (currentWidth != width_ || currentHeight != height_) {
    emscripten_set_canvas_element_size(desc_.selector.c_str(), width_, height_);
  }
  Debug::Log("web: canvas " + JsonNumber(cssWidth_) + "x" + JsonNumber(cssHeight_) + " CSS pixels at ratio " +
             JsonNumber(pixelRatio_) + ", drawing buffer " + std::to_string(width_) + "x" + std::to_string(height_));
  return true;
}

Vec2 WebCanvas::ScreenFromClient(double clientX, double clientY) const {
  const double sx = cssWidth_ > 0 ? width_ / cssWidth_ : 1;
  const double sy = cssHeight_ > 0 ? height_ / cssHeight_ : 1;
  return {static_cast<float>((clientX - left_) * sx), static_cast<float>(height_ - (clientY - top_) * sy)};
}

Vec2 WebCanvas::ClientFromScreen(Vec2 screen) const {
  const double sx = width_ > 0 ? cssWidth_ / width_ : 1;
  const double sy = height_ > 0 ? cssHeight_ / height_ : 1;
  return {static_cast<float>(left_ + screen.x * sx), static_cast<float>(top_ + (height_ - screen.y) * sy)};
}

}  // namespace egg
