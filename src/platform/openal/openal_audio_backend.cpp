// OpenAlAudioBackend: opening the device, the buffer cache and the source pool, then each
// engine call as AL source operations. Sources are head-relative at the listener with no
// distance model, so a clip plays exactly at volume × one-shot scale × mixer gain.
#include "platform/openal/openal_audio_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/log.h"

namespace egg {
namespace {

// Upper bound for the pool size a caller may ask for; the constructor clamps sourceCount into
// 1..kMaxSources, so 0 becomes 1 and 1000 becomes 256.
constexpr int kMaxSources = 256;

std::string ErrorText(ALenum error) {
  switch (error) {
    case AL_INVALID_NAME: return "invalid name";
    case AL_INVALID_ENUM: return "invalid enum";
    case AL_INVALID_VALUE: return "invalid value";
    case AL_INVALID_OPERATION: return "invalid operation";
    case AL_OUT_OF_MEMORY: return "out of memory";
    default: break;
  }
  char text[32];
  std::snprintf(text, sizeof text, "error 0x%x", static_cast<unsigned>(error));
  return text;
}

// Logs the AL error left by `what`, if any; true when there was none.
bool Checked(const std::string& what) {
  // alGetError returns the first error recorded since it was last read and clears it, so a report
  // covers every AL call since the previous read, not just the latest one. It reads the current
  // context, so MakeCurrent() has to come first.
  ALenum error = alGetError();
  if (error == AL_NO_ERROR) return true;
  Debug::LogWarning("OpenAL: " + what + " failed (" + ErrorText(error) + ")");
  return false;
}

// Brings a gain into 0..1: 1.5 gives 1 and -0.2 gives 0. NaN is tested first because std::clamp
// would hand it straight through; it counts as full volume.
float Unit(float value) { return std::isnan(value) ? 1.0f : std::clamp(value, 0.0f, 1.0f); }

// A mono 16-bit AL buffer of `samples`; 0 (with a warning naming `what`) when OpenAL refuses.
ALuint Upload(const std::vector<float>& samples, int rate, const std::string& what) {
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < pcm.size(); ++i) {
    float s = samples[i];
    // Clamping comes before the scaling so that the result fits in 16 bits: 1.0 becomes 32767, 0.5
    // becomes 16384 and -1.0 becomes -32767. NaN turns into silence, as rounding it to an integer
    // has no defined result.
    s = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
    pcm[i] = static_cast<int16_t>(std::lround(s * 32767.0f));
  }
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (!Checked("making a buffer for " + what)) return 0;
  alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), rate);
  if (!Checked("uploading " + what)) {
    // The name already exists although its data was refused, so it is given back here; the caller
    // sees only 0 and could not free it.
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  return buffer;
}

// A loopback device's entry points, looked up by name: they are an extension.
template <class Function>
Function Extension(const char* name) {
  return reinterpret_cast<Function>(alcGetProcAddress(nullptr, name));
}

}  // namespace

