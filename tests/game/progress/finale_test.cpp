// The level finale on the real game scene: every step one frame before and at its time, the
// egg with its decoration ending in the customer's hand, the door, the sounds in order, the
// rating handed to the HUD, and the layout keeping each moment in view. Then the basket's
// filler eggs, the customer's spot and the customer templates on their own.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/finale/finale.h"
#include "content/finale/finale_layout.h"
#include "game/decorating/decoration_step_manager.h"
#include "game/progress/charcter_holder.h"
#include "game/progress/charcter_model.h"
#include "game/progress/egg_basket_holder.h"
#include "game_scene_fixture.h"
#include "platform/anim/animator.h"
#include "platform/core/random.h"
#include "platform/particles/particles.h"
#include "platform/scene/time.h"
#include "platform/tween/tween.h"
#include "game/hud/win_panel.h"
#include "support/near.h"

namespace egg::test {
namespace {

// Frames of 1/60 s from the press: each step of the finale comes on an exact frame.
constexpr int kAt1_25 = 75;
// Each constant is its time in seconds times 60, and all of them come out whole: 2.5 × 60 = 150,
// 2.95 × 60 = 177, 4.95 × 60 = 297, 6.7 × 60 = 402. A step moved to a time that is no multiple of
// 1/60 s would have no exact frame to test against.
constexpr int kAt2_5 = 150;
constexpr int kAt2_95 = 177;
constexpr int kAt4_95 = 297;
constexpr int kAt6_7 = 402;
// The door turns for 1.25 s from 2.95 s: a tween ends its length after the frame that made it.
constexpr int kDoorOpen = kAt2_95 + 75;

// A test calls PlayToTheLastNext first, reads its starting values, then calls PressNext and steps
// on with RunToFrame. PressNext resets the sounds, the log and the frame count, so everything
// checked afterwards is relative to the press.
class FinaleTest : public GameSceneTest {
 protected:
  // Boots the level and plays it up to the decoration stage's Next button, the decoration
  // placed on the egg. The stage machine gets the finale of content/finale when the scene
  // does not author it itself yet.
  void PlayToTheLastNext() {
    Boot();
    LevelManager& lm = level();
    // A basket without templates counts as missing too. All five references are replaced together,
    // so the basket, door, customer spot and particles come from one layout, built around the
    // level's own camera.
    if (lm.eggBasket == nullptr || lm.eggBasket->eggsPrefabs.empty()) {
      content::finale::FinaleObjects finale = content::finale::BuildFinale(*lm.mainCamera);
      lm.eggBasket = finale.basket;
      lm.charcterHolder = finale.charcterHolder;
      lm.doorTransform = finale.door;
      lm.endParticles = finale.endParticles;
      lm.showerParticles = finale.showerParticles;
    }
    lm.OnNextButtonPressed();
    engine.RunFor(1.0);
    lm.OnNextButtonPressed();
    engine.RunFor(1.2);  // the decoration shows after 1.05 s and sweeps
    DecorationStep_Manager& step = *lm.decorationStep;
    ASSERT_TRUE(step.decorationTopHolder) << "the level has no top decoration";
    decoration = step.decorationTopHolder.get();
    Vec3 p = decoration->transform().position();
    // The decoration is sweeping, so its x depends on when the run stopped. Setting x to 0 and
    // keeping y and z makes the tap land on the egg whatever the sweep's phase.
    decoration->transform().SetPosition({0, p.y, p.z});  // in the placing window
    step.MousePressed();
    ASSERT_EQ(decoration->transform().parent(), &egg().transform()) << "the tap placed the decoration";
    engine.RunFor(2.0);
    ASSERT_EQ(lm.currentStage, GameStages::decorations4);
  }

  // Presses Next in the decoration stage, between two frames: frame k then runs k/60 s later.
  void PressNext() {
    // The clearing has to come before the press, because the first "win" plays inside
    // OnNextButtonPressed and would otherwise be wiped.
    sounds->Clear();
    log.Clear();
    framesSincePress = 0;
    level().OnNextButtonPressed();
  }
  // The argument is an absolute frame counted from the press, not a number of frames to add. After
  // RunToFrame(74), RunToFrame(75) runs one frame; a frame already reached runs nothing, so calls
  // must go in rising order.
  void RunToFrame(int frame) {
    while (framesSincePress < frame) {
      engine.Frame(kFrame);
      ++framesSincePress;
    }
  }

