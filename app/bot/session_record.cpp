// Writing, reading and replaying session records, and the game state they end with.
#include "app/bot/session_record.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

#include "app/headless/headless_app.h"
#include "game/decorating/egg.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "platform/scene/engine.h"

namespace egg::headless {
namespace {

// Saves a played session as lines of text, reads it back and runs it again to see whether the game
// ends in the same state. While recording, Tee copies the samples the engine polls into a buffer
// shared with the recorder, and EndFrame writes them below their frame's line. ParseSessionRecord
// rebuilds the frames in that order, and ReplaySession feeds them to a headless engine through
// ReplayInput. Writer and parser share one line format, and both ends hash GameStateText, so a
// change to either side must be matched on the other.
constexpr const char* kMagic = "egg-boutique session record 1";

// Doubles that read back exactly.
std::string Exact(double v) {
  char buffer[40];
  // Seventeen significant digits identify a double uniquely; 0.1 is written as
  // 0.10000000000000001. Fewer digits could change a frame length and let the replay drift.
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

const char* StageText(GameStages stage) {
  // These names go into the hashed state text, so renaming one changes the hash of the same game
  // state.
  switch (stage) {
    case GameStages::coloringEgg: return "coloringEgg";
    case GameStages::spray: return "spray";
    case GameStages::decorations4: return "decorations4";
  }
  return "?";
}

bool ParseNumber(const std::string& word, double& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtod(word.c_str(), &end);
  // The whole word must be consumed, so "1.5x" fails. errno is cleared beforehand because strtod
  // sets it on a range error but doesn't reset it, and isfinite turns away "inf" and "nan", which
  // strtod accepts.
  return !word.empty() && end == word.c_str() + word.size() && errno == 0 && std::isfinite(out);
}

bool ParseInt(const std::string& word, long long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(word.c_str(), &end, 10);
  return !word.empty() && end == word.c_str() + word.size() && errno == 0;
}

}  // namespace

// The wording and the order of the parts are hashed as they stand, so editing this text makes
// existing records differ on replay.
std::string GameStateText() {
  std::string s;
  if (GameManager* gm = GameManager::instance.get()) {
    s += "level " + std::to_string(gm->currentLevel) + "; coins " + std::to_string(gm->currentCoinAmount);
  } else {
    s += "no game";
  }
  if (LevelManager* lm = LevelManager::instance.get()) {
    if (Egg* egg = lm->currentEgg.get()) {
      s += "; upper " + egg->GetSelectedTopMatName() + "; lower " + egg->GetSelectedBottomMatName();
    }
    s += std::string("; stage ") + StageText(lm->currentStage);
  }
  s += "; prefs";
  // The first entry follows a space and later ones a comma, as in "; prefs a=1,b=2".
  const char* separator = " ";
  for (const auto& [key, value] : PlayerPrefs::Entries()) {
    s += separator + key + "=" + std::to_string(value);
    separator = ",";
  }
  return s;
}

std::string StateHash(std::string_view text) {
  uint64_t h = 14695981039346656037ull;
  // Bytes are taken as unsigned so that those above 127 aren't sign-extended, which would make the
  // hash depend on the platform's char. The multiplication wraps modulo 2^64 by design of the
  // hash.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buffer[17];
  // Leading zeros are kept because the parser accepts a closing hash of exactly 16 characters.
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(h));
  return buffer;
}

// ---------------------------------------------------------------------------
// Recording

struct SessionRecorder::Tee final : InputBackend {
  Tee(std::shared_ptr<InputBackend> inner, std::shared_ptr<std::vector<PointerSample>> seen)
      : inner_(std::move(inner)), seen_(std::move(seen)) {}
  void Poll(std::vector<PointerSample>& out) override {
    // `out` may already hold samples, so only those the inner backend appends from here on are
    // copied.
    const size_t before = out.size();
    if (inner_) inner_->Poll(out);
    seen_->insert(seen_->end(), out.begin() + static_cast<std::ptrdiff_t>(before), out.end());
  }
  std::shared_ptr<InputBackend> inner_;
  std::shared_ptr<std::vector<PointerSample>> seen_;
};

// The buffer exists from construction and is shared with the wrappers, so Wrap can be called
// before Open, and a wrapper that outlives the recorder still has a valid buffer.
SessionRecorder::SessionRecorder() : pending_(std::make_shared<std::vector<PointerSample>>()) {}
// Defined here because the header sees std::ofstream just as a forward declaration. No closing
// line is written on destruction; without Close the record lacks its "end" line and a replay
// refuses it.
SessionRecorder::~SessionRecorder() = default;

void SessionRecorder::Open(std::ostream& out, const SessionHeader& header) {
  out_ = &out;
  // Remembered so that EndFrame writes a new "screen" line only when the size changes.
  width_ = header.screenWidth;
  height_ = header.screenHeight;
  out << kMagic << "\n";
  out << "version " << header.version << "\n";
  out << "seed " << header.seed << "\n";
  out << "screen " << header.screenWidth << " " << header.screenHeight << "\n";
  out << "scene " << header.scene << "\n";
  for (const auto& [key, value] : header.preferences) out << "pref " << key << " " << value << "\n";
}

bool SessionRecorder::OpenFile(const std::string& path, const SessionHeader& header, std::string& error) {
  // Binary mode keeps the line ends as "\n" on every platform.
  file_ = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!*file_) {
    error = "cannot write the record " + path;
    file_.reset();
    return false;
  }
  Open(*file_, header);
  return true;
}

