// The test network's screens played with a finger (ScriptedInput through the UI system): the
// rewarded ad grants its reward only when closed after its countdown, the interstitial's ×
// comes after 2 s, the game reads no pointer while an ad is up, the banner follows its view,
// and scene loads leave one set of screen objects.
#include <set>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads/ad_sdk.h"
#include "platform/ads/local_test_ad_network.h"
#include "platform/ads/local_test_ad_screens.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/recording/scripted_input.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

#include "local_test_ad_fixture.h"

namespace egg {
namespace {

using test::kFrame;
using test::ObjectsNamed;

using Lines = std::vector<std::string>;

// What game code reads from Input in its Update, one entry per frame that saw anything:
// D pressed, H held, U released, T a touch.
class GameInputProbe : public Component {
  EGG_COMPONENT(GameInputProbe)
  Lines seen;
  // The four checks are independent, so one frame can add several letters. In these tests a tap
  // reads as "DHT" in the frame of the press and "UT" in the frame of the release: H is gone by
  // then, while the touch still counts for that last frame. A frame that reads nothing adds no
  // entry, so an empty `seen` means the game read no pointer in any frame.
  void Update() override {
    std::string s;
    if (Input::GetMouseButtonDown(0)) s += "D";
    if (Input::GetMouseButton(0)) s += "H";
    if (Input::GetMouseButtonUp(0)) s += "U";
    if (Input::touchCount() > 0) s += "T";
    if (!s.empty()) seen.push_back(s);
  }
  // The swap empties `seen`, so a call returns just the frames since the call before it.
  // LoadAndShow uses that to drop whatever came before the ad.
  Lines Take() {
    Lines out;
    out.swap(seen);
    return out;
  }
};

class AdScreensTest : public ::testing::Test {
 protected:
  AdScreensTest() {
    // Auto-close after 6 s, the shipped value: the screens must override it.
    network = Ads::ConfigureTestNetwork(test::QuickAdSettings(6));
    network->SetScreensEnabled(true);
    for (AdFormat format : {AdFormat::interstitial, AdFormat::rewarded, AdFormat::rewardedInterstitial,
                            AdFormat::banner}) {
      // The listeners run long after this turn of the loop is over, so they capture the name by
      // value. It becomes the prefix of the recorded line, as in "Rewarded.hidden".
      const std::string name = AdFormatName(format);
      AdCallbacks& on = network->Callbacks(format);
      on.onHidden.AddListener([this, name](const std::string&, const AdInfo&) { callbacks.push_back(name + ".hidden"); });
      on.onClicked.AddListener([this, name](const std::string&, const AdInfo&) { callbacks.push_back(name + ".clicked"); });
      on.onRewardReceived.AddListener([this, name](const std::string&, const AdReward&, const AdInfo&) {
        callbacks.push_back(name + ".rewardReceived");
      });
    }
    network->SetSdkKey("key");
    network->InitializeSdk();
    engine.RunFor(0.25, kFrame);
    probe = &engine.CreateGameObject("Game").AddComponent<GameInputProbe>();
  }

  // Show puts the ad up without a frame in between, so its time on screen is still 0 when this
  // returns, and the tests count their seconds from there. The ASSERT macros need a void function
  // and leave only this one, not the test that called it.
  void LoadAndShow(AdFormat format) {
    network->Load(format, "unit");
    engine.RunFor(0.5, kFrame);
    ASSERT_TRUE(network->IsReady(format, "unit"));
    network->Show(format, "unit");
    ASSERT_NE(screens().fullScreen(), nullptr);
    probe->Take();
  }

  LocalTestAdScreens& screens() { return *network->screens(); }

