// Tests of the egg and its variants: which slots and parts a dip colours for every pair of
// cover flags, molds in the paint, the rated material names, the spray-step looks, the
// presentation turns and the spinner.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/decorating/attachable_mold.h"
#include "game/decorating/egg.h"
#include "game/decorating/egg_variants.h"
#include "game/decorating/rotate.h"
#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"
#include "platform/scene/transform.h"

namespace egg {
namespace {

// Length of the setup frame that BuildEgg and one mold test run. The tests that measure a turn
// pass their own steps of 0.1 s or 0.25 s, so no expected angle depends on this value.
constexpr double kFrame = 1.0 / 60.0;

enum class Kind { plain, amongUs, avocado, burger, spider };

// The result names the root object, labels failure messages and becomes part of the generated test
// names. Googletest accepts only letters, digits and underscores there, so keep to those
// characters.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::plain: return "Egg";
    case Kind::amongUs: return "AmongUs_Egg";
    case Kind::avocado: return "Avocado_Egg";
    case Kind::burger: return "Burger_Egg";
    case Kind::spider: return "Spider_egg";
  }
  // Reached only for a value outside the enumerators. It would not be valid in a generated test
  // name.
  return "?";
}

// Each call makes a new material, so two calls with the same name give different pointers. Tests
// that compare by pointer therefore keep the result in a variable.
std::shared_ptr<Material> Named(const std::string& name) { return std::make_shared<Material>(name); }

// An egg as a level has it once its first frame has run: a body renderer with one shell
// material per slot (2, or 3 for the burger), a disabled spinner, the variant's extra parts,
// a temporary copy and a sprayed look.
struct EggRig {
  // The pointers in this struct do not own anything: they refer to objects made through the Engine
  // handed to BuildEgg, so a rig must not be used after that Engine is gone.
  GameObject* root = nullptr;
  // Held as the base type, so one test body can drive every variant. The burger test casts it back
  // to reach the burger's own members.
  Egg* egg = nullptr;
  MeshRenderer* body = nullptr;
  // In order of creation: the visor alone, or eye1 and then eye2. Empty for the plain, avocado and
  // burger eggs.
  std::vector<MeshRenderer*> extras;  // parts that take every dip: visor, eyes
  // Starts inactive; SetTepObjecsAsSame is expected to switch it on and EndSprayStep to switch it
  // off again.
  GameObject* tempEffect = nullptr;
  GameObject* sprayedLook = nullptr;
};

// Takes the list by value and moves it into the renderer, so a caller passing a named vector, as
// BuildEgg does with its shells, keeps its own copy.
MeshRenderer& RendererWith(GameObject& g, std::vector<std::shared_ptr<Material>> materials) {
  return g.AddComponent<MeshRenderer>([&](MeshRenderer& r) { r.SetSharedMaterials(std::move(materials)); });
}

