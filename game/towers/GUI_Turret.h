#pragma once
// One entry of the build panel: a tower template's name and price, greyed out by `overlay` while
// the balance is below the price. Follows every coin change.
#include <cstdint>

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace game {

class GUI_Turret : public engine::Component {
    ENGINE_COMPONENT(GUI_Turret, engine::Component)
public:
    engine::Ref<engine::SceneObject>
        turretPrefab;                          // the tower template offered (a SelectableTower on its root)
    engine::Ref<engine::SceneObject> overlay;  // shown while the tower is unaffordable
    engine::Ref<engine::UiText> priceText;
    engine::Ref<engine::UiText> turretName;

    void UpdateTowerPurchaseInfo();

    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<GUI_Turret>& t);

private:
    std::uint64_t m_coinsHandler = 0;
};

}  // namespace game