// Owns the device and its context from the moment each is opened, so the early returns in Open and
// OpenLoopback clean up whatever exists by then. The destructor undoes things in reverse: the
// context stops being current, is destroyed, and only then is the device closed, since OpenAL will
// not close a device that still has contexts.
struct OpenAlAudioBackend::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;  // set for loopback devices only

  Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  ~Device() {
    if (context != nullptr) {
      if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device != nullptr) alcCloseDevice(device);
  }
};

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::Open(const OpenAlAudioDesc& desc) {
  auto device = std::make_unique<Device>();
  // A null name asks OpenAL for the system's default device; an empty string is turned into null
  // for that reason.
  device->device = alcOpenDevice(desc.deviceName.empty() ? nullptr : desc.deviceName.c_str());
  if (device->device == nullptr) {
    std::string which = desc.deviceName.empty() ? "no sound output device" : "no sound device '" + desc.deviceName + "'";
    Debug::Log("OpenAL: " + which + " could be opened; the game plays silent");
    return nullptr;
  }
  device->context = alcCreateContext(device->device, nullptr);
  if (device->context == nullptr) {
    Debug::Log("OpenAL: the sound device would not start (no context); the game plays silent");
    return nullptr;
  }
  return Create(std::move(device), desc);
}

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::OpenLoopback(int sampleRate, const OpenAlAudioDesc& desc) {
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
    Debug::Log("OpenAL: this OpenAL has no loopback devices; nothing is rendered");
    return nullptr;
  }
  auto openLoopback = Extension<LPALCLOOPBACKOPENDEVICESOFT>("alcLoopbackOpenDeviceSOFT");
  auto supported = Extension<LPALCISRENDERFORMATSUPPORTEDSOFT>("alcIsRenderFormatSupportedSOFT");
  auto render = Extension<LPALCRENDERSAMPLESSOFT>("alcRenderSamplesSOFT");
  if (openLoopback == nullptr || supported == nullptr || render == nullptr) {
    Debug::Log("OpenAL: the loopback functions are missing; nothing is rendered");
    return nullptr;
  }
  // A rate of 0 or below falls back to 44100 with a warning; any positive rate is passed on and
  // left to the format check below.
  const int rate = sampleRate > 0 ? sampleRate : 44100;
  if (rate != sampleRate) Debug::LogWarning("OpenAL: loopback rate must be at least 1 Hz; using 44100");
  auto device = std::make_unique<Device>();
  device->device = openLoopback(nullptr);
  // The null test must stand first, as the format query needs an open device. On either failure
  // the local Device closes what was opened.
  if (device->device == nullptr || supported(device->device, rate, ALC_MONO_SOFT, ALC_FLOAT_SOFT) == ALC_FALSE) {
    Debug::Log("OpenAL: no mono float loopback device at " + std::to_string(rate) + " Hz; nothing is rendered");
    return nullptr;
  }
  // No limiter: a loopback mix is measured, so it must be the plain sum.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,            rate,          ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                               0};
  device->context = alcCreateContext(device->device, attributes);
  if (device->context == nullptr) {
    Debug::Log("OpenAL: the loopback device would not start; nothing is rendered");
    return nullptr;
  }
  // Marks this as a loopback device: Render() returns an empty vector while this pointer is null,
  // which is how Open leaves it.
  device->render = render;
  return Create(std::move(device), desc);
}

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::Create(std::unique_ptr<Device> device,
                                                               const OpenAlAudioDesc& desc) {
  std::unique_ptr<OpenAlAudioBackend> backend(new OpenAlAudioBackend(std::move(device), desc));
  // A constructor cannot return null, so an empty pool is detected here. Dropping the backend also
  // destroys its context and closes its device.
  if (backend->slots_.empty()) {
    Debug::Log("OpenAL: the device gave no sources; the game plays silent");
    return nullptr;
  }
  return backend;
}

OpenAlAudioBackend::OpenAlAudioBackend(std::unique_ptr<Device> device, const OpenAlAudioDesc& desc)
    : device_(std::move(device)), mixerGains_(desc.mixerGains) {
  // AL calls act on whichever context is current, so this has to precede the first al call below,
  // as it does in the public methods that touch AL.
  MakeCurrent();
  if (const ALCchar* name = alcGetString(device_->device, ALC_DEVICE_SPECIFIER)) deviceName_ = name;
  alGetError();  // start from a clean error state
  alDistanceModel(AL_NONE);
  int wanted = std::clamp(desc.sourceCount, 1, kMaxSources);
  if (wanted != desc.sourceCount) {
    Debug::LogWarning("OpenAL: sourceCount " + std::to_string(desc.sourceCount) + " is outside 1.." +
                      std::to_string(kMaxSources) + "; using " + std::to_string(wanted));
  }
  for (int i = 0; i < wanted; ++i) {
    ALuint source = 0;
    alGenSources(1, &source);
    // Running out of sources is not fatal: asked for 32 on a device that grants 16, the pool
    // simply has 16 slots. The pool does not grow or shrink after this loop, so the Slot pointers
    // that Acquire hands out stay valid.
    if (alGetError() != AL_NO_ERROR) {
      Debug::LogWarning("OpenAL: the device gave " + std::to_string(i) + " of " + std::to_string(wanted) + " sources");
      break;
    }
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    Slot slot;
    slot.source = source;
    slots_.push_back(std::move(slot));
  }
  // Clamped once here, so that MixerGainOf can return the stored gains as they are.
  for (MixerGain& mixer : mixerGains_) mixer.gain = Unit(mixer.gain);
  Checked("setting up the sources");
}