  EggBasketHolder& basket() { return *level().eggBasket; }
  // Index 2 is the place for the player's egg; the basket puts its fillers in places 0 and 1.
  Transform& place2() { return *basket().eggsPosition[2]; }
  Camera& camera() { return *level().mainCamera; }
  Transform& door() { return *level().doorTransform; }
  // True when `world` is on screen, in front of the camera.
  bool InView(Vec3 world) {
    // Viewport x and y run from 0 to 1 across the screen and z is the depth. The z test is needed
    // because a point behind the camera can still project into the 0 to 1 range. Only the point is
    // tested, not the object's extent or whether something covers it.
    Vec3 v = camera().WorldToViewportPoint(world);
    return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
  }
  std::vector<std::string> PlayedSounds() const { return sounds->PlayedClipNames(); }

  GameObject* decoration = nullptr;
  int framesSincePress = 0;
};

// Each step is checked as a pair: nothing has changed at frame k - 1, and the step has begun at
// frame k. A tween made in frame k first moves its target in frame k + 1, so movement is checked
// one frame after IsTweening.
TEST_F(FinaleTest, EachStepComesAtItsTimeAndNotAFrameEarlier) {
  PlayToTheLastNext();
  Transform& eggT = egg().transform();
  Transform* levelHolder = eggT.parent();
  const Vec3 eggStart = eggT.position();
  const float fovStart = camera().fieldOfView;
  const int levelBefore = game().currentLevel;

  PressNext();
  // 0 s: the burst and "win" come with the press itself.
  EXPECT_TRUE(level().endParticles->isPlaying());
  EXPECT_EQ(PlayedSounds(), (std::vector<std::string>{"win"}));

  RunToFrame(kAt1_25 - 1);
  // The tolerance is 0 on purpose: the egg must not have moved at all before its jump.
  EXPECT_TRUE(Near(eggT.position(), eggStart, 0)) << "the egg waits 1.25 s";
  EXPECT_EQ(camera().fieldOfView, fovStart);
  RunToFrame(kAt1_25);
  EXPECT_TRUE(IsTweening(eggT)) << "the jump starts at 1.25 s";
  RunToFrame(kAt1_25 + 1);
  EXPECT_FALSE(Near(eggT.position(), eggStart, 1e-3f)) << "and moves from the next frame";
  EXPECT_GT(camera().fieldOfView, fovStart);

  RunToFrame(kAt2_5 - 1);
  EXPECT_EQ(eggT.parent(), levelHolder);
  // The jump began at frame 75 and this is frame 149, so it has to be finished within 74 frames,
  // about 1.23 s. The egg still hangs under its old parent here, which shows that landing and
  // re-parenting are separate steps.
  EXPECT_TRUE(Near(eggT.position(), place2().position())) << "the egg has landed in place 2";
  EXPECT_TRUE(Near(eggT.localScale(), place2().localScale()));
  EXPECT_FLOAT_EQ(camera().fieldOfView, 80);
  EXPECT_FLOAT_EQ(camera().transform().position().x, content::finale::layout::kBasketStart.x);
  // Taken in the last frame before the basket sets off, so any difference at frame 151 comes from
  // its own movement.
  const Vec3 basketStart = basket().transform().position();
  RunToFrame(kAt2_5);
  EXPECT_EQ(eggT.parent(), &basket().transform()) << "the egg rides in the basket from 2.5 s";
  EXPECT_TRUE(Near(eggT.position(), place2().position(), 1e-3f)) << "re-parenting keeps the world position";
  EXPECT_TRUE(IsTweening(basket().transform())) << "the basket sets off";
  RunToFrame(kAt2_5 + 1);
  EXPECT_FALSE(Near(basket().transform().position(), basketStart, 1e-3f)) << "and moves from the next frame";

  const Quat doorClosed = door().localRotation();
  Animator& customer = *level().charcterHolder->charcterAnimator;
  RunToFrame(kAt2_95 - 1);
  EXPECT_EQ(door().localRotation(), doorClosed);
  EXPECT_TRUE(customer.IsInState("idle"));
  // Only the "win" of the press has played so far. Frame 177 adds two sounds, making 3, and frame
  // 402 adds two more, making 5.
  EXPECT_EQ(PlayedSounds().size(), 1u);
  RunToFrame(kAt2_95);
  EXPECT_TRUE(IsTweening(door())) << "the door opens at 2.95 s";
  EXPECT_TRUE(customer.IsInState("enter")) << "the customer's entrance starts at 2.95 s";
  ASSERT_EQ(PlayedSounds().size(), 3u);
  RunToFrame(kAt2_95 + 1);
  EXPECT_GT(Angle(door().localRotation(), doorClosed), 0.0f);

  Transform* hand = level().charcterHolder->GetHandTransform();
  ASSERT_NE(hand, nullptr);
  RunToFrame(kAt4_95 - 1);
  EXPECT_EQ(eggT.parent(), &basket().transform());
  // Sampled one frame before the hand-over, so the comparison at frame 297 shows only what the
  // change of parent did to the egg's rotation.
  const Quat turnInBasket = eggT.rotation();
  RunToFrame(kAt4_95);
  EXPECT_EQ(eggT.parent(), hand) << "the egg goes to the hand at 4.95 s";
  // Exact equality holds because the offset is there in full in the hand-over frame, with no tween
  // leading up to it.
  EXPECT_EQ(eggT.localPosition(), Vec3(-0.03f, 0.27f, 0.33f));
  EXPECT_LT(Angle(eggT.rotation(), turnInBasket), 0.01f) << "it keeps its world turn, not the raised arm's";

  RunToFrame(kAt6_7 - 1);
  EXPECT_EQ(game().currentLevel, levelBefore) << "the level is not completed before 6.7 s";
  EXPECT_FALSE(level().showerParticles->isPlaying());
  EXPECT_EQ(PlayedSounds().size(), 3u);
  RunToFrame(kAt6_7);
  EXPECT_EQ(game().currentLevel, levelBefore + 1) << "UIManager.LevelCompleted at 6.7 s";
  EXPECT_TRUE(level().showerParticles->isPlaying());
  EXPECT_EQ(PlayedSounds().size(), 5u);
}

TEST_F(FinaleTest, TheSoundsComeInOrderWithWinAndWin2InTheLastFrame) {
  PlayToTheLastNext();
  PressNext();
  // No frame has run since the press, so this is the press time itself and the first event can be
  // compared with it almost exactly.
  const double pressed = Time::timeAsDouble();
  // The 30 extra frames, half a second, would catch a sixth sound that followed the last pair.
  RunToFrame(kAt6_7 + 30);
  const std::vector<std::string> names = PlayedSounds();
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names[0], "win");
  EXPECT_EQ(names[1], "door");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test: "thank2" gives 0, while a name with "thank" further in gives npos.
  EXPECT_EQ(names[2].rfind("thank", 0), 0u) << names[2] << " is not a variant of \"thank\"";
  EXPECT_EQ(names[3], "win") << "the HUD's \"win\" first";
  EXPECT_EQ(names[4], "win2");

