// The state of a headless run as JSON, for the `dump`, `dump NAME` and `prefs` commands and
// for tests that read the scene without knowing its classes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "app/headless/headless_app.h"
#include "platform/core/json.h"

namespace egg::headless {

// {"name", "active" (itself), "activeInHierarchy", "tag", "layer", "position" [x, y, z] in
// world units, "parent" (name or null), "components" [type names]}, "ui" for UI elements
// (UiJson); with `withChildren` also "children", recursively.
Json ObjectJson(const GameObject& object, bool withChildren);

// What a player sees of a UI element (an object with a RectTransform), or null for others:
// {"anchoredPosition" [x, y], "size" [w, h] (canvas units), "alpha" (of its canvas groups),
// "drawn", and "text" (a label's text without its rich-text tags), "fillAmount" (an image),
// "value" (a slider) where they apply}.
Json UiJson(const GameObject& object);
// Whether the element is on screen: an active and enabled graphic on an active canvas,
// not faded out by its canvas groups or its tint, nor a filled image at 0.
bool IsDrawn(const GameObject& object);
// The text of the label on `object` without its rich-text tags, or nothing.
std::optional<std::string> LabelText(const GameObject& object);

// Every audio source, in creation order: {"object", "clip" (name or null), "playing",
// "muted", "paused" (switched off or disabled), "volume", "loop"}.
Json SoundsJson(HeadlessApp& app);

// Log lines from index `first` on: {"frame", "time", "unscaledTime", "level", "text"}.
Json LogJson(const HeadlessApp& app, size_t first = 0);
// Line `index` as the `log` command prints it: "[frame N, T s, real R s] info: text".
std::string LogLineText(const HeadlessApp& app, size_t index);

// {"down", "pressed", "released" (this frame), "position" [x, y] in pixels, "overUI"}.
Json PointerJson();

// {"time", "unscaledTime" (seconds), "frame", "timeScale", "scene", "screen" [w, h] pixels,
// "objects" [every live object in creation order], "pointer", "sounds" (SoundsJson), "log"
// [the last `logLines` lines as in LogJson]}.
Json StateJson(HeadlessApp& app, size_t logLines = 20);

// Every preference entry as {"key": value}, with "unsaved" telling whether Save() is due.
Json PrefsJson();

// The text the runner prints: two spaces per level, and any array or object whose one-line
// form is at most 200 characters on that one line. ParseJson reads it back.
std::string DumpText(const Json& value);

}  // namespace egg::headless