  // Press and release at `p` (pixels) over two frames, as a player taps.
  void Tap(Vec2 p) {
    // Press and release each get a frame of their own, so the input sees the button go down in one
    // and up in the next. Every tap therefore moves time on by 0.25 s, which the timings in the
    // tests include.
    finger.Press(p.x, p.y);
    engine.Frame(kFrame);
    finger.Release();
    engine.Frame(kFrame);
  }
  void TapClose() {
    // closeButton() is null until the ad offers its ×, and the ASSERT returns before the pointer
    // is used. The target comes from the button's own rectangle, so the tap follows the layout
    // instead of fixed pixels.
    Button* close = screens().closeButton();
    ASSERT_NE(close, nullptr);
    Tap(UiSystem::ScreenCenterOf(*close->GetComponent<RectTransform>()));
  }
  // The frame run here also adds 0.125 s to the time of an ad that is still up. The swap leaves
  // the list empty, so the next call returns only newer callbacks.
  Lines TakeCallbacks() {
    engine.Frame(kFrame);  // callbacks queued in the last frame arrive in the next
    Lines out;
    out.swap(callbacks);
    return out;
  }

  // Stands above scopedLog and the engine because members are destroyed in reverse order:
  // scopedLog refers to this object, and the engine may still log while it ends.
  RecordingLogSink log;
  ScopedLogSink scopedLog{log};
  // Both `engine` and `finger` are initialised from this pointer, so it must be declared before
  // them. They share one object: what a test does to `finger` is what the engine reads.
  std::shared_ptr<ScriptedInput> scriptedFinger = std::make_shared<ScriptedInput>();
  Engine engine{{.input = scriptedFinger}};
  ScriptedInput& finger = *scriptedFinger;
  LocalTestAdNetwork* network = nullptr;
  // Not owned: the component belongs to its GameObject in the engine.
  GameInputProbe* probe = nullptr;
  Lines callbacks;
};

// One way to close a rewarded ad. `closedAtSeconds` must be at least 0.25, because the test waits
// that long less the two frames of the tap. `after` lists the callbacks in the order they must
// arrive, without the format's prefix.
struct RewardedCase {
  const char* label;
  AdFormat format;
  float timeScale;
  double closedAtSeconds;  // on screen when the × is released
  Lines after;             // callbacks that follow
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Failures then name the case by its label instead of dumping the bytes of the struct.
void PrintTo(const RewardedCase& c, std::ostream* os) { *os << c.label; }

class RewardedScreenTest : public AdScreensTest, public ::testing::WithParamInterface<RewardedCase> {};

// For a close at 5 s, 38 frames pass first and the tap takes frames 39 and 40, so the release
// lands exactly at 40 × 0.125 s. One frame less, 4.875 s, must give no reward.
TEST_P(RewardedScreenTest, TheRewardComesOnlyWithACloseAfterTheCountdownAndOnce) {
  const RewardedCase& c = GetParam();
  LoadAndShow(c.format);
  // Set once the ad is up, so that the loading frames keep the engine's own scale and just the
  // countdown runs under the case's.
  Time::SetTimeScale(c.timeScale);
  EXPECT_EQ(screens().titleText()->text, LocalTestAdScreens::TitleOf(c.format));
  ASSERT_NE(screens().closeButton(), nullptr) << "a rewarded ad can be closed at once";
  // The tap takes two frames; its release lands on closedAtSeconds.
  engine.RunFor(c.closedAtSeconds - 2 * kFrame, kFrame);
  TapClose();
  const std::string name = AdFormatName(c.format);
  Lines expected;
  for (const std::string& line : c.after) expected.push_back(name + "." + line);
  EXPECT_EQ(TakeCallbacks(), expected);
  // Closing switches the screen object off and keeps it, so fullScreen() can still be dereferenced
  // here.
  EXPECT_FALSE(screens().fullScreen()->activeSelf());
  // Ten more seconds run past both the end of the 5 s countdown and the 6 s auto-close, even when
  // the ad was closed at 2 s, so a late reward or a second "hidden" would show up.
  engine.RunFor(10, kFrame);
  EXPECT_TRUE(TakeCallbacks().empty()) << "nothing more after the close";
}

// The cases stand close around the 5 s limit. The one closed at 20 s also shows that the 6 s
// auto-close does not end an ad whose screens are on.
INSTANTIATE_TEST_SUITE_P(
    Closes, RewardedScreenTest,
    ::testing::Values(
        RewardedCase{"ClosedAt3sGrantsNothing", AdFormat::rewarded, 1, 3, {"hidden"}},
        RewardedCase{"ClosedOneFrameBeforeTheEndGrantsNothing", AdFormat::rewarded, 1, 5 - kFrame, {"hidden"}},
        RewardedCase{"ClosedAtTheEndGrantsOnce", AdFormat::rewarded, 1, 5, {"rewardReceived", "hidden"}},
        RewardedCase{"ClosedLongAfterGrantsOnce", AdFormat::rewarded, 1, 20, {"rewardReceived", "hidden"}},
        RewardedCase{"PausedGameStillCountsDownOnRealTime", AdFormat::rewarded, 0, 5, {"rewardReceived", "hidden"}},
        RewardedCase{"RewardedInterstitialClosedEarly", AdFormat::rewardedInterstitial, 1, 2, {"hidden"}},
        RewardedCase{"RewardedInterstitialWatched", AdFormat::rewardedInterstitial, 1, 5,
                     {"rewardReceived", "hidden"}}));

TEST_F(AdScreensTest, TheRewardedCountdownCountsWholeSecondsDown) {
  LoadAndShow(AdFormat::rewarded);
  // The first text is taken before any frame has run, so "Reward in 5" must already stand there at
  // 0 s.
  Lines texts{screens().countdownText()->text};
  for (int frame = 0; frame < 48; ++frame) {  // 6 s
    engine.Frame(kFrame);
    // Only changes are kept, so the list shows the order of the texts, and a text that came back
    // or flickered would appear twice. The earned text must then stay for the rest of the 6 s.
    if (screens().countdownText()->text != texts.back()) texts.push_back(screens().countdownText()->text);
  }
  EXPECT_EQ(texts, (Lines{"Reward in 5", "Reward in 4", "Reward in 3", "Reward in 2", "Reward in 1",
                          LocalTestAdScreens::kRewardEarnedText}));
  EXPECT_TRUE(screens().countdownText()->gameObject().activeInHierarchy());
}

TEST_F(AdScreensTest, TheInterstitialCloseButtonComesAfterTwoSecondsNotBefore) {
  LoadAndShow(AdFormat::interstitial);
  EXPECT_EQ(screens().titleText()->text, "Test interstitial");
  EXPECT_FALSE(screens().countdownText()->gameObject().activeInHierarchy()) << "no reward to count to";
  // Where the × will be, the backdrop takes the tap for now.
  Tap({1080 - 100, 1920 - 100});  // 0.25 s
  engine.RunFor(1.5, kFrame);     // 1.75 s
  engine.Frame(kFrame);           // 1.875 s
  EXPECT_EQ(screens().closeButton(), nullptr);
  // The tap on the backdrop neither closed the ad nor counted as a click: the list of callbacks
  // below has no "Interstitial.clicked".
  EXPECT_EQ(network->showingFormat(), AdFormat::interstitial);
  engine.Frame(kFrame);  // 2 s
  ASSERT_NE(screens().closeButton(), nullptr);
  TapClose();
  EXPECT_EQ(TakeCallbacks(), (Lines{"Interstitial.hidden"})) << "hidden once, no reward, no click";
  EXPECT_FALSE(network->showingFormat().has_value());
}

TEST_F(AdScreensTest, TheGameGetsNoPointerWhileAnAdIsUpAndGetsItBackAfter) {
  // A button of the game's own UI under the ad's card.
  GameObject& hud = engine.CreateGameObject("Hud");
  hud.AddComponent<CanvasScaler>();
  // The HUD gets a sorting order of its own, and the ad's card must still lie above it.
  hud.AddComponent<Canvas>([](Canvas& c) { c.sortingOrder = 20; });
  GameObject& play = engine.CreateGameObject("PlayButton", &hud.transform());
  play.AddComponent<RectTransform>([](RectTransform& r) { r.SetSizeDelta({400, 200}); });
  play.AddComponent<Image>();
  // Captured by reference in the listener, so it must live as long as frames are run in this test.
  int gameClicks = 0;
  play.AddComponent<Button>().onClick.AddListener([&gameClicks] { ++gameClicks; });
  // The middle of the 1080×1920 screen, where both the game's button and the ad's card lie.
  const Vec2 centre{540, 960};
  const Vec2 corner{60, 1700};  // backdrop only

  Tap(corner);
  EXPECT_EQ(probe->Take(), (Lines{"DHT", "UT"})) << "before the ad the game reads taps";

  LoadAndShow(AdFormat::rewarded);
  Tap(corner);
  EXPECT_TRUE(Input::IsPointerOverUI()) << "the backdrop is UI for code that asks";
  Tap(centre);
  finger.Press(corner.x, corner.y);
  // Eight frames of holding, which would give eight entries with H if the game could see them.
  engine.RunFor(1, kFrame);  // held
  finger.Release();
  engine.Frame(kFrame);
  EXPECT_TRUE(probe->Take().empty()) << "taps, holds and releases are all swallowed";
  EXPECT_EQ(gameClicks, 0) << "the card covers the game's button";
  EXPECT_EQ(TakeCallbacks(), (Lines{"Rewarded.clicked"})) << "the tap on the card is a click on the ad";

  // The taps, the hold and TakeCallbacks have used 14 frames, or 1.75 s. Four seconds more bring
  // the ad past its countdown before it is closed.
  engine.RunFor(4, kFrame);
  TapClose();
  EXPECT_TRUE(probe->Take().empty()) << "the tap that closes the ad is the ad's";
  EXPECT_FALSE(Input::System().capturedByOverlay());
  // The same tap as the one the card took earlier now reaches both the probe and the game's
  // button.
  Tap(centre);
  EXPECT_EQ(probe->Take(), (Lines{"DHT", "UT"}));
  EXPECT_EQ(gameClicks, 1);
}

// The end of an ad does not hand a running press back to the game. The finger stays down for four
// frames after the ad is gone, and the probe must see none of them.
TEST_F(AdScreensTest, APressHeldWhenTheAdEndsStaysHiddenUntilItIsLifted) {
  LoadAndShow(AdFormat::interstitial);
  finger.Press(60, 1700);
  engine.Frame(kFrame);
  network->CompleteShowingAd();  // the ad ends under the finger
  engine.RunFor(0.5, kFrame);
  finger.Release();
  engine.Frame(kFrame);
  EXPECT_TRUE(probe->Take().empty()) << "neither the hold nor the release of the ad's press";
  Tap({60, 1700});
  EXPECT_EQ(probe->Take(), (Lines{"DHT", "UT"})) << "the next press is the game's";
}

struct BannerCase {
  const char* label;
  AdViewPosition position;
  // Measured upwards from the lower edge of the screen, so the strip at the top runs from 1770 to
  // 1920.
  float bottom, top;  // pixels of the strip on a 1080×1920 screen
};
void PrintTo(const BannerCase& c, std::ostream* os) { *os << c.label; }

class BannerScreenTest : public AdScreensTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerScreenTest, TheBannerStripShowsAndHidesWithItsView) {
  const BannerCase& c = GetParam();
  network->CreateBanner("ban", c.position);
  // The colour is set before the ad has filled and before a strip exists, so it has to be kept and
  // applied when the strip is built.
  network->SetBannerBackgroundColor("ban", Color::White());
  network->ShowBanner("ban");
  EXPECT_EQ(screens().viewObject(AdFormat::banner, "ban"), nullptr) << "nothing drawn before the ad fills";
  engine.RunFor(0.5, kFrame);
  GameObject* banner = screens().viewObject(AdFormat::banner, "ban");
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->activeInHierarchy());
  // Corner 0 is the lower left and corner 2 the upper right, so these two give the whole
  // rectangle.
  const auto corners = banner->GetComponent<RectTransform>()->GetScreenCorners();
  EXPECT_FLOAT_EQ(corners[0].x, 0);
  EXPECT_FLOAT_EQ(corners[2].x, 1080) << "full width";
  EXPECT_FLOAT_EQ(corners[0].y, c.bottom);
  EXPECT_FLOAT_EQ(corners[2].y, c.top);
  EXPECT_EQ(banner->GetComponent<Image>()->color, Color::White());
  Text* label = banner->GetComponentInChildren<Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, LocalTestAdScreens::kBannerText);
  EXPECT_NE(label->color, Color::White()) << "readable on white";

