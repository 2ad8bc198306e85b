// expect-text, wait-text, expect-pref, wait-pref, wait-log, expect-no-sound, set-position and
// frame: what a tester needs beyond taps and dumps.
#include "app/headless/tester_commands.h"

#include <functional>
#include <optional>
#include <string>

#include "app/headless/dump.h"
#include "app/headless/script_runner.h"
#include "platform/core/json.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/ui/rect_transform.h"

namespace egg::headless {
namespace {

// Adds commands that check or wait for labels, preferences, log lines and sounds, and two that set
// up an exact moment by placing an object or running a frame of a chosen length. The "wait"
// commands share one loop, RunUntil, which alternates a condition with single frames up to a
// limit, while the "expect" ones for labels and preferences test the present state once. Helpers
// that take a CommandContext record the failure themselves, so a handler only has to return when
// they report one. Handlers keep no state between calls; what they compare is read from the app
// and the stored preferences.
constexpr double kDefaultTimeout = 10;  // seconds of real time a wait-… command waits

std::string Quoted(const std::string& s) { return "'" + s + "'"; }
std::string Seconds(double s) { return Json(s).Dump() + " s"; }

// The timeout argument at `index` (kDefaultTimeout when absent), or fails.
bool Timeout(CommandContext& c, size_t index, double& seconds) {
  // The default is set first and stays when the argument is absent. A false result means the
  // command has already failed, so the caller must return without running frames.
  seconds = kDefaultTimeout;
  if (c.argCount() <= index) return true;
  if (!c.Number(index, seconds)) return false;
  if (seconds < 0) {
    c.Fail("the timeout cannot be negative (" + c.Arg(index) + " s)");
    return false;
  }
  return true;
}

// Runs frames until `done` holds, checking before each frame and after the last; false when
// `seconds` of real time (whole frames, rounded up) pass first.
bool RunUntil(HeadlessApp& app, double seconds, const std::function<bool()>& done) {
  // The limit is a number of frames fixed at the start. With a limit of 3 there are at most 3
  // frames and 4 checks; with 0 the condition is checked once and no frame runs.
  const long long limit = app.FramesFor(seconds);
  for (long long i = 0; i < limit; ++i) {
    if (done()) return true;
    app.Frame();
  }
  return done();
}

// The label of the active object NAME: its own Text, else the first in its children.
std::optional<std::string> LabelOf(const GameObject& object) {
  // The search goes depth first: everything below the first child is tried before the second
  // child, so a deep label under an early child wins over a shallow one under a later child.
  if (auto own = LabelText(object)) return own;
  for (const Transform* child : object.transform().children()) {
    if (auto below = LabelOf(child->gameObject())) return below;
  }
  return std::nullopt;
}

// The label text of argument 0's object, or fails (no such object, or no label on it).
std::optional<std::string> TextOfArg(CommandContext& c) {
  // An empty result always comes with a recorded failure: ActiveObject fails for a missing object,
  // and the line below for one without a label.
  GameObject* g = c.ActiveObject(0);
  if (g == nullptr) return std::nullopt;
  auto text = LabelOf(*g);
  if (!text) c.Fail(Quoted(g->name) + " has no label (no Text on it or below it)");
  return text;
}

// A stored integer or "none" for a key that is not stored.
bool PrefValue(CommandContext& c, size_t index, std::optional<int>& value) {
  // The result tells whether the argument could be read, while an empty `value` means "not
  // stored". "none" therefore returns true with `value` empty.
  if (c.Arg(index) == "none") {
    value.reset();
    return true;
  }
  long long n = 0;
  if (!c.Integer(index, n)) return false;
  value = static_cast<int>(n);
  return true;
}

std::optional<int> StoredPref(const std::string& key) {
  // Asking HasKey first keeps a missing key apart from a stored 0: the empty optional equals
  // "none" and no number.
  if (!PlayerPrefs::HasKey(key)) return std::nullopt;
  return PlayerPrefs::GetInt(key);
}

std::string PrefText(const std::optional<int>& v) { return v ? std::to_string(*v) : "none"; }

// Gives the index of the first line equal to `text`, or the number of entries when there is none,
// so callers compare the result with the size.
size_t FindLogLine(const HeadlessApp& app, const std::string& text) {
  const auto& entries = app.log().entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].text == text) return i;
  }
  return entries.size();
}

}  // namespace

