#pragma once
// A small built-in demo: walkers spawned by a routine move and expire, then the scene changes.
// It exercises the frame loop, routines, cloning, destruction and scene loading headless.
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace demo {

/// What happened, in order, for the headless summary (no times or addresses that vary by run).
std::vector<std::string>& Journal();
/// Reads the build list and scene files (assets/scenes/DemoField.json, DemoEnd.json); false when
/// they cannot be read (logged).
bool RegisterDemoScenes(engine::Engine& engine);

}  // namespace demo