// Puts the body renderer and the spinner on the root before the egg component is added, then runs
// one frame so that the egg can find them. A negative slot count means the kind's usual number.
// Tests pass 1 to leave out a slot the egg will ask for, or 4 to give the burger a spare one.
EggRig BuildEgg(Engine& engine, Kind kind, int slots = -1) {
  if (slots < 0) slots = kind == Kind::burger ? 3 : 2;
  EggRig rig;
  rig.root = &engine.CreateGameObject(KindName(kind));
  std::vector<std::shared_ptr<Material>> shells;
  // The slot number in the name lets a test see which shell stayed where. After the egg's first
  // frame the names read "Shell0 (Instance)" and so on.
  for (int i = 0; i < slots; ++i) shells.push_back(Named("Shell" + std::to_string(i)));
  rig.body = &RendererWith(*rig.root, shells);
  // Disabled so that the setup frame leaves the root unturned; several tests compare its rotation
  // with identity afterwards.
  rig.root->AddComponent<Rotate>([](Rotate& r) { r.SetEnabled(false); });
  rig.tempEffect = &engine.CreateGameObject("TempEgg", &rig.root->transform());
  // One material against the body's two or more, so a test that later finds equal lists knows the
  // whole list was replaced and not just the first slot.
  RendererWith(*rig.tempEffect, {Named("TempShell")});
  rig.tempEffect->SetActive(false);
  rig.sprayedLook = &engine.CreateGameObject("SprayedLook", &rig.root->transform());
  rig.sprayedLook->SetActive(false);

  // Makes a child object with one material named after it, "VisorMat" for "Visor". It records the
  // renderer in rig.extras and returns a reference for the variant's own field.
  auto part = [&](const char* name) {
    GameObject& g = engine.CreateGameObject(name, &rig.root->transform());
    MeshRenderer& r = RendererWith(g, {Named(std::string(name) + "Mat")});
    rig.extras.push_back(&r);
    return Ref<MeshRenderer>(r);
  };
  // Takes the base type so that it can serve directly as the setup callback for eggs without extra
  // fields, and be called from the callbacks of the others.
  auto common = [&](Egg& e) {
    e.tempEffect = *rig.tempEffect;
    e.SparayEffect = *rig.sprayedLook;
  };
  switch (kind) {
    case Kind::plain:
      rig.egg = &rig.root->AddComponent<Egg>(common);
      break;
    case Kind::avocado:
      rig.egg = &rig.root->AddComponent<Avocado_Egg>(common);
      break;
    case Kind::amongUs: {
      // The part is created before the egg component, so the callback below already has a renderer
      // to store in topRender.
      Ref<MeshRenderer> visor = part("Visor");
      rig.egg = &rig.root->AddComponent<AmongUs_Egg>([&](AmongUs_Egg& e) {
        common(e);
        e.topRender = visor;
      });
      break;
    }
    case Kind::spider: {
      // The declarators are evaluated from left to right, so eye1 is extras[0] and eye2 is
      // extras[1].
      Ref<MeshRenderer> eye1 = part("Eye1"), eye2 = part("Eye2");
      rig.egg = &rig.root->AddComponent<Spider_egg>([&](Spider_egg& e) {
        common(e);
        e.eye1 = eye1;
        e.eye2 = eye2;
      });
      break;
    }
    case Kind::burger:
      rig.egg = &rig.root->AddComponent<Burger_Egg>([&](Burger_Egg& e) {
        common(e);
        // The lower half is slot 2 here but slot 1 on the plain egg, so code that assumed slot 1
        // for the lower half would fail the burger cases.
        e.upperRenderIndex = 0;
        e.middleBurgerIndex = 1;
        e.bottomRenderIndex = 2;
      });
      break;
  }
  engine.Frame(kFrame);  // the egg's first frame takes its renderer, materials and spinner
  return rig;
}

// A mold of the mold set with its own renderer.
AttachableMold& BuildMold(Engine& engine, const char* name, MoldPos pos) {
  // The mold is a free object that no egg knows about. A test that wants it attached must set both
  // the egg's mold reference and the matching cover flag itself.
  GameObject& g = engine.CreateGameObject(name);
  RendererWith(g, {Named("MoldPlastic")});
  return g.AddComponent<AttachableMold>([pos](AttachableMold& m) { m.moldPos = pos; });
}

// Joins the material names with ", " in slot order, for example "Shell0 (Instance), Shell1
// (Instance)". An empty slot shows as "null", so the helper can be used in failure messages
// whatever the renderer holds.
std::string SlotNames(const MeshRenderer& r) {
  std::string out;
  for (const auto& m : r.sharedMaterials()) out += (out.empty() ? "" : ", ") + (m ? m->name : std::string("null"));
  return out;
}

// ---------------------------------------------------------------------------
// The dip table

struct DipCase {
  // One row of the table: an egg kind, the two cover flags and the slots expected to change.
  Kind kind;
  bool upperCover;
  bool bottomCover;
  // Its length is also the expected number of slots: three for the burger, two for the others.
  std::vector<bool> slotTakesColor;  // by slot
};