OpenAlAudioBackend::~OpenAlAudioBackend() {
  // The context is still alive here, because device_ is destroyed only after this body has run.
  // Sources go before the clip buffers, as OpenAL refuses to delete a buffer that is still
  // attached to a source.
  MakeCurrent();
  for (Slot& slot : slots_) {
    alSourceStop(slot.source);
    alSourcei(slot.source, AL_BUFFER, 0);
    alDeleteSources(1, &slot.source);
  }
  for (auto& [clip, entry] : buffers_) {
    alDeleteBuffers(1, &entry.buffer);
    if (entry.entry != 0) alDeleteBuffers(1, &entry.entry);
  }
}

void OpenAlAudioBackend::MakeCurrent() const {
  if (alcGetCurrentContext() != device_->context) alcMakeContextCurrent(device_->context);
}

void OpenAlAudioBackend::StartVoice(const AudioVoice& voice) { Start(voice, true); }

void OpenAlAudioBackend::StartOneShot(const AudioVoice& voice) { Start(voice, false); }

// Shared path of both kinds of start. For an own voice the earlier one is faded out before the
// clip is looked at, so starting with no clip still ends what was playing. One-shots skip that
// step and pile up beside each other.
void OpenAlAudioBackend::Start(const AudioVoice& voice, bool own) {
  MakeCurrent();
  if (own) {
    // A source sounds one own voice at a time: the one still sounding is cut off.
    for (Slot& slot : slots_) {
      // The fading sound keeps its slot until its fall has played, so the new voice takes a
      // different one from Acquire. Slots already falling have own set to false and are not cut a
      // second time.
      if (slot.busy && slot.own && slot.owner == voice.source) FadeOut(slot, voice.fadeOut);
    }
  }
  if (!voice.clip) return;
  int entrySamples = 0;
  // The buffer is fetched before a source is acquired, so a clip that has no samples or fails to
  // upload does not cost another sound its source. Only looping own voices ask for the fade-in
  // version.
  const ALuint buffer = BufferOf(voice.clip, own && voice.loop ? voice.fadeIn : 0.0f, &entrySamples);
  if (buffer == 0) return;
  Slot* slot = Acquire();
  if (slot == nullptr) return;
  slot->busy = true;
  slot->owner = voice.source;
  slot->own = own;
  slot->clip = voice.clip;
  slot->volume = Unit(voice.volume);
  slot->volumeScale = own ? 1.0f : Unit(voice.volumeScale);
  slot->mixerGain = MixerGainOf(voice.mixer.get());
  slot->loop = own && voice.loop;
  // Counts up from 1, so a smaller number means an older sound; Acquire compares these numbers to
  // choose what gives way.
  slot->started = ++starts_;
  slot->entrySamples = entrySamples;
  alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(buffer));
  // A negative pitch becomes 0, and so does NaN, because std::max keeps its first argument when
  // the comparison fails.
  alSourcef(slot->source, AL_PITCH, std::max(0.0f, voice.pitch));
  alSourcei(slot->source, AL_LOOPING, slot->loop ? AL_TRUE : AL_FALSE);
  ApplyGain(*slot);
  alSourcePlay(slot->source);
  Checked("playing '" + voice.clip->name + "'");
}

void OpenAlAudioBackend::StopVoices(const AudioVoice& voice) {
  MakeCurrent();
  for (Slot& slot : slots_) {
    // There is no test of slot.own here, so the owner's one-shots are ended along with its own
    // voice.
    if (slot.busy && slot.owner == voice.source) FadeOut(slot, voice.fadeOut);
  }
}

