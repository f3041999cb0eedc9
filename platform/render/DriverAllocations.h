#pragma once
// Mesa's GL drivers keep a few blocks (shader variants compiled at the first draws, context
// state) until the process ends, and are unloaded before the leak check runs, so their
// allocations cannot be suppressed by library name. Code that calls into the driver opens this
// scope: what is allocated inside it is not reported as a leak. Nothing in sanitizer-free builds.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define ENGINE_DRIVER_ALLOCATIONS __lsan::ScopedDisabler driverAllocations_
#else
#define ENGINE_DRIVER_ALLOCATIONS static_cast<void>(0)
#endif