// Googletest finds this overload by argument lookup, so it must stay in the namespace of DipCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const DipCase& c, std::ostream* os) {
  *os << KindName(c.kind) << (c.upperCover ? " with" : " without") << " upper cover,"
      << (c.bottomCover ? " with" : " without") << " bottom cover";
}

// Holds no state; each case builds its own Engine and egg, so no dip carries over into the next
// row.
class EggDipTable : public ::testing::TestWithParam<DipCase> {};

// Sets only the cover flags and attaches no mold, which shows that the flags alone decide which
// slots are shielded. With the upper flag set, a plain egg must end as its own shell in slot 0 and
// red in slot 1.
TEST_P(EggDipTable, ColoursTheOpenSlotsAndAlwaysTheExtraParts) {
  const DipCase& c = GetParam();
  Engine engine;
  EggRig rig = BuildEgg(engine, c.kind);
  rig.egg->hasUpperCover = c.upperCover;
  rig.egg->hasBottomcover = c.bottomCover;
  auto red = Named("Red");

  rig.egg->ChangeColorOfEgg(red);

  const auto& slots = rig.body->sharedMaterials();
  // Must stop the test on a mismatch, because the loop indexes slotTakesColor by the renderer's
  // slots and would run past its end.
  ASSERT_EQ(slots.size(), c.slotTakesColor.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    if (c.slotTakesColor[i]) {
      // Compares pointers: the dip has to store the very material it was given, not a copy with
      // the same name.
      EXPECT_EQ(slots[i], red) << "slot " << i << " should be red: " << SlotNames(*rig.body);
    } else {
      // Compared by name, because the egg made this instance itself and the test holds no pointer
      // to it.
      EXPECT_EQ(slots[i]->name, "Shell" + std::to_string(i) + " (Instance)")
          << "slot " << i << " should keep its shell: " << SlotNames(*rig.body);
    }
  }
  // The egg hands the renderer exactly the list it edits.
  EXPECT_EQ(rig.egg->cachedMaterials(), slots);
  // Checked whatever the flags are, so the rows with both covers on show that the visor and the
  // eyes are not shielded.
  for (MeshRenderer* part : rig.extras) EXPECT_EQ(part->sharedMaterial(), red) << part->name() << " takes every dip";
}

// Burger slots: 0 top bun (upper), 1 filling (middle), 2 bottom bun (lower).
INSTANTIATE_TEST_SUITE_P(
    AllEggs, EggDipTable,
    ::testing::Values(
        DipCase{Kind::plain, false, false, {true, true}},
        DipCase{Kind::plain, true, false, {false, true}},
        DipCase{Kind::plain, false, true, {true, false}},
        DipCase{Kind::plain, true, true, {false, false}},
        DipCase{Kind::avocado, false, false, {true, true}},
        DipCase{Kind::avocado, true, false, {false, true}},
        DipCase{Kind::avocado, false, true, {true, false}},
        DipCase{Kind::avocado, true, true, {false, false}},
        DipCase{Kind::amongUs, false, false, {true, true}},
        DipCase{Kind::amongUs, true, false, {false, true}},
        DipCase{Kind::amongUs, false, true, {true, false}},
        DipCase{Kind::amongUs, true, true, {false, false}},
        DipCase{Kind::spider, false, false, {true, true}},
        DipCase{Kind::spider, true, false, {false, true}},
        DipCase{Kind::spider, false, true, {true, false}},
        DipCase{Kind::spider, true, true, {false, false}},
        DipCase{Kind::burger, false, false, {true, true, true}},
        DipCase{Kind::burger, true, false, {false, true, true}},
        DipCase{Kind::burger, false, true, {true, true, false}},
        DipCase{Kind::burger, true, true, {false, true, false}}),
    [](const ::testing::TestParamInfo<DipCase>& param) {
      // Builds names such as "Burger_Egg_Upper_NoBottom". Kind and both flags are all in the name,
      // which keeps the names unique, as googletest requires.
      const DipCase& c = param.param;
      return std::string(KindName(c.kind)) + (c.upperCover ? "_Upper" : "_NoUpper") +
             (c.bottomCover ? "_Bottom" : "_NoBottom");
    });