void OpenAlAudioBackend::FadeOut(Slot& slot, float seconds) {
  const std::shared_ptr<AudioClip> clip = slot.clip;
  // Written as !(seconds > 0) so that NaN also takes the immediate stop. A voice that has already
  // ended has nothing left to fade and is released too.
  if (!(seconds > 0) || !clip || clip->sampleRate < 1 || Ended(slot)) {
    Release(slot);
    return;
  }
  const std::vector<float>& wave = clip->samples();
  const auto length = static_cast<long>(wave.size());
  ALint at = 0;
  // The offset counts within the buffer now on the source, which for a faded-in loop is the loop
  // entry and not the plain clip; the loop below allows for both.
  alGetSourcei(slot.source, AL_SAMPLE_OFFSET, &at);
  // The samples the voice would have played next, falling from full to silence. In the loop
  // entry sample i is the clip's i mod length, its first entrySamples rising.
  const long count = std::max(1L, std::lround(seconds * static_cast<float>(clip->sampleRate)));
  std::vector<float> fall(static_cast<size_t>(count), 0.0f);
  for (long k = 0; k < count && length > 0; ++k) {
    const long i = at + k;
    // The rest of `fall` was filled with zeros, so stopping here leaves silence after the clip's
    // natural end.
    if (i >= length && !slot.loop && slot.entrySamples == 0) break;  // the clip had ended by then
    // Runs from exactly 1 at the first sample down to 1/count at the last: with count 4 the gains
    // are 1, 0.75, 0.5 and 0.25. A fade of 0.01 s at 44100 Hz has count 441.
    float gain = static_cast<float>(count - k) / static_cast<float>(count);
    // A voice stopped during its fade-in falls from the level it had reached. With entrySamples
    // 100 and the voice at sample 50, the fall starts at half level instead of jumping to full.
    if (i < slot.entrySamples) gain *= static_cast<float>(i) / static_cast<float>(slot.entrySamples);
    fall[static_cast<size_t>(k)] = wave[static_cast<size_t>(i % length)] * gain;
  }
  const ALuint tail = Upload(fall, clip->sampleRate, "the end of '" + clip->name + "'");
  if (tail == 0) {
    Release(slot);
    return;
  }
  // The swap in one step: the mixer never runs between the stop and the fall's start.
  alcSuspendContext(device_->context);
  // A new buffer can be attached only to a source that is not playing, hence the stop before the
  // swap. Gain and pitch are source settings and carry over to the fall.
  alSourceStop(slot.source);
  alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(tail));
  alSourcei(slot.source, AL_LOOPING, AL_FALSE);
  alSourcePlay(slot.source);
  alcProcessContext(device_->context);
  Checked("ending '" + clip->name + "'");
  // An earlier tail can be deleted only now that the source has let go of it.
  if (slot.tail != 0) alDeleteBuffers(1, &slot.tail);
  slot.tail = tail;
  // With the owner cleared, later volume, pitch, mixer and stop calls for that AudioSource pass
  // this slot by. It stays busy until the fall has ended, and own being false ranks it with the
  // one-shots in Acquire.
  slot.owner = ObjectId{};
  slot.own = false;
  slot.loop = false;
  slot.entrySamples = 0;
}

void OpenAlAudioBackend::SetVolume(const AudioVoice& voice) {
  MakeCurrent();
  for (Slot& slot : slots_) {
    if (!slot.busy || slot.owner != voice.source) continue;
    // Only the volume factor is replaced; the slot's one-shot scale and mixer gain are kept, and
    // ApplyGain multiplies all three again.
    slot.volume = Unit(voice.volume);
    ApplyGain(slot);
  }
}

void OpenAlAudioBackend::SetPitch(const AudioVoice& voice) {
  MakeCurrent();
  for (Slot& slot : slots_) {
    if (slot.busy && slot.owner == voice.source) alSourcef(slot.source, AL_PITCH, std::max(0.0f, voice.pitch));
  }
}

