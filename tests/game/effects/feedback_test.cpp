// Feedback on screen: the emoji bursts (random place, draw order, bad indices, registration)
// and the praise text (its 2 s display, overlapping calls, the empty text, registration).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/effects/emoji_particles_manager.h"
#include "game/effects/text_effect.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/camera/camera.h"
#include "platform/particles/particles.h"
#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace egg {
namespace {

// Drives the two on-screen feedback components, the emoji bursts and the praise text, and checks
// what they place, play, show and log. Emitters and canvas objects are built to stay silent and
// hidden, so whatever plays or shows afterwards was caused by the call under test. Random choices
// are predicted by seeding the global generator, making the same draws in the test, and seeding it
// again before the call; this works only if the order of draws matches. Both components register
// in a static instance, which the fixtures clear before creating their own. The text tests then
// step game time to see when the holder is hidden.
constexpr double kFrame = 1.0 / 60.0;

// A stopped emitter on a UI object, as the scene lays the emoji out.
ParticleSystem& MakeEmitter(Engine& engine, const std::string& name) {
  GameObject& g = engine.CreateGameObject(name);
  g.AddComponent<RectTransform>();
  // Without playOnAwake = false an emitter could be playing before a burst is asked for, and
  // isPlaying would prove nothing.
  return g.AddComponent<ParticleSystem>([](ParticleSystem& ps) {
    ps.main.playOnAwake = false;
    ps.main.loop = false;
    ps.main.duration = 1;
  });
}

// Needs an emitter with a RectTransform, as MakeEmitter builds it; the result of GetComponent is
// used without a check.
Vec2 Anchored(const ParticleSystem& ps) { return ps.GetComponent<RectTransform>()->anchoredPosition(); }

class EmojiTest : public ::testing::Test {
 protected:
  EmojiTest() : sink_(log) { EmojiParticles_Manager::instance = nullptr; }

  // Fills good and bad and hands the manager the same pointers in the same order, so index k means
  // the same emitter in both. The vectors are not emptied first, so a test calls this once.
  EmojiParticles_Manager& MakeManager(int goodCount, int badCount) {
    for (int i = 0; i < goodCount; ++i) good.push_back(&MakeEmitter(engine, "good " + std::to_string(i)));
    for (int i = 0; i < badCount; ++i) bad.push_back(&MakeEmitter(engine, "bad " + std::to_string(i)));
    return engine.CreateGameObject("Emojis").AddComponent<EmojiParticles_Manager>([&](EmojiParticles_Manager& m) {
      for (ParticleSystem* ps : good) m.goodEmojiParticles.push_back(ps);
      for (ParticleSystem* ps : bad) m.badEmojiParticles.push_back(ps);
    });
  }

  Engine engine;
  RecordingLogSink log;
  std::vector<ParticleSystem*> good;
  std::vector<ParticleSystem*> bad;