  const std::vector<AudioEvent>& events = sounds->Events(AudioEventKind::play);
  ASSERT_EQ(events.size(), 5u);
  EXPECT_DOUBLE_EQ(events[0].time, pressed);
  // The tolerance absorbs the rounding of 177 added frame steps, yet is far below one frame (about
  // 0.0167 s), so a slip of a single frame still fails.
  EXPECT_NEAR(events[1].time - pressed, 2.95, 1e-6);
  EXPECT_EQ(events[2].time, events[1].time);
  EXPECT_NEAR(events[3].time - pressed, 6.7, 1e-6);
  EXPECT_EQ(events[4].time, events[3].time) << "\"win\" and \"win2\" in the same frame";
}

TEST_F(FinaleTest, TheEggEndsInTheHandWithItsDecorationAndTheSizeOfPlaceTwo) {
  PlayToTheLastNext();
  // World scale is compared, since the egg changes parent twice on the way and its local scale may
  // change with each parent.
  const Vec3 placeScale = place2().lossyScale();
  const Vec3 decorationLocal = decoration->transform().localPosition();
  PressNext();
  RunToFrame(kAt6_7 + 60);
  Transform& eggT = egg().transform();
  CharcterModel& model = *level().charcterHolder->charcterModel;
  EXPECT_EQ(eggT.parent(), model.handHolder.get());
  EXPECT_TRUE(eggT.IsChildOf(level().charcterHolder->transform())) << "the hand belongs to the created customer";
  EXPECT_EQ(eggT.localPosition(), Vec3(-0.03f, 0.27f, 0.33f));
  EXPECT_TRUE(Near(eggT.lossyScale(), placeScale, 1e-3f)) << "re-parenting keeps the size the jump gave it";
  EXPECT_EQ(decoration->transform().parent(), &eggT) << "the decoration travelled with the egg";
  EXPECT_TRUE(Near(decoration->transform().localPosition(), decorationLocal, 1e-3f));
}

TEST_F(FinaleTest, TheDoorTurnsToMinus125OverOneAndAQuarterSeconds) {
  PlayToTheLastNext();
  const Vec3 hinge = door().position();
  PressNext();
  // Frame 251 is one frame before the turn ends: 177 + 75 = 252. The door must still be short of
  // its final angle here and have reached it at frame 252.
  RunToFrame(kDoorOpen - 1);
  const float before = Angle(door().localRotation(), Quat::Euler(0, -125, 0));
  EXPECT_GT(before, 0.001f);
  RunToFrame(kDoorOpen);
  EXPECT_LT(Angle(door().localRotation(), Quat::Euler(0, -125, 0)), 1e-3f);
  EXPECT_TRUE(Near(door().position(), hinge)) << "the door turns on its hinge";
  // The expected spot is derived from the door and its frame, so moving the door in the layout
  // moves it as well. Only the depth of -17.5 is fixed.
  EXPECT_TRUE(Near(basket().transform().position(),
                   {door().parent()->position().x, door().position().y - 3, -17.5f}))
      << "the basket waits on the doorstep";
  EXPECT_FLOAT_EQ(camera().transform().position().x, door().parent()->position().x);
}

TEST_F(FinaleTest, TheRatingIsDrawnOnceAtTheEndAndHandedToTheHud) {
  PlayToTheLastNext();
  PressNext();
  RunToFrame(kAt6_7 - 1);
  // Seeding right before frame 402 makes the rating draw repeatable. The rating has to be the
  // first draw after this seed; another random draw placed ahead of it in that frame would make
  // the two results differ.
  Random::InitState(4242);
  RunToFrame(kAt6_7);
  RunToFrame(kAt6_7 + 91);  // the win panel gets the percentage 1.5 s and one frame later
  // The seed is set again because the 91 frames in between may have used up random numbers.
  Random::InitState(4242);
  const float expected = level().CalculateRating();  // the same draw, on the same egg
  WinPanel& panel = *UIManager::instance->winPanel;
  ASSERT_TRUE(panel.ReceivedPercent().has_value()) << "the HUD handed no rating to the win panel";
  // The HUD receives a percentage limited to 0 to 100: a rating of 0.5 arrives as 50, and one of
  // 1.2 would arrive as 100.
  EXPECT_EQ(*panel.ReceivedPercent(), Clamp(expected * 100.0f, 0.0f, 100.0f));
}

TEST_F(FinaleTest, EachMomentOfTheFinaleIsInView) {
  PlayToTheLastNext();
  PressNext();
  // Frame 149 is the last one with the egg landed and the basket still at its starting place, so
  // this checks the view before the camera leaves for the door.
  RunToFrame(kAt2_5 - 1);
  EXPECT_TRUE(InView(egg().transform().position())) << "the egg in the basket";
  EXPECT_TRUE(InView(basket().transform().position()));
  for (int i = 0; i < 2; ++i) {
    Transform& place = *basket().eggsPosition[static_cast<size_t>(i)];
    ASSERT_EQ(place.childCount(), 1) << "filler egg " << i;
    EXPECT_TRUE(InView(place.position()));
  }
  RunToFrame(kAt6_7);
  Transform& frame = *door().parent();
  EXPECT_TRUE(InView(frame.position())) << "the doorstep";
  // The height is given in the door frame's local space, so its position, turn and scale all count
  // in the world point.
  EXPECT_TRUE(InView(frame.TransformPoint({0, content::finale::layout::kDoorHeight, 0}))) << "the lintel";
  EXPECT_TRUE(InView(egg().transform().position())) << "the egg in the customer's hand";
  EXPECT_TRUE(InView(level().charcterHolder->charcterModel->transform().TransformPoint({0, 6.5f, 0})))
      << "the customer's head";
  const Vec3 hand = egg().transform().position();
  // This is the depth at which the basket waits. The hand may lie between -18.1 and -16.9, which
  // keeps the egg's change from basket to hand short.
  EXPECT_NEAR(hand.z, -17.5f, 0.6f) << "the hand reaches out over the doorstep";
  EXPECT_GT(hand.y, 2.5f);
}

// --- The finale's components and templates on their own --------------------------------

class FinalePartsTest : public ::testing::Test {
 protected:
  GameObject& Template(const std::string& name) {
    GameObject& g = engine.CreateTemplate(name);
    return g;
  }
  // Builds a basket with the given number of empty places as its children. The places are filled
  // once a frame has run, so callers run one before looking at them.
  EggBasketHolder& Basket(int places, std::vector<Ref<GameObject>> prefabs) {
    GameObject& g = engine.CreateGameObject("Basket");
    std::vector<Ref<Transform>> list;
    for (int i = 0; i < places; ++i) list.emplace_back(&engine.CreateGameObject("Place", &g.transform()).transform());
    return g.AddComponent<EggBasketHolder>([&](EggBasketHolder& b) {
      b.eggsPosition = list;
      b.eggsPrefabs = std::move(prefabs);
    });
  }

