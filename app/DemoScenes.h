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
/// Registers the demo scenes ("DemoField", "DemoEnd") and the build list.
void RegisterDemoScenes(engine::Engine& engine);

}  // namespace demo
