#pragma once
// Mesa's GL drivers keep a few blocks (shader variants compiled at the first draws, context
// state) until the process ends, and are unloaded before the leak check runs, so their
// allocations cannot be suppressed by library name. Code that calls into the driver opens this
// scope: what is allocated inside it is not reported as a leak. Nothing in sanitizer-free builds.
//
// KeepDriverLoaded() marks every library loaded so far as never to be unloaded. Called once a
// GL context exists, it keeps the driver mapped until the process ends: the leak check then
// scans the driver's thread-local blocks where they still are, instead of a thread's stale
// record of blocks that went with the unloaded library (which crashed the check).
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>

#include <string>
#include <vector>
#define ENGINE_DRIVER_ALLOCATIONS __lsan::ScopedDisabler driverAllocations_
namespace engine {
inline void KeepDriverLoaded() {
    std::vector<std::string> names;  // taken first: the loader is locked while it lists them
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
}  // namespace engine
#else
#define ENGINE_DRIVER_ALLOCATIONS static_cast<void>(0)
namespace engine {
inline void KeepDriverLoaded() {}
}  // namespace engine
#endif
