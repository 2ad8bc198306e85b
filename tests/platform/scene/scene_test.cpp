// Scene loads, objects that survive them, templates and deep copies.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/scene/time.h"
#include "support/recorder.h"

namespace egg::test {
namespace {

using Lines = std::vector<std::string>;

// A registered single instance, the way the game's managers hold theirs.
class Manager : public Component {
  EGG_COMPONENT(Manager)
  static Ref<Manager> instance;
  int counter = 0;
  int ticks = 0;
  // The first live manager claims the static handle. A later one finds it taken, marks itself and
  // asks for its own object to be destroyed, which happens at the end of the frame and not inside
  // this call.
  void Awake() override {
    if (instance) {
      engineDestroySelf = true;
      Engine::Current().Destroy(gameObject());
      return;
    }
    // Reached when the handle is empty or its target has been destroyed, since a Ref to a
    // destroyed object tests false.
    instance = this;
  }
  void Tick() { ++ticks; }
  void RegisterMethods(MethodTable& t) override { t.Add("Tick", &Manager::Tick); }
  // Waits before it counts, so counter first rises 0.1 s after the coroutine is started. The
  // manager does not start it itself; a test has to.
  Sequence Count() {
    for (;;) {
      co_await Wait(0.1f);
      ++counter;
    }
  }
  bool engineDestroySelf = false;
};
// Being static, it outlives the engine of a single test, which is why SetUp clears it.
Ref<Manager> Manager::instance;

// Holds handles into its own tree and out of it, to check how copies remap them.
class Linker : public Component {
  EGG_COMPONENT(Linker)
  Ref<GameObject> inside;
  Ref<Transform> insideTransform;
  Ref<Linker> self;
  Ref<GameObject> outside;
  // Handles inside a container, to check that remapping reaches its elements as well as plain
  // fields.
  std::vector<Ref<GameObject>> list;
  int value = 0;
  // May stay null: Awake and Start then skip the journal, but positionAtAwake is still taken.
  Journal* journal = nullptr;
  // Taken during Awake, so a test can tell whether the object was placed before or after that
  // callback.
  Vec3 positionAtAwake;
  void Awake() override {
    positionAtAwake = transform().position();
    if (journal != nullptr) journal->Add("Linker.Awake " + gameObject().name);
  }
  void Start() override {
    if (journal != nullptr) journal->Add("Linker.Start " + gameObject().name);
  }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { Manager::instance = nullptr; }
  Journal journal;  // before the engine: its tear-down still writes here
  Engine engine;
};

TEST_F(SceneTest, LoadIsDeferredToTheEndOfTheFrameAndReplacesTheScene) {
  // Counts the runs of the scene function and numbers the labels, so level1 and level2 tell the
  // old object from its replacement.
  int authored = 0;
  engine.RegisterScene("game", [&] {
    ++authored;
    GameObject& g = engine.CreateGameObject("level");
    AddRecorder(g, journal, "level" + std::to_string(authored), false);
  });
  engine.LoadSceneImmediate("game");
  Ref<GameObject> first = engine.Find("level");
  journal.Clear();

  engine.LoadScene("game");
  EXPECT_TRUE(first) << "nothing happens before the frame ends";
  engine.Frame(kFrame);
  EXPECT_FALSE(first);
  EXPECT_EQ(authored, 2);
  EXPECT_EQ(engine.sceneLoadCount(), 2);
  // No frame ran after the first load, so level1 still gets its Start in this one. It is then torn
  // down completely before level2 awakes, and level2.Start is absent because it waits for the next
  // frame.
  EXPECT_EQ(journal.lines, (Lines{"level1.Start", "level1.OnDisable", "level1.OnDestroy", "level2.Awake", "level2.OnEnable"}));
  ASSERT_NE(engine.Find("level"), nullptr);
}

TEST_F(SceneTest, AuthoredObjectsAwakeAfterTheWholeSceneIsBuilt) {
  engine.RegisterScene("game", [&] {
    GameObject& g = engine.CreateGameObject("a");
    g.AddComponent<Linker>([&](Linker& l) { l.journal = &journal; });
    g.transform().SetPosition({1, 2, 3});  // set after AddComponent, as authoring code does
    GameObject& later = engine.CreateGameObject("b");
    // Set after AddComponent has returned and to an object created later, which authoring code may
    // do because Awake is held back until the scene function has finished.
    g.GetComponent<Linker>()->outside = later;
  });
  engine.LoadSceneImmediate("game");
  Linker* l = engine.Find("a")->GetComponent<Linker>();
  EXPECT_EQ(l->positionAtAwake, Vec3(1, 2, 3));
  EXPECT_TRUE(l->outside);
}

TEST_F(SceneTest, SurvivorsKeepStateSequencesAndPendingCalls) {
  engine.RegisterScene("game", [&] {
    GameObject& g = engine.CreateGameObject("manager");
    g.AddComponent<Manager>();
  });
  engine.LoadSceneImmediate("game");
  Manager* m = Manager::instance.get();
  ASSERT_NE(m, nullptr);
  engine.DontDestroyOnLoad(m->gameObject());
  m->StartCoroutine(m->Count());
  m->InvokeRepeating("Tick", 0.1f, 0.1f);
  // Far above what a replacement could show: a new manager starts at 0 and nothing starts Count on
  // it. The later comparison with counted therefore passes only if the same state went on
  // counting.
  m->counter = 100;
  engine.RunFor(0.5);
  int counted = m->counter;
  int ticked = m->ticks;

  // Takes effect at the end of the first frame of the RunFor below; the remaining frames show the
  // coroutine and the repeating call still running.
  engine.LoadScene("game");
  engine.RunFor(0.5);
  ASSERT_TRUE(Manager::instance);
  EXPECT_EQ(Manager::instance.get(), m) << "the survivor stays the instance";
  EXPECT_GT(m->counter, counted);
  EXPECT_GT(m->ticks, ticked);
  // The reloaded scene made a second manager, which removed itself.
  EXPECT_EQ(engine.FindObjectsOfType<Manager>().size(), 1u);
}

TEST_F(SceneTest, AnInstanceDestroyedByALoadCountsAsAbsent) {
  engine.RegisterScene("game", [&] { engine.CreateGameObject("manager").AddComponent<Manager>(); });
  engine.LoadSceneImmediate("game");
  Ref<Manager> first = Manager::instance;
  // The first manager was not kept with DontDestroyOnLoad, so this load destroys it. The static
  // handle must read as null by the time the new manager awakes, or that one would remove itself.
  engine.LoadScene("game");
  engine.Frame(kFrame);
  EXPECT_FALSE(first);
  ASSERT_TRUE(Manager::instance);
  EXPECT_FALSE(Manager::instance->engineDestroySelf);
}

TEST_F(SceneTest, UnknownSceneAndNonRootSurvivorAreReported) {
  RecordingLogSink log;
  ScopedLogSink scope(log);
  // Checked without running a frame: the unknown name is reported by the call itself.
  engine.LoadScene("nowhere");
  EXPECT_TRUE(log.ContainsFragment("no scene named 'nowhere'"));
  GameObject& parent = engine.CreateGameObject("parent");
  GameObject& child = engine.CreateGameObject("child", &parent.transform());
  engine.DontDestroyOnLoad(child);
  EXPECT_TRUE(log.ContainsFragment("only works for root objects"));
}

TEST_F(SceneTest, TemplatesGetNoCallbacksAndAreNotFound) {
  GameObject& tmpl = engine.CreateTemplate("egg");
  AddRecorder(tmpl, journal, "t");
  engine.RunFrames(3);
  EXPECT_TRUE(journal.lines.empty());
  // The template was never switched off by hand; it is inactive by being a template, and the
  // searches below pass over it and its components.
  EXPECT_FALSE(tmpl.activeInHierarchy());
  EXPECT_EQ(engine.Find("egg"), nullptr);
  EXPECT_EQ(engine.FindObjectOfType<Recorder>(), nullptr);
}

TEST_F(SceneTest, InstantiateCopiesTheTreeAndRemapsInsideReferences) {
  GameObject& outside = engine.CreateGameObject("outside");
  GameObject& tmpl = engine.CreateTemplate("egg");
  tmpl.tag = "Player";
  tmpl.layer = 3;
  GameObject& half = engine.CreateTemplate("upper", &tmpl.transform());
  half.transform().SetLocalPosition({0, 1, 0});
  GameObject& hidden = engine.CreateTemplate("hidden", &tmpl.transform());
  hidden.SetActive(false);
  Linker& link = tmpl.AddComponent<Linker>();
  // Covers the cases of the copy rule: a handle to something within the copied tree must move to
  // its counterpart in the copy, and a handle to something outside must keep its target.
  link.inside = half;
  link.insideTransform = &half.transform();
  link.self = link;
  link.outside = outside;
  link.list = {Ref<GameObject>(half), Ref<GameObject>(outside)};
  link.value = 7;
  link.journal = &journal;

  GameObject& parent = engine.CreateGameObject("holder");
  parent.transform().SetPosition({10, 0, 0});
  GameObject& copy = engine.Instantiate(tmpl, &parent.transform());
  // One line, since the root holds the sole Linker. It also shows that the journal pointer was
  // copied and that the name stays "egg".
  EXPECT_EQ(journal.lines, (Lines{"Linker.Awake egg"})) << "a copy awakes at once";

  Linker* l = copy.GetComponent<Linker>();
  ASSERT_NE(l, nullptr);
  EXPECT_NE(l, &link);
  EXPECT_EQ(copy.tag, "Player");
  EXPECT_EQ(copy.layer, 3);
  EXPECT_EQ(l->value, 7);
  ASSERT_EQ(copy.transform().childCount(), 2);
  // Children keep their order, so index 0 is the copy of upper and index 1 the copy of hidden,
  // which also stays switched off.
  GameObject& copiedHalf = copy.transform().GetChild(0)->gameObject();
  EXPECT_EQ(l->inside.get(), &copiedHalf);
  EXPECT_EQ(l->insideTransform.get(), &copiedHalf.transform());
  EXPECT_EQ(l->self.get(), l);
  EXPECT_EQ(l->outside.get(), &outside);
  EXPECT_EQ(l->list[0].get(), &copiedHalf);
  EXPECT_EQ(l->list[1].get(), &outside);
  EXPECT_EQ(link.inside.get(), &half) << "the template is untouched";
  EXPECT_FALSE(copy.transform().GetChild(1)->gameObject().activeInHierarchy());
  // The parent's (10, 0, 0) plus the kept local (0, 1, 0) gives (10, 1, 0).
  EXPECT_EQ(copiedHalf.transform().position(), Vec3(10, 1, 0)) << "local placement kept under the parent";

  journal.Clear();
  engine.Frame(kFrame);
  EXPECT_EQ(journal.lines, (Lines{"Linker.Start egg"}));
}

TEST_F(SceneTest, InstantiateWithAPlacementSetsItBeforeAwake) {
  GameObject& tmpl = engine.CreateTemplate("coin");
  tmpl.AddComponent<Linker>();
  // Placing the copy after Instantiate returned would be too late: Awake would already have stored
  // another position.
  GameObject& copy = engine.Instantiate(tmpl, Vec3{4, 5, 6}, Quat::Euler(0, 90, 0));
  EXPECT_EQ(copy.GetComponent<Linker>()->positionAtAwake, Vec3(4, 5, 6));
  EXPECT_NEAR(copy.transform().eulerAngles().y, 90, 1e-3);
}

TEST_F(SceneTest, CopyOfALiveObjectKeepsItsWorldPlacementAsARoot) {
  GameObject& parent = engine.CreateGameObject("p");
  parent.transform().SetPosition({1, 0, 0});
  parent.transform().SetLocalScale({2, 2, 2});
  GameObject& live = engine.CreateGameObject("live", &parent.transform());
  live.transform().SetLocalPosition({1, 0, 0});
  AddRecorder(live, journal, "live", false);
  GameObject& copy = engine.Instantiate(live);
  EXPECT_EQ(copy.transform().parent(), nullptr);
  // The parent at x = 1 with scale 2 puts local x = 1 at 1 + 2 * 1 = 3. The copy has no parent, so
  // its own local scale must carry the 2.
  EXPECT_EQ(copy.transform().position(), Vec3(3, 0, 0));
  EXPECT_EQ(copy.transform().localScale(), Vec3(2, 2, 2));
  // The copied recorder keeps the label and journal of the original, so both Awakes appear under
  // "live".
  EXPECT_EQ(journal.With("live.Awake").size(), 2u);
}

TEST_F(SceneTest, CopiesAreDestroyedByTheNextLoadButTemplatesStay) {
  // The scene is empty, so the load does nothing but clear away what was there before.
  engine.RegisterScene("game", [] {});
  GameObject& tmpl = engine.CreateTemplate("egg");
  Ref<GameObject> copy = engine.Instantiate(tmpl);
  engine.LoadScene("game");
  engine.Frame(kFrame);
  EXPECT_FALSE(copy);
  EXPECT_NO_FATAL_FAILURE(engine.Instantiate(tmpl));
}

TEST_F(SceneTest, FindSkipsInactiveObjectsUnlessAsked) {
  GameObject& g = engine.CreateGameObject("sleeper");
  g.tag = "mold";
  AddRecorder(g, journal, "s", false);
  g.SetActive(false);
  EXPECT_EQ(engine.Find("sleeper"), nullptr);
  EXPECT_EQ(engine.FindWithTag("mold"), nullptr);
  EXPECT_EQ(engine.FindObjectOfType<Recorder>(), nullptr);
  // Passing true includes inactive objects, so the recorder missed by the search above is found.
  EXPECT_NE(engine.FindObjectOfType<Recorder>(true), nullptr);
  g.SetActive(true);
  EXPECT_EQ(engine.FindGameObjectsWithTag("mold").size(), 1u);
}

}  // namespace
}  // namespace egg::test
