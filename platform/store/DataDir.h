#pragma once
// Where the player's data lives on this machine (the store's database, the analytics log).
#include <filesystem>

namespace engine {

/// The folder for the player's data, created if it is missing:
///   1. `$<prefix>DATA_DIR`, used as given, when set and not empty;
///   2. else `$XDG_DATA_HOME/<data folder>`, when that variable holds an absolute path;
///   3. else `$HOME/.local/share/<data folder>` (the home folder from the password database when
///      `HOME` is unset).
/// The prefix and the data folder are the product identity's (ProductIdentity::Current()).
/// Reads the environment on every call. When the folder cannot be created a warning is logged
/// and the path is returned anyway (whoever writes there then fails and reports it).
std::filesystem::path UserDataDir();

}  // namespace engine