// ---------------------------------------------------------------------------
// Dips, molds and slots

TEST(EggDip, TakesTheRootRendererItsOwnCopiesAndTheSpinnerOnItsFirstFrame) {
  Engine engine;
  EggRig rig = BuildEgg(engine, Kind::plain);
  // eggRenderer was left unset: the root's own renderer is taken.
  EXPECT_EQ(rig.egg->eggRenderer.get(), rig.body);
  EXPECT_EQ(rig.egg->rotate.get(), rig.root->GetComponent<Rotate>());
  // The suffix shows that the egg works on its own material copies, so a dip on one egg does not
  // write into shells shared with another.
  EXPECT_EQ(SlotNames(*rig.body), "Shell0 (Instance), Shell1 (Instance)");
}

// Both dips reach only slot 1, so blue replaces red there while slot 0 keeps its shell. The name
// is "Shell0" and not "Shell0 (Instance)" because the getter strips the suffix.
TEST(EggDip, TwoDipsWithTheSameCoverLeaveTheLastColourOnTheOpenHalf) {
  Engine engine;
  EggRig rig = BuildEgg(engine, Kind::plain);
  rig.egg->hasUpperCover = true;
  auto red = Named("Red"), blue = Named("Blue");
  rig.egg->ChangeColorOfEgg(red);
  rig.egg->ChangeColorOfEgg(blue);
  EXPECT_EQ(rig.egg->GetSelectedBottomMatName(), "Blue");
  EXPECT_EQ(rig.egg->GetSelectedTopMatName(), "Shell0");
}

TEST(EggDip, TheTwoColourRecipeGivesEachHalfItsColour) {
  // Dip A with no mold, put the upper mold on, dip B: upper A, lower B.
  Engine engine;
  // The first dip makes the slots red, red. With the upper cover set, the second writes slot 1
  // alone and leaves red, blue.
  EggRig rig = BuildEgg(engine, Kind::plain);
  rig.egg->ChangeColorOfEgg(Named("Red"));
  rig.egg->hasUpperCover = true;
  rig.egg->ChangeColorOfEgg(Named("Blue"));
  EXPECT_EQ(rig.egg->GetSelectedTopMatName(), "Red");
  EXPECT_EQ(rig.egg->GetSelectedBottomMatName(), "Blue");
}

TEST(EggDip, AttachedMoldsTakeTheColourAndKeepItAfterTheyComeOff) {
  Engine engine;
  EggRig rig = BuildEgg(engine, Kind::plain);
  AttachableMold& upper = BuildMold(engine, "UpperMold", MoldPos::upper);
  AttachableMold& bottom = BuildMold(engine, "BottomMold", MoldPos::bottom);
  auto red = Named("Red"), blue = Named("Blue");

  // Flag and mold reference are separate state: the flag shields the slot, while the reference
  // names the object that takes the paint. Both are set here, as for a mold that is really on the
  // egg.
  rig.egg->hasUpperCover = rig.egg->hasBottomcover = true;
  rig.egg->upperMold = upper;
  rig.egg->bootomMold = bottom;
  rig.egg->ChangeColorOfEgg(red);
  EXPECT_EQ(upper.GetComponent<MeshRenderer>()->sharedMaterial(), red);
  EXPECT_EQ(bottom.GetComponent<MeshRenderer>()->sharedMaterial(), red);
  EXPECT_EQ(SlotNames(*rig.body), "Shell0 (Instance), Shell1 (Instance)") << "both halves are shielded";

  // The bottom mold comes off: the next dip colours the lower half and the upper mold only.
  rig.egg->hasBottomcover = false;
  // Cleared together with the flag, so the egg no longer reaches the mold and the blue dip leaves
  // it red.
  rig.egg->bootomMold = nullptr;
  rig.egg->ChangeColorOfEgg(blue);
  EXPECT_EQ(upper.GetComponent<MeshRenderer>()->sharedMaterial(), blue);
  EXPECT_EQ(bottom.GetComponent<MeshRenderer>()->sharedMaterial(), red);
  EXPECT_EQ(rig.egg->GetSelectedBottomMatName(), "Blue");
}

