// FindObjectsOfType keeps its last answer per kind until the scene's membership moves on:
// after every kind of change (objects and components coming and going, switched on and off,
// copied, re-parented, a scene load) and inside the hooks those changes call, the answer must
// be the one a fresh walk over the scene gives.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/engine.h"

namespace egg {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Found through dynamic_cast (not final) and, as Probe, by its class's key (final).
class ProbeBase : public Component {};

class Probe final : public ProbeBase {
  EGG_COMPONENT(Probe)
};

class Other final : public ProbeBase {
  EGG_COMPONENT(Other)
};

// More kinds for ComponentAs: a class between ProbeBase and a final one, an interface beside
// Component, and a class whose Component part does not start where the object does.
class MidProbe : public ProbeBase {};
class LeafProbe final : public MidProbe {
  EGG_COMPONENT(LeafProbe)
};
class Tapped {
 public:
  virtual ~Tapped() = default;
  int taps = 0;
};
class TappedProbe final : public Tapped, public MidProbe {
  EGG_COMPONENT(TappedProbe)
};

// Every class asked about as every kind, twice over in turns (the second answer is a kept
// one), gets what dynamic_cast gives, pointer adjustment included.
TEST(ComponentAs, AnswersAsDynamicCastForEveryClassAndKind) {
  Engine engine;
  GameObject& g = engine.CreateGameObject("kinds");
  std::vector<Component*> all = {&g.transform(), &g.AddComponent<Probe>(), &g.AddComponent<Other>(),
                                 &g.AddComponent<LeafProbe>(), &g.AddComponent<TappedProbe>()};
  for (int round = 0; round < 2; ++round) {
    for (Component* c : all) {
      const std::string who = std::string(c->TypeName()) + " round " + std::to_string(round);
      EXPECT_EQ(ComponentAs<ProbeBase>(c), dynamic_cast<ProbeBase*>(c)) << who << " as ProbeBase";
      EXPECT_EQ(ComponentAs<MidProbe>(c), dynamic_cast<MidProbe*>(c)) << who << " as MidProbe";
      EXPECT_EQ(ComponentAs<Tapped>(c), dynamic_cast<Tapped*>(c)) << who << " as Tapped";
      EXPECT_EQ(ComponentAs<TappedProbe>(c), dynamic_cast<TappedProbe*>(c)) << who << " as TappedProbe";
    }
  }
  EXPECT_EQ(g.GetComponent<MidProbe>(), static_cast<MidProbe*>(g.GetComponent<LeafProbe>()));
  EXPECT_EQ(g.GetComponent<Tapped>(), static_cast<Tapped*>(g.GetComponent<TappedProbe>()));
}

// What a walk over the live objects in creation order gives, as the engine's rule says.
template <class T>
std::vector<T*> Walk(const Engine& engine, bool includeInactive) {
  std::vector<T*> out;
  for (GameObject* o : engine.AllObjects()) {
    if (!includeInactive && !o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
  }
  return out;
}

template <class T>
::testing::AssertionResult AnswersAsAWalk(const Engine& engine) {
  for (bool inactive : {false, true}) {
    if (engine.FindObjectsOfType<T>(inactive) != Walk<T>(engine, inactive)) {
      return ::testing::AssertionFailure() << "includeInactive " << inactive << ": " << engine.FindObjectsOfType<T>(inactive).size()
                                           << " found, the walk finds " << Walk<T>(engine, inactive).size();
    }
  }
  return ::testing::AssertionSuccess();
}

class FindObjectsTest : public ::testing::Test {
 protected:
  FindObjectsTest() {
    engine.RegisterScene("next", [this] {
      engine.CreateGameObject("next probe").AddComponent<Probe>();
    });
    a = &engine.CreateGameObject("a");
    a->AddComponent<Probe>();
    parent = &engine.CreateGameObject("parent");
    parent->AddComponent<Other>();
    child = &engine.CreateGameObject("child", &parent->transform());
    child->AddComponent<Probe>();
    child->AddComponent<Other>();
    GameObject& off = engine.CreateGameObject("off");
    off.AddComponent<Probe>();
    off.SetActive(false);
    bare = &engine.CreateGameObject("bare", &parent->transform());
    prototype = &engine.CreateTemplate("template");
    prototype->AddComponent<Probe>();
  }
  // Asks for every kind, so that each has an answer kept from before the next change.
  void Ask() {
    engine.FindObjectsOfType<Probe>(false);
    engine.FindObjectsOfType<Probe>(true);
    engine.FindObjectsOfType<ProbeBase>(false);
    engine.FindObjectsOfType<ProbeBase>(true);
    engine.FindObjectsOfType<Transform>(false);
    engine.FindObjectsOfType<Transform>(true);
  }

  Engine engine;
  GameObject* a = nullptr;
  GameObject* parent = nullptr;
  GameObject* child = nullptr;
  GameObject* bare = nullptr;  // a Transform and nothing else
  GameObject* prototype = nullptr;
};

TEST_F(FindObjectsTest, AnswersFollowEveryChangeOfTheScene) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"nothing changed", [] {}},
      {"a new object with a probe", [&] { engine.CreateGameObject("new").AddComponent<Probe>(); }},
      {"a new empty object (its Transform is found)", [&] { engine.CreateGameObject("empty"); }},
      {"a probe added to an object", [&] { a->AddComponent<Other>(); }},
      {"a component disabled (still found)", [&] { a->GetComponent<Probe>()->SetEnabled(false); }},
      {"an object switched off", [&] { a->SetActive(false); }},
      {"a parent switched off", [&] { parent->SetActive(false); }},
      {"a copy of a tree under an inactive parent", [&] { engine.Instantiate(*child, &parent->transform()); }},
      {"a copy of an empty object under an inactive parent",
       [&] { engine.Instantiate(*bare, &parent->transform()); }},
      {"the parent switched on again", [&] { parent->SetActive(true); }},
      {"a copy of a live tree", [&] { engine.Instantiate(*parent); }},
      {"a copy of a template", [&] { engine.Instantiate(*prototype); }},
      {"re-parented under an inactive object", [&] { child->transform().SetParent(&a->transform()); }},
      {"re-parented back", [&] { child->transform().SetParent(&parent->transform()); }},
      {"a component destroyed at the end of the frame",
       [&] {
         engine.Destroy(*child->GetComponent<Probe>());
         Ask();
         engine.Frame(kFrame);
       }},
      {"an object destroyed at the end of the frame",
       [&] {
         engine.Destroy(*a);
         Ask();
         engine.Frame(kFrame);
       }},
      {"a child destroyed at once", [&] { engine.DestroyImmediate(*child); }},
      {"a scene load",
       [&] {
         engine.LoadScene("next");
         Ask();
         engine.Frame(kFrame);
       }},
  };
  for (const Case& c : cases) {
    Ask();
    c.change();
    EXPECT_TRUE(AnswersAsAWalk<Probe>(engine)) << c.what;
    EXPECT_TRUE(AnswersAsAWalk<ProbeBase>(engine)) << c.what;
    EXPECT_TRUE(AnswersAsAWalk<Transform>(engine)) << c.what;
  }
  // The kept answers are lists in creation order, not just the same members.
  std::vector<std::string> names;
  for (Probe* p : engine.FindObjectsOfType<Probe>(true)) names.push_back(p->gameObject().name);
  EXPECT_EQ(names, (std::vector<std::string>{"next probe"}));
}

