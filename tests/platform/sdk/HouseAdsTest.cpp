/*
 * Drives HouseAdMediation through simulated frames of 0.1 s and compares the events it raises with
 * the text lines an AdJournal makes of them. Calls such as Load and Show act on the mediation at
 * once, but their events wait in the process-wide SdkDispatcher until a frame pumps it, so the
 * tests step the world before they read the journal. The usual path is Init, LoadReady, a show,
 * some steps and then journal.Take, which also empties the journal for the next check. Delays,
 * rates and closing behaviour come from the fixture's settings object, which the tests change in
 * place.
 */
#include <gtest/gtest.h>

#include <memory>

#include "AdJournal.h"
#include "platform/sdk/Sdk.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::AdJournal;
using testing_support::TestWorld;

namespace {

const std::string kUnit = "inter-1";
const std::string kRewarded = "reward-1";

class HouseAds : public ::testing::Test {
protected:
    // The dispatcher is a singleton shared by the tests of the process, so work left queued by one
    // test could run in the next; it is cleared on both sides. The mediation gets the address of
    // settings, not a copy, which is why a test can still change a field after this and see it
    // take effect.
    void SetUp() override {
        SdkDispatcher::Instance().Clear();
        settings.SetName("House Ad Settings");
        ads.SetSettings(&settings);
        ads.SetSdkKey("local-key");
    }
    void TearDown() override { SdkDispatcher::Instance().Clear(); }

    /// Initialises (0.5 s at the default delay) and forgets the journal lines of it.
    void Init() {
        ads.Initialize();
        w.Step(5);
        // A fatal assertion inside a helper returns from the helper alone. The calling test goes
        // on, so one failure here may be followed by others that merely result from it.
        ASSERT_TRUE(ads.IsInitialized());
        journal.Take();
    }
    /// Loads `unit` (1 s at the default delay) and forgets the journal lines of it.
    void LoadReady(AdFormat format, const std::string& unit) {
        ads.Load(format, unit);
        w.Step(10);
        ASSERT_TRUE(ads.IsReady(format, unit));
        journal.Take();
    }

    // The order of these members matters, because they are destroyed in reverse. The journal is
    // built on a living mediation and goes before it, and the settings outlive the mediation that
    // points to them.
    TestWorld w{0.1f};
    HouseAdSettings settings;
    HouseAdMediation ads;
    AdJournal journal{ads};
};

}  // namespace

TEST_F(HouseAds, InitialisesAfterItsDelayWithTheConsentStateOfItsSettings) {
    settings.consentDialogState = ConsentDialogState::Applies;
    settings.countryCode = "DE";
    ads.Initialize();
    EXPECT_FALSE(ads.IsInitialized());
    // Four frames make 0.4 s, one short of the default 0.5 s; the single step below reaches it.
    w.Step(4);
    EXPECT_FALSE(ads.IsInitialized());
    EXPECT_TRUE(journal.lines.empty());
    w.Step();
    EXPECT_TRUE(ads.IsInitialized());
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"initialized Applies"}));
    EXPECT_EQ(ads.Configuration().consentDialogState, ConsentDialogState::Applies);
    EXPECT_EQ(ads.Configuration().countryCode, "DE");
    // The network is already initialised. Ten more frames would be enough for a second 0.5 s delay
    // to run out and raise the event again.
    ads.Initialize();
    w.Step(10);
    EXPECT_TRUE(journal.lines.empty()) << "a second Initialize does nothing";
}

TEST_F(HouseAds, LoadCompletesAfterItsDelay) {
    Init();
    ads.LoadInterstitial(kUnit);
    // Nine frames make 0.9 s of the default 1 s, so the ad may not be ready yet; the tenth frame
    // completes the load.
    w.Step(9);
    EXPECT_FALSE(ads.IsInterstitialReady(kUnit));
    w.Step();
    EXPECT_TRUE(ads.IsInterstitialReady(kUnit));
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"loaded interstitial inter-1"}));
}