void OpenAlAudioBackend::SetLoop(const AudioVoice& voice) {
  MakeCurrent();
  for (Slot& slot : slots_) {
    if (slot.busy && slot.own && slot.owner == voice.source) {
      // Stored as well as sent to OpenAL, because FadeOut uses it to decide whether the wave wraps
      // and Acquire uses it to rank the voice.
      slot.loop = voice.loop;
      alSourcei(slot.source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
    }
  }
}

void OpenAlAudioBackend::SetMixer(const AudioVoice& voice) {
  MakeCurrent();
  const float gain = MixerGainOf(voice.mixer.get());
  for (Slot& slot : slots_) {
    if (!slot.busy || slot.owner != voice.source) continue;
    slot.mixerGain = gain;
    ApplyGain(slot);
  }
}

void OpenAlAudioBackend::SetListenerVolume(float volume) {
  MakeCurrent();
  // Listener gain belongs to the context and scales everything it plays, so no slot needs
  // updating.
  alListenerf(AL_GAIN, Unit(volume));
}

void OpenAlAudioBackend::Update() {
  MakeCurrent();
  for (Slot& slot : slots_) {
    // Ended slots must be released before the buffer sweep: each release drops a clip reference
    // and detaches the buffer, so a clip held only by its finished voice can be freed in this same
    // call.
    if (slot.busy && Ended(slot)) Release(slot);
  }
  // A clip nobody holds is no longer on any source (a busy source holds its clip).
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.buffer);
      if (it->second.entry != 0) alDeleteBuffers(1, &it->second.entry);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
}

std::vector<float> OpenAlAudioBackend::Render(int frames) {
  if (device_->render == nullptr || frames <= 0) return {};
  MakeCurrent();
  std::vector<float> mix(static_cast<size_t>(frames));
  device_->render(device_->device, mix.data(), frames);
  return mix;
}

float OpenAlAudioBackend::MixerGainOf(const AudioMixerGroup* mixer) {
  if (mixer == nullptr) return 1;
  for (const MixerGain& known : mixerGains_) {
    if (known.name == mixer->name) return known.gain;
  }
  // Keeps the log to one line per group name, however often its voices start.
  if (std::find(unknownMixers_.begin(), unknownMixers_.end(), mixer->name) == unknownMixers_.end()) {
    unknownMixers_.push_back(mixer->name);
    Debug::Log("OpenAL: mixer group '" + mixer->name + "' has no gain set; it plays at full volume");
  }
  return 1;
}

int OpenAlAudioBackend::busySourceCount() {
  MakeCurrent();
  int busy = 0;
  // Slots whose sound has ended but which nobody has released yet are left out; a voice still
  // falling to silence is counted.
  for (const Slot& slot : slots_) busy += slot.busy && !Ended(slot) ? 1 : 0;
  return busy;
}

uint32_t OpenAlAudioBackend::BufferOf(const std::shared_ptr<AudioClip>& clip, float fadeIn, int* entrySamples) {
  // Set before anything else, so that each return of the plain buffer, or of 0, reports no rising
  // samples.
  if (entrySamples != nullptr) *entrySamples = 0;
  auto found = buffers_.find(clip.get());
  // The cache is keyed by address, which a new clip may reuse after an old one is destroyed. The
  // weak pointer tells them apart: for a dead clip lock() gives null, which differs from `clip`.
  if (found != buffers_.end() && found->second.clip.lock() != clip) {
    // An earlier clip lived at this address and is gone, so no source still plays it.
    alDeleteBuffers(1, &found->second.buffer);
    if (found->second.entry != 0) alDeleteBuffers(1, &found->second.entry);
    buffers_.erase(found);
    found = buffers_.end();
  }
  if (found == buffers_.end()) {
    const std::vector<float>& samples = clip->samples();  // made here if the clip put them off
    if (samples.empty()) {
      if (std::find(silentClips_.begin(), silentClips_.end(), clip->name) == silentClips_.end()) {
        silentClips_.push_back(clip->name);
        Debug::Log("OpenAL: clip '" + clip->name + "' has no samples; it plays silent");
      }
      return 0;
    }
    const ALuint buffer = Upload(samples, clip->sampleRate, "'" + clip->name + "'");
    if (buffer == 0) return 0;
    found = buffers_.emplace(clip.get(), Buffer{clip, buffer}).first;
  }
  Buffer& entry = found->second;
  if (!(fadeIn > 0) || alIsExtensionPresent("AL_SOFT_loop_points") == AL_FALSE) return entry.buffer;
  if (entry.entry == 0) {
    // The clip with its first samples rising, then those samples again as they are: looping
    // from the end of the rise to there plays the whole clip round and round.
    const std::vector<float>& samples = clip->samples();
    const auto length = static_cast<int>(samples.size());
    // The rise covers at least one sample and at most half the clip. For a one-second clip at
    // 48000 Hz with a fade-in of 0.25 s it is 12000 samples.
    const int rise = std::clamp(static_cast<int>(std::lround(fadeIn * static_cast<float>(clip->sampleRate))), 1,
                                std::max(1, length / 2));
    std::vector<float> wave(samples.begin(), samples.end());
    for (int i = 0; i < rise; ++i) wave[static_cast<size_t>(i)] *= static_cast<float>(i) / static_cast<float>(rise);
    wave.insert(wave.end(), samples.begin(), samples.begin() + rise);
    const ALuint buffer = Upload(wave, clip->sampleRate, "the start of '" + clip->name + "'");
    if (buffer == 0) return entry.buffer;
    // In that example the buffer holds 60000 samples and loops from 12000 to 60000, which is 48000
    // samples, exactly one pass of the clip; the rising start is heard once. Loop points have to
    // be set before the buffer is attached to a source.
    const ALint points[2] = {rise, length + rise};
    alBufferiv(buffer, AL_LOOP_POINTS_SOFT, points);
    if (!Checked("setting the loop of '" + clip->name + "'")) {
      alDeleteBuffers(1, &buffer);
      // Without working loop points the rising start would be repeated on each pass, so the plain
      // buffer is played and the fade-in is given up.
      return entry.buffer;
    }
    entry.entry = buffer;
    entry.entrySamples = rise;
  }
  if (entrySamples != nullptr) *entrySamples = entry.entrySamples;
  return entry.entry;
}