void AddTesterCommands(ScriptRunner& runner) {
  // --- labels ---
  runner.AddCommand(
      "expect-text", "NAME TEXT...",
      [](CommandContext& c) {
        const auto text = TextOfArg(c);
        if (!text) return;
        // The rest of the line is the text, so it needs no quotes here. "wait-text" takes a single
        // word instead, because its next argument is the timeout.
        const std::string wanted = c.ArgsFrom(1);
        if (*text != wanted) c.Fail(Quoted(c.Arg(0)) + " reads \"" + *text + "\", not \"" + wanted + "\"");
      },
      "fail unless the label of NAME (its Text or the first below it, tags removed) reads TEXT");

  runner.AddCommand(
      "wait-text", "NAME TEXT [SECONDS]",
      [](CommandContext& c) {
        double seconds = 0;
        if (!Timeout(c, 2, seconds)) return;
        const std::string wanted = c.Arg(1);
        std::string last;
        // The object is looked up again at each check, since frames may create, destroy or
        // deactivate it. Find is used rather than ActiveObject because a failure, once recorded,
        // stays: an object missing at the first check would fail the command even if its label
        // appeared later.
        const bool shown = RunUntil(c.app(), seconds, [&] {
          GameObject* g = c.app().engine().Find(c.Arg(0));
          auto text = g != nullptr ? LabelOf(*g) : std::nullopt;
          last = text ? *text : "(no active label)";
          return text && *text == wanted;
        });
        if (!shown) {
          c.Fail(Quoted(c.Arg(0)) + " did not read \"" + wanted + "\" within " + Seconds(seconds) +
                 " (it reads \"" + last + "\")");
        }
      },
      "run frames until the active NAME's label reads TEXT (quote it); fails after SECONDS (default 10)");

  // --- preferences ---
  runner.AddCommand(
      "expect-pref", "KEY VALUE",
      [](CommandContext& c) {
        std::optional<int> wanted;
        if (!PrefValue(c, 1, wanted)) return;
        const auto stored = StoredPref(c.Arg(0));
        // Two empty optionals are equal, so expecting "none" passes exactly when the key is not
        // stored.
        if (stored != wanted) c.Fail(c.Arg(0) + " is " + PrefText(stored) + ", not " + PrefText(wanted));
      },
      "fail unless the preference KEY holds VALUE (a whole number, or none for not stored)");

  runner.AddCommand(
      "wait-pref", "KEY VALUE [SECONDS]",
      [](CommandContext& c) {
        std::optional<int> wanted;
        double seconds = 0;
        if (!PrefValue(c, 1, wanted) || !Timeout(c, 2, seconds)) return;
        if (!RunUntil(c.app(), seconds, [&] { return StoredPref(c.Arg(0)) == wanted; })) {
          c.Fail(c.Arg(0) + " did not become " + PrefText(wanted) + " within " + Seconds(seconds) + " (it is " +
                 PrefText(StoredPref(c.Arg(0))) + ")");
        }
      },
      "run frames until the preference KEY holds VALUE; fails after SECONDS (default 10)");

  // --- log ---
  runner.AddCommand(
      "wait-log", "TEXT [SECONDS]",
      [](CommandContext& c) {
        double seconds = 0;
        if (!Timeout(c, 1, seconds)) return;
        const std::string text = c.Arg(0);
        // Lines logged before this command count as well, so it can succeed without running a
        // frame.
        if (!RunUntil(c.app(), seconds, [&] { return FindLogLine(c.app(), text) < c.app().log().entries().size(); })) {
          c.Fail("no log line equals \"" + text + "\" within " + Seconds(seconds));
        }
      },
      "run frames until some log line so far equals TEXT (quote it); fails after SECONDS (default 10)");

  // --- sound ---
  runner.AddCommand(
      "expect-no-sound", "NAME [SECONDS]",
      [](CommandContext& c) {
        const std::string name = c.Arg(0);
        RecordingAudioBackend& sounds = c.app().sounds();
        if (c.argCount() == 1) {
          const auto plays = sounds.Plays(name);
          if (!plays.empty()) c.Fail("'" + name + "' was played, first at " + Seconds(plays.front().time));
          return;
        }
        double seconds = 0;
        if (!c.Number(1, seconds)) return;
        if (seconds < 0) return c.Fail("cannot watch for a negative time (" + c.Arg(1) + " s)");
        // Earlier plays are counted first so that only new ones fail the command. If the sound was
        // played twice before, `before` is 2 and plays[2] is the first new one.
        const size_t before = sounds.Plays(name).size();
        const long long frames = c.app().FramesFor(seconds);
        for (long long i = 0; i < frames; ++i) {
          c.app().Frame();
          const auto plays = sounds.Plays(name);
          if (plays.size() > before) {
            return c.Fail("'" + name + "' started at " + Seconds(plays[before].time) + " (frame " +
                          std::to_string(c.app().engine().time().frameCount) + ")");
          }
        }
      },
      "with SECONDS: run frames for SECONDS and fail at the first frame the sound NAME starts; "
      "without: fail if NAME was played so far");

  // --- setting up a moment ---
  runner.AddCommand(
      "set-position", "NAME X Y Z",
      [](CommandContext& c) {
        double v[3] = {};
        GameObject* g = c.ActiveObject(0);
        if (g == nullptr) return;
        // The three numbers are read before the object is moved, so a bad Z does not leave it half
        // placed.
        for (size_t i = 0; i < 3; ++i) {
          if (!c.Number(i + 1, v[i])) return;
        }
        const Vec3 world{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
        // A UI element's layout would put its Transform back; the rectangle is moved instead.
        if (RectTransform* rect = g->GetComponent<RectTransform>()) {
          rect->SetPosition(world);
        } else {
          g->transform().SetPosition(world);
        }
      },
      "put the active object NAME at world position (X, Y, Z) now, between two frames");

  runner.AddCommand(
      "frame", "SECONDS",
      [](CommandContext& c) {
        double seconds = 0;
        if (!c.Number(0, seconds)) return;
        // Zero is refused and exactly 1 is accepted.
        if (!(seconds > 0) || seconds > 1) return c.Fail("a frame lasts more than 0 and at most 1 s (" + c.Arg(0) + ")");
        c.app().FrameOf(seconds);
      },
      "run one frame of SECONDS of real time (0 to 1, not clamped); later frames go back to --frame-time");
}

}  // namespace egg::headless
