// Building the runner's JSON dumps from the live scene.
#include "app/headless/dump.h"

#include <cmath>
#include <optional>

#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/selectable.h"

namespace egg::headless {
namespace {
// Clocks to the nanosecond: the sum of many 1/60 s steps reads 2.166666667, not 2.1666666666666639.
double Seconds(double t) { return std::round(t * 1e9) / 1e9; }

// Short containers on one line keep an object's summary, or a position, readable at a glance.
constexpr size_t kDumpInlineWidth = 200;

Json Vec(Vec3 v) { return Json::Array{v.x, v.y, v.z}; }
Json Vec(Vec2 v) { return Json::Array{v.x, v.y}; }
}  // namespace

// Decides from component state alone, giving up at the first missing or inactive piece; position
// and size are not consulted. UiJson reports the result as "drawn".
bool IsDrawn(const GameObject& object) {
  const Graphic* graphic = object.GetComponent<Graphic>();
  if (graphic == nullptr || !graphic->isActiveAndEnabled()) return false;
  const RectTransform* rect = graphic->rectTransform();
  // A graphic without a RectTransform is folded into the null canvas case, so the next check
  // covers both.
  const Canvas* canvas = rect != nullptr ? rect->canvas() : nullptr;
  if (canvas == nullptr || !canvas->isActiveAndEnabled()) return false;
  // The fill amount counts only for the filled type: an image of another type with a fill of 0
  // goes on to the colour test.
  if (const Image* image = object.GetComponent<Image>(); image != nullptr && image->type == ImageType::filled &&
                                                        image->ClampedFillAmount() <= 0) {
    return false;
  }
  // Any alpha above 0 counts, so an element at 0.01 in the middle of a fade is still drawn.
  return graphic->EffectiveColor().a > 0;
}

// A label whose text strips down to nothing gives an empty string, which callers can tell apart
// from nullopt, the answer for an object with no Text.
std::optional<std::string> LabelText(const GameObject& object) {
  if (const Text* text = object.GetComponent<Text>()) return StripRichText(text->text);
  return std::nullopt;
}

// The null returned for an object without a RectTransform is what ObjectJson tests to leave "ui"
// out altogether.
Json UiJson(const GameObject& object) {
  const RectTransform* rect = object.GetComponent<RectTransform>();
  if (rect == nullptr) return Json();
  Json ui = Json::Object();
  ui.Set("anchoredPosition", Vec(rect->anchoredPosition()));
  ui.Set("size", Vec(rect->size()));
  // This leaves out the graphic's own tint, so "alpha" 1 beside "drawn" false is possible, for
  // example with a fully transparent tint.
  ui.Set("alpha", CanvasGroup::EffectiveAlpha(object));
  ui.Set("drawn", IsDrawn(object));
  // The last three keys are absent, not null, when the object lacks the component.
  if (const Text* text = object.GetComponent<Text>()) ui.Set("text", StripRichText(text->text));
  if (const Image* image = object.GetComponent<Image>()) ui.Set("fillAmount", image->ClampedFillAmount());
  if (const Slider* slider = object.GetComponent<Slider>()) ui.Set("value", slider->value());
  return ui;
}

Json SoundsJson(HeadlessApp& app) {
  Json sounds = Json::Array();
  for (const AudioSource* source : app.engine().FindObjectsOfType<AudioSource>(true)) {
    Json s = Json::Object();
    s.Set("object", source->gameObject().name);
    // A source with no clip keeps its entry, with null as the clip.
    s.Set("clip", source->clip ? Json(source->clip->name) : Json());
    s.Set("playing", source->isPlaying());
    s.Set("muted", source->mute);
    // A source whose object is switched off or which is disabled is paused: it holds its
    // clip and plays it again once it is back (with playOnAwake).
    s.Set("paused", !source->isActiveAndEnabled());
    s.Set("volume", source->volume);
    s.Set("loop", source->loop);
    sounds.Push(std::move(s));
  }
  return sounds;
}

// `first` indexes the lines the log still keeps, not all lines since the start, so an index goes
// stale once old lines drop out. At or past the end, the result is an empty array.
Json LogJson(const HeadlessApp& app, size_t first) {
  const auto& entries = app.log().entries();
  const auto& stamps = app.logStamps();
  Json log = Json::Array();
  for (size_t i = first; i < entries.size(); ++i) {
    Json line = Json::Object();
    // A line without a matching stamp is still listed, just without its three clock keys.
    if (i < stamps.size()) {
      line.Set("frame", stamps[i].frame);
      line.Set("time", Seconds(stamps[i].time));
      line.Set("unscaledTime", Seconds(stamps[i].unscaledTime));
    }
    line.Set("level", entries[i].level == LogLevel::warning ? "warning" : "info");
    line.Set("text", entries[i].text);
    log.Push(std::move(line));
  }
  return log;
}

// `index` must name a kept entry: it is used before any check, and only the stamp is optional.
std::string LogLineText(const HeadlessApp& app, size_t index) {
  const auto& e = app.log().entries()[index];
  std::string stamp;
  if (index < app.logStamps().size()) {
    const LogStamp& s = app.logStamps()[index];
    // Clocks go through Json because std::to_string would cut them to six decimals: 130 frames of
    // 1/60 s print as 2.166666667, not 2.166667.
    stamp = "[frame " + std::to_string(s.frame) + ", " + Json(Seconds(s.time)).Dump() + " s, real " +
            Json(Seconds(s.unscaledTime)).Dump() + " s] ";
  }
  return stamp + (e.level == LogLevel::warning ? "warning: " : "info: ") + e.text;
}

Json ObjectJson(const GameObject& object, bool withChildren) {
  Json o = Json::Object();
  o.Set("name", object.name);
  o.Set("active", object.activeSelf());
  o.Set("activeInHierarchy", object.activeInHierarchy());
  o.Set("tag", object.tag);
  o.Set("layer", object.layer);
  o.Set("position", Vec(object.transform().position()));
  const Transform* parent = object.transform().parent();
  o.Set("parent", parent != nullptr ? Json(parent->gameObject().name) : Json());
  Json components = Json::Array();
  for (const auto& c : object.components()) components.Push(c->TypeName());
  o.Set("components", std::move(components));
  if (Json ui = UiJson(object); !ui.isNull()) o.Set("ui", std::move(ui));
  if (withChildren) {
    Json children = Json::Array();
    // The recursion ends at an object without children, which still gets an empty "children"
    // array.
    for (const Transform* child : object.transform().children()) {
      children.Push(ObjectJson(child->gameObject(), true));
    }
    o.Set("children", std::move(children));
  }
  return o;
}

Json PointerJson() {
  Json p = Json::Object();
  // Input is reached through a static call, so no app is passed in, unlike for the sounds and the
  // log.
  const InputSystem& input = Input::System();
  p.Set("down", input.held());
  p.Set("pressed", input.pressedThisFrame());
  p.Set("released", input.releasedThisFrame());
  p.Set("position", Json::Array{input.position().x, input.position().y});
  p.Set("overUI", input.IsPointerOverUI());
  return p;
}

Json StateJson(HeadlessApp& app, size_t logLines) {
  Engine& engine = app.engine();
  const TimeState& time = engine.time();
  Json s = Json::Object();
  s.Set("time", Seconds(time.time));
  s.Set("unscaledTime", Seconds(time.unscaledTime));
  s.Set("frame", time.frameCount);
  s.Set("timeScale", time.timeScale);
  s.Set("scene", engine.activeSceneName());
  s.Set("screen", Json::Array{engine.screenWidth(), engine.screenHeight()});
  Json objects = Json::Array();
  // Children are not nested here, since AllObjects already yields them and each would appear again
  // under every ancestor.
  for (const GameObject* g : engine.AllObjects()) objects.Push(ObjectJson(*g, false));
  s.Set("objects", std::move(objects));
  s.Set("pointer", PointerJson());
  s.Set("sounds", SoundsJson(app));
  const auto& entries = app.log().entries();
  // The sizes are unsigned, so the comparison must come before the subtraction: 50 entries with
  // logLines 20 start at 30, while 5 entries would wrap to a huge index and give an empty log.
  s.Set("log", LogJson(app, entries.size() > logLines ? entries.size() - logLines : 0));
  // Added parts share one object with the keys set above, so a part needs a key of its own, not
  // "log" or "time".
  for (const auto& [key, part] : app.stateParts()) s.Set(key, part());
  return s;
}

Json PrefsJson() {
  // Preferences sit in their own object so that one named "unsaved" cannot clash with the flag
  // below.
  Json entries = Json::Object();
  for (const auto& [key, value] : PlayerPrefs::Entries()) entries.Set(key, value);
  Json p = Json::Object();
  p.Set("entries", std::move(entries));
  p.Set("unsaved", PlayerPrefs::HasUnsavedChanges());
  return p;
}

std::string DumpText(const Json& value) { return value.Dump(2, kDumpInlineWidth); }

}  // namespace egg::headless