TEST_F(HouseAds, LoadRequestedEveryFrameStillMakesOneRequestAndKeepsTheReadyAd) {
    Init();
    // Thirty frames are 3 s, time for three loads of 1 s each. The single journal line below
    // therefore shows that a load is ignored both while one is under way for the unit and once an
    // ad is ready.
    for (int i = 0; i < 30; ++i) {
        if (!ads.IsInterstitialReady(kUnit)) ads.LoadInterstitial(kUnit);
        ads.LoadInterstitial(kUnit);
        w.Step();
    }
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"loaded interstitial inter-1"}));
}

TEST_F(HouseAds, LoadBeforeInitialisationCompletesStartsWhenItDoes) {
    ads.Initialize();
    ads.LoadInterstitial(kUnit);
    // The second of loading counts from the end of initialisation, not from the call. If it
    // counted from the call, the ad would be ready after 10 frames and the check after 14 would
    // fail.
    w.Step(14);
    EXPECT_FALSE(ads.IsInterstitialReady(kUnit));
    w.Step();  // 0.5 s of initialisation, then 1 s of loading
    EXPECT_TRUE(ads.IsInterstitialReady(kUnit));
}

// With no Initialize call under way there is nothing for the load to wait for, so it fails instead
// of being held as in the test above. The failure arrives as an event on the next frame.
TEST_F(HouseAds, LoadBeforeInitializeFailsAsNotInitialised) {
    ads.LoadInterstitial(kUnit);
    w.Step();
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"loadFailed interstitial inter-1 not initialised"}));
}

// Rates of 0 and 1 make each outcome certain, whatever the random generator gives. The last case,
// with no fill and certain failure, expects the network failure, so the failure rate is decided
// ahead of the fill rate.
TEST_F(HouseAds, FillAndFailureRatesDecideTheLoad) {
    struct Case {
        float fill, failure;
        const char* expected;
    };
    const Case cases[] = {
        {1, 0, "loaded interstitial inter-1"},
        {0, 0, "loadFailed interstitial inter-1 no fill"},
        {1, 1, "loadFailed interstitial inter-1 network failure"},
        {0, 1, "loadFailed interstitial inter-1 network failure"},
    };
    Init();
    for (const Case& c : cases) {
        settings.fillRate = c.fill;
        settings.failureRate = c.failure;
        ads.LoadInterstitial(kUnit);
        w.Step(10);
        EXPECT_EQ(journal.Take(), (std::vector<std::string>{c.expected})) << c.fill << " " << c.failure;
        // A ready ad would make the next load do nothing, and that case would find an empty
        // journal. With a close delay of 0 the headless panel closes itself within the three
        // frames, so no ad is left on screen either.
        if (ads.IsInterstitialReady(kUnit)) {  // use the ad up for the next case
            settings.closeDelay = 0;
            ads.ShowInterstitial(kUnit);
            w.Step(3);
            journal.Take();
        }
    }
}

TEST_F(HouseAds, PartialFillRateFollowsTheSeededGenerator) {
    auto run = [](std::uint64_t seed) {
        // The runs share the one dispatcher, so what an earlier run left queued must go before the
        // next begins. Each run also has its own world, seeded with its argument, which shadows
        // the fixture's.
        SdkDispatcher::Instance().Clear();
        TestWorld w{0.1f, seed};
        HouseAdSettings s;
        s.fillRate = 0.5f;
        s.initDelay = 0;
        s.loadDelay = 0;
        HouseAdMediation a;
        a.SetSettings(&s);
        a.Initialize();
        w.Step();
        // Each load needs its own unit, since a unit with a load under way or an ad ready ignores
        // further loads. All 200 draws are then settled in the single step that follows, because
        // the load delay is 0.
        for (int i = 0; i < 200; ++i) a.LoadInterstitial("u" + std::to_string(i));
        w.Step();
        std::vector<bool> filled;
        for (int i = 0; i < 200; ++i) filled.push_back(a.IsInterstitialReady("u" + std::to_string(i)));
        return filled;
    };
    auto a = run(1), b = run(1), c = run(2);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // A rate of 0.5 over 200 loads gives 100 fills on average with a standard deviation of about
    // 7, so the bounds lie more than four deviations away. The seed is fixed, so the count does
    // not vary from run to run.
    long count = std::count(a.begin(), a.end(), true);
    EXPECT_GT(count, 70);
    EXPECT_LT(count, 130);
}

