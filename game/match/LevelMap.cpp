/*
 * Registers and checks a map's spawn points and camera bounds, and turns those bounds into
 * world-space corners.
 */
#include "game/match/LevelMap.h"

#include <string>

namespace game {

ENGINE_DEFINE_TYPE(LevelMap)

void LevelMap::Describe(engine::TypeBuilder<LevelMap>& t) {
    t.Field("spawnPoints", &LevelMap::spawnPoints)
        .Field("boundsCenter", &LevelMap::boundsCenter)
        .Field("boundsSize", &LevelMap::boundsSize);
    t.Check([](const LevelMap& map, engine::CheckReport& report) {
        // An empty list passes, because the spawner then keeps its own points.
        for (std::size_t i = 0; i < map.spawnPoints.size(); ++i)
            if (!map.spawnPoints[i])
                report.Add("LevelMap.spawnPoints[" + std::to_string(i) + "]",
                           "empty reference; name an object of the map");
        const engine::Vec3 s = map.boundsSize;
        // Negating the whole test also catches NaN, for which the comparisons are false. A height
        // of 0 is a flat box and passes.
        if (!(s.x > 0 && s.y >= 0 && s.z > 0))
            report.Add("LevelMap.boundsSize",
                       "the bounds need a positive width (x) and depth (z) and a height (y) of 0 or more");
    });
}

std::vector<engine::Vec3> LevelMap::WorldBoundsCorners() const {
    const engine::Transform& t = GetTransform();
    const engine::Vec3 half = boundsSize * 0.5f;
    std::vector<engine::Vec3> corners;
    corners.reserve(8);
    // The bits of i pick the side on x, y and z. With size 20, 2, 12 centred on the origin, i = 5
    // (binary 101) gives the local corner 10, -1, 6.
    for (int i = 0; i < 8; ++i) {
        const engine::Vec3 local{boundsCenter.x + ((i & 1) ? half.x : -half.x),
                                 boundsCenter.y + ((i & 2) ? half.y : -half.y),
                                 boundsCenter.z + ((i & 4) ? half.z : -half.z)};
        corners.push_back(t.Position() + t.Rotation() * local);
    }
    return corners;
}

}  // namespace game
