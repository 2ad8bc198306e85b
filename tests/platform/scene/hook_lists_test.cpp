// The frame calls FixedUpdate, Update and LateUpdate from lists of the behaviours that declare
// each hook and were running when the list was made. A hook that switches another behaviour on
// or off, adds or starts one must still leave each later behaviour called exactly when the
// walk over all of them in creation order would call it, in the same frame and in the next.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/engine.h"

namespace egg {
namespace {

constexpr double kStep = 0.02;  // one physics step a frame

// One line per phase of a frame: "F:" the FixedUpdate calls, "U:" Update, "L:" LateUpdate.
struct Journal {
  std::string fixed, update, late;
  void Add(std::string& phase, const std::string& who) { phase += (phase.empty() ? "" : ",") + who; }
  std::string Take() {
    std::string out = "F:" + fixed + " U:" + update + " L:" + late;
    fixed.clear();
    update.clear();
    late.clear();
    return out;
  }
};

class Hooked final : public Component {
  EGG_COMPONENT(Hooked)
  Journal* journal = nullptr;
  // Run after the hook named ('F', 'U', 'L') has noted itself, on the frame `frame`.
  char actIn = 0;
  uint64_t frame = 0;
  std::function<void()> action;
  void FixedUpdate() override { Note(journal->fixed, 'F'); }
  void Update() override { Note(journal->update, 'U'); }
  void LateUpdate() override { Note(journal->late, 'L'); }

 private:
  void Note(std::string& phase, char hook) {
    journal->Add(phase, name());
    if (hook == actIn && action && Engine::Current().time().frameCount == frame) action();
  }
};

TEST(HookLists, ChangesMadeByAHookReachTheRestOfTheWalkAndTheNextFrame) {
  struct Case {
    const char* what;
    char hook;                               // the actor's hook that makes the change
    std::function<void(GameObject& first, GameObject& last, GameObject& actor)> change;
    bool lastOffBefore;                      // `last` switched off (after its Start) beforehand
    const char* frame;                       // the frame of the change
    const char* next;                        // the frame after it
  };
  auto component = [](GameObject& g) { return g.GetComponent<Hooked>(); };
  const Case cases[] = {
      {"a later one switched off in Update", 'U', [&](GameObject&, GameObject& l, GameObject&) { component(l)->SetEnabled(false); },
       false, "F:first,a,last U:first,a L:first,a", "F:first,a U:first,a L:first,a"},
      {"an earlier one switched off in Update", 'U', [&](GameObject& f, GameObject&, GameObject&) { component(f)->SetEnabled(false); },
       false, "F:first,a,last U:first,a,last L:a,last", "F:a,last U:a,last L:a,last"},
      {"a later one switched on in Update", 'U', [&](GameObject&, GameObject& l, GameObject&) { component(l)->SetEnabled(true); },
       true, "F:first,a U:first,a,last L:first,a,last", "F:first,a,last U:first,a,last L:first,a,last"},
      {"a later one switched on in FixedUpdate", 'F', [&](GameObject&, GameObject& l, GameObject&) { component(l)->SetEnabled(true); },
       true, "F:first,a,last U:first,a,last L:first,a,last", "F:first,a,last U:first,a,last L:first,a,last"},
      {"a later object hidden in LateUpdate", 'L', [&](GameObject&, GameObject& l, GameObject&) { l.SetActive(false); },
       false, "F:first,a,last U:first,a,last L:first,a", "F:first,a U:first,a L:first,a"},
      {"switched off and on again in one Update", 'U', [&](GameObject&, GameObject& l, GameObject&) {
         component(l)->SetEnabled(false);
         component(l)->SetEnabled(true);
       },
       false, "F:first,a,last U:first,a,last L:first,a,last", "F:first,a,last U:first,a,last L:first,a,last"},
      {"one added in Update, which starts on the next frame", 'U', [&](GameObject&, GameObject&, GameObject& a) {
         a.AddComponent<Hooked>([&](Hooked& h) { h.journal = component(a)->journal; });
       },
       false, "F:first,a,last U:first,a,last L:first,a,last", "F:first,a,last U:first,a,last,a L:first,a,last,a"},
      {"a later object destroyed in Update, gone at the end of the frame", 'U',
       [&](GameObject&, GameObject& l, GameObject&) { Engine::Current().Destroy(l); },
       false, "F:first,a,last U:first,a,last L:first,a,last", "F:first,a U:first,a L:first,a"},
  };
  for (const Case& c : cases) {
    Engine engine;
    Journal journal;
    auto make = [&](const char* name) -> GameObject& {
      GameObject& g = engine.CreateGameObject(name);
      g.AddComponent<Hooked>([&](Hooked& h) { h.journal = &journal; });
      return g;
    };
    GameObject& first = make("first");
    GameObject& actor = make("a");
    GameObject& last = make("last");
    engine.RunFrames(3, kStep);
    if (c.lastOffBefore) component(last)->SetEnabled(false);
    engine.RunFrames(3, kStep);  // the lists are made and kept
    Hooked& a = *component(actor);
    a.actIn = c.hook;
    a.frame = engine.time().frameCount + 1;
    a.action = [&] { c.change(first, last, actor); };
    journal.Take();
    engine.Frame(kStep);
    EXPECT_EQ(journal.Take(), c.frame) << c.what << ": the frame of the change";
    engine.Frame(kStep);
    EXPECT_EQ(journal.Take(), c.next) << c.what << ": the frame after";
  }
}

}  // namespace
}  // namespace egg