  network->HideBanner("ban");
  EXPECT_FALSE(banner->activeInHierarchy());
  // Changed while the strip is hidden. The label's colour follows the background: on this dark
  // blue it must turn white, which it could not be on white. `label` still points at the same
  // Text, as the strip is reused.
  network->SetBannerBackgroundColor("ban", {0.1f, 0.1f, 0.3f, 1});
  network->ShowBanner("ban");
  ASSERT_EQ(screens().viewObject(AdFormat::banner, "ban"), banner) << "the same strip again";
  EXPECT_TRUE(banner->activeInHierarchy());
  EXPECT_EQ(banner->GetComponent<Image>()->color, (Color{0.1f, 0.1f, 0.3f, 1}));
  EXPECT_EQ(label->color, Color::White());

  Tap(UiSystem::ScreenCenterOf(*banner->GetComponent<RectTransform>()));
  EXPECT_EQ(TakeCallbacks(), (Lines{"Banner.clicked"}));
  EXPECT_TRUE(Input::IsPointerOverUI()) << "a banner holds no pointer: game code sees it as UI";
}

// Each strip is 150 pixels high. The centred one lies 75 pixels to either side of the middle at
// 960, hence 885 to 1035.
INSTANTIATE_TEST_SUITE_P(Positions, BannerScreenTest,
                         ::testing::Values(BannerCase{"Bottom", AdViewPosition::bottomCenter, 0, 150},
                                           BannerCase{"Top", AdViewPosition::topCenter, 1770, 1920},
                                           BannerCase{"Centred", AdViewPosition::centered, 885, 1035}));