 private:
  ScopedLogSink sink_;
};

struct Burst {
  int index;
  Vec2 position;
};

// What a burst from a list of `count` draws: the index, then x, then y.
Burst ExpectedBurst(int count) {
  // Three separate statements fix the order of the draws; as arguments of one call their order
  // would be unspecified. The upper bound of an integer range is left out, so x ends at 349 and y
  // at 499.
  int i = Random::Range(0, count);
  int x = Random::Range(-350, 350);
  int y = Random::Range(-400, 500);
  return {i, {static_cast<float>(x), static_cast<float>(y)}};
}

TEST_F(EmojiTest, RandomBurstDrawsIndexThenXThenYAndPlaysThatEmitter) {
  EmojiParticles_Manager& manager = MakeManager(4, 3);
  for (bool goodList : {true, false}) {
    const std::vector<ParticleSystem*>& list = goodList ? good : bad;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      // Emitters left playing by the previous seed would fail the check that exactly the expected
      // one plays.
      for (ParticleSystem* ps : list) ps->Stop(ParticleStopBehavior::stopEmittingAndClear);
      Random::InitState(seed);
      Burst expected = ExpectedBurst(static_cast<int>(list.size()));
      // Seeding again rewinds the generator, so the manager gets the same three numbers that the
      // expectation used.
      Random::InitState(seed);

      goodList ? manager.PlayRandomGoodParticles() : manager.PlayRandomBadParticles();

      for (size_t k = 0; k < list.size(); ++k) {
        EXPECT_EQ(list[k]->isPlaying(), static_cast<int>(k) == expected.index) << "seed " << seed;
      }
      EXPECT_EQ(Anchored(*list[static_cast<size_t>(expected.index)]), expected.position) << "seed " << seed;
    }
  }
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(EmojiTest, RandomBurstsLandOnWholeUnitsWithinTheirUnevenRanges) {
  EmojiParticles_Manager& manager = MakeManager(1, 0);
  Random::InitState(7);
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (int n = 0; n < 3000; ++n) {
    manager.PlayRandomGoodParticles();
    Vec2 p = Anchored(*good[0]);
    // Going to int and back drops any fraction, so equality holds only for a whole number.
    EXPECT_EQ(p.x, static_cast<float>(static_cast<int>(p.x)));
    EXPECT_EQ(p.y, static_cast<float>(static_cast<int>(p.y)));
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  EXPECT_GE(minX, -350);
  EXPECT_LE(maxX, 349);
  EXPECT_GE(minY, -400);
  EXPECT_LE(maxY, 499);
  // Of the 900 possible heights 49 lie above 450, so 3000 draws reach them with near certainty;
  // the fixed seed makes the outcome the same in each run.
  EXPECT_GT(maxY, 450) << "bursts reach higher above the anchor than below it";
  EXPECT_LT(minX, -300);
  EXPECT_GT(maxX, 300);
}

TEST_F(EmojiTest, AListOfOneEmitterPlaysItEveryTimeAtANewPlace) {
  EmojiParticles_Manager& manager = MakeManager(2, 1);
  Random::InitState(3);
  std::vector<Vec2> places;
  for (int n = 0; n < 5; ++n) {
    manager.PlayRandomBadParticles();
    EXPECT_TRUE(bad[0]->isPlaying());
    places.push_back(Anchored(*bad[0]));
  }
  // The index is the same each time with one emitter, so a change of place can only come from the
  // x and y draws.
  for (size_t n = 1; n < places.size(); ++n) EXPECT_NE(places[n], places[n - 1]);
  EXPECT_FALSE(good[0]->isPlaying());
  EXPECT_FALSE(good[1]->isPlaying());
}

TEST_F(EmojiTest, PositionedBurstMovesTheEmitterInTheWorldWithoutRandomness) {
  EmojiParticles_Manager& manager = MakeManager(2, 2);
  Random::InitState(11);
  // The first number after seeding is kept. If the calls below drew anything, the number read at
  // the end would come from later in the sequence and differ.
  uint32_t next = Random::NextUInt();
  Random::InitState(11);

  manager.PlayGoodParticles(1, {1, 2, 3});
  manager.PlayBadParticles(0, {-4, 5, -6});

  // Read as a world position, unlike the random bursts, which set the anchored position.
  EXPECT_EQ(good[1]->transform().position(), (Vec3{1, 2, 3}));
  EXPECT_TRUE(good[1]->isPlaying());
  EXPECT_EQ(bad[0]->transform().position(), (Vec3{-4, 5, -6}));
  EXPECT_TRUE(bad[0]->isPlaying());
  EXPECT_FALSE(good[0]->isPlaying());
  EXPECT_EQ(Random::NextUInt(), next) << "a positioned burst draws no random numbers";
}

TEST_F(EmojiTest, ABadIndexLogsOneLineAndMovesAndPlaysNothing) {
  struct Case {
    bool goodList;
    int id;
    const char* line;
  };
  // The ids sit on both edges: 2 is one past the end of a list of two, -1 is just below the start,
  // and 1 is one past the end of a list of one.
  const Case cases[] = {
      {true, 2, "EmojiParticles_Manager: no emitter 2 in goodEmojiParticles (it holds 2)"},
      {true, -1, "EmojiParticles_Manager: no emitter -1 in goodEmojiParticles (it holds 2)"},
      {false, 1, "EmojiParticles_Manager: no emitter 1 in badEmojiParticles (it holds 1)"},
      {false, 1000, "EmojiParticles_Manager: no emitter 1000 in badEmojiParticles (it holds 1)"},
  };
  EmojiParticles_Manager& manager = MakeManager(2, 1);
  for (const Case& c : cases) {
    // Emptied for each case, so the count of one covers this call alone.
    log.Clear();
    c.goodList ? manager.PlayGoodParticles(c.id, {9, 9, 9}) : manager.PlayBadParticles(c.id, {9, 9, 9});
    ASSERT_EQ(log.entries().size(), 1u) << c.line;
    EXPECT_EQ(log.entries()[0].text, c.line);
  }
  for (ParticleSystem* ps : {good[0], good[1], bad[0]}) {
    EXPECT_FALSE(ps->isPlaying());
    // The emitters have not been moved since they were created at the origin, so a burst wrongly
    // placed at (9, 9, 9) would show.
    EXPECT_EQ(ps->transform().position(), Vec3{});
  }
}

TEST_F(EmojiTest, AnEmptyListLogsAndPlaysNothing) {
  EmojiParticles_Manager& manager = MakeManager(0, 1);
  Random::InitState(5);
  uint32_t next = Random::NextUInt();
  Random::InitState(5);

  manager.PlayRandomGoodParticles();

  EXPECT_TRUE(log.Contains("EmojiParticles_Manager: goodEmojiParticles is empty, so no burst plays"));
  // The generator still stands at its first number, so the empty list is noticed before an index
  // is drawn.
  EXPECT_EQ(Random::NextUInt(), next);
  EXPECT_FALSE(bad[0]->isPlaying());
}

TEST_F(EmojiTest, ADestroyedEmitterIsReportedNotPlayed) {
  EmojiParticles_Manager& manager = MakeManager(1, 0);
  // After the next frame the emitter is gone but its entry remains in the manager's list, so index
  // 0 is in range and yet has nothing to play. The pointer in good[0] must not be used from here
  // on.
  engine.Destroy(good[0]->gameObject());
  engine.Frame(kFrame);
  manager.PlayRandomGoodParticles();
  manager.PlayGoodParticles(0, {1, 1, 1});
  // One line comes from the random burst and one from the burst by index.
  EXPECT_EQ(log.Count("EmojiParticles_Manager: goodEmojiParticles[0] is missing, so no burst plays"), 2);
}

TEST_F(EmojiTest, ASecondManagerDestroysItselfAndAReloadRegistersAFreshOne) {
  engine.RegisterScene("game", [&] { engine.CreateGameObject("Emojis").AddComponent<EmojiParticles_Manager>(); });
  engine.LoadSceneImmediate("game");
  engine.Frame(kFrame);
  // A Ref turns empty when its object is destroyed, which lets the test see both the survival and
  // the later end of this manager.
  Ref<EmojiParticles_Manager> first = EmojiParticles_Manager::instance;
  ASSERT_TRUE(first);

  Ref<GameObject> second = engine.CreateGameObject("Emojis 2");
  second->AddComponent<EmojiParticles_Manager>();
  engine.Frame(kFrame);
  EXPECT_FALSE(second);
  EXPECT_EQ(EmojiParticles_Manager::instance, first);

  // Unlike the immediate load above, this one is followed by a frame before its effect is checked.
  // The old manager goes with its scene, and the new one can then register.
  engine.LoadScene("game");
  engine.Frame(kFrame);
  EXPECT_FALSE(first);
  ASSERT_TRUE(EmojiParticles_Manager::instance);
}

// ---------------------------------------------------------------------------
// TextEffect

// Frames of a quarter second keep game time exact, so the 2 s deadline falls on a frame.
constexpr double kStep = 0.25;

// The effects keep a pointer to this data, so it lives at namespace scope and outlasts them.
const TextEffectData kPhrases{{"Nice!", "Great!", "Wow!", "Perfect!"}};

// The feedback canvas as the scene lays it out: a hidden holder with its label, two
// background bursts, and the TextEffect on an object of its own.
class TextEffectTest : public ::testing::Test {
 protected:
  TextEffectTest() : sink_(log) {
    // Has to come before the effect is made, or the effect might find an instance already
    // registered.
    TextEffect::instance = nullptr;
    effect = &MakeTextEffect("Feedback");
  }

  // Points canvas, holder, label and bursts at the newest set, so after a second call Shown() and
  // the label checks speak of the second effect, while effect still names the first.
  TextEffect& MakeTextEffect(const std::string& name) {
    GameObject& canvasObject = engine.CreateGameObject(name + " canvas");
    canvasObject.AddComponent<RectTransform>();
    canvas = &canvasObject.AddComponent<Canvas>();
    GameObject& holderObject = engine.CreateGameObject("Holder", &canvasObject.transform());
    holder = &holderObject.AddComponent<RectTransform>();
    GameObject& labelObject = engine.CreateGameObject("Label", &holderObject.transform());
    labelObject.AddComponent<RectTransform>();
    label = &labelObject.AddComponent<Text>([](Text& t) { t.text = "placeholder"; });
    // Hidden from the start, so a visible holder means that Play has shown it.
    holderObject.SetActive(false);
    bursts.clear();
    for (int i = 0; i < 2; ++i) {
      GameObject& b = engine.CreateGameObject("Burst " + std::to_string(i), &canvasObject.transform());
      b.AddComponent<RectTransform>();
      bursts.push_back(&b.AddComponent<ParticleSystem>([](ParticleSystem& ps) {
        ps.main.playOnAwake = false;
        ps.main.loop = false;
      }));
    }
    return engine.CreateGameObject(name).AddComponent<TextEffect>([&](TextEffect& t) {
      t.canvas = canvas;
      t.effectText = label;
      t.holder = holder;
      t.textEffectData = &kPhrases;
      for (ParticleSystem* ps : bursts) t.wordsBgParticles.push_back(ps);
    });
  }

  bool Shown() const { return holder->gameObject().activeSelf(); }
  // Runs quarter-second frames until game time reaches `seconds`.
  void RunUntil(double seconds) {
    while (engine.time().time < seconds - 1e-9) engine.Frame(kStep);
  }

  Engine engine;
  RecordingLogSink log;
  Canvas* canvas = nullptr;
  RectTransform* holder = nullptr;
  Text* label = nullptr;
  std::vector<ParticleSystem*> bursts;
  TextEffect* effect = nullptr;

 private:
  ScopedLogSink sink_;
};

TEST_F(TextEffectTest, PlayDrawsPhraseThenPlaceThenBurst) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    for (ParticleSystem* ps : bursts) ps->Stop(ParticleStopBehavior::stopEmittingAndClear);
    Random::InitState(seed);
    // Play must draw in this order: phrase, x, y, burst. No frame is run between the seeds, so the
    // pending hides get no chance to run and the holder stays visible.
    int k = Random::Range(0, 4);
    int x = Random::Range(-250, 250);
    int y = Random::Range(-325, 400);
    int j = Random::Range(0, 2);
    Random::InitState(seed);

    effect->Play();

    EXPECT_TRUE(Shown());
    EXPECT_EQ(label->text, kPhrases.phrases[static_cast<size_t>(k)]) << "seed " << seed;
    EXPECT_EQ(holder->anchoredPosition(), (Vec2{static_cast<float>(x), static_cast<float>(y)})) << "seed " << seed;
    EXPECT_EQ(bursts[0]->isPlaying(), j == 0) << "seed " << seed;
    EXPECT_EQ(bursts[1]->isPlaying(), j == 1) << "seed " << seed;
  }
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(TextEffectTest, TheFirstPendingHideEndsEveryTextShownMeanwhile) {
  engine.Frame(kStep);  // t = 0.25
  // The calls come at 0.25, 1.75, 2.5 and 4.75, and each leaves a hide 2 s later: at 2.25, 3.75,
  // 4.5 and 6.75. A new call does not cancel the hides still waiting.
  effect->Play();
  RunUntil(1.75);
  effect->Play();  // 1.5 s after the first
  RunUntil(2.0);
  EXPECT_TRUE(Shown()) << "one frame before the first call's 2 s are up";
  engine.Frame(kStep);  // t = 2.25
  EXPECT_FALSE(Shown()) << "hidden 2 s after the first call: the second text had 0.5 s";

  // A call while the second call's hide is still pending is cut short by it, at 3.75.
  RunUntil(2.5);
  // Shown at 2.5 and hidden at 3.75 by the second call's timer, this text gets 1.25 s.
  effect->Play("again");
  RunUntil(3.5);
  EXPECT_TRUE(Shown());
  engine.Frame(kStep);
  EXPECT_FALSE(Shown());

  // Once the hide of the call at 2.5 has run too (at 4.5), a call shows for the full 2 s.
  RunUntil(4.75);
  effect->Play();
  RunUntil(6.5);
  EXPECT_TRUE(Shown());
  engine.Frame(kStep);
  EXPECT_FALSE(Shown());
}

TEST_F(TextEffectTest, PlayWithAnEmptyStringShowsAnEmptyHolderWithoutABurst) {
  Random::InitState(9);
  int x = Random::Range(-250, 250);
  int y = Random::Range(-325, 400);
  Random::InitState(9);
  // Moves game time to 0.25 before the call, so the hide falls at 2.25: the holder is still
  // visible at 2.0 and gone one frame later.
  engine.Frame(kStep);

  effect->Play("");

  EXPECT_TRUE(Shown());
  EXPECT_EQ(label->text, "");
  EXPECT_EQ(holder->anchoredPosition(), (Vec2{static_cast<float>(x), static_cast<float>(y)}))
      << "the place is the first draw: no phrase is picked";
  EXPECT_FALSE(bursts[0]->isPlaying());
  EXPECT_FALSE(bursts[1]->isPlaying());
  RunUntil(2.0);
  EXPECT_TRUE(Shown());
  engine.Frame(kStep);
  EXPECT_FALSE(Shown());
}

TEST_F(TextEffectTest, SetupPutsTheCanvasJustInFrontOfTheMainCamera) {
  GameObject& cameraObject = engine.CreateGameObject("Main Camera");
  // The tag is what marks this camera as the main one, and it is set before Setup looks for it.
  cameraObject.tag = "MainCamera";
  Camera& camera = cameraObject.AddComponent<Camera>();

  effect->Setup();

  EXPECT_EQ(canvas->worldCamera.get(), &camera);
  EXPECT_FLOAT_EQ(canvas->planeDistance, 0.1f);
}

TEST_F(TextEffectTest, SetupWithoutAMainCameraLogsAndClearsTheCamera) {
  GameObject& other = engine.CreateGameObject("Other camera");
  // The canvas starts with a camera that has no main-camera tag, so an empty worldCamera
  // afterwards shows that Setup cleared it and did not just leave it unset.
  canvas->worldCamera = &other.AddComponent<Camera>();
  effect->Setup();
  EXPECT_TRUE(log.Contains("TextEffect: no main camera for the canvas"));
  EXPECT_FALSE(canvas->worldCamera);
  EXPECT_FLOAT_EQ(canvas->planeDistance, 0.1f);
}

TEST_F(TextEffectTest, MissingContentLogsAndShowsNothing) {
  struct Case {
    const char* what;
    void (*spoil)(TextEffect&);
    const char* line;
  };
  // Static, so that the lambda below can take its address without a capture and still convert to a
  // plain function pointer.
  static const TextEffectData kNoPhrases{};
  const Case cases[] = {
      {"no data", [](TextEffect& t) { t.textEffectData = nullptr; }, "TextEffect: no phrases to show"},
      {"no phrases", [](TextEffect& t) { t.textEffectData = &kNoPhrases; }, "TextEffect: no phrases to show"},
      {"no bursts", [](TextEffect& t) { t.wordsBgParticles.clear(); }, "TextEffect: no background bursts to play"},
      {"no label", [](TextEffect& t) { t.effectText = nullptr; },
       "TextEffect: the holder or the label is missing, so nothing is shown"},
  };
  for (const Case& c : cases) {
    // The fixture's own effect is registered already; clearing the static lets each case's effect
    // register like a first one.
    TextEffect::instance = nullptr;
    TextEffect& t = MakeTextEffect(c.what);
    // The content is removed after the effect has been built whole, so each case lacks just the
    // one thing it names.
    c.spoil(t);
    log.Clear();
    t.Play();
    EXPECT_EQ(log.Count(c.line), 1) << c.what;
    EXPECT_FALSE(Shown()) << c.what;
    EXPECT_EQ(label->text, "placeholder") << c.what;
    // No sequence is running, so no hide was scheduled for a text that was not shown.
    EXPECT_EQ(engine.runningSequenceCount(), 0u) << c.what;
  }
}

TEST_F(TextEffectTest, ASecondTextEffectStaysAliveUnregistered) {
  TextEffect* first = effect;
  TextEffect& second = MakeTextEffect("Feedback 2");
  engine.Frame(kStep);

  EXPECT_EQ(TextEffect::instance.get(), first);
  EXPECT_EQ(engine.FindObjectsOfType<TextEffect>().size(), 2u);
  // The call goes through the second effect itself and not through the static instance; the holder
  // and label checked below are the second one's.
  second.Play("still works");
  EXPECT_TRUE(Shown());
  EXPECT_EQ(label->text, "still works");
}

TEST_F(TextEffectTest, AReloadedSceneRegistersItsOwnTextEffect) {
  // The raw pointers of the fixture dangle once the scene is replaced, so the old effect is
  // watched through a Ref.
  Ref<TextEffect> fromTheTest = effect;
  engine.RegisterScene("game", [&] { engine.CreateGameObject("Feedback").AddComponent<TextEffect>(); });
  engine.LoadScene("game");
  engine.Frame(kStep);
  EXPECT_FALSE(fromTheTest) << "destroyed with the old scene";
  EXPECT_TRUE(TextEffect::instance) << "so the new scene's TextEffect took its place";
}

}  // namespace
}  // namespace egg
