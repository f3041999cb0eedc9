#pragma once
// The product the engine runs, in the few places where the engine writes a name that a player,
// an operator or a server sees. The application passes its record at engine creation
// (EngineConfig::identity); the engine and the toolkit name no product of their own.
#include <string>
#include <string_view>

namespace engine {

struct ProductIdentity {
    std::string windowTitle = "Engine";  // the window's title bar
    std::string dataFolder = "engine";   // the player's data folder under $XDG_DATA_HOME or ~/.local/share
    std::string envPrefix = "ENGINE_";   // prefix of every environment variable read (<prefix>DATA_DIR, ...)
    std::string userAgent = "engine/1";  // HTTP User-Agent of every request
    std::string pingPayload = "engine ping";  // ICMP echo payload; cut or padded with spaces to 16 bytes

    /// The environment variable `<prefix><suffix>`, e.g. Env("DATA_DIR").
    std::string Env(std::string_view suffix) const { return envPrefix + std::string(suffix); }

    /// The process's identity: the last one installed, else the defaults above. Any thread.
    static ProductIdentity Current();
    /// Makes `identity` the process's identity (Engine's constructor does when its config carries
    /// one; the application may do so earlier, before it creates an engine). Any thread.
    static void Install(ProductIdentity identity);
};

}  // namespace engine
