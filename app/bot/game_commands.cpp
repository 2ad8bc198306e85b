// The game's script commands, reading the scene through the registered managers.
#include "app/bot/game_commands.h"

#include <cmath>
#include <ostream>

#include "app/headless/dump.h"
#include "game/decorating/egg.h"
#include "game/effects/emoji_particles_manager.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_manager.h"
#include "platform/prefs/preferences.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"
#include "game/hud/ui_manager.h"
#include "game/hud/win_panel.h"

namespace egg::headless {
namespace {

// Seconds to the microsecond, so that 30 frames of 1/60 s read 0.5.
double Seconds(double t) { return std::round(t * 1e6) / 1e6; }

// A null reference reads as not shown, and so does an object whose parent is inactive, even if it
// is active itself.
bool Shown(const Ref<GameObject>& g) { return g && g->activeInHierarchy(); }

// The button of the active object called `name`, or null.
Button* FindButton(const std::string& name) {
  // When several buttons share a name, the first one in the engine's order is taken.
  for (Button* b : Engine::Current().FindObjectsOfType<Button>()) {
    if (b->gameObject().name == name) return b;
  }
  return nullptr;
}

// The HUD field as the expectations compare it: strings as they are, lists as their items
// separated by spaces, the rest as JSON; false with `error` set when there is no such field.
bool HudFieldText(const std::string& name, std::string& text, std::string& error) {
  // Built anew on each call, so a caller that runs frames in between sees the current values. The
  // result is copied into text because the Json ends with this function.
  Json hud = HudJson();
  const Json* field = hud.Find(name);
  if (field == nullptr) {
    error = "the HUD has no field '" + name + "'";
    return false;
  }
  // Callers may pass the same string again, as wait-hud does each frame, and the list branch
  // appends to it.
  text.clear();
  if (field->isString()) {
    text = field->AsString();
  } else if (field->isArray()) {
    // Markers completed, inProgress and waiting become "completed inProgress waiting". An empty
    // list gives an empty text.
    for (const Json& item : field->AsArray()) {
      if (!text.empty()) text += ' ';
      text += item.isString() ? item.AsString() : item.Dump();
    }
  } else {
    // Booleans and numbers are compared in their JSON form, so a shown button reads as true.
    text = field->Dump();
  }
  return true;
}

}  // namespace

const char* StageName(GameStages stage) {
  switch (stage) {
    case GameStages::coloringEgg: return "coloringEgg";
    case GameStages::spray: return "spray";
    case GameStages::decorations4: return "decorations4";
  }
  // Reached for a value outside the listed stages, such as one cast from a number. Leaving out a
  // default case lets compilers warn when a new stage has no name here.
  return "unknown";
}

Json HudJson() {
  Json hud;
  UIManager* ui = UIManager::instance.get();
  // Without a UIManager the result holds the single key hud, so asking for another field fails as
  // unknown.
  if (ui == nullptr) {
    hud.Set("hud", nullptr);
    return hud;
  }
  hud.Set("level", ui->levelNumberText ? Json(ui->levelNumberText->GetPlainText()) : Json());
  Json coins = Json::Array{};
  // A missing label is pushed as null instead of being skipped, so the positions match those in
  // coinsText.
  for (const auto& label : ui->coinsText) coins.Push(label ? Json(label->GetPlainText()) : Json());
  hud.Set("coins", std::move(coins));
  Json markers = Json::Array{};
  for (const auto& image : ui->stateImages) {
    // The starting value also covers a missing image, a missing sprite and a sprite that is
    // neither of the two known ones.
    const char* state = "waiting";
    if (image && image->sprite && image->sprite == ui->completedSprite) state = "completed";
    if (image && image->sprite && image->sprite == ui->inStateSprite) state = "inProgress";
    markers.Push(state);
  }
  hud.Set("stages", std::move(markers));
  hud.Set("nextButton", Shown(ui->nextButton));
  hud.Set("inGame", Shown(ui->inGameHolder));
  hud.Set("winPanel", ui->winPanel && ui->winPanel->gameObject().activeInHierarchy());
  hud.Set("fade", ui->fadeImage && ui->fadeImage->gameObject().activeInHierarchy());
  hud.Set("noAdText", Shown(ui->noAdText));
  // Emoji bursts under way (their emitters still have particles in the air).
  Json bursts = Json::Array{};
  if (EmojiParticles_Manager* emoji = EmojiParticles_Manager::instance.get()) {
    // Both lists go into one array, good bursts before bad ones, so a reader tells them apart by
    // object name.
    for (const auto* list : {&emoji->goodEmojiParticles, &emoji->badEmojiParticles}) {
      for (const auto& p : *list) {
        if (p && p->isPlaying()) bursts.Push(p->gameObject().name);
      }
    }
  }
  hud.Set("emojiBursts", std::move(bursts));
  return hud;
}

// The handlers capture nothing and look up the managers each time they run. A script can load
// another scene between two commands, and a pointer kept from registration would then be stale.
void AddGameCommands(ScriptRunner& runner) {
  runner.AddCommand(
      "hud", "", [](CommandContext& c) { c.out() << DumpText(HudJson()) << "\n"; },
      "print the HUD: level caption, coins, stage markers, shown panels");

  runner.AddCommand(
      "expect-hud", "FIELD VALUE...",
      [](CommandContext& c) {
        std::string have, error;
        if (!HudFieldText(c.Arg(0), have, error)) return c.Fail(error);
        // The remaining arguments are compared as one text, which is how a list fits: `expect-hud
        // stages completed inProgress waiting`.
        if (have != c.ArgsFrom(1)) c.Fail("HUD " + c.Arg(0) + " is " + have + ", not " + c.ArgsFrom(1));
      },
      "fail unless the HUD field reads VALUE (a list: its items separated by spaces)");

  runner.AddCommand(
      "wait-hud", "FIELD VALUE SECONDS",
      [](CommandContext& c) {
        double seconds = 0;
        // SECONDS is read before any frame runs, so a bad number does not move the game on. It is
        // the third argument, which leaves one word for VALUE, unlike in expect-hud.
        if (!c.Number(2, seconds)) return;
        std::string have, error;
        const long long frames = c.app().FramesFor(seconds);
        for (long long i = 0;; ++i) {
          // An unknown field ends the command at once instead of using up the time.
          if (!HudFieldText(c.Arg(0), have, error)) return c.Fail(error);
          if (have == c.Arg(1)) return;
          // The value is checked before this test, so it is looked at once more after the last
          // frame: 300 frames mean up to 301 checks. With 0 seconds there is one check and no
          // frame.
          if (i >= frames) break;
          c.app().Frame();
        }
        c.Fail("HUD " + c.Arg(0) + " was still " + have + ", not " + c.Arg(1) + ", after " + c.Arg(2) + " s");
      },
      "run frames until the HUD field reads VALUE (e.g. `wait-hud nextButton true 5`), failing after SECONDS");

  runner.AddCommand(
      "button", "NAME",
      [](CommandContext& c) {
        Button* b = FindButton(c.Arg(0));
        if (b == nullptr) return c.Fail("no active button named '" + c.Arg(0) + "'");
        // Finding the button is not enough: the tap can still be refused, and that has to fail the
        // command.
        if (!UiSystem::Click(*b)) c.Fail("the button '" + c.Arg(0) + "' did not take the tap (see the log)");
      },
      "tap the active HUD button NAME through the UI's hit test");

  runner.AddCommand(
      "set-pref", "KEY VALUE",
      [](CommandContext& c) {
        long long value = 0;
        if (!c.Integer(1, value)) return;
        // The value is narrowed to int, so VALUE has to fit in one.
        PlayerPrefs::SetInt(c.Arg(0), static_cast<int>(value));
        PlayerPrefs::Save();
      },
      "store VALUE under KEY and save, as the game does (a later `load game` reads it)");

  runner.AddCommand(
      "next", "",
      [](CommandContext& c) {
        LevelManager* level = LevelManager::instance.get();
        if (level == nullptr) return c.Fail("there is no stage machine in the scene");
        // No button is involved, so this works even while the Next button is hidden.
        level->OnNextButtonPressed();
      },
      "call the stage machine's Next directly, without the button");

  runner.AddCommand(
      "level", "",
      [](CommandContext& c) {
        Json j;
        // Keys are added only for managers that exist, so outside the game scene they are absent,
        // not null.
        if (GameManager* gm = GameManager::instance.get()) {
          j.Set("level", gm->currentLevel);
          j.Set("coins", gm->currentCoinAmount);
          j.Set("catalogueIndex", gm->currentLevelIndex);
        }
        if (LevelManager* lm = LevelManager::instance.get()) {
          j.Set("stage", StageName(lm->currentStage));
          j.Set("showHint", lm->showHint);
          j.Set("variation", lm->eggVariationData != nullptr ? Json(lm->eggVariationData->name) : Json());
          // The slot colours are read from the egg as it is now, whereas variation names the
          // catalogue entry the level was built from.
          if (Egg* egg = lm->currentEgg.get()) {
            j.Set("egg", egg->gameObject().name);
            j.Set("upper", egg->GetSelectedTopMatName());
            j.Set("lower", egg->GetSelectedBottomMatName());
          }
        }
        c.out() << DumpText(j) << "\n";
      },
      "print the level: number, coins, catalogue entry, stage, the egg's slot colours");

  runner.AddCommand(
      "expect-egg", "UPPER LOWER",
      [](CommandContext& c) {
        LevelManager* lm = LevelManager::instance.get();
        Egg* egg = lm != nullptr ? lm->currentEgg.get() : nullptr;
        if (egg == nullptr) return c.Fail("there is no egg in the level");
        const std::string upper = egg->GetSelectedTopMatName(), lower = egg->GetSelectedBottomMatName();
        // Both slots have to match in the given order; the same two materials the other way round
        // fail.
        if (upper != c.Arg(0) || lower != c.Arg(1)) {
          c.Fail("the egg is " + upper + " over " + lower + ", not " + c.Arg(0) + " over " + c.Arg(1));
        }
      },
      "fail unless the egg's upper and lower slots show the materials UPPER and LOWER");

  runner.AddCommand(
      "sounds", "",
      [](CommandContext& c) {
        Json list = Json::Array{};
        for (const AudioEvent& e : c.app().sounds().events()) {
          // Only events that start a sound are listed; the other kinds in the log are passed over.
          if (e.kind != AudioEventKind::play && e.kind != AudioEventKind::oneShot) continue;
          Json item;
          item.Set("time", Seconds(e.time));
          item.Set("clip", e.clipName);
          item.Set("source", e.sourceName);
          list.Push(std::move(item));
        }
        c.out() << DumpText(list) << "\n";
      },
      "print every sound started so far: game time, clip, source");

  runner.AddCommand(
      "expect-sound", "NAME",
      [](CommandContext& c) {
        // This looks at the whole log, not at the time since the last command, so a sound from an
        // earlier level can satisfy it.
        if (c.app().sounds().PlayCount(c.Arg(0)) == 0) c.Fail("no sound '" + c.Arg(0) + "' was played");
      },
      "fail unless the sound NAME was played");

  runner.AddCommand(
      "vibrations", "",
      [](CommandContext& c) {
        Json list = Json::Array{};
        for (const auto& p : c.app().vibrations().pulses()) {
          Json item;
          // Rounded like the sound times, so entries of the two lists can be compared directly.
          item.Set("time", Seconds(p.time));
          item.Set("ms", p.milliseconds);
          list.Push(std::move(item));
        }
        c.out() << DumpText(list) << "\n";
      },
      "print every vibration pulse so far: game time and milliseconds");

  runner.AddCommand(
      "expect-vibration", "MS",
      [](CommandContext& c) {
        long long ms = 0;
        // MS has to be read as a whole number before there is anything to count.
        if (!c.Integer(0, ms)) return;
        if (c.app().vibrations().Count(static_cast<int>(ms)) == 0) c.Fail("no " + c.Arg(0) + " ms pulse happened");
      },
      "fail unless a pulse of MS milliseconds happened");
}

}  // namespace egg::headless
