// WebAudio voices. The JavaScript half keeps the AudioContext, the buffers and the sounding
// nodes in Module.eggAudio; this half decides gains and which buffer each voice plays.
#include "platform/web/web_audio_backend.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace egg {
namespace {

// Makes the context, suspends it if the browser let it start, and resumes it on the first
// touchend or click. 1 when WebAudio exists.
EM_JS(int, egg_web_audio_open, (int maxShots), {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  var audio = {context: null, master: null, buffers: {}, voices: {}, unlocked: false, paused: false, maxShots: maxShots};
  try {
    // The page may have made the context early, to have it ready by now.
    audio.context = window.eggAudioContext || new Context();
    // Taking the context over empties the page's slot, so a backend opened later makes its own
    // context and does not pick up one that egg_web_audio_close has shut.
    window.eggAudioContext = null;
  } catch (e) {
    return 0;
  }
  if (audio.context.state === 'running') audio.context.suspend();
  audio.master = audio.context.createGain();
  audio.master.connect(audio.context.destination);
  var unlock = function() {
    if (audio.closed) return;
    // resume() finishes later, so unlocked is set only once the context really runs. A pause asked
    // for in the meantime is honoured here by suspending again.
    audio.context.resume().then(function() {
      audio.unlocked = true;
      if (audio.paused) audio.context.suspend();
    });
    // One gesture is enough. The capture flag must be true as it was when adding, or the listeners
    // would not be found and would stay on the document.
    document.removeEventListener('touchend', unlock, true);
    document.removeEventListener('click', unlock, true);
  };
  audio.unlock = unlock;
  document.addEventListener('touchend', unlock, true);
  document.addEventListener('click', unlock, true);
  Module.eggAudio = audio;
  return 1;
});

// Leaves Module.eggAudio null, after which egg_web_audio_state answers 0. Functions such as
// egg_web_audio_start read it unchecked, so the C++ side calls them only while available_ is true.
EM_JS(void, egg_web_audio_close, (), {
  var audio = Module.eggAudio;
  if (!audio) return;
  audio.closed = true;
  document.removeEventListener('touchend', audio.unlock, true);
  document.removeEventListener('click', audio.unlock, true);
  try {
    audio.context.close();
  } catch (e) {
  }
  Module.eggAudio = null;
});

EM_JS(int, egg_web_audio_buffer, (int id, const float* samples, int count, int rate), {
  var audio = Module.eggAudio;
  try {
    var buffer = audio.context.createBuffer(1, count, rate);
    // The pointer is a byte address while HEAPF32 counts 4-byte floats, hence the shift: address
    // 4096 is index 1024. The samples are copied, so the caller's vector need not outlive the
    // call.
    buffer.copyToChannel(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), 0);
    audio.buffers[id] = buffer;
    return 1;
  } catch (e) {
    return 0;
  }
});

// Nodes already playing hold their own reference to the buffer and sound on; only later starts no
// longer find it.
EM_JS(void, egg_web_audio_drop_buffer, (int id), {
  delete Module.eggAudio.buffers[id];
});

