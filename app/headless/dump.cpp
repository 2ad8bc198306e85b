// Building the runner's JSON dumps from the live scene.
#include "app/headless/dump.h"

#include <cmath>

#include "platform/input/input.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/game_object.h"

namespace egg::headless {
namespace {
// Clocks to the nanosecond: the sum of many 1/60 s steps reads 2.166666667, not 2.1666666666666639.
double Seconds(double t) { return std::round(t * 1e9) / 1e9; }

// Short containers on one line keep an object's summary, or a position, readable at a glance.
constexpr size_t kDumpInlineWidth = 200;

Json Vec(Vec3 v) { return Json::Array{v.x, v.y, v.z}; }
}  // namespace

// With `withChildren` the whole subtree is written, since the recursion passes true down; without
// it children are left out and the parent's name is the only link.
Json ObjectJson(const GameObject& object, bool withChildren) {
  Json o = Json::Object();
  o.Set("name", object.name);
  o.Set("active", object.activeSelf());
  o.Set("activeInHierarchy", object.activeInHierarchy());
  o.Set("tag", object.tag);
  o.Set("layer", object.layer);
  o.Set("position", Vec(object.transform().position()));
  const Transform* parent = object.transform().parent();
  // A root object gets an explicit null, so the key is present for every object. Both arms are
  // spelled as Json because a conditional needs one common type.
  o.Set("parent", parent != nullptr ? Json(parent->gameObject().name) : Json());
  Json components = Json::Array();
  for (const auto& c : object.components()) components.Push(c->TypeName());
  o.Set("components", std::move(components));
  if (withChildren) {
    Json children = Json::Array();
    for (const Transform* child : object.transform().children()) {
      children.Push(ObjectJson(child->gameObject(), true));
    }
    o.Set("children", std::move(children));
  }
  return o;
}

Json PointerJson() {
  Json p = Json::Object();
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
  // Children are left out because the list already holds them as objects of their own. Nesting
  // them here would write a chain A > B > C as six entries instead of three.
  for (const GameObject* g : engine.AllObjects()) objects.Push(ObjectJson(*g, false));
  s.Set("objects", std::move(objects));
  s.Set("pointer", PointerJson());
  const auto& entries = app.log().entries();
  Json log = Json::Array();
  // The comparison comes first because the sizes are unsigned and a plain subtraction would wrap.
  // With 50 entries and `logLines` 20 the loop starts at 30; with 5 entries it starts at 0; with
  // `logLines` 0 the array stays empty.
  const size_t first = entries.size() > logLines ? entries.size() - logLines : 0;
  for (size_t i = first; i < entries.size(); ++i) {
    Json line = Json::Object();
    // Any level other than warning is reported as "info".
    line.Set("level", entries[i].level == LogLevel::warning ? "warning" : "info");
    line.Set("text", entries[i].text);
    log.Push(std::move(line));
  }
  s.Set("log", std::move(log));
  return s;
}

Json PrefsJson() {
  Json entries = Json::Object();
  // Preferences get an object of their own, so a preference whose key happens to be "unsaved"
  // can't collide with the flag set beside it.
  for (const auto& [key, value] : PlayerPrefs::Entries()) entries.Set(key, value);
  Json p = Json::Object();
  p.Set("entries", std::move(entries));
  p.Set("unsaved", PlayerPrefs::HasUnsavedChanges());
  return p;
}

std::string DumpText(const Json& value) { return value.Dump(2, kDumpInlineWidth); }

}  // namespace egg::headless
