#pragma once
// The picture of the built-in stand-in ad network's full-screen ad: while a house ad is shown,
// `screen` covers the game with its countdown ("Close in N") and then a close button that ends
// the ad, as a network's own ad screen would. Without it a shown house ad had nothing on screen
// and nothing to close it with, so a player in a window waited for ever on a result panel whose
// buttons stay unusable until the ad ends. Sits in the start-up scene and is kept across scene
// loads, since an ad outlives the scene it was asked for in.
#include "platform/core/Core.h"

namespace engine {
class HouseAdPanel;
class UiButton;
class UiText;
}  // namespace engine

namespace game {

class AdScreen : public engine::Component {
    ENGINE_COMPONENT(AdScreen, engine::Component)
public:
    engine::Ref<engine::SceneObject> screen;    // shown while an ad is; hidden otherwise
    engine::Ref<engine::UiText> countdown;      // "Close in N" until the ad can be closed
    engine::Ref<engine::UiButton> closeButton;  // usable once the ad can be closed

    /// The close button: ends the shown ad once its countdown is over.
    void GUI_Close();

    void OnCreate() override;
    void OnFrame() override;

    static void Describe(engine::TypeBuilder<AdScreen>& t);

private:
    engine::HouseAdPanel* ShownAd() const;
};

}  // namespace game