std::shared_ptr<InputBackend> SessionRecorder::Wrap(std::shared_ptr<InputBackend> inner) {
  return std::make_shared<Tee>(std::move(inner), pending_);
}

void SessionRecorder::EndFrame(const Engine& engine, double realSeconds) {
  if (out_ == nullptr) return;
  // The size line has to precede the frame line, since the parser gives each frame the size last
  // read.
  if (engine.screenWidth() != width_ || engine.screenHeight() != height_) {
    width_ = engine.screenWidth();
    height_ = engine.screenHeight();
    *out_ << "screen " << width_ << " " << height_ << "\n";
  }
  *out_ << "f " << Exact(realSeconds) << "\n";
  // Samples follow their "f" line because the parser attaches them to the latest frame.
  for (const PointerSample& s : *pending_) {
    *out_ << "p " << (s.down ? 1 : 0) << " " << Exact(s.position.x) << " " << Exact(s.position.y) << "\n";
  }
  // Without this, the next frame would write the same samples again.
  pending_->clear();
}

std::string SessionRecorder::EndLine() {
  const std::string state = GameStateText();
  return "end " + StateHash(state) + " " + state + "\n";
}

// Hashes the game as it is now, so call it while the managers still exist. A recorder that isn't
// open returns true, which makes a second call harmless.
bool SessionRecorder::Close(std::string& error) {
  if (out_ == nullptr) return true;
  *out_ << EndLine();
  out_->flush();
  // Stream errors persist, so one check after the flush also catches a failed write from an
  // earlier frame.
  const bool ok = static_cast<bool>(*out_);
  out_ = nullptr;
  if (file_) {
    file_->close();
    file_.reset();
  }
  if (!ok) error = "the record could not be written whole";
  return ok;
}

// ---------------------------------------------------------------------------
// Reading

bool ParseSessionRecord(std::string_view text, SessionRecord& record, std::string& error) {
  record = {};
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  if (!std::getline(in, line) || (number = 1, line != kMagic)) {
    number = 1;
    return fail("not a session record (it starts with '" + line.substr(0, 60) + "')");
  }
  bool ended = false;
  int width = 0, height = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (ended) return fail("text after the closing 'end' line");
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    long long a = 0, b = 0;
    double x = 0, y = 0;
    // Each branch tests the word count, the numbers and their ranges along with the keyword, so a
    // malformed line of a known kind falls through to the final "cannot read" error.
    if (kind == "version" && args.size() == 1) {
      record.header.version = args[0];
    } else if (kind == "seed" && args.size() == 1 && ParseInt(args[0], a) && a >= 0 && a <= 4294967295ll) {
      record.header.seed = static_cast<uint32_t>(a);
    } else if (kind == "screen" && args.size() == 2 && ParseInt(args[0], a) && ParseInt(args[1], b) && a > 0 &&
               b > 0 && a <= 16384 && b <= 16384) {
      width = static_cast<int>(a);
      height = static_cast<int>(b);
      // The header keeps the size in force at the first frame; a later "screen" line affects only
      // the frames after it.
      if (record.frames.empty()) {
        record.header.screenWidth = width;
        record.header.screenHeight = height;
      }
    } else if (kind == "scene" && args.size() == 1) {
      record.header.scene = args[0];
    } else if (kind == "pref" && args.size() == 2 && ParseInt(args[1], a) && IsValidPreferenceKey(args[0]) &&
               a >= INT32_MIN && a <= INT32_MAX) {
      // A replay sets the preferences before it loads the scene, so one placed between frames
      // could not take effect at its place.
      if (!record.frames.empty()) return fail("a preference after the first frame");
      record.header.preferences[args[0]] = static_cast<int>(a);
    } else if (kind == "f" && args.size() == 1 && ParseNumber(args[0], x) && x >= 0) {
      if (width == 0) return fail("a frame before the 'screen' line");
      record.frames.push_back({x, width, height, {}});
    } else if (kind == "p" && args.size() == 3 && (args[0] == "0" || args[0] == "1") && ParseNumber(args[1], x) &&
               ParseNumber(args[2], y)) {
      if (record.frames.empty()) return fail("a pointer sample before the first frame");
      record.frames.back().samples.push_back({args[0] == "1", {static_cast<float>(x), static_cast<float>(y)}});
    } else if (kind == "end" && args.size() >= 1 && args[0].size() == 16) {
      record.stateHash = args[0];
      // The state text contains spaces, so it is cut from the raw line instead of joined from the
      // words: after "end " and 16 digits, `at` is 20 and the text starts at 21.
      const size_t at = line.find(args[0]) + args[0].size();
      record.stateText = at < line.size() ? line.substr(at + 1) : "";
      ended = true;
    } else {
      return fail("cannot read '" + line.substr(0, 80) + "'");
    }
  }
  // A missing "end" line isn't an error here; stateHash stays empty and ReplaySession reports it.
  // Seed and scene fall back to the header's defaults.
  if (record.header.version.empty()) return fail("the record names no version");
  if (record.header.screenWidth == 0) return fail("the record names no screen size");
  return true;
}

