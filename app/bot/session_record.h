// Records of a played session, and their replay: the window and the page write one (the
// version, the seed, the screen, the starting preferences, every pointer sample with its
// frame and each frame's length, closed by the hash of the final game state), and
// `egg-boutique --headless --replay FILE` plays it back on the simulated clock and checks
// that it ends in the same state. The format is in docs/headless-runner.md.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input.h"
#include "platform/prefs/preferences.h"

namespace egg {
class Engine;
}

namespace egg::headless {

// What a replay must end in: "level L; coins C; upper M; lower M; stage S; prefs k=v,…".
std::string GameStateText();
// 16 hex digits (64-bit FNV-1a) of `text`.
std::string StateHash(std::string_view text);

struct SessionHeader {
  std::string version;
  uint32_t seed = 1;
  int screenWidth = 0;  // pixels, at the first frame
  int screenHeight = 0;
  std::string scene = "game";
  PreferenceEntries preferences;  // as they stood before the scene loaded
};

struct SessionFrame {
  double seconds = 0;  // the real step handed to Engine::Frame
  int screenWidth = 0;  // the screen in this frame
  int screenHeight = 0;
  std::vector<PointerSample> samples;  // polled in this frame's input phase, oldest first
};

struct SessionRecord {
  SessionHeader header;
  std::vector<SessionFrame> frames;
  std::string stateHash;  // "" when the record has no closing line (the session was cut off)
  std::string stateText;
};

// Writes a record while the session runs. Open it before the scene loads (so the starting
// preferences are the ones the game reads), let it Wrap the input backend the engine is made
// with (to see every sample), call EndFrame after each Engine::Frame and Close at the end.
class SessionRecorder {
 public:
  SessionRecorder();
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Starts writing to `out` (which must outlive the recorder) / to the file `path`. False,
  // with `error` set, when the file cannot be written.
  void Open(std::ostream& out, const SessionHeader& header);
  bool OpenFile(const std::string& path, const SessionHeader& header, std::string& error);
  // The input backend for the engine's description: `inner`, with every sample seen.
  std::shared_ptr<InputBackend> Wrap(std::shared_ptr<InputBackend> inner);
  void EndFrame(const Engine& engine, double realSeconds);
  // The closing line with the hash of GameStateText(). False (with `error`) when the record
  // could not be written whole.
  bool Close(std::string& error);
  bool isOpen() const { return out_ != nullptr; }
  // The closing line for the state as it is now: "end HASH STATE\n".
  static std::string EndLine();

  struct Tee;  // the input backend wrapper

 private:
  std::unique_ptr<std::ofstream> file_;
  std::ostream* out_ = nullptr;
  std::shared_ptr<std::vector<PointerSample>> pending_;  // this frame's samples so far
  int width_ = 0, height_ = 0;
};

// Reads a record; false with `error` ("line N: …") when it is not one.
bool ParseSessionRecord(std::string_view text, SessionRecord& record, std::string& error);

struct ReplayResult {
  bool ok = false;
  std::string message;    // what the runner prints: the match, or what differs and how
  std::string stateText;  // the replayed state (GameStateText) and its hash
  std::string stateHash;
  uint64_t frames = 0;
};

// Plays `record` headless from its seed, screen and starting preferences (kept in memory),
// frame by frame with its frame lengths and pointer samples, and compares the final state
// with the record's closing hash. Refuses a record of another version than `version`.
ReplayResult ReplaySession(const SessionRecord& record, const std::string& version,
                           const std::function<void(Engine&)>& registerScenes);

// An input backend that hands out a record's samples in the frames they came in.
class ReplayInput final : public InputBackend {
 public:
  explicit ReplayInput(const SessionRecord& record) : record_(record) {}
  void Poll(std::vector<PointerSample>& out) override;

 private:
  const SessionRecord& record_;
  size_t next_ = 0;  // the record's frame the next poll belongs to
};

}  // namespace egg::headless