// Uses the egg with a visor, so that a null material is shown to leave both the body slots and the
// extra part alone.
TEST(EggDip, ADipWithoutAMaterialChangesNothing) {
  Engine engine;
  EggRig rig = BuildEgg(engine, Kind::amongUs);
  RecordingLogSink log;
  // Installed after BuildEgg, so the count below covers only what the dip itself logs.
  ScopedLogSink scope(log);
  rig.egg->ChangeColorOfEgg(nullptr);
  EXPECT_EQ(SlotNames(*rig.body), "Shell0 (Instance), Shell1 (Instance)");
  EXPECT_EQ(rig.extras[0]->sharedMaterial()->name, "VisorMat");
  EXPECT_EQ(log.entries().size(), 1u);
}

TEST(EggDip, ASlotTheRendererDoesNotHaveIsLoggedAndSkipped) {
  Engine engine;
  // A single slot, although the plain egg addresses slot 1 for its lower half.
  EggRig rig = BuildEgg(engine, Kind::plain, 1);
  RecordingLogSink log;
  ScopedLogSink scope(log);
  auto red = Named("Red");
  rig.egg->ChangeColorOfEgg(red);  // both halves: slots 0 and 1, but there is only slot 0
  // The count must stay at 1: the dip may not grow the list to make room for the slot it lacks.
  // Slot 0 is still coloured, so one absent slot does not cancel the rest of the dip.
  ASSERT_EQ(rig.body->materialCount(), 1);
  EXPECT_EQ(rig.body->sharedMaterial(), red);
  EXPECT_TRUE(log.ContainsFragment("no material slot 1"));
  // Reading a slot that does not exist gives an empty name.
  EXPECT_EQ(rig.egg->GetSelectedBottomMatName(), "");
}

// Upper is slot 0 and bottom is slot 2 in both cases. With middle at 1, slots 0, 1 and 2 turn red
// and the spare slot 3 stays. With middle at 3, slots 0, 2 and 3 turn red and slot 1 must keep its
// shell.
TEST(EggDip, BurgerBothColourWritesSlotOneOnlyWhenItIsTheMiddleSlot) {
  struct Case {
    int middle;
    std::vector<bool> coloured;
  };
  for (const Case& c : {Case{1, {true, true, true, false}}, Case{3, {true, false, true, true}}}) {
    Engine engine;
    // Four slots, so that index 3 exists for the second case.
    EggRig rig = BuildEgg(engine, Kind::burger, 4);
    // Valid because BuildEgg attaches a Burger_Egg for this kind; with another kind the cast would
    // be undefined behaviour.
    auto& burger = static_cast<Burger_Egg&>(*rig.egg);
    burger.middleBurgerIndex = c.middle;
    auto red = Named("Red");
    burger.CahngeBothColor(red);
    for (size_t i = 0; i < c.coloured.size(); ++i) {
      // Comparing two booleans catches both errors, a slot that should be red and is not, and one
      // that was coloured by mistake.
      EXPECT_EQ(rig.body->sharedMaterials()[i] == red, c.coloured[i])
          << "middle " << c.middle << ", slot " << i << ": " << SlotNames(*rig.body);
    }
  }
}

// ---------------------------------------------------------------------------
// Rated names

TEST(EggNames, EveryInstanceSuffixIsRemoved) {
  struct Case {
    const char* materialName;
    const char* rated;
  };
  const Case cases[] = {
      {"Red", "Red"},
      {"Red (Instance)", "Red"},
      {"Red (Instance) (Instance)", "Red"},
      {"Red (Instance) (Instance) (Instance)", "Red"},
      {"Dark (Instance) Red", "Dark Red"},  // wherever it occurs, not only at the end
      {"Red(Instance)", "Red(Instance)"},   // without the leading space it is part of the name
      {"Red (instance)", "Red (instance)"},  // case matters
  };
  for (const Case& c : cases) {
    Engine engine;
    EggRig rig = BuildEgg(engine, Kind::plain);
    // Put straight on the renderer without telling the egg, so the getters pass only if they read
    // the renderer's present slots.
    rig.body->SetMaterials({Named(c.materialName), Named(c.materialName)});
    EXPECT_EQ(rig.egg->GetSelectedTopMatName(), c.rated) << c.materialName;
    EXPECT_EQ(rig.egg->GetSelectedBottomMatName(), c.rated) << c.materialName;
  }
}