// Searches in order of least harm: an idle slot, then one whose sound has ended, then a sounding
// one that is cut off. Whichever is returned is stopped and has no buffer attached.
OpenAlAudioBackend::Slot* OpenAlAudioBackend::Acquire() {
  for (Slot& slot : slots_) {
    if (!slot.busy) return &slot;
  }
  for (Slot& slot : slots_) {
    if (Ended(slot)) {
      Release(slot);
      return &slot;
    }
  }
  // Everything sounds: the oldest one-shot gives way; failing that the oldest voice that
  // ends by itself; a loop (the music, the hiss) only when nothing else sounds.
  auto rank = [](const Slot& slot) { return !slot.own ? 0 : (slot.loop ? 2 : 1); };
  Slot* oldest = nullptr;
  for (Slot& slot : slots_) {
    // A lower rank wins, and between equal ranks the earlier start. A one-shot started 9th gives
    // way before an own voice started 2nd, and a loop started 1st outlasts both.
    bool better = oldest == nullptr || rank(slot) < rank(*oldest) ||
                  (rank(slot) == rank(*oldest) && slot.started < oldest->started);
    if (better) oldest = &slot;
  }
  if (oldest == nullptr) return nullptr;
  if (!warnedFull_) {
    warnedFull_ = true;
    Debug::LogWarning("OpenAL: all " + std::to_string(slots_.size()) +
                      " sources are sounding; the oldest sound is cut off for each new one (raise sourceCount?)");
  }
  Release(*oldest);
  return oldest;
}

// Returns a slot to the pool. The source is stopped and detached before its tail is deleted, and
// the AL source name is carried across the reset because the pool reuses it. Resetting the slot
// also drops its hold on the clip.
void OpenAlAudioBackend::Release(Slot& slot) {
  alSourceStop(slot.source);
  alSourcei(slot.source, AL_BUFFER, 0);
  if (slot.tail != 0) alDeleteBuffers(1, &slot.tail);
  ALuint source = slot.source;
  slot = Slot{};
  slot.source = source;
}

bool OpenAlAudioBackend::Ended(const Slot& slot) const {
  // Starting from AL_STOPPED means that a state query that fails counts as ended.
  ALint state = AL_STOPPED;
  alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
  return state == AL_STOPPED || state == AL_INITIAL;
}

void OpenAlAudioBackend::ApplyGain(const Slot& slot) const {
  // Volume 0.5, one-shot scale 0.5 and mixer gain 0.8 give 0.2. Each factor is already within
  // 0..1, so the product is too.
  alSourcef(slot.source, AL_GAIN, slot.volume * slot.volumeScale * slot.mixerGain);
}

}  // namespace egg
