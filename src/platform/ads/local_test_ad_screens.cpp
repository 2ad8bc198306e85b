// The test network's screens: the UI trees of the views and the full-screen ad, their little
// pictures painted from distance shapes, and the refresh that mirrors the network's state
// into them each frame (countdown, the interstitial's late close button, the pointer hold).
#include "platform/ads/local_test_ad_screens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "platform/ads/local_test_ad_network.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/texture.h"
#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_factory.h"

namespace egg {
namespace {

// --- Pictures from distance shapes (distances in pixels, negative inside) ---

float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// `shade(x, y)` gets a pixel's centre (pixels from the bottom-left) and returns its colour
// with the coverage in alpha. Painted when the picture is first drawn (a screen shows only
// some of them), straight into its bytes as Texture2D::SetPixel stores a colour.
template <class Shade>
class PaintOnFirstUse final : public DeferredPixelWrites {
 public:
  explicit PaintOnFirstUse(Shade shade) : shade_(std::move(shade)) {}
  void Apply(uint8_t* rgba, int width, int height) override {
    auto byte = [](float channel) -> uint8_t {
      if (!(channel > 0)) return 0;
      if (channel >= 1) return 255;
      return static_cast<uint8_t>(std::lround(channel * 255.0f));
    };
    for (int py = 0; py < height; ++py) {
      for (int px = 0; px < width; ++px) {
        const Color c = shade_(static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f);
        if (!(c.a > 0)) continue;
        uint8_t* p = rgba + (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4;
        p[0] = byte(c.r);
        p[1] = byte(c.g);
        p[2] = byte(c.b);
        p[3] = byte(c.a);
      }
    }
  }
  void Discard() override {}

 private:
  Shade shade_;
};

template <class Shade>
std::shared_ptr<Sprite> Paint(const std::string& name, int width, int height, Shade shade) {
  auto texture = std::make_shared<Texture2D>(width, height, name);
  texture->DeferWrites(std::make_shared<PaintOnFirstUse<Shade>>(std::move(shade)));
  texture->MarkChanged();
  const PixelRect rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
  return Sprite::Create(texture, rect, {0.5f, 0.5f}, Sprite::kDefaultPixelsPerUnit, name);
}

float RoundedBoxDistance(Vec2 p, Vec2 halfSize, float radius) {
  const float qx = std::fabs(p.x) - (halfSize.x - radius), qy = std::fabs(p.y) - (halfSize.y - radius);
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Signed distance to a closed polygon: the nearest edge, negative inside (even-odd rule).
template <size_t N>
float PolygonDistance(const std::array<Vec2, N>& corners, Vec2 p) {
  float nearest = std::numeric_limits<float>::max();
  bool inside = false;
  for (size_t i = 0, j = N - 1; i < N; j = i++) {
    const Vec2 a = corners[j], b = corners[i];
    const Vec2 edge = b - a, toP = p - a;
    const float t = std::clamp((toP.x * edge.x + toP.y * edge.y) / (edge.x * edge.x + edge.y * edge.y), 0.0f, 1.0f);
    nearest = std::min(nearest, (toP - edge * t).Length());
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) inside = !inside;
  }
  return inside ? -nearest : nearest;
}

// White shapes, tinted by their Image's colour.
std::shared_ptr<Sprite> CardSprite() {
  // A fifth of the card's size, so the stretched corners stay round.
  const int w = 180, h = 260;
  return Paint("TestAdCard", w, h, [=](float x, float y) {
    const float d = RoundedBoxDistance({x - w * 0.5f, y - h * 0.5f}, {w * 0.5f, h * 0.5f}, 16);
    return Color{1, 1, 1, Coverage(d)};
  });
}

std::shared_ptr<Sprite> DiscSprite() {
  const int size = 96;
  return Paint("TestAdDisc", size, size, [=](float x, float y) {
    return Color{1, 1, 1, Coverage(std::hypot(x - size * 0.5f, y - size * 0.5f) - (size * 0.5f - 1))};
  });
}

std::shared_ptr<Sprite> StarSprite() {
  const int size = 96;
  std::array<Vec2, 10> corners;
  for (size_t i = 0; i < corners.size(); ++i) {
    const float radius = (i % 2 == 0 ? 0.48f : 0.21f) * size;
    const float angle = 1.5707964f + static_cast<float>(i) * 0.62831855f;  // from the top, 36° apart
    corners[i] = {size * 0.5f + radius * std::cos(angle), size * 0.5f + radius * std::sin(angle)};
  }
  return Paint("TestAdStar", size, size,
               [=](float x, float y) { return Color{1, 1, 1, Coverage(PolygonDistance(corners, {x, y}))}; });
}

// A decorated egg in its own colours: pink top, mint bottom, a cream wave round its middle,
// a highlight and a dark rim.
std::shared_ptr<Sprite> EggSprite() {
  const int w = 160, h = 200;
  const float unit = h * 0.5f - 4;  // pixels per shape unit: the egg spans y in [-1, 1]
  return Paint("TestAdEgg", w, h, [=](float px, float py) {
    const float x = (px - w * 0.5f) / unit, y = (py - h * 0.5f) / unit;
    const float halfWidth = 0.78f * (1 - 0.16f * y);  // narrower towards the top
    const float k = std::hypot(x / halfWidth, y);
    const float d = (k - 1) * std::min(halfWidth, 1.0f) * unit;
    const float coverage = Coverage(d);
    if (coverage <= 0) return Color::Clear();
    const float wave = 0.06f * std::sin(x * 9.0f);
    Color fill = y > wave ? Color{1.0f, 0.62f, 0.76f} : Color{0.5f, 0.88f, 0.78f};
    if (std::fabs(y - wave) < 0.09f) fill = {1.0f, 0.96f, 0.82f};
    const float highlight = std::clamp(1 - std::hypot(x + 0.28f, y - 0.42f) / 0.3f, 0.0f, 1.0f);
    fill = Lerp(fill, Color::White(), 0.5f * highlight);
    fill = Lerp(fill, Color{0.3f, 0.18f, 0.3f}, std::clamp(1 + d / 5, 0.0f, 1.0f));
    fill.a = coverage;
    return fill;
  });
}

// --- UI objects ---

// Where an element sits in its parent (see RectTransform).
struct Place {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position;  // canvas units
  Vec2 size;      // canvas units (beyond the anchors' span)
};

Place At(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
  return {anchor, anchor, pivot, position, size};
}

// Over the whole parent, its edges moved in by the given margins (canvas units).
Place Stretched(float left = 0, float bottom = 0, float right = 0, float top = 0) {
  return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {(left - right) * 0.5f, (bottom - top) * 0.5f}, {-left - right, -bottom - top}};
}

void Apply(RectTransform& r, const Place& place) {
  r.SetAnchorMin(place.anchorMin);
  r.SetAnchorMax(place.anchorMax);
  r.SetPivot(place.pivot);
  r.SetAnchoredPosition(place.position);
  r.SetSizeDelta(place.size);
}

GameObject& Element(GameObject& parent, std::string name, const Place& place) {
  return CreateUiObject(parent, std::move(name), [&](RectTransform& r) { Apply(r, place); });
}

Image& AddImage(GameObject& g, std::shared_ptr<Sprite> sprite, Color color, bool takesPointer) {
  return g.AddComponent<Image>([&](Image& image) {
    image.sprite = std::move(sprite);
    image.color = color;
    image.raycastTarget = takesPointer;
  });
}

Text& Label(GameObject& parent, std::string name, const Place& place, std::string text, int fontSize, Color color) {
  Text& label = AddCaption(Element(parent, std::move(name), place), std::move(text), fontSize, color);
  label.supportRichText = false;
  return label;
}

void SetActive(GameObject& g, bool active) {
  if (g.activeSelf() != active) g.SetActive(active);
}

void SetText(Text& t, const std::string& text) {
  if (t.text != text) t.text = text;
}

// Dark writing on a light, solid background; white otherwise.
Color WritingOn(Color background) {
  const float luminance = 0.2126f * background.r + 0.7152f * background.g + 0.0722f * background.b;
  return background.a >= 0.5f && luminance > 0.55f ? Color{0.16f, 0.12f, 0.22f} : Color::White();
}

// The view's rectangle for its format and position: a banner spans the screen's width.
Place ViewPlace(AdFormat format, AdViewPosition position) {
  const float y = position == AdViewPosition::topCenter ? 1.0f : position == AdViewPosition::centered ? 0.5f : 0.0f;
  if (format == AdFormat::mrec) {
    return At({0.5f, y}, {}, {LocalTestAdScreens::kMRecWidth, LocalTestAdScreens::kMRecHeight}, {0.5f, y});
  }
  return {{0, y}, {1, y}, {0.5f, y}, {}, {0, LocalTestAdScreens::kBannerHeight}};
}

const Color kCardColor{1.0f, 0.97f, 0.9f};
const Color kInk{0.22f, 0.15f, 0.32f};
const Color kGold{1.0f, 0.8f, 0.22f};

}  // namespace

const char* LocalTestAdScreens::TitleOf(AdFormat format) {
  switch (format) {
    case AdFormat::interstitial: return "Test interstitial";
    case AdFormat::rewarded: return "Test rewarded ad";
    case AdFormat::rewardedInterstitial: return "Test rewarded interstitial";
    case AdFormat::banner: return "Test banner";
    case AdFormat::mrec: return "Test MREC";
  }
  return "Test ad";
}

std::string LocalTestAdScreens::CountdownText(double secondsLeft) {
  // Whole seconds still to go, rounded up: "Reward in 5" for the whole first second. The
  // small slack keeps a frame clock's rounding (4.0000001 s) from showing one second more.
  const double whole = std::ceil(secondsLeft - 1e-6);
  if (!(whole >= 1)) return kRewardEarnedText;
  return "Reward in " + std::to_string(static_cast<long long>(whole));
}

LocalTestAdScreens::LocalTestAdScreens(LocalTestAdNetwork& network) : network_(network) {}

LocalTestAdScreens::~LocalTestAdScreens() {
  // At shut-down the engine has destroyed the objects already and its systems are going.
  if (!Engine::Exists() || Engine::Current().isShuttingDown()) return;
  HoldPointer(false);
  if (GameObject* root = root_.get()) {
    root->SetActive(false);  // out of the hit tests and the draw at once
    Engine::Current().Destroy(*root);
  }
}

Button* LocalTestAdScreens::closeButton() const {
  Button* close = close_.get();
  return close != nullptr && close->gameObject().activeInHierarchy() ? close : nullptr;
}

Button* LocalTestAdScreens::adCard() const {
  Button* card = card_.get();
  return card != nullptr && card->gameObject().activeInHierarchy() ? card : nullptr;
}

GameObject* LocalTestAdScreens::viewObject(AdFormat format, std::string_view adUnit) const {
  for (const ViewScreen& screen : viewScreens_) {
    if (screen.format == format && screen.adUnit == adUnit) return screen.object.get();
  }
  return nullptr;
}

void LocalTestAdScreens::Refresh() {
  if (!Engine::Exists() || Engine::Current().isShuttingDown()) return;
  const bool fullScreenUp = network_.showingAd() != nullptr;
  const bool viewUp = std::any_of(network_.adViews().begin(), network_.adViews().end(),
                                  [](const LocalTestAdNetwork::AdViewState& v) { return v.visible && v.filled; });
  if (!root_ && (fullScreenUp || viewUp)) Build();
  if (root_) {
    RefreshViews();
    RefreshFullScreen();
  }
  HoldPointer(fullScreenUp && root_);
}

void LocalTestAdScreens::HoldPointer(bool hold) {
  if (hold == holdingPointer_) return;
  holdingPointer_ = hold;
  Input::System().SetCapturedByOverlay(hold);
}

// ---------------------------------------------------------------------------
// Building

void LocalTestAdScreens::Build() {
  Engine& engine = Engine::Current();
  if (!art_.card) art_ = {CardSprite(), DiscSprite(), EggSprite(), StarSprite()};
  viewScreens_.clear();  // their objects went with the old root

  GameObject& root = engine.CreateGameObject("TestAdScreens");
  root.layer = kUiLayer;
  root.AddComponent<Canvas>([](Canvas& c) { c.sortingOrder = kSortingOrder; });
  root.AddComponent<CanvasScaler>();
  engine.DontDestroyOnLoad(root);
  root_ = root;

  // Views first, so that a full-screen ad draws over a banner.
  views_ = Element(root, "Views", Stretched());

  const std::weak_ptr<int> alive = alive_;
  LocalTestAdNetwork* network = &network_;
  GameObject& full = Element(root, "FullScreenAd", Stretched());
  fullScreen_ = full;
  // The backdrop takes every tap that misses the card and the close button.
  AddImage(Element(full, "Backdrop", Stretched()), nullptr, {0.04f, 0.03f, 0.08f, 0.92f}, true);

  GameObject& card = Element(full, "TestAdCard", At({0.5f, 0.5f}, {0, 0}, {900, 1300}));
  AddImage(card, art_.card, kCardColor, true);
  Button& cardButton = card.AddComponent<Button>();
  cardButton.onClick.AddListener([alive, network] {
    if (!alive.expired()) network->ClickShowingAd();
  });
  card_ = cardButton;
  title_ = Label(card, "Title", At({0.5f, 1}, {0, -80}, {820, 120}, {0.5f, 1}), "", 72, kInk);

  GameObject& picture = Element(card, "Picture", At({0.5f, 0.5f}, {0, 90}, {520, 520}));
  AddImage(Element(picture, "Egg", At({0.5f, 0.5f}, {0, -10}, {288, 360})), art_.egg, Color::White(), false);
  AddImage(Element(picture, "Star", At({0.5f, 0.5f}, {-200, 150}, {130, 130})), art_.star, kGold, false);
  AddImage(Element(picture, "SmallStar", At({0.5f, 0.5f}, {205, 95}, {90, 90})), art_.star,
           {1.0f, 0.62f, 0.76f}, false);
  AddImage(Element(picture, "TinyStar", At({0.5f, 0.5f}, {170, -185}, {64, 64})), art_.star, kGold, false);

  subtitle_ = Label(card, "Subtitle", At({0.5f, 0.5f}, {0, -270}, {820, 90}), "", 40, {0.42f, 0.36f, 0.5f});
  countdown_ = Label(card, "Countdown", At({0.5f, 0.5f}, {0, -420}, {820, 110}), "", 60, {0.85f, 0.36f, 0.12f});

  // The × in the screen's top-right corner.
  GameObject& close = Element(full, "TestAdClose", At({1, 1}, {-40, -40}, {120, 120}, {1, 1}));
  AddImage(close, art_.disc, {0.0f, 0.0f, 0.0f, 0.6f}, true);
  Button& closeButton = close.AddComponent<Button>();
  closeButton.onClick.AddListener([alive, network] {
    if (!alive.expired()) network->CloseShowingAd();
  });
  close_ = closeButton;
  Label(close, "Label", Stretched(), "×", 84, Color::White());

  full.SetActive(false);
}

LocalTestAdScreens::ViewScreen& LocalTestAdScreens::ViewFor(AdFormat format, const std::string& adUnit) {
  auto found = std::find_if(viewScreens_.begin(), viewScreens_.end(), [&](const ViewScreen& s) {
    return s.format == format && s.adUnit == adUnit;
  });
  if (found != viewScreens_.end()) {
    if (found->object) return *found;
    viewScreens_.erase(found);  // something destroyed it: draw it again
  }
  const bool banner = format == AdFormat::banner;
  GameObject& g = Element(*views_, banner ? "TestAdBanner" : "TestAdMRec", ViewPlace(format, AdViewPosition::bottomCenter));
  ViewScreen screen;
  screen.format = format;
  screen.adUnit = adUnit;
  screen.object = g;
  screen.rect = *g.GetComponent<RectTransform>();
  screen.background = AddImage(g, nullptr, Color::White(), true);
  const std::weak_ptr<int> alive = alive_;
  LocalTestAdNetwork* network = &network_;
  g.AddComponent<Button>().onClick.AddListener([alive, network, format] {
    if (!alive.expired()) network->ClickAdView(format);
  });
  if (banner) {
    AddImage(Element(g, "Egg", At({0, 0.5f}, {90, 0}, {96, 120})), art_.egg, Color::White(), false);
    AddImage(Element(g, "Star", At({1, 0.5f}, {-80, 0}, {80, 80})), art_.star, kGold, false);
    screen.label = Label(g, "Label", Stretched(170, 0, 150, 0), kBannerText, 44, kInk);
  } else {
    AddImage(Element(g, "Egg", At({0.5f, 0.5f}, {0, 50}, {240, 300})), art_.egg, Color::White(), false);
    screen.label = Label(g, "Label", At({0.5f, 0}, {0, 30}, {560, 90}, {0.5f, 0}), kMRecText, 40, kInk);
  }
  viewScreens_.push_back(std::move(screen));
  return viewScreens_.back();
}

// ---------------------------------------------------------------------------
// Refreshing

void LocalTestAdScreens::RefreshViews() {
  if (!views_) return;
  for (const LocalTestAdNetwork::AdViewState& view : network_.adViews()) {
    const bool show = view.visible && view.filled;
    // A view is drawn from the first time it shows; until then it has no objects.
    if (!show && viewObject(view.format, view.adUnit) == nullptr) continue;
    ViewScreen& screen = ViewFor(view.format, view.adUnit);
    SetActive(*screen.object, show);
    if (!show) continue;
    if (RectTransform* rect = screen.rect.get()) Apply(*rect, ViewPlace(view.format, view.position));
    if (Image* background = screen.background.get()) background->color = view.background;
    if (Text* label = screen.label.get()) label->color = WritingOn(view.background);
  }
}

void LocalTestAdScreens::RefreshFullScreen() {
  GameObject* full = fullScreen_.get();
  if (full == nullptr) return;
  const LocalTestAdNetwork::ShowingAd* showing = network_.showingAd();
  SetActive(*full, showing != nullptr);
  if (showing == nullptr) return;
  const bool rewarded = showing->format != AdFormat::interstitial;
  if (Text* title = title_.get()) SetText(*title, TitleOf(showing->format));
  if (Text* subtitle = subtitle_.get()) {
    SetText(*subtitle, rewarded ? "Watch to the end to earn your reward" : "A pretend ad from the local test network");
  }
  if (Text* countdown = countdown_.get()) {
    SetActive(countdown->gameObject(), rewarded);
    if (rewarded) SetText(*countdown, CountdownText(network_.showingSecondsLeft()));
  }
  // A rewarded ad may be closed at any time (forfeiting the reward); an interstitial only
  // after its delay, as real ones do.
  if (Button* close = close_.get()) {
    SetActive(close->gameObject(), rewarded || network_.showingElapsedSeconds() >= kCloseDelaySeconds);
  }
}

}  // namespace egg
