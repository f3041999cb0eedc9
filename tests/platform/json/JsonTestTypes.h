#pragma once
// Registered types that the serializer tests read and write.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/DataAsset.h"
#include "platform/core/Reflection.h"

namespace json_test {

/// The game's progress record, field for field.
struct ProgressRecord {
    ENGINE_RECORD(ProgressRecord)
public:
    int gamesPlayed = 0;
    int lastUnlockedLevel = 0;
    bool musicOn = true;
    bool soundOn = true;
    static void Describe(engine::TypeBuilder<ProgressRecord>& t);
};

/// Answer of a time service: one 64-bit member, far beyond what a double holds exactly.
struct ServerTime {
    ENGINE_RECORD(ServerTime)
public:
    std::int64_t currentFileTime = 0;
    static void Describe(engine::TypeBuilder<ServerTime>& t);
};

enum class UnitSize { Small = 0, Medium = 1, Big = 2, Universal = 3 };
const engine::EnumInfo& DescribeEnum(UnitSize);

struct Group {
    ENGINE_RECORD(Group)
public:
    std::string enemy = "walker";
    int count = 1;
    float delay = 0.5f;
    UnitSize size = UnitSize::Medium;
    static void Describe(engine::TypeBuilder<Group>& t);
};

/// One of every kind of field.
struct Everything {
    ENGINE_RECORD(Everything)
public:
    int level = 1;
    std::uint8_t lives = 3;
    float speed = 1.5f;
    double ratio = 0.25;
    std::string title = "untitled";
    UnitSize size = UnitSize::Small;
    engine::Vec3 spawn{1, 2, 3};
    engine::Quat facing;
    engine::Color tint{1, 1, 1, 1};
    Group boss;
    std::vector<Group> groups;
    std::vector<int> bonuses;
    std::vector<std::vector<int>> grid;
    engine::Ref<engine::DataAsset> icon;
    std::vector<engine::Ref<engine::DataAsset>> icons;
    static void Describe(engine::TypeBuilder<Everything>& t);
};

/// A data asset with a base asset type: the base's fields come first.
class PriceAsset : public engine::DataAsset {
    ENGINE_ASSET(PriceAsset, engine::DataAsset)
public:
    int price = 10;
    engine::Ref<engine::DataAsset> upgrade;
    static void Describe(engine::TypeBuilder<PriceAsset>& t);
};

class TowerAsset : public PriceAsset {
    ENGINE_ASSET(TowerAsset, PriceAsset)
public:
    std::string label = "tower";
    float range = 4;
    static void Describe(engine::TypeBuilder<TowerAsset>& t);
};

}  // namespace json_test
