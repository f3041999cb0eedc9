#pragma once
// Size class shared by enemies, turrets and projectiles. Turrets compare classes by the values'
// names, so both the names and the numbers are part of the data format.
#include <cstdint>
#include <string_view>

#include "platform/core/Core.h"

namespace game {

enum class EnemySize : std::int32_t {
    Small = 0,
    Medium = 1,
    Big = 2,
    Universal = 3,
};

const engine::EnumInfo& DescribeEnum(EnemySize);
/// "Small", "Medium", "Big" or "Universal"; empty for a value without a name.
std::string_view ToString(EnemySize size);

}  // namespace game