  // The order of these members matters: they are destroyed in reverse, so the engine goes first
  // and can still log while the sink and its scope exist.
  RecordingLogSink log;
  ScopedLogSink scope{log};
  Engine engine;
};

TEST_F(FinalePartsTest, TheBasketFillsPlacesZeroAndOneWithIndependentDraws) {
  std::vector<Ref<GameObject>> prefabs = {Template("EggA"), Template("EggB")};
  // The two counters tell independent draws from the alternatives. One draw shared by both places
  // would leave "different" at 0, and a rule against repeats would leave "same" at 0. The seeds 1
  // to 40 are fixed, so the outcome is the same on every run.
  int same = 0, different = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Random::InitState(seed);
    EggBasketHolder& b = Basket(3, prefabs);
    engine.Frame(kFrame);
    ASSERT_EQ(b.eggsPosition[0]->childCount(), 1);
    ASSERT_EQ(b.eggsPosition[1]->childCount(), 1);
    EXPECT_EQ(b.eggsPosition[2]->childCount(), 0) << "place 2 is kept for the player's egg";
    const std::string a = b.eggsPosition[0]->GetChild(0)->gameObject().name;
    const std::string c = b.eggsPosition[1]->GetChild(0)->gameObject().name;
    (a == c ? same : different) += 1;
    EXPECT_EQ(b.eggsPosition[0]->GetChild(0)->localPosition(), Vec3()) << "the template's own placement under the place";
  }
  EXPECT_GT(same, 0) << "both places may get the same template";
  EXPECT_GT(different, 0);
}