// The burger's lower index is 2, so a getter fixed on slot 1 would return "Middle" here.
TEST(EggNames, ReadsTheSlotsNamedByTheIndexFields) {
  Engine engine;
  EggRig rig = BuildEgg(engine, Kind::burger);
  rig.body->SetMaterials({Named("Top (Instance)"), Named("Middle"), Named("Bottom (Instance) (Instance)")});
  EXPECT_EQ(rig.egg->GetSelectedTopMatName(), "Top");
  EXPECT_EQ(rig.egg->GetSelectedBottomMatName(), "Bottom");
}

// ---------------------------------------------------------------------------
// Mold list

TEST(EggMolds, RemovingAnObjectThatIsNotInTheListChangesNothing) {
  Engine engine;
  EggRig rig = BuildEgg(engine, Kind::plain);
  GameObject& a = engine.CreateGameObject("a");
  GameObject& b = engine.CreateGameObject("b");
  rig.egg->AddMold(a);
  rig.egg->RemoveMold(b);
  ASSERT_EQ(rig.egg->moldOnEgg.size(), 1u);
  EXPECT_EQ(rig.egg->moldOnEgg[0].get(), &a);
  rig.egg->RemoveMold(a);
  EXPECT_TRUE(rig.egg->moldOnEgg.empty());
  rig.egg->RemoveMold(a);
  EXPECT_TRUE(rig.egg->moldOnEgg.empty());
}

TEST(EggMolds, AMoldRemembersItsPlaceInTheSetOnItsFirstFrame) {
  Engine engine;
  GameObject& set = engine.CreateGameObject("MoldSet");
  // The set stands away from the origin to tell local from world: the mold's world x is 3.5, while
  // the remembered local x must be -1.5.
  set.transform().SetPosition({5, 0, 0});
  GameObject& g = engine.CreateGameObject("UpperMold", &set.transform());
  g.transform().SetLocalPosition({-1.5f, 0.5f, 0});
  AttachableMold& mold = g.AddComponent<AttachableMold>();
  engine.Frame(kFrame);
  // Moved after the first frame, so the check fails if the mold reads its current position instead
  // of the stored one.
  g.transform().SetLocalPosition({9, 9, 9});
  EXPECT_EQ(mold.GetStartLocal(), (Vec3{-1.5f, 0.5f, 0}));
}

// ---------------------------------------------------------------------------
// Spray step

TEST(EggSpray, SetTepObjecsAsSameShowsTheDippedColoursWithoutGlow) {
  Engine engine;
  EggRig rig = BuildEgg(engine, Kind::plain);
  auto red = Named("Red"), blue = Named("Blue");
  // The alpha of 0.5 matters too: the expected colour has alpha 1, so clearing only red, green and
  // blue would not pass.
  red->emissionColor = blue->emissionColor = Color(0.4f, 0.2f, 0.1f, 0.5f);
  rig.egg->ChangeColorOfEgg(red);
  rig.egg->hasUpperCover = true;
  rig.egg->ChangeColorOfEgg(blue);

  rig.egg->SetTepObjecsAsSame();

  // The dip stored these same material objects in the slots, so the glow is cleared on the shared
  // material itself and any other user of it loses the glow as well.
  EXPECT_EQ(red->emissionColor, Color(0, 0, 0, 1));
  EXPECT_EQ(blue->emissionColor, Color(0, 0, 0, 1));
  EXPECT_TRUE(rig.tempEffect->activeSelf());
  // Compares the lists by pointer: the temporary copy shows the body's own materials, not
  // duplicates.
  EXPECT_EQ(rig.tempEffect->GetComponent<MeshRenderer>()->sharedMaterials(), rig.body->sharedMaterials());
  EXPECT_EQ(SlotNames(*rig.tempEffect->GetComponent<MeshRenderer>()), "Red, Blue");
}

