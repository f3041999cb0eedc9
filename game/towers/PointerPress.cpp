/*
 * Filters pointer input so that a press on an interface element is not also taken as a press on
 * the scene behind it.
 */
#include "game/towers/PointerPress.h"

#include "platform/input/Input.h"
#include "platform/ui/Ui.h"

namespace game {

bool PointerOverInterface(engine::Engine& engine) {
    engine::UiSystem& ui = engine::UiSystem::Of(engine);
    const engine::Input& input = engine::Input::Of(engine);
    if (ui.IsPointerOverUi()) return true;
    return input.TouchCount() > 0 && ui.IsPointerOverUi(input.Touches().front().fingerId);
}

std::optional<engine::Vec2> PressOutsideInterface(engine::Engine& engine) {
    const engine::InputPointer pointer = engine::Input::Of(engine).PrimaryPointer();
    // The press is tested first, so the interface is only queried in frames where one began.
    if (!pointer.pressed || PointerOverInterface(engine)) return std::nullopt;
    return pointer.position;
}

}  // namespace game
