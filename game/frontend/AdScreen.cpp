/*
 * Shows a screen with a countdown and a close button while some HouseAdPanel is showing. The panel
 * is looked up anew every frame and again on a close request, so no reference to it is kept
 * between calls. Without a showing panel the screen is hidden and the countdown and button stay as
 * they were.
 */
#include "game/frontend/AdScreen.h"

#include <cmath>
#include <string>

#include "platform/sdk/HouseAds.h"
#include "platform/ui/Ui.h"

namespace game {

ENGINE_DEFINE_TYPE(AdScreen)

void AdScreen::Describe(engine::TypeBuilder<AdScreen>& t) {
    t.Field("screen", &AdScreen::screen)
        .Field("countdown", &AdScreen::countdown)
        .Field("closeButton", &AdScreen::closeButton)
        .Operation("GUI_Close", &AdScreen::GUI_Close);
    t.Check([](const AdScreen& s, engine::CheckReport& report) {
        if (!s.screen) report.Add("AdScreen.screen", "the ad's screen is not set");
        if (!s.closeButton) report.Add("AdScreen.closeButton", "the close button is not set");
    });
}

void AdScreen::OnCreate() { Owner().GetWorld().KeepAcrossLoads(Owner()); }

engine::HouseAdPanel* AdScreen::ShownAd() const {
    for (engine::HouseAdPanel* panel : Owner().GetWorld().FindAll<engine::HouseAdPanel>())
        if (panel->IsShowing()) return panel;
    return nullptr;
}

void AdScreen::OnFrame() {
    const engine::HouseAdPanel* ad = ShownAd();
    // Calls SetActive only when the state has to change.
    if (screen && screen->ActiveSelf() != (ad != nullptr)) screen->SetActive(ad != nullptr);
    if (!ad) return;
    // Rounds up, so 2.1 seconds left read as 3 and the text doesn't reach 0 while time remains.
    // Once the ad can be closed the text is empty.
    if (countdown)
        countdown->SetText(
            ad->CanClose() ? std::string()
                           : "Close in " + std::to_string(static_cast<int>(std::ceil(ad->SecondsLeft()))));
    if (closeButton) closeButton->Owner().SetActive(ad->CanClose());
}

void AdScreen::GUI_Close() {
    if (engine::HouseAdPanel* ad = ShownAd()) ad->Close();
}

}  // namespace game