TEST_F(FinalePartsTest, MissingPlacesOrTemplatesLeaveThePlacesEmptyWithALogLine) {
  EggBasketHolder& none = Basket(3, {});
  // With a single place, index 0 must still be filled and only the absent index 1 be logged; one
  // missing place does not cancel the other.
  EggBasketHolder& short1 = Basket(1, {Template("EggA")});
  engine.Frame(kFrame);
  EXPECT_EQ(none.eggsPosition[0]->childCount(), 0);
  EXPECT_TRUE(log.Contains("EggBasketHolder: eggsPrefabs is empty, so the basket has no filler eggs"));
  EXPECT_EQ(short1.eggsPosition[0]->childCount(), 1);
  EXPECT_TRUE(log.Contains("EggBasketHolder: egg place 1 is missing, so it stays empty"));

  GameObject& spot = engine.CreateGameObject("Spot");
  CharcterHolder& holder = spot.AddComponent<CharcterHolder>();
  engine.Frame(kFrame);
  // Without templates there is no customer to move. The call must get through with a log line, and
  // the hand is then reported as null.
  holder.MoveCharcter();
  EXPECT_EQ(holder.GetHandTransform(), nullptr);
  EXPECT_TRUE(log.ContainsFragment("CharcterHolder: charcterPrefabs is empty"));
  EXPECT_TRUE(log.ContainsFragment("CharcterHolder: there is no customer's Animator"));
  EXPECT_TRUE(log.ContainsFragment("CharcterHolder: there is no customer's hand"));
}