TEST(EggSpray, EndSprayStepSwapsTheTemporaryCopyForTheSprayedLook) {
  Engine engine;
  EggRig rig = BuildEgg(engine, Kind::plain);
  // Needed first, because the copy starts inactive and the check that it is switched off would
  // otherwise pass without EndSprayStep doing anything.
  rig.egg->SetTepObjecsAsSame();
  rig.egg->EndSprayStep();
  EXPECT_FALSE(rig.tempEffect->activeSelf());
  EXPECT_TRUE(rig.sprayedLook->activeSelf());
}

TEST(EggSpray, DisableRotationStopsTheSpinnerAndPutsTheEggUpright) {
  Engine engine;
  EggRig rig = BuildEgg(engine, Kind::plain);
  Rotate& spinner = *rig.root->GetComponent<Rotate>();
  rig.egg->EnableRotation();
  EXPECT_TRUE(spinner.enabled());
  engine.RunFrames(10);
  // Makes sure the egg has really turned; without this the identity check below would prove
  // nothing.
  EXPECT_GT(Angle(rig.root->transform().localRotation(), Quat::Identity()), 0.5f);
  rig.egg->DisableRotation();
  EXPECT_FALSE(spinner.enabled());
  EXPECT_EQ(rig.root->transform().localRotation(), Quat::Identity());
  // More frames after the stop show that the spinner does not pick up again.
  engine.RunFrames(10);
  EXPECT_EQ(rig.root->transform().localRotation(), Quat::Identity());
}

TEST(EggSpray, ResetRenderEggRotationTurnsTheRendererObjectOverHalfASecond) {
  Engine engine;
  EggRig rig = BuildEgg(engine, Kind::plain);
  // The renderer on a child, so that turning the root instead would show.
  GameObject& body = engine.CreateGameObject("Body", &rig.root->transform());
  MeshRenderer& bodyRenderer = RendererWith(body, {Named("A"), Named("B")});
  // Replaces the reference taken on the first frame, so the turn must follow the field's current
  // value.
  rig.egg->eggRenderer = bodyRenderer;
  body.transform().SetLocalEulerAngles({0, 70, 0});
  rig.egg->resetRotationTo = {0, 10, 0};

  rig.egg->ResetRenderEggRotation();
  // A turn from 70 to 10 degrees about y. Four frames of 0.1 s leave it unfinished at 0.4 s, and
  // the fifth reaches 0.5 s.
  engine.RunFrames(4, 0.1);
  EXPECT_GT(Angle(body.transform().localRotation(), Quat::Euler(0, 10, 0)), 0.1f) << "still turning at 0.4 s";
  engine.RunFrames(1, 0.1);
  EXPECT_LT(Angle(body.transform().localRotation(), Quat::Euler(0, 10, 0)), 1e-3f);
  // The root has not moved, so only the renderer's object was turned.
  EXPECT_EQ(rig.root->transform().localRotation(), Quat::Identity());
}

// ---------------------------------------------------------------------------
// End of the decoration step

