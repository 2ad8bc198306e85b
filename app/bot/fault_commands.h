// Fault control for testers: script commands that make the test ad network and the
// preference store misbehave on purpose, and the ad state in `dump`.
#pragma once

#include "app/headless/script_runner.h"
#include "platform/core/json.h"

namespace egg::headless {

// Adds ad-load, ad-show, ad-complete, ad-close, ad-reward, ads, prefs-fail and prefs-ok to
// `runner`, and the "ads" part to its app's dump (see docs/headless-runner.md, "Fault control").
void AddFaultCommands(ScriptRunner& runner);

// Per full-screen format: loaded, loading, showing, forced failures, and the ad manager's
// retry counter and delay; then the reward timing and the network's own state.
Json AdStateJson();

}  // namespace egg::headless
