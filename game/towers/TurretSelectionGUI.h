#pragma once
// The build panel: remembers the slot it was opened for and buys towers for it.
#include "game/towers/TurretSlot.h"
#include "platform/core/Core.h"

namespace game {

class TurretSelectionGUI : public engine::Component {
    ENGINE_COMPONENT(TurretSelectionGUI, engine::Component)
public:
    engine::Ref<TurretSlot> turretSlot;  // the slot the panel is open for; empty while closed

    static constexpr const char* kNotEnoughCoins = "Not enough energy";

    /// Buys a clone of `turretPrefab` (a tower template) for the panel's slot: places the crate,
    /// takes the price, closes the panel and reports "BuyTurret_<template name>". With too few
    /// coins it logs "Not enough energy" and the panel stays open. Acts only while the panel has
    /// a slot and that slot is empty, so a second press in one frame neither spends twice nor
    /// builds twice.
    void BuildTurret(engine::SceneObject* turretPrefab);

    static void Describe(engine::TypeBuilder<TurretSelectionGUI>& t);
};

}  // namespace game