// Asks FindObjectsOfType from inside the hooks a change calls, and records the answers: for
// Probe, and for ProbeBase, which it is one of itself.
class Asker final : public ProbeBase {
  EGG_COMPONENT(Asker)
  std::vector<std::vector<Probe*>>* heard = nullptr;
  std::vector<std::vector<ProbeBase*>>* heardBases = nullptr;
  void Record() {
    if (heard != nullptr) heard->push_back(Engine::Current().FindObjectsOfType<Probe>());
    if (heardBases != nullptr) heardBases->push_back(Engine::Current().FindObjectsOfType<ProbeBase>());
  }
  void OnEnable() override { Record(); }
  void OnDisable() override { Record(); }
  void OnDestroy() override { Record(); }
};

TEST(FindObjectsInHooks, AHookSeesTheChangeThatCalledIt) {
  Engine engine;
  std::vector<std::vector<Probe*>> heard;
  GameObject& keep = engine.CreateGameObject("keep");
  Probe& kept = keep.AddComponent<Probe>();
  GameObject& g = engine.CreateGameObject("g");
  Probe& mine = g.AddComponent<Probe>();
  g.AddComponent<Asker>([&](Asker& asker) { asker.heard = &heard; });
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard.back(), (std::vector<Probe*>{&kept, &mine})) << "OnEnable of a new component";

  engine.FindObjectsOfType<Probe>();
  g.SetActive(false);
  EXPECT_EQ(heard.back(), (std::vector<Probe*>{&kept})) << "OnDisable: the object is no longer active";
  g.SetActive(true);
  EXPECT_EQ(heard.back(), (std::vector<Probe*>{&kept, &mine})) << "OnEnable: active again";

  // Another probe arrives on the same object and the asker is asked again.
  Probe& second = g.AddComponent<Probe>();
  g.SetActive(false);
  g.SetActive(true);
  EXPECT_EQ(heard.back(), (std::vector<Probe*>{&kept, &mine, &second}));

  // The asker itself destroyed: its own hooks no longer find it.
  std::vector<std::vector<ProbeBase*>> bases;
  Asker& other = keep.AddComponent<Asker>([&](Asker& asker) { asker.heardBases = &bases; });
  ASSERT_EQ(bases.size(), 1u);
  EXPECT_EQ(bases.back().size(), 5u) << "two probes, a third, and two askers";
  engine.Destroy(other);
  engine.Frame(kFrame);
  ASSERT_EQ(bases.size(), 3u) << "OnDisable and OnDestroy";
  EXPECT_EQ(bases[1].size(), 4u) << "OnDisable of a destroyed component";
  EXPECT_EQ(bases[2].size(), 4u) << "OnDestroy of a destroyed component";

  engine.Destroy(g);
  engine.Frame(kFrame);
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[heard.size() - 2], (std::vector<Probe*>{&kept})) << "OnDisable of a destroyed object";
  EXPECT_EQ(heard.back(), (std::vector<Probe*>{&kept})) << "OnDestroy";
  EXPECT_EQ(engine.FindObjectsOfType<Probe>(), (std::vector<Probe*>{&kept}));
}

TEST(FindObjectsInHooks, EachEngineKeepsItsOwnAnswers) {
  {
    Engine first;
    first.CreateGameObject("a").AddComponent<Probe>();
    EXPECT_EQ(first.FindObjectsOfType<Probe>().size(), 1u);
  }
  Engine second;
  EXPECT_TRUE(second.FindObjectsOfType<Probe>().empty()) << "nothing of the first engine's is kept";
  second.CreateGameObject("b").AddComponent<Probe>();
  EXPECT_EQ(second.FindObjectsOfType<Probe>().size(), 1u);
}

}  // namespace
}  // namespace egg
