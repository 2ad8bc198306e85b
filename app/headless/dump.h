// The state of a headless run as JSON, for the `dump`, `dump NAME` and `prefs` commands and
// for tests that read the scene without knowing its classes.
#pragma once

#include <cstddef>
#include <string>

#include "app/headless/headless_app.h"
#include "platform/core/json.h"

namespace egg::headless {

// {"name", "active" (itself), "activeInHierarchy", "tag", "layer", "position" [x, y, z] in
// world units, "parent" (name or null), "components" [type names]}; with `withChildren`
// also "children", recursively.
Json ObjectJson(const GameObject& object, bool withChildren);

// {"down", "pressed", "released" (this frame), "position" [x, y] in pixels, "overUI"}.
Json PointerJson();

// {"time", "unscaledTime" (seconds), "frame", "timeScale", "scene", "screen" [w, h] pixels,
// "objects" [every live object in creation order], "pointer", "log" [the last `logLines`
// lines as {"level", "text"}]}.
Json StateJson(HeadlessApp& app, size_t logLines = 20);

// Every preference entry as {"key": value}, with "unsaved" telling whether Save() is due.
Json PrefsJson();

// The text the runner prints: two spaces per level, and any array or object whose one-line
// form is at most 200 characters on that one line. ParseJson reads it back.
std::string DumpText(const Json& value);

}  // namespace egg::headless
