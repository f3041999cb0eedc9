#pragma once
// The build order the scripted player follows on the shipped first level: the three kinds on
// the slots that cover the fork, the gate and the keep, then upgrades and a fourth tower as the
// rewards come in. Used by the shipped-match test and the offscreen and headless runs.
#include "game/autoplay/ScriptedPlayer.h"

namespace game {

inline void PlanFirstLevel(ScriptedPlayer& player) {
    player.Build("Slot Island", "Twin Gun")
        .Build("Slot Gate", "Bolt Thrower")
        .Build("Slot Keep", "Mortar")
        .Upgrade("Slot Island")
        .Upgrade("Slot Gate")
        .Build("Slot Join", "Twin Gun")
        .Upgrade("Slot Keep")
        .Upgrade("Slot Island")
        .Upgrade("Slot Join")
        .Upgrade("Slot Gate");
}

}  // namespace game
