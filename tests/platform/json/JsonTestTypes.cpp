/*
 * Registers the records, assets and enum of the serializer tests with the engine's reflection,
 * which the JSON code uses to read and write them. Each Describe gives the builder pairs of a name
 * and a member pointer; the name serves as the JSON key, and the order of the calls is the order
 * of writing. Enums take another path, an overload of DescribeEnum chosen by the type of its
 * unnamed argument.
 */
#include "JsonTestTypes.h"

namespace json_test {

ENGINE_DEFINE_TYPE(ProgressRecord)
void ProgressRecord::Describe(engine::TypeBuilder<ProgressRecord>& t) {
    // The progress record tests pin these names and their order. A renamed key would make text
    // stored earlier look like an unknown member, and the field would keep its default.
    t.Field("gamesPlayed", &ProgressRecord::gamesPlayed)
        .Field("lastUnlockedLevel", &ProgressRecord::lastUnlockedLevel)
        .Field("musicOn", &ProgressRecord::musicOn)
        .Field("soundOn", &ProgressRecord::soundOn);
}

ENGINE_DEFINE_TYPE(ServerTime)
void ServerTime::Describe(engine::TypeBuilder<ServerTime>& t) {
    t.Field("currentFileTime", &ServerTime::currentFileTime);
}

const engine::EnumInfo& DescribeEnum(UnitSize) {
    // The static is built once, on the first call, so the returned reference stays valid for later
    // callers. The numbers must match the enumerators, for example Big and 2.
    static const engine::EnumInfo info{"UnitSize",
                                       {{"Small", 0}, {"Medium", 1}, {"Big", 2}, {"Universal", 3}}};
    return info;
}

ENGINE_DEFINE_TYPE(Group)
void Group::Describe(engine::TypeBuilder<Group>& t) {
    t.Field("enemy", &Group::enemy)
        .Field("count", &Group::count)
        .Field("delay", &Group::delay)
        .Field("size", &Group::size);
}

ENGINE_DEFINE_TYPE(Everything)
void Everything::Describe(engine::TypeBuilder<Everything>& t) {
    t.Field("level", &Everything::level)
        .Field("lives", &Everything::lives)
        .Field("speed", &Everything::speed)
        .Field("ratio", &Everything::ratio)
        .Field("title", &Everything::title)
        .Field("size", &Everything::size)
        .Field("spawn", &Everything::spawn)
        .Field("facing", &Everything::facing)
        .Field("tint", &Everything::tint)
        .Field("boss", &Everything::boss)
        .Field("groups", &Everything::groups)
        .Field("bonuses", &Everything::bonuses)
        .Field("grid", &Everything::grid)
        .Field("icon", &Everything::icon)
        .Field("icons", &Everything::icons);
}

ENGINE_DEFINE_TYPE(PriceAsset)
void PriceAsset::Describe(engine::TypeBuilder<PriceAsset>& t) {
    t.Field("price", &PriceAsset::price).Field("upgrade", &PriceAsset::upgrade);
}

ENGINE_DEFINE_TYPE(TowerAsset)
void TowerAsset::Describe(engine::TypeBuilder<TowerAsset>& t) {
    // Lists just the two fields this class adds; price and upgrade come from the base asset's own
    // Describe.
    t.Field("label", &TowerAsset::label).Field("range", &TowerAsset::range);
}

}  // namespace json_test
