// libFuzzer target: any text as the stored save record. Reading gives a record or a reason;
// a record that was read writes back to text that reads to the same record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Reflection.h"
#include "platform/json/Json.h"

namespace {

// The shape of the game's saved record (the engine layer cannot see the game's own type).
struct FuzzSaveData {
    ENGINE_RECORD(FuzzSaveData)
public:
    int gamesPlayed = 0;
    int lastUnlockedLevel = 0;
    bool musicOn = true;
    bool soundOn = true;
    static void Describe(engine::TypeBuilder<FuzzSaveData>& t) {
        t.Field("gamesPlayed", &FuzzSaveData::gamesPlayed)
            .Field("lastUnlockedLevel", &FuzzSaveData::lastUnlockedLevel)
            .Field("musicOn", &FuzzSaveData::musicOn)
            .Field("soundOn", &FuzzSaveData::soundOn);
    }
};
ENGINE_DEFINE_TYPE(FuzzSaveData)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::JsonResult<FuzzSaveData> r = engine::FromJson<FuzzSaveData>(text);
    if (!r) return 0;
    engine::JsonResult<FuzzSaveData> again = engine::FromJson<FuzzSaveData>(engine::ToJson(*r));
    if (!again || again->gamesPlayed != r->gamesPlayed || again->lastUnlockedLevel != r->lastUnlockedLevel ||
        again->musicOn != r->musicOn || again->soundOn != r->soundOn)
        __builtin_trap();
    return 0;
}
