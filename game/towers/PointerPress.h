#pragma once
// The pointer as the tower selection and the HUD read it: the mouse and the first touch.
#include <optional>

#include "platform/core/Core.h"
#include "platform/math/Math.h"

namespace game {

/// Whether the mouse pointer or the first touch is over an interface element.
bool PointerOverInterface(engine::Engine& engine);
/// Where the primary pointer (mouse button or first touch) went down this frame, when it did and
/// was not over the interface.
std::optional<engine::Vec2> PressOutsideInterface(engine::Engine& engine);

}  // namespace game
