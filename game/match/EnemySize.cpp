/*
 * Pairs the size classes' names and numbers in one static table, built on first use, and answers
 * name lookups from it.
 */
#include "game/match/EnemySize.h"

namespace game {

const engine::EnumInfo& DescribeEnum(EnemySize) {
    static const engine::EnumInfo info{"EnemySize",
                                       {{"Small", 0}, {"Medium", 1}, {"Big", 2}, {"Universal", 3}}};
    return info;
}

std::string_view ToString(EnemySize size) {
    const std::string* name = DescribeEnum(size).NameOf(static_cast<int>(size));
    return name ? std::string_view(*name) : std::string_view();
}

}  // namespace game
