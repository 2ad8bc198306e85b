// Fades and flashes: components that change the opacity or colour of one visual over a short
// time. A panel fade on a canvas group (CanvasGroubAlphaAnim), an image that blinks in and out
// once and hides itself (AnimateImageAlpha), a sprite that flashes and fades away
// (SpriteFlashDisappear), a damage or gold flash of an image (DamageImageEffect), and a
// material that fades in from clear to white (LerpMatColor). Each advances a clock by the
// frame's duration once per frame and waits one frame between steps; blends are linear with
// the fraction clamped to [0, 1]. docs/visual-feedback.md tells each one's frames.
#pragma once

#include "platform/math/vec.h"
#include "platform/render/renderers.h"
#include "platform/scene/component.h"
#include "platform/sequence/sequence.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace egg {

// Fades a canvas group's alpha in real time (it runs while game time is stopped). Enabling
// fades in from 0 to 1; starting a fade never stops one that is running.
class CanvasGroubAlphaAnim : public Component {
  EGG_COMPONENT(CanvasGroubAlphaAnim)
  float timeAll = 0.5f;       // seconds of one fade
  Ref<CanvasGroup> canvasGroup;  // unset: the canvas group of this object, taken when enabled

  void OnEnable() override;
  // A fade from 0 to 1.
  void FadeIn();
  // A fade from 1 to 0; with `disappear` this object is switched off when it ends.
  void FadeOut(bool disappear);
  CanvasGroup* ReturnCanvasGroup() const { return canvasGroup.get(); }

 private:
  Sequence Fade(float from, float to, bool disappear);
};

// Blinks `image` from clear to white and back, timeTo seconds each way in real time, then
// switches its own object off. Runs on every enabling.
class AnimateImageAlpha : public Component {
  EGG_COMPONENT(AnimateImageAlpha)
  float timeTo = 0.5f;  // seconds of the fade-in, and again of the fade-out
  Ref<Image> image;     // the image that blinks (its colour is replaced)

  void OnEnable() override;

 private:
  Sequence Blink();
};

// Flashes `spriteRenderer` flashesCount times between white and half-transparent white (0.4 s
// each way), then fades it to clear in 0.5 s, in game time. Runs on every enabling; the object
// stays active, the sprite fully transparent.
class SpriteFlashDisappear : public Component {
  EGG_COMPONENT(SpriteFlashDisappear)
  Ref<SpriteRenderer> spriteRenderer;  // the sprite that flashes
  int flashesCount = 4;                // flashes before the final fade

  void OnEnable() override;

 private:
  Sequence FlashAndVanish();
};

// A colour flash of an image, from a rest colour to a peak and back, `duration` seconds each
// half, in game time, in one of two schemes. One flash clock per component: every flash resets
// it, also one still running, whose run then shares it.
class DamageImageEffect : public Component {
  EGG_COMPONENT(DamageImageEffect)
  float duration = 0.2f;              // seconds of each half of a flash
  Ref<Image> myimage;                 // unset: the image of this object, taken on the first frame
  Color myColor = Color::Clear();     // "Damage": peak colour
  Color colorTranspaarent = Color::Clear();   // "Damage": rest colour
  Color myColor2 = Color::Clear();    // "Gold": peak colour
  Color colorTranspaarent2 = Color::Clear();  // "Gold": rest colour

  void Start() override;
  // Resets the clock and flashes colorTranspaarent → myColor → colorTranspaarent.
  void DamageEffect();
  // Resets the clock and flashes colorTranspaarent2 → myColor2 → colorTranspaarent2.
  void GoldEffect();
  float flashClock() const { return currentTime; }

 private:
  float currentTime = 0;  // the flash clock, shared by every run
  Sequence Flash(Color first, Color peak);
};

// Fades the material of its own renderer (its own instance) from clear to white in 0.4 s of
// game time, on every enabling. The first step always runs, however long the frame.
class LerpMatColor : public Component {
  EGG_COMPONENT(LerpMatColor)
  void OnEnable() override;

 private:
  Sequence FadeIn();
};

}  // namespace egg
