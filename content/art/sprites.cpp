// Two-tone egg pictures from an egg-shaped distance field, and the HUD's sprites painted shape
// over shape. Every picture is painted the first time its texture's pixels are used.
#include "content/art/sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "content/art/pixels.h"
#include "content/art/shapes.h"
#include "platform/render/texture.h"

namespace egg::content::art {
namespace {

Color Mix(Color a, Color b, float t) { return Lerp(a, b, t); }

// The painting of a picture, put off until its texture's pixels are first used: the game
// makes all its HUD art at start, yet most of it is not on screen for a while (and a
// headless run never shows any).
class PaintOnFirstUse final : public DeferredPixelWrites {
 public:
  explicit PaintOnFirstUse(std::function<void(uint8_t*)> paint) : paint_(std::move(paint)) {}
  void Apply(uint8_t* rgba, int, int) override {
    std::function<void(uint8_t*)> paint = std::move(paint_);
    paint_ = nullptr;
    if (paint) paint(rgba);
  }
  void Discard() override { paint_ = nullptr; }

 private:
  std::function<void(uint8_t*)> paint_;
};

// A sprite over a whole new `width` × `height` texture (sizes already checked), pivot at its
// centre, whose bytes `paint` writes (onto transparent black) when they are first needed.
template <class Paint>
std::shared_ptr<Sprite> PaintedSprite(std::string name, int width, int height, float pixelsPerUnit, Paint paint) {
  auto texture = std::make_shared<Texture2D>(width, height, name);
  texture->DeferWrites(std::make_shared<PaintOnFirstUse>(std::move(paint)));
  texture->MarkChanged();
  return Sprite::Create(texture, PixelRect{0, 0, static_cast<float>(width), static_cast<float>(height)}, {0.5f, 0.5f},
                        pixelsPerUnit, std::move(name));
}

}  // namespace

std::shared_ptr<Sprite> DrawTwoToneEgg(std::string name, Color top, Color bottom, int size) {
  size = std::clamp(size, 16, 1024);
  return PaintedSprite(std::move(name), size, size, static_cast<float>(size), [top, bottom, size](uint8_t* bytes) {
    const Color outline{0.12f, 0.1f, 0.14f, 1};
    const float pixel = 2.2f / static_cast<float>(size);  // one pixel in shape units
    for (int py = 0; py < size; ++py) {
      for (int px = 0; px < size; ++px) {
        // Shape units: the egg spans y in [-1, 1] with a little margin around it.
        const float x = (static_cast<float>(px) + 0.5f) * pixel - 1.1f;
        const float y = (static_cast<float>(py) + 0.5f) * pixel - 1.1f;
        const float d = EggDistance(x, y);
        const float coverage = std::clamp(0.5f - d / pixel, 0.0f, 1.0f);
        if (coverage <= 0) continue;
        Color fill = y >= 0 ? top : bottom;
        // A soft highlight up and to the left, a darker rim towards the outline.
        const float highlight = std::clamp(1 - Hypot(x + 0.25f, y - 0.45f) / 0.35f, 0.0f, 1.0f);
        fill = Mix(fill, Color::White(), 0.45f * highlight);
        const float rim = std::clamp(1 + d / (4 * pixel), 0.0f, 1.0f);
        fill = Mix(fill, outline, rim);
        fill.a = coverage;
        StorePixel(bytes + (static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4, fill);
      }
    }
  });
}

namespace {

// Fills a texture from a signed distance (negative inside, in pixels) with one colour.
template <class Distance>
std::shared_ptr<Sprite> FillShape(std::string name, Color color, int width, int height, Distance distance) {
  width = std::clamp(width, 1, 1024);
  height = std::clamp(height, 1, 1024);
  return PaintedSprite(std::move(name), width, height, 100, [width, height, color, distance](uint8_t* bytes) {
    for (int py = 0; py < height; ++py) {
      for (int px = 0; px < width; ++px) {
        const float coverage = std::clamp(0.5f - distance(static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f),
                                          0.0f, 1.0f);
        if (coverage <= 0) continue;
        Color c = color;
        c.a *= coverage;
        StorePixel(bytes + (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4, c);
      }
    }
  });
}

}  // namespace

std::shared_ptr<Sprite> DrawRoundedRect(std::string name, Color color, int width, int height, float radius) {
  const float hw = static_cast<float>(width) * 0.5f, hh = static_cast<float>(height) * 0.5f;
  const float r = std::clamp(radius, 0.0f, std::min(hw, hh));
  return FillShape(std::move(name), color, width, height, [=](float x, float y) {
    const float qx = std::fabs(x - hw) - (hw - r), qy = std::fabs(y - hh) - (hh - r);
    return Hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
  });
}

std::shared_ptr<Sprite> DrawDisc(std::string name, Color color, int size) {
  const float c = static_cast<float>(size) * 0.5f;
  return FillShape(std::move(name), color, size, size,
                   [=](float x, float y) { return Hypot(x - c, y - c) - (c - 1); });
}

namespace {

float BoxDistance(float x, float y, float cx, float cy, float hw, float hh, float r) {
  const float qx = std::fabs(x - cx) - (hw - r), qy = std::fabs(y - cy) - (hh - r);
  return Hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// A ring of radius `radius` and half-thickness `half` around (cx, cy).
float RingDistance(float x, float y, float cx, float cy, float radius, float half) {
  return std::fabs(Hypot(x - cx, y - cy) - radius) - half;
}

}  // namespace

std::shared_ptr<Sprite> DrawPadlock(std::string name, Color color, int size) {
  const float u = static_cast<float>(size) / 100.0f;
  return FillShape(std::move(name), color, size, size, [=](float x, float y) {
    const float body = BoxDistance(x, y, 50 * u, 32 * u, 38 * u, 28 * u, 8 * u);
    // The shackle: the upper half of a ring over the body, its legs down into it.
    float shackle = RingDistance(x, y, 50 * u, 62 * u, 22 * u, 7 * u);
    if (y < 62 * u) shackle = std::min(std::fabs(x - 28 * u), std::fabs(x - 72 * u)) - 7 * u;
    if (y < 40 * u) shackle = 1e9f;
    return std::min(body, shackle);
  });
}

std::shared_ptr<Sprite> DrawMagnifier(std::string name, Color color, int size) {
  const float u = static_cast<float>(size) / 100.0f;
  return FillShape(std::move(name), color, size, size, [=](float x, float y) {
    const float lens = RingDistance(x, y, 58 * u, 58 * u, 26 * u, 7 * u);
    // The handle, down and to the left along the diagonal.
    const float along = ((58 * u - x) + (58 * u - y)) * 0.70710678f;
    const float across = std::fabs((58 * u - x) - (58 * u - y)) * 0.70710678f;
    const float handle = along > 30 * u && along < 72 * u ? across - 9 * u : 1e9f;
    return std::min(lens, handle);
  });
}

}  // namespace egg::content::art

// ---------------------------------------------------------------------------------------
// The HUD's sprites, painted shape over shape.

namespace egg::content::art {
namespace {

// A picture painted back to front. Shapes are given in units of half the picture's shorter
// side around its centre (so a unit circle touches the shorter edges), y up; coverage is
// anti-aliased over one pixel.
class Painter {
 public:
  Painter(int width, int height)
      : w_(std::clamp(width, 1, 1024)), h_(std::clamp(height, 1, 1024)), pixels_(static_cast<size_t>(w_ * h_), Color::Clear()) {
    scale_ = 0.5f * static_cast<float>(std::min(w_, h_));
  }
  float pixel() const { return 1 / scale_; }  // one pixel in units
  // Half the picture's size in units.
  Vec2 half() const { return {0.5f * static_cast<float>(w_) / scale_, 0.5f * static_cast<float>(h_) / scale_}; }

  // Paints `color(p, d)` (straight alpha) where `distance(p)` (units) is below 0, softened
  // over `soft` pixels.
  template <class Distance, class Shade>
  void Fill(Distance distance, Shade color, float soft = 1) {
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        const Vec2 p{(static_cast<float>(x) + 0.5f - 0.5f * static_cast<float>(w_)) / scale_,
                     (static_cast<float>(y) + 0.5f - 0.5f * static_cast<float>(h_)) / scale_};
        const float d = distance(p);
        const float coverage = Clamp01(0.5f - d / (soft * pixel()));
        if (coverage <= 0) continue;
        Color c = color(p, d);
        const float a = c.a * coverage;
        Color& dst = pixels_[static_cast<size_t>(y * w_ + x)];  // premultiplied
        dst = Color{c.r * a + dst.r * (1 - a), c.g * a + dst.g * (1 - a), c.b * a + dst.b * (1 - a), a + dst.a * (1 - a)};
      }
    }
  }
  template <class Distance>
  void Fill(Distance distance, Color color, float soft = 1) {
    Fill(distance, [color](Vec2, float) { return color; }, soft);
  }

  // Stores the picture (straight alpha) into `bytes`, which hold w × h transparent black texels.
  void StoreInto(uint8_t* bytes) const {
    for (size_t i = 0; i < pixels_.size(); ++i) {
      const Color c = pixels_[i];
      // Clear pixels stay the new texture's transparent black.
      if (c.a > 0) StorePixel(bytes + i * 4, Color{c.r / c.a, c.g / c.a, c.b / c.a, c.a});
    }
  }

 private:
  int w_, h_;
  float scale_;
  std::vector<Color> pixels_;
};

// A sprite `width` × `height` pixels (clamped as Painter clamps them) whose picture `paint`
// draws into a Painter the first time the texture's pixels are used.
template <class Paint>
std::shared_ptr<Sprite> Painted(std::string name, int width, int height, Paint paint) {
  width = std::clamp(width, 1, 1024);
  height = std::clamp(height, 1, 1024);
  return PaintedSprite(std::move(name), width, height, 100, [width, height, paint](uint8_t* bytes) {
    Painter p(width, height);
    paint(p);
    p.StoreInto(bytes);
  });
}

Vec2 Rotate(Vec2 p, float degrees) {
  const float a = degrees * kDeg2Rad, c = std::cos(a), s = std::sin(a);
  return {c * p.x + s * p.y, -s * p.x + c * p.y};
}

Color Grey(float v, float a = 1) { return {v, v, v, a}; }

float Smooth01(float t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}

}  // namespace

std::shared_ptr<Sprite> DrawCandyButton(std::string name, int width, int height) {
  return Painted(std::move(name), width, height, [](Painter& p) {
    const Vec2 half = p.half() - Vec2{p.pixel(), p.pixel()} * 3;
    const float lip = 0.16f;  // units of the bottom edge that show the button's side
    // A soft shadow under the button, then its side, then its face.
    p.Fill([&](Vec2 q) { return SdRoundBox(q + Vec2{0, 0.02f}, half - Vec2{0.02f, 0}, half.y - 0.02f); }, Grey(0, 0.22f), 6);
    p.Fill([&](Vec2 q) { return SdRoundBox(q, half, half.y); }, Grey(0.72f));
    p.Fill([&](Vec2 q) { return SdRoundBox(q - Vec2{0, lip * 0.5f}, half - Vec2{0, lip * 0.5f}, half.y - lip * 0.5f); },
           [&](Vec2 q, float) { return Grey(Lerp(0.86f, 0.95f, (q.y + half.y) / (2 * half.y))); });
    // The gloss: a band across the upper half, brightest at its top.
    p.Fill([&](Vec2 q) {
      return SdRoundBox(q - Vec2{0, half.y * 0.42f}, {half.x - half.y * 0.45f, half.y * 0.26f}, half.y * 0.26f);
    }, [&](Vec2 q, float) { return Grey(1, 0.25f + 0.5f * Clamp01((q.y - half.y * 0.2f) / (half.y * 0.5f))); }, 2);
  });
}

std::shared_ptr<Sprite> DrawPanel(std::string name, int width, int height, float radius) {
  return Painted(std::move(name), width, height, [radius](Painter& p) {
    const Vec2 half = p.half() - Vec2{p.pixel(), p.pixel()} * 2;
    const float r = std::min(radius * p.pixel(), std::min(half.x, half.y));
    p.Fill([&](Vec2 q) { return SdRoundBox(q, half, r); }, Grey(0.86f));
    p.Fill([&](Vec2 q) { return SdRoundBox(q + Vec2{0, 3 * p.pixel()}, half - Vec2{3, 3} * p.pixel(), r); },
           [&](Vec2 q, float) { return Grey(Lerp(0.965f, 1.0f, (q.y + half.y) / (2 * half.y))); });
  });
}

std::shared_ptr<Sprite> DrawCoin(std::string name, int size) {
  return Painted(std::move(name), size, size, [](Painter& p) {
    const float r = 1 - 2 * p.pixel();
    p.Fill([&](Vec2 q) { return SdCircle(q + Vec2{0, 0.04f}, r - 0.04f); }, {0.72f, 0.42f, 0.05f, 1});  // the edge
    p.Fill([&](Vec2 q) { return SdCircle(q - Vec2{0, 0.02f}, r - 0.04f); }, {0.98f, 0.7f, 0.12f, 1});
    p.Fill([&](Vec2 q) { return SdCircle(q - Vec2{0, 0.02f}, r - 0.2f); },
           [](Vec2 q, float) { return Lerp(Color{1.0f, 0.9f, 0.35f}, Color{1.0f, 0.74f, 0.16f}, 0.5f - 0.5f * q.y); });
    p.Fill([](Vec2 q) { return SdStar5(q + Vec2{0, 0.04f}, 0.46f, 0.5f) - 0.02f; }, {0.9f, 0.58f, 0.08f, 1});
    p.Fill([](Vec2 q) { return SdStar5(q + Vec2{0, 0.02f}, 0.42f, 0.5f); }, {1.0f, 0.82f, 0.28f, 1});
    p.Fill([](Vec2 q) { return SdEllipse(Rotate(q - Vec2{-0.38f, 0.42f}, -40), {0.2f, 0.09f}); }, Grey(1, 0.7f), 3);
  });
}

std::shared_ptr<Sprite> DrawStageMarker(std::string name, int stage, int size) {
  return Painted(std::move(name), size, size, [stage](Painter& p) {
    const float r = 1 - 3 * p.pixel();
    if (stage <= 0) {
      p.Fill([&](Vec2 q) { return SdCircle(q, r); }, {0.78f, 0.78f, 0.84f, 1});
      p.Fill([&](Vec2 q) { return SdCircle(q, r - 0.22f); }, {0.93f, 0.93f, 0.96f, 1});
    } else if (stage == 1) {
      p.Fill([&](Vec2 q) { return SdCircle(q, r); }, {1.0f, 0.86f, 0.4f, 0.45f}, 8);  // the glow
      p.Fill([&](Vec2 q) { return SdCircle(q, r - 0.16f); }, {0.98f, 0.64f, 0.12f, 1});
      p.Fill([&](Vec2 q) { return SdCircle(q - Vec2{0, 0.03f}, r - 0.24f); }, {1.0f, 0.8f, 0.22f, 1});
      p.Fill([](Vec2 q) { return SdCircle(q, 0.26f); }, Grey(1));
    } else {
      p.Fill([&](Vec2 q) { return SdCircle(q, r); }, {0.2f, 0.62f, 0.34f, 1});
      p.Fill([&](Vec2 q) { return SdCircle(q - Vec2{0, 0.04f}, r - 0.08f); }, {0.33f, 0.8f, 0.46f, 1});
      p.Fill([](Vec2 q) {
        return Union(SdSegment(q, {-0.42f, 0.02f}, {-0.12f, -0.3f}, 0.11f), SdSegment(q, {-0.12f, -0.3f}, {0.44f, 0.34f}, 0.11f));
      }, Grey(1));
    }
  });
}

std::shared_ptr<Sprite> DrawGearButton(std::string name, Color color, int size) {
  return Painted(std::move(name), size, size, [color](Painter& p) {
    const float r = 1 - 3 * p.pixel();
    p.Fill([&](Vec2 q) { return SdCircle(q + Vec2{0, 0.04f}, r - 0.04f); }, Lerp(color, Color::Black(), 0.25f));
    p.Fill([&](Vec2 q) { return SdCircle(q - Vec2{0, 0.02f}, r - 0.04f); }, color);
    auto gear = [](Vec2 q) {
      float d = SdCircle(q, 0.4f);
      for (int i = 0; i < 8; ++i) d = Union(d, SdRoundBox(Rotate(q, 45.0f * static_cast<float>(i)) - Vec2{0, 0.47f}, {0.1f, 0.12f}, 0.04f));
      return Subtract(d, SdCircle(q, 0.17f));
    };
    p.Fill([&](Vec2 q) { return gear(q + Vec2{0, 0.03f}); }, Grey(0, 0.18f), 2);
    p.Fill(gear, Grey(1));
  });
}

std::shared_ptr<Sprite> DrawToggleTrack(std::string name, Color color, int width, int height) {
  return Painted(std::move(name), width, height, [color](Painter& p) {
    const Vec2 half = p.half() - Vec2{p.pixel(), p.pixel()} * 2;
    p.Fill([&](Vec2 q) { return SdRoundBox(q, half, half.y); }, Lerp(color, Color::Black(), 0.2f));
    p.Fill([&](Vec2 q) { return SdRoundBox(q + Vec2{0, 0.08f}, half - Vec2{0.06f, 0.08f}, half.y - 0.08f); }, color);
  });
}

std::shared_ptr<Sprite> DrawToggleKnob(std::string name, Color color, int size) {
  return Painted(std::move(name), size, size, [color](Painter& p) {
    p.Fill([](Vec2 q) { return SdCircle(q + Vec2{0, 0.1f}, 0.84f); }, Grey(0, 0.25f), 5);
    p.Fill([](Vec2 q) { return SdCircle(q, 0.84f); },
           [color](Vec2 q, float) { return Lerp(color, Lerp(color, Color::Black(), 0.12f), 0.5f - 0.5f * q.y); });
    p.Fill([](Vec2 q) { return SdEllipse(q - Vec2{-0.2f, 0.35f}, {0.35f, 0.22f}); }, Grey(1, 0.55f), 4);
  });
}

std::shared_ptr<Sprite> DrawPointingHand(std::string name, int size) {
  return Painted(std::move(name), size, size, [](Painter& p) {
    // The hand in units, fingertip near (-0.36, 0.72); the palm lower right, the cuff below it.
    auto hand = [](Vec2 q) {
      const float finger = SdSegment(q, {0.02f, 0.02f}, {-0.33f, 0.6f}, 0.13f);
      const float palm = SdRoundBox(Rotate(q - Vec2{0.22f, -0.2f}, -28), {0.34f, 0.3f}, 0.2f);
      float folded = 1e9f;
      for (int i = 0; i < 3; ++i) {
        const Vec2 at = Vec2{0.2f, 0.08f} + Vec2{0.15f, -0.09f} * static_cast<float>(i);
        folded = Union(folded, SdCircle(q - at, 0.13f));
      }
      const float thumb = SdSegment(q, {0.05f, -0.3f}, {-0.28f, -0.12f}, 0.12f);
      return SmoothUnion(SmoothUnion(SmoothUnion(finger, palm, 0.08f), folded, 0.05f), thumb, 0.06f);
    };
    auto cuff = [](Vec2 q) { return SdRoundBox(Rotate(q - Vec2{0.5f, -0.62f}, -28), {0.3f, 0.15f}, 0.07f); };
    // A white glove in a bold dark outline, so that it reads over any paint: the outline
    // against the light colours, the glove against the dark ones.
    const Color ink{0.2f, 0.12f, 0.26f, 1};
    const float outline = 0.1f;
    p.Fill([&](Vec2 q) { return Union(hand(q + Vec2{-0.05f, 0.06f}), cuff(q + Vec2{-0.05f, 0.06f})) - outline; },
           Grey(0, 0.25f), 5);
    p.Fill([&](Vec2 q) { return cuff(q) - outline; }, ink);
    p.Fill(cuff, {0.45f, 0.72f, 1.0f, 1});
    p.Fill([&](Vec2 q) { return hand(q) - outline; }, ink);
    p.Fill(hand, [](Vec2 q, float d) {
      // Lit from the top left, a cool grey towards the lower edge.
      const float light = Clamp01(0.5f + 0.6f * (q.y - q.x) * 0.5f);
      return Lerp(Lerp(Color{0.9f, 0.9f, 0.96f}, Color{1, 1, 1}, light), Color{0.8f, 0.8f, 0.9f},
                  Smooth01(1 + d / 0.08f) * 0.5f);
    });
    // The knuckle lines of the folded fingers.
    for (int i = 0; i < 2; ++i) {
      const Vec2 at = Vec2{0.27f, 0.03f} + Vec2{0.15f, -0.09f} * static_cast<float>(i);
      p.Fill([&](Vec2 q) { return SdSegment(q, at, at + Vec2{-0.08f, -0.09f}, 0.025f); }, ink);
    }
  });
}

std::shared_ptr<Sprite> DrawEmoji(std::string name, int kind, int size) {
  return Painted(std::move(name), size, size, [kind](Painter& p) {
    const Color ink{0.36f, 0.2f, 0.12f, 1};
    const float r = 1 - 4 * p.pixel();
    p.Fill([&](Vec2 q) { return SdCircle(q + Vec2{0, 0.05f}, r - 0.05f); }, {0.93f, 0.56f, 0.1f, 1});
    p.Fill([&](Vec2 q) { return SdCircle(q - Vec2{0, 0.02f}, r - 0.07f); },
           [](Vec2 q, float) { return Lerp(Color{1.0f, 0.92f, 0.4f}, Color{1.0f, 0.74f, 0.2f}, 0.5f - 0.5f * q.y); });
    // Rosy cheeks on the happy faces.
    if (kind <= 2) {
      for (float side : {-1.0f, 1.0f}) {
        p.Fill([side](Vec2 q) { return SdEllipse(q - Vec2{side * 0.52f, -0.12f}, {0.17f, 0.1f}); }, {1.0f, 0.5f, 0.5f, 0.45f}, 4);
      }
    }
    // Eyes.
    for (float side : {-1.0f, 1.0f}) {
      const Vec2 eye{side * 0.3f, 0.22f};
      if (kind == 1) {
        p.Fill([eye](Vec2 q) { return SdHeart((q - eye) / 0.34f + Vec2{0, 0.5f}) * 0.34f; }, {0.92f, 0.16f, 0.3f, 1});
      } else if (kind == 2) {
        p.Fill([eye](Vec2 q) { return SdStar5(q - eye, 0.22f, 0.48f); }, {1.0f, 0.5f, 0.1f, 1});
      } else if (kind == 4) {
        p.Fill([eye](Vec2 q) {
          return Union(SdSegment(q, eye + Vec2{-0.1f, -0.1f}, eye + Vec2{0.1f, 0.1f}, 0.035f),
                       SdSegment(q, eye + Vec2{-0.1f, 0.1f}, eye + Vec2{0.1f, -0.1f}, 0.035f));
        }, ink);
      } else {
        p.Fill([eye](Vec2 q) { return SdEllipse(q - eye, {0.08f, 0.13f}); }, ink);
        p.Fill([eye](Vec2 q) { return SdCircle(q - eye - Vec2{-0.025f, 0.05f}, 0.03f); }, Grey(1));
      }
    }
    // Mouths: a smile, an open grin, a frown, a little o.
    if (kind == 0) {
      p.Fill([](Vec2 q) { return q.y > -0.15f ? 1.0f : std::fabs(SdCircle(q - Vec2{0, 0.02f}, 0.45f)) - 0.045f; }, ink);
    } else if (kind == 1 || kind == 2) {
      p.Fill([](Vec2 q) { return std::max(SdCircle(q - Vec2{0, -0.1f}, 0.4f), q.y + 0.1f); }, ink);
      p.Fill([](Vec2 q) { return std::max(SdCircle(q - Vec2{0, -0.42f}, 0.17f), SdCircle(q - Vec2{0, -0.1f}, 0.36f)); },
             {0.95f, 0.4f, 0.45f, 1});
    } else if (kind == 3) {
      p.Fill([](Vec2 q) { return q.y < -0.38f ? 1.0f : std::fabs(SdCircle(q - Vec2{0, -0.72f}, 0.4f)) - 0.045f; }, ink);
      p.Fill([](Vec2 q) {
        return SmoothUnion(SdCircle(q - Vec2{0.33f, -0.05f}, 0.08f), SdSegment(q, {0.33f, 0.0f}, {0.33f, 0.1f}, 0.02f), 0.05f);
      }, {0.4f, 0.7f, 1.0f, 1});
    } else {
      p.Fill([](Vec2 q) { return std::fabs(SdEllipse(q - Vec2{0, -0.38f}, {0.12f, 0.15f})) - 0.04f; }, ink);
    }
    p.Fill([](Vec2 q) { return SdEllipse(Rotate(q - Vec2{-0.42f, 0.55f}, -35), {0.2f, 0.09f}); }, Grey(1, 0.6f), 3);
  });
}

std::shared_ptr<Sprite> DrawSoftBlob(std::string name, int size, float hardness) {
  return Painted(std::move(name), size, size, [hardness](Painter& p) {
    const float solid = Clamp01(hardness);
    p.Fill([](Vec2 q) { return SdCircle(q, 1); }, [solid](Vec2 q, float) {
      const float t = Clamp01((q.Length() - solid) / std::max(1 - solid, 1e-3f));
      return Grey(1, 1 - Smooth01(t));
    });
  });
}

std::shared_ptr<Sprite> DrawSparkle(std::string name, int size) {
  return Painted(std::move(name), size, size, [](Painter& p) {
    // An astroid-like star: sqrt|x| + sqrt|y| below 1, with a soft glow round it.
    auto star = [](Vec2 q) { return (std::sqrt(std::fabs(q.x)) + std::sqrt(std::fabs(q.y)) - 0.95f) * 0.5f; };
    p.Fill([](Vec2 q) { return SdCircle(q, 0.5f); }, [](Vec2 q, float) { return Grey(1, 0.35f * (1 - Clamp01(q.Length() / 0.5f))); }, 4);
    p.Fill(star, Grey(1), 1.5f);
  });
}

std::shared_ptr<Sprite> DrawRays(std::string name, int rays, int size) {
  rays = std::clamp(rays, 3, 48);
  return Painted(std::move(name), size, size, [rays](Painter& p) {
    const float wedge = 2 * kPi / static_cast<float>(rays);
    // Distance to the nearest ray's middle line, in units at that radius, less its half width
    // (which widens outwards), so each ray is a soft wedge.
    auto ray = [wedge](Vec2 q) {
      const float r = q.Length();
      const float a = std::atan2(q.y, q.x);
      const float off = std::fabs(std::remainder(a, wedge));
      return (off - 0.22f * wedge) * std::max(r, 0.05f);
    };
    p.Fill(ray, [](Vec2 q, float) {
      const float r = q.Length();
      // Clear at the very middle (the prize sits there) and at the edge, brightest between.
      return Grey(1, Smooth01(r / 0.25f) * (1 - Smooth01((r - 0.35f) / 0.6f)));
    }, 6);
  });
}

std::vector<std::shared_ptr<Sprite>> DrawTwinkleFrames(std::string name, int frames, int width, int height) {
  frames = std::clamp(frames, 1, 16);
  // Places across the strip (units of half its height) and each one's phase and size.
  struct Spot {
    float x, y, phase, size;
  };
  static constexpr Spot kSpots[] = {{-0.92f, 0.35f, 0.0f, 0.55f}, {-0.62f, -0.4f, 0.45f, 0.4f}, {-0.3f, 0.55f, 0.2f, 0.35f},
                                    {0.05f, -0.5f, 0.7f, 0.45f},  {0.33f, 0.5f, 0.35f, 0.4f},   {0.64f, -0.3f, 0.85f, 0.5f},
                                    {0.92f, 0.4f, 0.6f, 0.55f}};
  std::vector<std::shared_ptr<Sprite>> list;
  for (int f = 0; f < frames; ++f) {
    const float t = static_cast<float>(f) / static_cast<float>(frames);
    list.push_back(Painted(name + std::to_string(f), width, height, [t](Painter& p) {
      const float across = p.half().x;
      for (const Spot& s : kSpots) {
        const float grow = 0.5f + 0.5f * std::sin(2 * kPi * (t + s.phase));
        const float r = s.size * (0.25f + 0.75f * grow);
        const Vec2 at{s.x * across, s.y};
        // A four-pointed star and its soft halo, gold with a white heart.
        auto star = [at, r](Vec2 q) {
          const Vec2 d = (q - at) / r;
          return (std::sqrt(std::fabs(d.x)) + std::sqrt(std::fabs(d.y)) - 0.95f) * 0.5f * r;
        };
        p.Fill([at, r](Vec2 q) { return SdCircle(q - at, 0.5f * r); },
               [at, r](Vec2 q, float) { return Color{1.0f, 0.75f, 0.25f, 0.45f * (1 - Clamp01((q - at).Length() / (0.5f * r)))}; }, 4);
        p.Fill(star, [at, r](Vec2 q, float) { return Lerp(Color{1.0f, 0.95f, 0.7f, 1}, Color{1.0f, 0.68f, 0.12f, 1}, Clamp01((q - at).Length() / (0.35f * r))); }, 1.5f);
      }
    }));
  }
  return list;
}

std::shared_ptr<Sprite> DrawGlow(std::string name, Color color, int size) {
  return Painted(std::move(name), size, size, [color](Painter& p) {
    p.Fill([](Vec2 q) { return SdCircle(q, 1); }, [color](Vec2 q, float) {
      const float t = 1 - Smooth01(q.Length());
      return Color{color.r, color.g, color.b, color.a * t};
    });
  });
}

std::shared_ptr<Sprite> DrawGradient(std::string name, Color top, Color middle, Color bottom, int width, int height) {
  width = std::clamp(width, 1, 1024);
  height = std::clamp(height, 2, 1024);
  auto texture = std::make_shared<Texture2D>(width, height, name);
  for (int y = 0; y < height; ++y) {
    const float t = static_cast<float>(y) / static_cast<float>(height - 1);  // 0 at the bottom
    const Color c = t < 0.5f ? Lerp(bottom, middle, Smooth01(t * 2)) : Lerp(middle, top, Smooth01(t * 2 - 1));
    for (int x = 0; x < width; ++x) texture->SetPixel(x, y, c);
  }
  return Sprite::Create(texture, PixelRect{0, 0, static_cast<float>(width), static_cast<float>(height)}, {0.5f, 0.5f},
                        100, std::move(name));
}

}  // namespace egg::content::art