TEST_F(FinalePartsTest, TheSpotCreatesOneRandomCustomerOfEachKindInTime) {
  const content::finale::FinaleTemplates& templates = content::finale::Templates();
  ASSERT_GE(templates.customers.size(), 3u);
  std::set<std::string> seen;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    Random::InitState(seed);
    GameObject& spot = engine.CreateGameObject("Spot");
    CharcterHolder& holder = spot.AddComponent<CharcterHolder>(
        [&](CharcterHolder& h) { h.charcterPrefabs = templates.customers; });
    engine.Frame(kFrame);
    ASSERT_EQ(spot.transform().childCount(), 1);
    ASSERT_TRUE(holder.charcterModel);
    ASSERT_TRUE(holder.charcterAnimator);
    // Both references must point at the child just created under the spot, not at the shared
    // template.
    EXPECT_EQ(&holder.charcterModel->gameObject(), &spot.transform().GetChild(0)->gameObject());
    EXPECT_EQ(&holder.charcterAnimator->gameObject(), &holder.charcterModel->gameObject());
    seen.insert(holder.charcterModel->gameObject().name);
    engine.Destroy(spot);
  }
  // The names are collected in a set, so equal sizes mean that each template was drawn at least
  // once and that their names are distinct.
  EXPECT_EQ(seen.size(), templates.customers.size()) << "every customer template turns up";
}

TEST_F(FinalePartsTest, EveryCustomerWalksToTheDoorAndHoldsOutItsHandOnStart) {
  const content::finale::FinaleTemplates& templates = content::finale::Templates();
  ASSERT_GE(templates.fillerEggs.size(), 3u);
  for (const Ref<GameObject>& t : templates.fillerEggs) {
    ASSERT_TRUE(t);
    EXPECT_NE(t->GetComponent<MeshRenderer>(), nullptr) << t->name;
  }
  for (const Ref<GameObject>& t : templates.customers) {
    SCOPED_TRACE(t->name);
    GameObject& spot = engine.CreateGameObject("Spot");
    GameObject& customer = engine.Instantiate(*t, &spot.transform());
    CharcterModel* model = customer.GetComponent<CharcterModel>();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->handHolder);
    // Guards against a copied model whose hand reference still points into the template; an egg
    // given to that hand would not follow the visible customer.
    EXPECT_TRUE(model->handHolder->IsChildOf(customer.transform())) << "the copy's own hand";
    Animator& anim = *customer.GetComponent<Animator>();
    engine.RunFor(1.0);
    EXPECT_TRUE(anim.IsInState("idle"));
    const Vec3 handBefore = model->handHolder->position();
    anim.SetTrigger("start");
    // The trigger comes at 2.95 s and the egg at 4.95 s, which leaves 2 s. Checking at 1.95 s
    // keeps a margin of 0.05 s, or 3 frames.
    engine.RunFor(1.95);  // the entrance is over before the egg arrives, 2 s after the trigger
    EXPECT_TRUE(anim.IsInState("hold"));
    EXPECT_TRUE(Near(customer.transform().localPosition(), {0, 0, content::finale::layout::kCustomerWalk}));
    const Vec3 hand = model->handHolder->position();
    // Walking alone would carry the hand forward by exactly kCustomerWalk, so the additional 1.5
    // can come only from the arm reaching out.
    EXPECT_GT(hand.z - handBefore.z, content::finale::layout::kCustomerWalk + 1.5f) << "walked and reached forward";
    engine.RunFor(0.5);
    EXPECT_LT(Distance(model->handHolder->position(), hand), 0.1f) << "the hand stays put while it holds the egg";
    engine.Destroy(spot);
    engine.Frame(kFrame);
  }
}

}  // namespace
}  // namespace egg::test
