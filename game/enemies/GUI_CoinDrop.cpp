/*
 * Animates the coin pop-up that EnemyStats::Die clones. Die fills in the target and the coin
 * value, the start hook turns them into a starting point and a label, and the frame hook moves the
 * object towards a fixed end, fades image and text and destroys it on arrival. The target is a
 * plain position, so the pop-up doesn't depend on the enemy still being there.
 */
#include "game/enemies/GUI_CoinDrop.h"

#include <cmath>

#include "game/enemies/GUI_EnemyHealth.h"

namespace game {
using namespace engine;

ENGINE_DEFINE_TYPE(GUI_CoinDrop)

void GUI_CoinDrop::Describe(TypeBuilder<GUI_CoinDrop>& t) {
    t.Field("verticalOffset", &GUI_CoinDrop::verticalOffset)
        .Field("target", &GUI_CoinDrop::target)
        .Field("coinValue", &GUI_CoinDrop::coinValue)
        .Field("lookAtCamera", &GUI_CoinDrop::lookAtCamera)
        .Field("speedModifier", &GUI_CoinDrop::speedModifier)
        .Field("verticalAnimationDistance", &GUI_CoinDrop::verticalAnimationDistance)
        .Field("valueText", &GUI_CoinDrop::valueText);
}

void GUI_CoinDrop::OnStart() {
    m_CoinImage = GetComponent<UiImage>();
    Transform& transform = GetTransform();
    if (lookAtCamera) FaceAwayFromCamera(transform);
    m_InitialPosition = target + Vec3::Up() * verticalOffset;
    transform.SetPosition(m_InitialPosition);
    if (UiText* text = valueText.Get()) {
        std::string label = "+";  // built in two steps: GCC 12 warns falsely on "+" + to_string
        label += std::to_string(coinValue);
        text->SetText(std::move(label));
    }
}

void GUI_CoinDrop::OnFrame() {
    Transform& transform = GetTransform();
    // Measured from the fixed starting point; taken from the current position, the end would move
    // along with the pop-up and never be reached.
    const Vec3 end = m_InitialPosition + Vec3::Up() * verticalAnimationDistance;
    const Vec3 position = transform.Position();
    const float remaining = Vec3::Distance(position, end);
    if (remaining <= kArrivalDistance) Engine::Get().GetWorld().Destroy(Owner());

    // Interpolates from the current position, so the steps shrink as the end comes nearer. A
    // speedModifier of 2 and a frame of 0.02 s give a factor of 0.04.
    transform.SetPosition(Vec3::Slerp(position, end, speedModifier * Engine::Get().GetTime().Delta()));

    // Opacity follows the share of the rise still ahead, measured before the move. A rise of
    // zero length has nothing ahead (and would divide by zero).
    const float rise = std::fabs(verticalAnimationDistance);
    // A rise of 2 units with 0.5 left gives an alpha of 0.25.
    const float alpha = rise > 0 ? math::Clamp01(remaining / rise) : 0.0f;
    if (UiImage* image = m_CoinImage.Get()) {
        Color c = image->color;
        c.a = alpha;
        image->SetColor(c);
    }
    if (UiText* text = valueText.Get()) {
        Color c = text->color;
        c.a = alpha;
        text->SetColor(c);
    }
}

}  // namespace game
