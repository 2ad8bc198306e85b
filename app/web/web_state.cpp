// Reading the game scene for the browser test, through the registered managers and the
// play-target helpers the autoplay bot aims with.
#include "app/web/web_state.h"

#include <cmath>
#include <string>

#include "app/bot/game_commands.h"
#include "app/bot/play_targets.h"
#include "app/bot/screen_boxes.h"
#include "game/hud/level_selection_panel.h"
#include "app/headless/object_point.h"
#include "game/hud/settings_holder.h"
#include "game/decorating/air_prush.h"
#include "game/decorating/color_container.h"
#include "game/decorating/coloring_first_step.h"
#include "game/decorating/decoration_step_manager.h"
#include "game/decorating/egg.h"
#include "game/decorating/mold_cover_holder.h"
#include "game/decorating/spray_second_step.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "platform/ads/local_test_ad_network.h"
#include "platform/ads/local_test_ad_screens.h"
#include "platform/haptics/vibration.h"
#include "platform/scene/engine.h"
#include "platform/tween/tween.h"
#include "platform/ui/selectable.h"
#include "platform/web/web_canvas.h"
#include "game/hud/ui_manager.h"
#include "game/hud/win_panel.h"

namespace egg {
namespace {

using headless::PointOnObject;
using headless::ScreenPointOfObject;
using headless::Shown;
using headless::StageName;

// The buttons a player taps by name: the HUD's, the settings panel's and the win panel's.
constexpr const char* kButtons[] = {"SettingsButton",    "SoundToggle",       "MusicToggle",     "VibrateToggle",
                                    "ReloadButton",      "LevelsButton",      "NextLevelButton", "DoubleCoinsButton",
                                    "ShareButton",       "SkipButton",        "LevelsCloseButton", "RefrenceImage"};

Json At(const WebCanvas& canvas, Vec2 screen) {
  const Vec2 page = canvas.ClientFromScreen(screen);
  Json at = Json::Object();
  at.Set("x", std::round(page.x * 100.0f) / 100.0f);
  at.Set("y", std::round(page.y * 100.0f) / 100.0f);
  return at;
}

// Where `object` is tapped, or null when it is not on screen.
Json AtObject(const WebCanvas& canvas, const GameObject* object) {
  // The null test has to come first, since the second one dereferences the pointer. Callers may
  // therefore pass an object they have not checked.
  if (object == nullptr || !object->activeInHierarchy()) return nullptr;
  Vec2 point;
  std::string why;
  // The reason for a failure lands in `why` and is dropped: the reader of the state sees null
  // whether the object was missing, inactive or without a screen point.
  if (!ScreenPointOfObject(*object, point, why)) return nullptr;
  return At(canvas, point);
}

// Where a tap's ray really meets `object` (a striped mold has gaps), or null.
Json AtSurface(const WebCanvas& canvas, const GameObject* object) {
  if (object == nullptr || !object->activeInHierarchy()) return nullptr;
  Vec2 point;
  // Unlike AtObject, this needs a point that lies on the object itself, so a null here can also
  // mean that no such point was found on an active object.
  if (!PointOnObject(*object, point)) return nullptr;
  return At(canvas, point);
}

// A screen box as the page sees it: left, top, width and height in CSS pixels.
Json BoxJson(const WebCanvas& canvas, const headless::ScreenBox& box) {
  // The corners are paired crosswise because the vertical axis turns over between screen and page:
  // y1, the upper edge on the screen, becomes the smaller page y. So `a` is the page's top left
  // corner and `b` its bottom right, and the width and height come out positive.
  const Vec2 a = canvas.ClientFromScreen({box.x0, box.y1});
  const Vec2 b = canvas.ClientFromScreen({box.x1, box.y0});
  Json j = Json::Object();
  j.Set("x", std::round(a.x * 10.0f) / 10.0f);
  j.Set("y", std::round(a.y * 10.0f) / 10.0f);
  // The size is taken from the unrounded corners, then rounded by itself. With a.x = 0.04 and b.x
  // = 10.08, x is 0.0 and w is 10.0, while the right edge alone would round to 10.1: x + w may be
  // a tenth off.
  j.Set("w", std::round((b.x - a.x) * 10.0f) / 10.0f);
  j.Set("h", std::round((b.y - a.y) * 10.0f) / 10.0f);
  return j;
}

Json NamedBoxes(const WebCanvas& canvas, const std::vector<headless::NamedBox>& boxes) {
  Json list = Json::Array();
  for (const headless::NamedBox& b : boxes) {
    // An empty box has no size worth reporting, so its name is left out of the list. A reader must
    // look entries up by name and take a missing one as not in view, not count on fixed positions.
    if (b.box.empty()) continue;
    Json j = Json::Object();
    j.Set("name", b.name);
    j.Set("box", BoxJson(canvas, b.box));
    list.Push(std::move(j));
  }
  return list;
}

Json Rgb(Color c) {
  Json j = Json::Array();
  // Red, green and blue in that order, rounded to thousandths (0.33333 becomes 0.333); alpha is
  // not reported.
  for (float v : {c.r, c.g, c.b}) j.Push(std::round(v * 1000.0f) / 1000.0f);
  return j;
}

// The level-selection panel: open, its close button and its cells.
Json LevelPanelJson(const WebCanvas& canvas) {
  Json panel = Json::Object();
  UIManager* ui = UIManager::instance.get();
  GameObject* root = ui != nullptr ? ui->levelSelectionHolder.get() : nullptr;
  const bool open = root != nullptr && root->activeInHierarchy();
  panel.Set("open", open);
  // A closed panel answers with "open" alone, so a reader has to check that before looking for
  // "cells" or "card".
  if (!open) return panel;
  if (LevelSelectionPanel* p = root->GetComponent<LevelSelectionPanel>()) {
    Json cells = Json::Array();
    for (size_t i = 0; i < p->cells.size(); ++i) {
      Json c = Json::Object();
      c.Set("level", p->LevelOfCell(static_cast<int>(i)));
      const auto state = p->StateOfCell(static_cast<int>(i));
      // Whatever is neither finished nor current is reported as locked, so a new CellState would
      // show up as "locked" until it is given a name here.
      c.Set("state", state == LevelSelectionPanel::CellState::finished  ? "finished"
                     : state == LevelSelectionPanel::CellState::current ? "current"
                                                                         : "locked");
      // True only when the image exists, its object is active along with its parents, and a sprite
      // has been set. The order matters, as the later tests go through the image pointer.
      c.Set("picture", p->cells[i].picture && p->cells[i].picture->gameObject().activeInHierarchy() &&
                           p->cells[i].picture->sprite != nullptr);
      c.Set("at", p->cells[i].frame ? AtObject(canvas, &p->cells[i].frame->gameObject()) : Json());
      cells.Push(std::move(c));
    }
    panel.Set("cells", std::move(cells));
  }
  // The card is looked for by name among the direct children only. Renaming it or nesting it one
  // level deeper would drop "card" from the state without an error.
  for (int i = 0; i < root->transform().childCount(); ++i) {
    const GameObject& child = root->transform().GetChild(i)->gameObject();
    const RectTransform* card = child.GetComponent<RectTransform>();
    if (child.name == "LevelCard" && card != nullptr) panel.Set("card", BoxJson(canvas, headless::ScreenBoxOfRect(*card)));
  }
  return panel;
}

// A missing material gives null rather than an empty name, so the two can be told apart.
Json MaterialName(const std::shared_ptr<Material>& material) {
  return material ? Json(material->name) : Json();
}

// Each step gets its key only when the level manager holds that step, and "playing" inside it
// tells whether it is running.
Json StepsJson(const WebCanvas& canvas, LevelManager& level) {
  Json steps = Json::Object();
  if (ColoringFirstStep* step = level.coloringFirstStep.get()) {
    Json s = Json::Object();
    s.Set("playing", step->isPlaying);
    // The stand leaves after the first dip; the molds take taps from then on.
    s.Set("standGone", !step->eggHolder || !step->eggHolder->gameObject().activeSelf());
    steps.Set("coloring", std::move(s));
  }
  if (SpraySecondStep* step = level.spraySecondStep.get()) {
    Json s = Json::Object();
    s.Set("playing", step->isPlaying);
    s.Set("covered", step->moldCovered);
    MoldCoverHolder* cover = step->moldCoverHolder.get();
    // False both without a cover and while a tween still moves it, so true means there is a cover
    // and it is standing still.
    s.Set("coverResting", cover != nullptr && !IsTweening(cover->transform()));
    s.Set("cover", cover != nullptr ? AtSurface(canvas, &cover->gameObject()) : Json());
    if (AirPrush* gun = step->sprayHolder.get()) {
      s.Set("paintSeconds", gun->currentPainttime);
      s.Set("paintNeeded", gun->paintTime);
    }
    steps.Set("spray", std::move(s));
  }
  if (DecorationStep_Manager* step = level.decorationStep.get()) {
    Json s = Json::Object();
    s.Set("playing", step->isPlaying);
    if (GameObject* top = step->decorationTopHolder.get()) {
      const float x = top->transform().position().x;
      s.Set("worldX", x);
      // The raw numbers go out beside the stricter answer below. With a threshold of 0.4, "over"
      // needs |x| under 0.2: at x = -0.3 the topping is within the threshold but "over" is still
      // false.
      s.Set("threshold", step->posThreshold);
      // Where the autoplay bot taps: well inside the placing window.
      s.Set("over", std::fabs(x) < step->posThreshold * 0.5f);
    }
    steps.Set("decoration", std::move(s));
  }
  return steps;
}

Json SettingsJson() {
  Json settings = Json::Object();
  SettingsHolder* holder = Engine::Current().FindObjectOfType<SettingsHolder>(true);
  // Without a holder the panel counts as closed, but the three switches below are null, which
  // keeps "not known" apart from "off".
  settings.Set("open", holder != nullptr && holder->buttonsHolder && holder->buttonsHolder->activeInHierarchy());
  // The holder keeps its flags as "off", so they are turned round here: isVolumeOff = false is
  // reported as sound = true.
  settings.Set("sound", holder != nullptr ? Json(!holder->isVolumeOff) : Json());
  settings.Set("music", holder != nullptr ? Json(!holder->ismusicOff) : Json());
  settings.Set("vibration", holder != nullptr ? Json(!holder->isVibrateOff) : Json());
  // Asked of Vibration itself, not of the panel, so a switch that did not reach it shows as a
  // difference between the two values.
  settings.Set("vibrationEnabled", Vibration::IsEnabled());
  return settings;
}

Json AdJson(const WebCanvas& canvas) {
  Json ad = Json::Object();
  // Only the local test network can be asked what it shows. With any other SDK the cast gives
  // null, and the answer keeps its shape: "showing" and "close" are null and "views" is an empty
  // list.
  auto* network = dynamic_cast<LocalTestAdNetwork*>(&Ads::Sdk());
  const auto showing = network != nullptr ? network->showingFormat() : std::nullopt;
  ad.Set("showing", showing ? Json(AdFormatName(*showing)) : Json());
  Json close;
  if (network != nullptr && network->screens() != nullptr) {
    if (Button* button = network->screens()->closeButton()) close = AtObject(canvas, &button->gameObject());
  }
  ad.Set("close", std::move(close));
  Json views = Json::Array();
  if (network != nullptr) {
    for (const auto& view : network->adViews()) {
      Json v = Json::Object();
      v.Set("format", AdFormatName(view.format));
      v.Set("visible", view.visible);
      v.Set("filled", view.filled);
      // "visible" and "filled" are the network's own account of the view, while "drawn" looks at
      // the scene object that stands for it, so the two can be compared.
      GameObject* drawn = network->screens() != nullptr ? network->screens()->viewObject(view.format, view.adUnit) : nullptr;
      v.Set("drawn", drawn != nullptr && drawn->activeInHierarchy());
      views.Push(std::move(v));
    }
  }
  ad.Set("views", std::move(views));
  return ad;
}

}  // namespace

// WebApp::StateJson starts from this object and adds the page, renderer, audio and log to it.
// Parts that depend on the moment are either null or left out altogether, so a reader must allow
// for both.
Json PlayStateJson(const WebCanvas& canvas) {
  Json state = Json::Object();
  GameManager* game = GameManager::instance.get();
  LevelManager* level = LevelManager::instance.get();
  // Everything below reads through these two managers. Without them the state is just "game":
  // false, and the caller can still add its own parts.
  if (game == nullptr || level == nullptr) {
    state.Set("game", false);
    return state;
  }
  state.Set("game", true);
  state.Set("level", game->currentLevel);
  state.Set("coins", game->currentCoinAmount);
  state.Set("stage", StageName(level->currentStage));
  if (const EggVariationData* v = level->eggVariationData) {
    state.Set("variation", v->name);
    Json target = Json::Object();
    // The material names the level asks for; the egg's "upper" and "lower" further down are the
    // names chosen so far, so comparing the pairs tells whether the halves match.
    target.Set("upper", MaterialName(v->topMat));
    target.Set("lower", MaterialName(v->bottomMat));
    state.Set("target", std::move(target));
  }
  if (Egg* egg = level->currentEgg.get()) {
    Json e = Json::Object();
    e.Set("upper", egg->GetSelectedTopMatName());
    e.Set("lower", egg->GetSelectedBottomMatName());
    e.Set("at", AtObject(canvas, &egg->gameObject()));
    e.Set("upperCovered", egg->hasUpperCover);
    e.Set("lowerCovered", egg->hasBottomcover);
    state.Set("egg", std::move(e));
  }
  // The reference picture's two colours, as a player reads them off it.
  if (const EggVariationData* v = level->eggVariationData; v != nullptr && v->itemSprite) {
    Color upper, lower;
    // The colours are used only when both halves could be read; otherwise the state has no
    // "picture" key.
    if (headless::PictureHalves(*v->itemSprite, upper, lower)) {
      Json picture = Json::Object();
      picture.Set("upper", Rgb(upper));
      picture.Set("lower", Rgb(lower));
      state.Set("picture", std::move(picture));
    }
  }
  // The tutorial hand where a player sees it.
  const headless::HandView hand = headless::Hand();
  Json h = Json::Object();
  h.Set("shown", hand.shown);
  // The hand's point is read only while it is shown; otherwise it is null.
  h.Set("at", hand.shown ? At(canvas, hand.at) : Json());
  state.Set("hand", std::move(h));
  // The moment's objects and what lies over the view, for the framing checks.
  Json framing = Json::Object();
  framing.Set("objects", NamedBoxes(canvas, headless::StepObjects()));
  framing.Set("hud", NamedBoxes(canvas, headless::HudBoxes()));
  state.Set("framing", std::move(framing));
  state.Set("levelPanel", LevelPanelJson(canvas));
  if (WinPanel* win = WinPanel::ins.get(); win != nullptr && win->gameObject().activeInHierarchy()) {
    if (const RectTransform* rect = win->gameObject().GetComponent<RectTransform>()) {
      state.Set("winPanelBox", BoxJson(canvas, headless::ScreenBoxOfRect(*rect)));
    }
    // The percentage is optional and is dereferenced only after the test; until the panel has one,
    // the value is null.
    state.Set("winPercent", win->ReceivedPercent() ? Json(*win->ReceivedPercent()) : Json());
  }
  state.Set("hud", headless::HudJson());
  state.Set("steps", StepsJson(canvas, *level));

  Json pots = Json::Array();
  for (const auto& pot : game->colorContainers) {
    // Empty slots are skipped, so an index in "pots" need not be the index in colorContainers:
    // from pot, empty, pot, the last one is reported at index 1, not 2. The material name is the
    // surer key.
    if (!pot) continue;
    Json p = Json::Object();
    p.Set("material", pot->GetMaterial() ? Json(pot->GetMaterial()->name) : Json());
    p.Set("at", AtSurface(canvas, &pot->gameObject()));
    p.Set("color", pot->GetMaterial() ? Rgb(pot->GetMaterial()->color) : Json());
    pots.Push(std::move(p));
  }
  state.Set("pots", std::move(pots));

  Json molds = Json::Object();
  AttachableMold* upper = headless::MoldOf(MoldPos::upper);
  AttachableMold* bottom = headless::MoldOf(MoldPos::bottom);
  molds.Set("upper", upper != nullptr ? AtObject(canvas, &upper->gameObject()) : Json());
  molds.Set("bottom", bottom != nullptr ? AtObject(canvas, &bottom->gameObject()) : Json());
  state.Set("molds", std::move(molds));

  UIManager* ui = UIManager::instance.get();
  state.Set("next", ui != nullptr && Shown(ui->nextButton) ? AtObject(canvas, ui->nextButton.get()) : Json());
  Json buttons = Json::Object();
  // Every name in kButtons gets a key, with null for a button that is not shown, so a reader can
  // tell a hidden button from a misspelt name.
  for (const char* name : kButtons) {
    Button* button = headless::ShownButton(name);
    buttons.Set(name, button != nullptr ? AtObject(canvas, &button->gameObject()) : Json());
  }
  state.Set("buttons", std::move(buttons));
  state.Set("settings", SettingsJson());
  state.Set("ad", AdJson(canvas));
  return state;
}

}  // namespace egg
