// Checker rule across the towers and the slots they are built on: a sold tower is removed after
// its destroyDelay, and the routine that closes its crate runs on the tower, so a destroyDelay
// shorter than the slot's crateCloseAnimationDelay leaves the crate on the slot for good.
//
// The towers are those that the scene's build panel offers and their upgrade chains; the slots
// are those of the scene and of the map of every level (every level is played in the one match
// scene).
#include <set>
#include <string>
#include <vector>

#include "game/match/Level.h"
#include "game/towers/GUI_Turret.h"
#include "game/towers/SelectableTower.h"
#include "game/towers/TowerSelectionOptions.h"
#include "game/towers/TurretSlot.h"
#include "platform/assets/Assets.h"

namespace game {
namespace {

struct PlacedSlot {
    const TurretSlot* slot;
    std::string where;
};

void AddSlots(const engine::SceneObject& root, const std::string& where, std::vector<PlacedSlot>& out) {
    for (const TurretSlot* s : root.GetComponentsInChildren<TurretSlot>(true)) out.push_back({s, where});
}

void CheckDestroyDelays(const std::string& scene, const std::vector<engine::SceneObject*>& roots,
                        engine::CheckReport& report) {
    std::vector<const SelectableTower*> towers;
    std::set<const SelectableTower*> seen;
    for (const engine::SceneObject* root : roots)
        for (const GUI_Turret* entry : root->GetComponentsInChildren<GUI_Turret>(true)) {
            const engine::SceneObject* t = entry->turretPrefab.Get();
            // Follow the chain; the tower rule reports cycles, here they only end the walk.
            for (int guard = 0; t && guard < 64; ++guard) {
                const auto* tower = t->GetComponent<SelectableTower>();
                if (!tower || !seen.insert(tower).second) break;
                towers.push_back(tower);
                t = tower->nextUpgadePrefab.Get();
            }
        }
    if (towers.empty()) return;

    std::vector<PlacedSlot> slots;
    for (const engine::SceneObject* root : roots) AddSlots(*root, "scene " + scene, slots);
    engine::AssetStore& store = engine::AssetStore::Get();
    for (const std::string& file : LevelDataFiles(store.Root())) {
        const Level* level = store.Load<Level>(file);
        if (level && level->map) AddSlots(*level->map, file, slots);
    }
    for (const PlacedSlot& placed : slots)
        for (const SelectableTower* tower : towers)
            if (tower->destroyDelay < placed.slot->crateCloseAnimationDelay)
                report.Add("SelectableTower.destroyDelay",
                           "'" + tower->Owner().GetName() + "' (offered in scene " + scene + ") is removed " +
                               TowerSelectionOptions::General(tower->destroyDelay) +
                               " s after a sale, before slot '" + placed.slot->GetName() + "' of " +
                               placed.where + " closes its crate at " +
                               TowerSelectionOptions::General(placed.slot->crateCloseAnimationDelay) +
                               " s: the crate would never close");
}

const bool s_towerRulesRegistered = [] {
    engine::AssetStore::RegisterSceneRule(CheckDestroyDelays);
    return true;
}();

}  // namespace
}  // namespace game