TEST_F(AdScreensTest, FiftySceneLoadsLeaveOneSetOfScreenObjects) {
  engine.RegisterScene("level", [] { Engine::Current().CreateGameObject("LevelThing"); });
  network->CreateBanner("ban", AdViewPosition::bottomCenter);
  network->ShowBanner("ban");
  engine.RunFor(0.5, kFrame);
  LoadAndShow(AdFormat::rewarded);
  const std::set<std::string> names{"TestAdScreens", "TestAdBanner", "FullScreenAd", "TestAdCard", "TestAdClose"};
  // Each load gets a frame to take effect. Together the frames last 6.25 s, which takes the
  // rewarded ad past its 5 s countdown, so the close below grants the reward.
  for (int load = 0; load < 50; ++load) {
    engine.LoadScene("level");
    engine.Frame(kFrame);
  }
  // Exactly one of each: zero would mean that a load took the object away, two that it was built
  // again beside the old one.
  for (const std::string& name : names) EXPECT_EQ(ObjectsNamed(engine, name), 1) << name;
  EXPECT_TRUE(screens().viewObject(AdFormat::banner, "ban")->activeInHierarchy());
  EXPECT_TRUE(screens().fullScreen()->activeInHierarchy()) << "the ad stays up across loads";
  TapClose();
  EXPECT_EQ(TakeCallbacks(), (Lines{"Rewarded.rewardReceived", "Rewarded.hidden"}));

  // Destroyed from outside, the screens are built again on the next need, once.
  Destroy(*screens().root());
  engine.RunFrames(2, kFrame);  // destroyed at the end of the first, built again in the second
  EXPECT_EQ(ObjectsNamed(engine, "TestAdScreens"), 1) << "the banner is still shown";
  for (int load = 0; load < 5; ++load) {
    engine.LoadScene("level");
    engine.Frame(kFrame);
  }
  // No full-screen ad is showing now, yet its objects are counted too: the screens are rebuilt as
  // a whole set. Pointers taken before the Destroy are no longer valid, so the view is asked for
  // again.
  for (const std::string& name : names) EXPECT_EQ(ObjectsNamed(engine, name), 1) << name;
  EXPECT_TRUE(screens().viewObject(AdFormat::banner, "ban")->activeInHierarchy());
}

}  // namespace
}  // namespace egg