// The voices' JavaScript, installed once as Module.eggAudioVoices so that the calls below
// share it (and a test can drive it on an offline context): `end` lets one sounding voice
// fall from where it is to silence over `fade` seconds, stops its node then (at once without
// a fade) and disconnects it when it has; `start` starts a buffer source for the voice
// `index`/`generation` (a source's own voice or one of its one-shots) at gain base × scale,
// rising from silence over `fadeIn` seconds, an own voice it replaces falling over `fadeOut`;
// `stop` ends all of a source's voices over `fadeOut`.
EM_JS(void, egg_web_audio_install, (), {
  var end = function(audio, voice, fade) {
    var node = voice.node, gain = voice.gain;
    node.onended = function() {
      node.disconnect();
      gain.disconnect();
    };
    var now = audio.context.currentTime;
    try {
      if (fade > 0) {
        gain.gain.cancelScheduledValues(now);
        gain.gain.setValueAtTime(gain.gain.value, now);
        gain.gain.linearRampToValueAtTime(0, now + fade);
        node.stop(now + fade);
      } else {
        node.stop();
      }
    } catch (e) {
      node.disconnect();
      gain.disconnect();
    }
  };
  var start = function(audio, index, generation, buffer, own, base, scale, rate, loop, fadeIn, fadeOut) {
    var data = audio.buffers[buffer];
    if (!data) return;
    var key = index + ':' + generation;
    var voices = audio.voices[key] || (audio.voices[key] = {own: null, shots: [], base: base, rate: rate});
    voices.base = base;
    voices.rate = rate;
    if (own && voices.own) {
      end(audio, voices.own, fadeOut);
      voices.own = null;
    }
    // Before the first touch only what loops is worth starting: it waits for the context.
    if (audio.context.state !== 'running' && !loop) {
      if (!voices.own && voices.shots.length === 0) delete audio.voices[key];
      return;
    }
    if (!own && voices.shots.length >= audio.maxShots) end(audio, voices.shots.shift(), 0);
    var node = audio.context.createBufferSource();
    node.buffer = data;
    node.loop = !!loop;
    node.playbackRate.value = rate;
    var gain = audio.context.createGain();
    var now = audio.context.currentTime;
    if (fadeIn > 0) {
      gain.gain.setValueAtTime(0, now);
      gain.gain.linearRampToValueAtTime(base * scale, now + fadeIn);
    } else {
      gain.gain.value = base * scale;
    }
    node.connect(gain);
    gain.connect(audio.master);
    var voice = {node: node, gain: gain, scale: scale};
    node.onended = function() {
      if (voices.own === voice) voices.own = null;
      var at = voices.shots.indexOf(voice);
      if (at >= 0) voices.shots.splice(at, 1);
      node.disconnect();
      gain.disconnect();
      if (!voices.own && voices.shots.length === 0 && audio.voices[key] === voices) delete audio.voices[key];
    };
    if (own) voices.own = voice; else voices.shots.push(voice);
    node.start(now);
  };
  var stop = function(audio, index, generation, fadeOut) {
    var key = index + ':' + generation;
    var voices = audio.voices[key];
    if (!voices) return;
    var all = voices.shots.slice();
    if (voices.own) all.push(voices.own);
    all.forEach(function(voice) { end(audio, voice, fadeOut); });
    delete audio.voices[key];
  };
  Module.eggAudioVoices = {end: end, start: start, stop: stop};
});

EM_JS(void, egg_web_audio_start, (int index, int generation, int buffer, int own, float base, float scale, float rate,
                                  int loop, float fadeIn, float fadeOut), {
  Module.eggAudioVoices.start(Module.eggAudio, index, generation, buffer, own, base, scale, rate, loop, fadeIn, fadeOut);
});

EM_JS(void, egg_web_audio_stop, (int index, int generation, float fadeOut), {
  Module.eggAudioVoices.stop(Module.eggAudio, index, generation, fadeOut);
});

// what: 0 gain (value: the base gain; one-shots keep their scale), 1 playback rate, 2 loop
// of the own voice.
EM_JS(void, egg_web_audio_set, (int index, int generation, int what, float value), {
  var audio = Module.eggAudio;
  var voices = audio.voices[index + ':' + generation];
  if (!voices) return;
  var all = voices.shots.slice();
  if (voices.own) all.push(voices.own);
  var now = audio.context.currentTime;
  if (what === 0) {
    // Each node goes to base times its own scale: with a new base of 0.5, a one-shot of scale 0.4
    // heads for 0.2 and the own voice, scale 1, for 0.5.
    voices.base = value;
    // A short glide, so a duck or a mute does not click.
    all.forEach(function(voice) { voice.gain.gain.setTargetAtTime(value * voice.scale, now, 0.015); });
  } else if (what === 1) {
    voices.rate = value;
    all.forEach(function(voice) { voice.node.playbackRate.value = value; });
  } else if (voices.own) {
    // One-shots are left out because they are started without looping.
    voices.own.node.loop = value !== 0;
  }
});