TEST_F(HouseAds, ShownInterstitialIsAPanelThatClosesOnlyAfterItsCountdown) {
    settings.autoCloseWhenHeadless = false;
    settings.closeDelay = 2;
    settings.revenuePerImpression = 0.25f;
    Init();
    LoadReady(AdFormat::Interstitial, kUnit);
    // Showing uses the ad up and creates the panel at once, so both can be checked without a step.
    // The displayed and impression events are queued and come with the next frame.
    ads.ShowInterstitial(kUnit, "game_over");
    EXPECT_FALSE(ads.IsInterstitialReady(kUnit)) << "a shown ad is used up";
    HouseAdPanel* panel = ads.Panel();
    ASSERT_NE(panel, nullptr);
    // This reference turns false when the object is destroyed, which the raw panel pointer cannot
    // tell. After the close below, only the reference may be tested.
    Ref<SceneObject> object(&panel->Owner());
    EXPECT_TRUE(panel->IsShowing());
    EXPECT_FALSE(panel->CanClose());
    // Close returns false and leaves the panel open while the countdown runs.
    EXPECT_FALSE(panel->Close());
    w.Step();
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"displayed interstitial inter-1", "impression inter-1"}));
    ASSERT_EQ(journal.impressions.size(), 1u);
    EXPECT_DOUBLE_EQ(journal.impressions[0].revenue, 0.25);
    EXPECT_EQ(journal.impressions[0].ad.placement, "game_over");
    EXPECT_EQ(journal.impressions[0].ad.networkName, "House");
    // One frame has already passed, so this makes 19 frames or 1.9 s of the 2 s countdown, with
    // 0.1 s left. The tolerance below covers the rounding of summed float frames.
    w.Step(18);
    EXPECT_FALSE(panel->CanClose());
    EXPECT_NEAR(panel->SecondsLeft(), 0.1f, 1e-4f);
    w.Step();
    EXPECT_TRUE(panel->CanClose());
    // Automatic closing is off, so the panel must stay open after its countdown for as long as
    // nobody calls Close.
    w.Step(10);
    EXPECT_TRUE(journal.lines.empty()) << "the player has not closed it";
    EXPECT_TRUE(panel->Close());
    w.Step();
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"hidden interstitial inter-1"}));
    EXPECT_FALSE(object) << "the panel is gone";
    EXPECT_EQ(ads.Panel(), nullptr);
}

TEST_F(HouseAds, RewardedAdGrantsItsRewardBeforeItIsHidden) {
    settings.rewardLabel = "coins";
    settings.rewardAmount = 50;
    settings.closeDelay = 1;
    settings.autoCloseWhenHeadless = false;
    Init();
    LoadReady(AdFormat::Rewarded, kRewarded);
    ads.ShowRewarded(kRewarded);
    // Ten frames are the full 1 s countdown, after which Close is accepted. The journal is not
    // emptied in between, so the comparison below covers the order of all four events, with the
    // reward ahead of the hidden line.
    w.Step(10);
    ASSERT_TRUE(ads.Panel()->Close());
    w.Step();
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"displayed rewarded reward-1", "impression reward-1",
                                        "reward reward-1 coins 50", "hidden rewarded reward-1"}));
}

TEST_F(HouseAds, HeadlessPanelClosesItselfOnceItsCountdownIsOver) {
    settings.closeDelay = 1;
    Init();
    LoadReady(AdFormat::Interstitial, kUnit);
    ads.ShowInterstitial(kUnit);
    // Nine frames leave 0.1 s of the 1 s countdown, so the ad has been displayed but not hidden.
    w.Step(9);
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"displayed interstitial inter-1", "impression inter-1"}));
    w.Step();  // closed by its frame hook, reported by the pump later in the same frame
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"hidden interstitial inter-1"}));
}

