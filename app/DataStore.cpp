#include "app/DataStore.h"

#include <cstdlib>

#include "app/Identity.h"
#include "platform/store/Store.h"

namespace app {

void ChooseStore(bool playersGame) {
    const char* named = std::getenv(Identity().Env("DATA_DIR").c_str());
    if (!playersGame && !(named && *named)) engine::Store::UseInMemoryDefault();
}

void FlushStoreOnQuit() { engine::Store::Default().Flush(); }

}  // namespace app
