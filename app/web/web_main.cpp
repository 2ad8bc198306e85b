// egg-boutique-web: the game's entry point in the browser. Boots the game into the page's
// canvas, runs it on the browser's animation frames, pauses it while the tab is hidden, and
// gives the page window.eggState() (a JSON text) for its test and its load figures.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/web/web_app.h"
#include "content/scenes.h"

namespace {

std::unique_ptr<egg::WebApp> app;  // lives as long as the page; main returns into the loop
std::string stateText;             // the last eggState() answer, read by the page at once

void Frame() { app->Frame(emscripten_get_now()); }

EM_BOOL OnVisibility(int /*type*/, const EmscriptenVisibilityChangeEvent* event, void* /*user*/) {
  app->SetHidden(event->hidden != 0);
  return EM_FALSE;
}

}  // namespace

std::string recordText;  // the last eggRecord() answer

extern "C" EMSCRIPTEN_KEEPALIVE const char* egg_web_record() {
  recordText = app ? app->RecordText() : std::string();
  return recordText.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* egg_web_state() {
  stateText = app ? app->StateJson().Dump() : std::string("{\"game\":false}");
  return stateText.c_str();
}

// The spoken thank-yous' pack, handed over by the page (window.eggVoices): the page writes
// the bytes (or, when the fetch failed, the reason as text) into this buffer, then says which.
std::vector<unsigned char> voicesBytes;

extern "C" EMSCRIPTEN_KEEPALIVE unsigned char* egg_web_voices_buffer(int size) {
  voicesBytes.assign(static_cast<size_t>(std::max(size, 0)), 0);
  return voicesBytes.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE void egg_web_voices_arrived() {
  if (app) app->TakeVoices(voicesBytes.data(), voicesBytes.size());
  voicesBytes = {};
}

extern "C" EMSCRIPTEN_KEEPALIVE void egg_web_voices_failed() {
  if (app) app->VoicesFailed(std::string(voicesBytes.begin(), voicesBytes.end()));
  voicesBytes = {};
}

int main() {
  egg::WebAppDesc desc;
  desc.registerScenes = egg::content::RegisterScenes;
  desc.version = EGG_VERSION;
  // index.html?record keeps a session record, saved by the page's Save record button.
  desc.record = EM_ASM_INT({ return new URLSearchParams(window.location.search).has('record') ? 1 : 0; }) != 0;
  app = std::make_unique<egg::WebApp>(desc);
  if (!app->isRunning()) {
    EM_ASM({
      if (typeof window.eggFailed === 'function') window.eggFailed('This browser cannot show the game (no WebGL 2).');
    });
    return 1;
  }
  EM_ASM({
    window.eggState = function() { return UTF8ToString(_egg_web_state()); };
    // The page's fetch of the voices: `bytes` (a Uint8Array) when it came, else `why`.
    window.eggVoices = function(bytes, why) {
      var data = bytes || new TextEncoder().encode(String(why));
      var at = _egg_web_voices_buffer(data.length);  // may grow the memory: HEAPU8 after it
      HEAPU8.set(data, at);
      if (bytes) {
        _egg_web_voices_arrived();
      } else {
        _egg_web_voices_failed();
      }
    };
  });
  if (desc.record) {
    // The record, and a small button in the corner that saves it as a download.
    EM_ASM({
      window.eggRecord = function() { return UTF8ToString(_egg_web_record()); };
      var button = document.createElement('button');
      button.id = 'save-record';
      button.textContent = 'Save record';
      button.style.cssText = 'position:fixed;left:6px;top:20vh;z-index:10;font:13px sans-serif;' +
                             'padding:6px 10px;border:0;border-radius:6px;background:#0009;color:#fff;';
      button.addEventListener('click', function() {
        var link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([window.eggRecord()], {type: 'text/plain'}));
        link.download = 'egg-boutique-session.txt';
        document.body.appendChild(link);
        link.click();
        link.remove();
      });
      document.body.appendChild(button);
    });
  }
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  EmscriptenVisibilityChangeEvent visibility;
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS && visibility.hidden) {
    app->SetHidden(true);
  }
  // One frame per animation frame; main returns and the page keeps the game alive.
  emscripten_set_main_loop(Frame, 0, EM_FALSE);
  return 0;
}