TEST(EggDecoration, VariantsTurnToTheirPresentationAngleInWorldSpaceOver04Seconds) {
  // The target is read only when turns is true; the other kinds are expected to stay where they
  // started.
  struct Case {
    Kind kind;
    bool turns;
    Vec3 target;  // world Euler degrees
  };
  const Case cases[] = {{Kind::amongUs, true, {0, -45, 0}},
                        {Kind::avocado, true, {0, -35, 0}},
                        {Kind::plain, false, {}},
                        {Kind::burger, false, {}},
                        {Kind::spider, false, {}}};
  for (const Case& c : cases) {
    Engine engine;
    EggRig rig = BuildEgg(engine, c.kind);
    // Under a turned parent, the world turn and a local one end in different places.
    GameObject& basket = engine.CreateGameObject("Basket");
    // Under a parent at 30 degrees, a local turn to -45 would end at -15 in the world, so a mix-up
    // of the two spaces shows at once.
    basket.transform().SetEulerAngles({0, 30, 0});
    rig.root->transform().SetParent(&basket.transform(), true);
    // Read after the change of parent, so it is the world rotation the egg has when the step ends.
    const Quat start = rig.root->transform().rotation();

    rig.egg->DecorationStepEnded();
    engine.RunFrames(3, 0.1);
    if (c.turns) {
      EXPECT_GT(Angle(rig.root->transform().rotation(), Quat::Euler(c.target)), 0.5f)
          << KindName(c.kind) << " is still turning at 0.3 s";
    }
    // The fourth frame brings the time to 0.4 s, when the turn must be complete.
    engine.RunFrames(1, 0.1);
    const Quat expected = c.turns ? Quat::Euler(c.target) : start;
    EXPECT_LT(Angle(rig.root->transform().rotation(), expected), 1e-3f) << KindName(c.kind) << " at 0.4 s";
  }
}

// ---------------------------------------------------------------------------
// The spinner

TEST(RotateSpinner, TurnsBySpeedTimesFrameTimeAboutItsOwnAxis) {
  Engine engine;
  GameObject& parent = engine.CreateGameObject("Parent");
  parent.transform().SetEulerAngles({0, 0, 50});
  GameObject& g = engine.CreateGameObject("Spinner", &parent.transform());
  const Quat start = Quat::Euler(0, 90, 0);
  // A start turned 90 degrees about y makes the order of the two rotations matter; from identity
  // both orders would give the same result.
  g.transform().SetLocalRotation(start);
  Rotate& spinner = g.AddComponent<Rotate>([](Rotate& r) {
    // If the length were not taken out, an axis of length 2 could double the turn to 45 degrees
    // instead of 22.5.
    r.axis = {2, 0, 0};  // need not be unit length
    r.speed = 90;
  });

  engine.Frame(0.25);
  // 90 °/s × 0.25 s about the object's own x axis: applied after its own rotation.
  const Quat expected = start * Quat::AngleAxis(22.5f, {1, 0, 0});
  EXPECT_LT(Angle(g.transform().localRotation(), expected), 1e-3f);
  EXPECT_GT(Angle(g.transform().localRotation(), Quat::AngleAxis(22.5f, {1, 0, 0}) * start), 1.0f)
      << "a turn about the parent's axis would land here";

  // A disabled spinner must hold the angle it has reached, not return to its start.
  spinner.SetEnabled(false);
  const Quat held = g.transform().localRotation();
  engine.RunFrames(30);
  EXPECT_EQ(g.transform().localRotation(), held);
}

TEST(RotateSpinner, ADefaultSpinnerTurnsTenDegreesPerSecondAboutUp) {
  Engine engine;
  GameObject& g = engine.CreateGameObject("Spinner");
  g.AddComponent<Rotate>();
  // Four frames of 0.25 s make one second, so the default speed gives 10 degrees. The object has
  // no parent, so world and local rotation agree.
  engine.RunFrames(4, 0.25);
  EXPECT_LT(Angle(g.transform().rotation(), Quat::AngleAxis(10, {0, 1, 0})), 1e-3f);
}

TEST(RotateSpinner, AZeroAxisIsLoggedOnceAndLeavesTheObjectAlone) {
  Engine engine;
  RecordingLogSink log;
  ScopedLogSink scope(log);
  GameObject& g = engine.CreateGameObject("Spinner");
  g.AddComponent<Rotate>([](Rotate& r) { r.axis = {0, 0, 0}; });
  // Five frames and still a single log entry: the message must not repeat on each frame.
  engine.RunFrames(5);
  EXPECT_EQ(g.transform().localRotation(), Quat::Identity());
  EXPECT_EQ(log.entries().size(), 1u);
}

}  // namespace
}  // namespace egg