TEST_F(HouseAds, CountdownRunsOnRealTime) {
    settings.closeDelay = 1;
    settings.autoCloseWhenHeadless = false;
    Init();
    LoadReady(AdFormat::Interstitial, kUnit);
    ads.ShowInterstitial(kUnit);
    // A time scale of 0 stops game time. A countdown on game time would stand still and the panel
    // could never be closed; on real time, ten frames make up the full second.
    w.Time().SetTimeScale(0);  // the game pauses behind the ad
    w.Step(10);
    EXPECT_TRUE(ads.Panel()->CanClose());
}

// Goes through three reasons to refuse a show: no initialisation, no ad loaded, and another ad on
// screen. Each is reported as an event on the next frame, not by the call itself.
TEST_F(HouseAds, ShowThatCannotShowReportsDisplayFailed) {
    ads.ShowInterstitial(kUnit);
    w.Step();
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"displayFailed interstitial inter-1 not initialised"}));
    Init();
    ads.ShowInterstitial(kUnit);
    w.Step();
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"displayFailed interstitial inter-1 no ad ready"}));
    LoadReady(AdFormat::Interstitial, kUnit);
    // Both ads must be loaded before the first show. Otherwise the second show would be refused
    // for having no ad ready, and the check for an ad already on screen would not be reached.
    LoadReady(AdFormat::Rewarded, kRewarded);
    ads.ShowInterstitial(kUnit);
    ads.ShowRewarded(kRewarded);
    w.Step();
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"displayed interstitial inter-1", "impression inter-1",
                                        "displayFailed rewarded reward-1 another ad is on screen"}));
    EXPECT_TRUE(ads.IsRewardedReady(kRewarded)) << "the refused ad is kept";
}

TEST_F(HouseAds, HideClosesTheFullScreenAdUnwatched) {
    settings.autoCloseWhenHeadless = false;
    Init();
    LoadReady(AdFormat::Rewarded, kRewarded);
    ads.ShowRewarded(kRewarded);
    w.Step();
    journal.Take();
    // The reward belongs to a Close after the countdown, as in the rewarded test above. Hide takes
    // the panel away as well, but leads to the hidden event alone.
    ads.Hide(AdFormat::Rewarded, kRewarded);
    w.Step();
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"hidden rewarded reward-1"})) << "no reward";
    EXPECT_EQ(ads.Panel(), nullptr);
}

TEST_F(HouseAds, PanelStaysAcrossASceneChange) {
    settings.autoCloseWhenHeadless = false;
    settings.closeDelay = 0.5f;
    w.engine.GetScenes().Register("Next", [](Engine& e) { e.GetWorld().CreateObject("thing"); });
    Init();
    LoadReady(AdFormat::Interstitial, kUnit);
    ads.ShowInterstitial(kUnit);
    w.engine.GetScenes().Load("Next");
    // Six frames cover the scene change and the 0.5 s countdown, so the panel that survives can be
    // closed straight away.
    w.Step(6);
    ASSERT_NE(ads.Panel(), nullptr);
    EXPECT_TRUE(ads.Panel()->Close());
    w.Step();
    // The displayed and impression lines are still in the journal, so only its last line is
    // compared.
    EXPECT_EQ(journal.Take().back(), "hidden interstitial inter-1");
}

TEST_F(HouseAds, PanelRemovedWithoutItsCloseButtonStillEndsTheAd) {
    settings.autoCloseWhenHeadless = false;
    Init();
    LoadReady(AdFormat::Interstitial, kUnit);
    ads.ShowInterstitial(kUnit);
    w.Step();
    journal.Take();
    // Destroying the object goes past Close altogether. The mediation must still notice that its
    // panel has gone and report the ad as hidden, or it would go on refusing shows because another
    // ad is on screen. The second load and show below check that it does not.
    w.World().Destroy(ads.Panel()->Owner());
    w.Step(2);
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"hidden interstitial inter-1"}));
    LoadReady(AdFormat::Interstitial, kUnit);
    ads.ShowInterstitial(kUnit);
    w.Step();
    EXPECT_EQ(journal.Take().front(), "displayed interstitial inter-1") << "and the next one can show";
}