// Sets the master gain that every voice runs through, so the voices' own gains stay untouched. The
// time constant of 0.015 s covers about 63% of the change in 15 ms and 95% in 45 ms.
EM_JS(void, egg_web_audio_listener, (float volume), {
  var audio = Module.eggAudio;
  audio.master.gain.setTargetAtTime(volume, audio.context.currentTime, 0.015);
});

// The flag is recorded even before the first gesture, because the unlock handler reads it.
// Unpausing a context that is still locked does not resume it; that is left to the gesture.
EM_JS(void, egg_web_audio_pause, (int paused), {
  var audio = Module.eggAudio;
  audio.paused = !!paused;
  if (paused) {
    audio.context.suspend();
  } else if (audio.unlocked) {
    audio.context.resume();
  }
});

// 0 unavailable, 1 suspended, 2 running, 3 closed; + 4 once unlocked.
EM_JS(int, egg_web_audio_state, (), {
  var audio = Module.eggAudio;
  if (!audio) return 0;
  var state = audio.context.state === 'running' ? 2 : audio.context.state === 'closed' ? 3 : 1;
  return state + (audio.unlocked ? 4 : 0);
});

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
// An envelope's length: at most a second, none when it is not a number.
float Seconds(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

const char* WebAudioStateName(WebAudioState state) {
  switch (state) {
    case WebAudioState::unavailable: return "unavailable";
    case WebAudioState::suspended: return "suspended";
    case WebAudioState::running: return "running";
    case WebAudioState::closed: return "closed";
  }
  return "unavailable";
}

WebAudioBackend::WebAudioBackend(const WebAudioDesc& desc)
    : mixerGains_(desc.mixerGains), maxOneShots_(std::max(1, desc.maxOneShotsPerSource)) {
  available_ = egg_web_audio_open(maxOneShots_) != 0;
  if (available_) egg_web_audio_install();
  if (!available_) Debug::Log("audio: this browser has no WebAudio; the game plays silent");
}

WebAudioBackend::~WebAudioBackend() {
  if (available_) egg_web_audio_close();
}

// Looks the group up by name, and the first match wins. Gains are clamped, so a group can lower a
// voice but not boost it. A name without a gain is logged once and then remembered.
float WebAudioBackend::MixerGainOf(const AudioMixerGroup* mixer) {
  if (mixer == nullptr) return 1;
  for (const MixerGain& m : mixerGains_) {
    if (m.name == mixer->name) return Clamp01(m.gain);
  }
  if (std::find(unknownMixers_.begin(), unknownMixers_.end(), mixer->name) == unknownMixers_.end()) {
    unknownMixers_.push_back(mixer->name);
    Debug::Log("audio: mixer group \"" + mixer->name + "\" has no gain set; it plays at full volume");
  }
  return 1;
}

// The product stays within 0 to 1: volume 0.8 in a group at 0.5 gives 0.4. A one-shot's
// volumeScale is not in it, as the JavaScript side keeps that for each node.
float WebAudioBackend::BaseGain(const AudioVoice& voice) { return Clamp01(voice.volume) * MixerGainOf(voice.mixer.get()); }

// Returns the id of the clip's uploaded buffer, uploading it on first use, or 0 when there is
// nothing to play. The cache is keyed by the clip's address, which can be reused after a clip is
// freed, so an entry counts only while its clip has not expired.
int WebAudioBackend::BufferOf(const std::shared_ptr<AudioClip>& clip) {
  if (!clip) return 0;
  auto found = buffers_.find(clip.get());
  if (found != buffers_.end() && !found->second.clip.expired()) return found->second.id;
  if (found != buffers_.end()) {  // a new clip at the address of a freed one
    egg_web_audio_drop_buffer(found->second.id);
    buffers_.erase(found);
  }
  const std::vector<float>& samples = clip->samples();  // made here if the clip put them off
  if (samples.empty() || clip->sampleRate < 1) {
    if (std::find(silentClips_.begin(), silentClips_.end(), clip->name) == silentClips_.end()) {
      silentClips_.push_back(clip->name);
      Debug::Log("audio: clip \"" + clip->name + "\" has no samples; it plays silent");
    }
    return 0;
  }
  const int id = nextBufferId_++;
  if (!egg_web_audio_buffer(id, samples.data(), static_cast<int>(samples.size()), clip->sampleRate)) {
    Debug::LogWarning("audio: the browser refused clip \"" + clip->name + "\" (" + std::to_string(samples.size()) +
                      " samples at " + std::to_string(clip->sampleRate) + " Hz); it plays silent");
    silentClips_.push_back(clip->name);
    // Nothing is cached for a refused clip, so the next start tries the upload again.
    return 0;
  }
  buffers_[clip.get()] = {clip, id};
  return id;
}

void WebAudioBackend::Start(const AudioVoice& voice, bool own) {
  if (!available_) return;
  const int buffer = BufferOf(voice.clip);
  if (buffer == 0) {
    // Silence still cuts off what the source's own voice was playing.
    if (own) {
      egg_web_audio_stop(static_cast<int>(voice.source.index), static_cast<int>(voice.source.generation),
                         Seconds(voice.fadeOut));
    }
    return;
  }
  const float pitch = std::isfinite(voice.pitch) ? std::clamp(voice.pitch, 0.0f, 3.0f) : 1.0f;
  egg_web_audio_start(static_cast<int>(voice.source.index), static_cast<int>(voice.source.generation), buffer, own ? 1 : 0,
                      BaseGain(voice), own ? 1.0f : Clamp01(voice.volumeScale), pitch, own && voice.loop ? 1 : 0,
                      own ? Seconds(voice.fadeIn) : 0.0f, Seconds(voice.fadeOut));
}

void WebAudioBackend::StartVoice(const AudioVoice& voice) { Start(voice, true); }
void WebAudioBackend::StartOneShot(const AudioVoice& voice) { Start(voice, false); }

void WebAudioBackend::StopVoices(const AudioVoice& voice) {
  if (!available_) return;
  egg_web_audio_stop(static_cast<int>(voice.source.index), static_cast<int>(voice.source.generation),
                     Seconds(voice.fadeOut));
}

void WebAudioBackend::SetVolume(const AudioVoice& voice) {
  if (!available_) return;
  egg_web_audio_set(static_cast<int>(voice.source.index), static_cast<int>(voice.source.generation), 0, BaseGain(voice));
}

// The mixer affects only the base gain, so working that out again is all a change of group needs.
void WebAudioBackend::SetMixer(const AudioVoice& voice) { SetVolume(voice); }

void WebAudioBackend::SetPitch(const AudioVoice& voice) {
  if (!available_) return;
  const float pitch = std::isfinite(voice.pitch) ? std::clamp(voice.pitch, 0.0f, 3.0f) : 1.0f;
  egg_web_audio_set(static_cast<int>(voice.source.index), static_cast<int>(voice.source.generation), 1, pitch);
}

void WebAudioBackend::SetLoop(const AudioVoice& voice) {
  if (!available_) return;
  egg_web_audio_set(static_cast<int>(voice.source.index), static_cast<int>(voice.source.generation), 2,
                    voice.loop ? 1.0f : 0.0f);
}

void WebAudioBackend::SetListenerVolume(float volume) {
  if (!available_) return;
  egg_web_audio_listener(Clamp01(volume));
}

void WebAudioBackend::SetPaused(bool paused) {
  if (!available_) return;
  egg_web_audio_pause(paused ? 1 : 0);
}

// Frees the browser's copy of clips that no longer exist. Without this pass, a dead clip's buffer
// would stay until another clip turned up at the same address. erase() returns the next entry, so
// the iterator advances only in the other branch.
void WebAudioBackend::Update() {
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (it->second.clip.expired()) {
      if (available_) egg_web_audio_drop_buffer(it->second.id);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
}

// The low two bits hold the state and bit 4 the unlock: 6 reads as running and unlocked, 5 as
// suspended although unlocked, as during a pause.
WebAudioState WebAudioBackend::state() const {
  switch (egg_web_audio_state() & 3) {
    case 1: return WebAudioState::suspended;
    case 2: return WebAudioState::running;
    case 3: return WebAudioState::closed;
    default: return WebAudioState::unavailable;
  }
}

bool WebAudioBackend::unlocked() const { return (egg_web_audio_state() & 4) != 0; }

}  // namespace egg