// ---------------------------------------------------------------------------
// Replaying

ReplayResult ReplaySession(const SessionRecord& record, const std::string& version,
                           const std::function<void(Engine&)>& registerScenes) {
  ReplayResult r;
  if (record.header.version != version) {
    r.message = "the record was made by egg-boutique " + record.header.version + ", this is " + version +
                ": a replay only holds for the version that made it";
    return r;
  }
  if (record.stateHash.empty()) {
    r.message = "the record has no closing 'end' line with the final state (was the session cut off?)";
    return r;
  }
  HeadlessDesc desc;
  desc.seed = record.header.seed;
  desc.screenWidth = record.header.screenWidth;
  desc.screenHeight = record.header.screenHeight;
  desc.echoLogToStderr = false;
  desc.registerScenes = registerScenes;
  // The backend passed in is dropped in favour of the recorded samples. ReplayInput holds a
  // reference to the record, which outlives the local app.
  desc.wrapInput = [&record](std::shared_ptr<InputBackend>) { return std::make_shared<ReplayInput>(record); };
  HeadlessApp app(desc);
  // Set after the app exists but before the scene loads, so that the game starts from the recorded
  // values.
  for (const auto& [key, value] : record.header.preferences) PlayerPrefs::SetInt(key, value);
  PlayerPrefs::Save();
  Engine& engine = app.engine();
  if (!app.LoadScene(record.header.scene)) {
    r.message = "the record's scene '" + record.header.scene + "' does not exist";
    return r;
  }
  for (const SessionFrame& frame : record.frames) {
    // Resized before the frame runs, so the game sees the recorded size during that frame.
    if (frame.screenWidth != engine.screenWidth() || frame.screenHeight != engine.screenHeight()) {
      engine.SetScreenSize(frame.screenWidth, frame.screenHeight);
    }
    engine.Frame(frame.seconds);
  }
  r.frames = engine.time().frameCount;
  r.stateText = GameStateText();
  r.stateHash = StateHash(r.stateText);
  // The hashes alone decide; the state texts serve the message, where they show what differs.
  r.ok = r.stateHash == record.stateHash;
  r.message = r.ok ? "the state matches after " + std::to_string(r.frames) + " frames (" + r.stateHash + ": " +
                         r.stateText + ")"
                   : "the state differs after " + std::to_string(r.frames) + " frames: the record ends in " +
                         record.stateHash + " (" + record.stateText + "), the replay in " + r.stateHash + " (" +
                         r.stateText + ")";
  return r;
}

void ReplayInput::Poll(std::vector<PointerSample>& out) {
  // The input phase polls once a frame; the record's frames come in the same order.
  if (next_ < record_.frames.size()) {
    const auto& samples = record_.frames[next_].samples;
    out.insert(out.end(), samples.begin(), samples.end());
  }
  // One poll stands for one frame. The index advances even when a frame has no samples, or later
  // input would arrive too early.
  ++next_;
}

}  // namespace egg::headless