TEST_F(HouseAds, ClickOnThePanelIsReported) {
    settings.autoCloseWhenHeadless = false;
    Init();
    LoadReady(AdFormat::Interstitial, kUnit);
    ads.ShowInterstitial(kUnit);
    w.Step();
    journal.Take();
    ads.Panel()->Click();
    w.Step();
    // The single line also shows that a click does not end the ad, since no hidden event comes
    // with it.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"clicked interstitial inter-1"}));
}

TEST_F(HouseAds, BannerIsCreatedHiddenAndShownOnRequest) {
    Init();
    // Creating the banner also starts its load, without a separate Load call. Its arrival does not
    // make it visible; that takes ShowBanner.
    ads.CreateBanner("banner-1", BannerPosition::BottomCenter);
    ads.SetBannerBackgroundColor("banner-1", Color(1, 1, 1, 0));
    w.Step(10);
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"loaded banner banner-1"}));
    EXPECT_FALSE(ads.IsBannerVisible("banner-1"));
    ads.ShowBanner("banner-1");
    EXPECT_TRUE(ads.IsBannerVisible("banner-1"));
    ads.SetBannerPosition("banner-1", BannerPosition::TopCenter);
    EXPECT_EQ(ads.BannerPositionOf("banner-1"), BannerPosition::TopCenter);
    EXPECT_EQ(ads.BannerBackgroundColor("banner-1"), Color(1, 1, 1, 0));
    // Hiding changes the visibility only. The loaded ad is kept, as the readiness check below
    // shows, so the banner can be shown again.
    ads.HideBanner("banner-1");
    EXPECT_FALSE(ads.IsBannerVisible("banner-1"));
    EXPECT_TRUE(ads.IsReady(AdFormat::Banner, "banner-1"));
}

TEST_F(HouseAds, FailedLoadsRetriedAtOnceMakeOneRequestPerFrame) {
    settings.loadDelay = 0;
    settings.failureRate = 1;
    Init();
    int failures = 0;
    // The handler asks for a new load while the dispatcher is still running the failure. With a
    // delay of 0 this would loop without end inside one frame, if work queued during a pump did
    // not wait for the next one. Ten frames therefore give exactly ten failures.
    ads.interstitialEvents.loadFailed.Add([&](const AdLoadFailure&) {
        ++failures;
        ads.LoadInterstitial(kUnit);  // the manager retries without delay and without limit
    });
    ads.LoadInterstitial(kUnit);
    w.Step(10);
    EXPECT_EQ(failures, 10);
}

TEST_F(HouseAds, SettingsComeFromTheAssetAndProblemsNameIt) {
    HouseAdSettings bad;
    bad.SetName("Broken Ads");
    bad.fillRate = 1.5f;
    bad.loadDelay = -1;
    LogCapture log;
    log.SetEcho(false);
    // The capture must exist before this call, because the values are checked here and not when
    // they are used. Two fields are out of range, which makes two warnings.
    ads.SetSettings(&bad);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("'Broken Ads': fillRate 1.5 is outside [0, 1]"));
    EXPECT_TRUE(log.Contains("loadDelay -1"));
    // The values stay as written in the asset, and the mediation reads that very object. The
    // limits are applied at the point of use, which the load below shows by finishing in a single
    // frame.
    EXPECT_EQ(&ads.Values(), static_cast<const HouseAdValues*>(&bad));
    Init();
    ads.LoadInterstitial(kUnit);
    w.Step();
    EXPECT_TRUE(ads.IsInterstitialReady(kUnit)) << "negative delay taken as 0, rate as 1";
}

TEST_F(HouseAds, SettingsAssetRegistersItsFields) {
    const TypeInfo& t = HouseAdSettings::StaticType();
    for (const char* f : {"initDelay", "loadDelay", "fillRate", "failureRate", "closeDelay",
                          "autoCloseWhenHeadless", "revenuePerImpression", "networkName",
                          "consentDialogState", "countryCode", "rewardLabel", "rewardAmount"})
        EXPECT_NE(t.FindField(f), nullptr) << f;
    // The type must also be found by name and be creatable without naming the class in code.
    // Writing fillRate through the field's registered type and address then checks that the entry
    // leads to the right member; 0.25 is exact in both float and double.
    ASSERT_NE(TypeRegistry::Find("HouseAdSettings"), nullptr);
    auto made = TypeRegistry::Find("HouseAdSettings")->Create();
    ASSERT_NE(made, nullptr);
    const FieldInfo* fill = t.FindField("fillRate");
    fill->Type().SetNumber(fill->Address(t.Cast(made.get())), 0.25);
    EXPECT_FLOAT_EQ(static_cast<HouseAdSettings*>(made.get())->fillRate, 0.25f);
}

