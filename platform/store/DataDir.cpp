/*
 * Picks the player's data folder from the environment, falling back step by step to the home
 * folder, and creates it. Nothing is cached.
 */
#include "platform/store/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/Identity.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    // Unset and empty variables look the same to callers, so both fall through to the next choice.
    return v ? std::string(v) : std::string();
}

std::filesystem::path HomeDir() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // No HOME (a service or a stripped environment): ask the password database.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry still yields 0, with `found` left null. pw_dir points into `buffer`,
    // so it is copied into the returned path before the buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] != '\0')
        return found->pw_dir;
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path(".") : cwd;
}

std::filesystem::path SelectDataDir() {
    const ProductIdentity identity = ProductIdentity::Current();
    std::string own = Env(identity.Env("DATA_DIR").c_str());
    if (!own.empty()) return own;
    // The base-directory convention says relative values are invalid and must be ignored.
    std::filesystem::path xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.is_absolute()) return xdg / identity.dataFolder;
    return HomeDir() / ".local" / "share" / identity.dataFolder;
}

}  // namespace

std::filesystem::path UserDataDir() {
    std::filesystem::path dir = SelectDataDir();
    std::error_code ec;
    // An existing folder is not an error, and the error_code form reports failures without
    // throwing.
    std::filesystem::create_directories(dir, ec);
    if (ec)
        log::Warning("UserDataDir: cannot create the data folder \"" + dir.string() + "\": " + ec.message());
    return dir;
}

}  // namespace engine
