#pragma once
// The coin pop-up of a killed enemy: shows "+N", rises by `verticalAnimationDistance` while
// slowing down, fades from opaque to transparent over the rise and removes itself at the end.
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace game {

class GUI_CoinDrop : public engine::Component {
    ENGINE_COMPONENT(GUI_CoinDrop, engine::Component)
public:
    float verticalOffset = 0;                  // height of the starting point above `target`
    engine::Vec3 target;                       // world position of the killed enemy
    int coinValue = 0;                         // coins shown
    bool lookAtCamera = true;                  // face the camera once, at start
    float speedModifier = 1;                   // interpolation speed of the rise, per second
    float verticalAnimationDistance = 1;       // how far it rises, world units
    engine::Ref<engine::UiText> valueText;     // shows the value
    engine::Vec3 m_InitialPosition;            // starting point
    engine::Ref<engine::UiImage> m_CoinImage;  // faded with the text

    void OnStart() override;
    void OnFrame() override;

    static void Describe(engine::TypeBuilder<GUI_CoinDrop>& t);

    /// Distance to the end of the rise below which the pop-up removes itself.
    static constexpr float kArrivalDistance = 0.01f;
};

}  // namespace game