TEST_F(HouseAds, RemovedSettingsAssetFallsBackToTheDefaults) {
    auto s = std::make_unique<HouseAdSettings>();
    s->initDelay = 3;
    ads.SetSettings(s.get());
    EXPECT_FLOAT_EQ(ads.Values().initDelay, 3.0f);
    // The mediation was given only the address, so it must notice the removal and return to the
    // default values instead of reading a destroyed object. The delay of 3 s differs from the
    // default, so the change can be seen.
    s.reset();
    EXPECT_FLOAT_EQ(ads.Values().initDelay, HouseAdValues{}.initDelay);
}

TEST_F(HouseAds, TestDeviceIdsMustBeHyphenatedGuids) {
    LogCapture log;
    log.SetEcho(false);
    // The third entry has 36 characters, as many as a hyphenated GUID, but no hyphens, so a check
    // of the length alone would accept it. Each refused entry costs one warning, and the one that
    // is kept is enough to turn test mode on.
    ads.SetTestDeviceAdvertisingIds(
        {"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", "not-a-guid", "0a1b2c3d4e5f607182934a4b5c6d7e8f9000"});
    EXPECT_EQ(ads.TestDeviceAdvertisingIds(),
              (std::vector<std::string>{"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"}));
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2);
    Init();
    EXPECT_TRUE(ads.Configuration().testMode);
}

TEST_F(HouseAds, MediationDebuggerAndVerboseLoggingWriteInformationLines) {
    LogCapture log;
    log.SetEcho(false);
    Init();
    LoadReady(AdFormat::Interstitial, kUnit);
    EXPECT_EQ(log.CountLevel(LogLevel::Info), 0) << "quiet unless verbose";
    ads.SetVerboseLogging(true);
    ads.LoadRewarded(kRewarded);
    w.Step(10);
    EXPECT_TRUE(log.Contains("House ads: rewarded 'reward-1' loaded"));
    // Clearing the log makes sure that the lines found below come from the debugger and not from
    // the verbose load before it.
    log.Clear();
    ads.ShowMediationDebugger();
    EXPECT_TRUE(log.Contains("initialised"));
    EXPECT_TRUE(log.Contains("interstitial 'inter-1': ready"));
}

TEST_F(HouseAds, QueuedEventsOfARemovedNetworkAreDropped) {
    auto other = std::make_unique<HouseAdMediation>();
    int heard = 0;
    other->initialized.Add([&](const AdConfiguration&) { ++heard; });
    other->Initialize();
    other->Load(AdFormat::Interstitial, kUnit);
    // The queued work lives in the dispatcher and outlasts the network that posted it. It must
    // find out that its owner is gone before it touches it. Twenty frames are 2 s, more than the
    // 1.5 s that initialising and loading take by default.
    other.reset();
    w.Step(20);
    EXPECT_EQ(heard, 0);
}

TEST_F(HouseAds, RemovedNetworkTakesItsPanelOffTheScreen) {
    auto other = std::make_unique<HouseAdMediation>();
    HouseAdSettings quick;
    quick.initDelay = 0;
    quick.loadDelay = 0;
    other->SetSettings(&quick);
    other->Initialize();
    w.Step();
    other->LoadInterstitial(kUnit);
    w.Step();
    other->ShowInterstitial(kUnit);
    // The panel belongs to an object in the world, not to the network's own memory, so it would
    // stay on screen if the network did not remove it on destruction. This reference tells when it
    // has gone.
    Ref<HouseAdPanel> panel(other->Panel());
    ASSERT_TRUE(panel);
    other.reset();
    w.Step();
    EXPECT_FALSE(panel);
}
