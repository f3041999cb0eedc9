/*
 * Picks the default store's backing and flushes it at quit.
 */
#include "app/DataStore.h"

#include <cstdlib>

#include "platform/store/Store.h"

namespace app {

void ChooseStore(bool playersGame) {
    const char* named = std::getenv("TOLLKEEP_DATA_DIR");
    // A variable set to an empty string counts as unset.
    if (!playersGame && !(named && *named)) engine::Store::UseInMemoryDefault();
}

void FlushStoreOnQuit() { engine::Store::Default().Flush(); }

}  // namespace app
