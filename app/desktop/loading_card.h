// The window's loading card, shown at once while the game starts: the page's own loading
// screen (the pink card, the two-tone egg, "Egg Boutique", a bar that fills as the start-up
// goes on, "Loading…"), painted on the CPU and drawn as one picture over the window. It costs
// a software rasteriser one small program and one look (the renderer's stretch of a
// smaller picture, which the game may need later anyway), where the game's first frame needs
// about ten looks of 30–130 ms each with an empty shader cache.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_program.h"

namespace egg {

// The card's pixels, width × height RGBA rows from the top, with the bar filled to
// `progress` (0..1). No GL: the tests look at it too.
std::vector<uint8_t> PaintLoadingCard(int width, int height, float progress);

class LoadingCard {
 public:
  LoadingCard() = default;
  ~LoadingCard();  // context current
  LoadingCard(const LoadingCard&) = delete;
  LoadingCard& operator=(const LoadingCard&) = delete;

  // Draws the card over the whole default framebuffer of width × height pixels (context
  // current; the caller swaps). The first call paints and uploads it; later ones with the
  // same size repaint the bar alone. False, with a log line, when its program does not
  // build; nothing is drawn then. Leaves no program, texture or vertex array bound.
  bool Draw(int width, int height, float progress);
  void Release();

 private:
  GlProgram program_;
  bool programTried_ = false;
  GLuint texture_ = 0;
  GLuint array_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> card_;  // PaintLoadingCard's pixels, rows from the top
};

}  // namespace egg
