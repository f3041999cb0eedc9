#pragma once
// Small scenes for the tower tests: enemies as the turret and the projectiles see them (a
// kinematic body, a capsule and EnemyStats on the root), turrets with joints and barrels,
// projectile and effect templates, path tiles. A frame is one physics step (0.02 s) unless a
// test asks for another frame time.
#include <memory>
#include <string>
#include <vector>

#include "game/enemies/EnemyStats.h"
#include "game/enemies/PathTile.h"
#include "game/towers/AreaEffectProjectile.h"
#include "game/towers/AttackTurret.h"
#include "game/towers/BallisticProjectile.h"
#include "game/towers/MuzzleLooper.h"
#include "game/towers/Projectile.h"
#include "game/towers/ShootSound.h"
#include "platform/physics/Physics.h"
#include "support/TestWorld.h"

namespace towers_test {

inline constexpr float kStep = 0.02f;

class TowerWorld {
public:
    explicit TowerWorld(float frameTime = kStep, std::uint64_t seed = 12345) : world(frameTime, seed) {
        World().CreateObject(game::EnemyStats::kHealthCanvasName);
        healthBar = &World().CreateTemplate("HealthBar");
        healthBar->AddComponent<game::GUI_EnemyHealth>();
    }

    engine::Engine& GetEngine() { return world.engine; }
    engine::World& World() { return world.World(); }
    engine::Time& Time() { return world.Time(); }
    engine::Physics& GetPhysics() { return GetEngine().Module<engine::Physics>(); }
    void Step(int frames = 1) { world.Step(frames); }
    /// Runs frames until `steps` more physics steps have run.
    void StepPhysics(int steps) {
        const std::uint64_t until = Time().PhysicsStepCount() + static_cast<std::uint64_t>(steps);
        for (int guard = 0; Time().PhysicsStepCount() < until && guard < steps * 10 + 10; ++guard) Step();
    }

    /// An enemy standing at `position`: root with a kinematic body, a capsule and EnemyStats.
    game::EnemyStats& Enemy(const std::string& name, engine::Vec3 position,
                            game::EnemySize size = game::EnemySize::Small, std::int32_t health = 100) {
        engine::SceneObject& root = World().CreateObject(name);
        root.SetTag("Enemy");
        root.SetLayer(game::EnemyStats::kEnemyLayer);
        root.GetTransform().SetPosition(position);
        root.AddComponent<engine::KinematicBody>();
        auto& capsule = root.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.3f);
        capsule.SetHeight(1.0f);
        auto& stats = root.AddComponent<game::EnemyStats>();
        stats.enemyType = size;
        stats.health = health;
        stats.healthGuiPrefab = healthBar;
        return stats;
    }
    static float HealthOf(const game::EnemyStats& e) { return e.m_Health; }

    /// A ground tile: a trigger box with a PathTile.
    game::PathTile& Tile(const std::string& name, engine::Vec3 position, engine::Vec3 size = {2, 0.2f, 2}) {
        engine::SceneObject& o = World().CreateObject(name);
        o.GetTransform().SetPosition(position);
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(true);
        return o.AddComponent<game::PathTile>();
    }

    /// An empty effect template: its clones are named `name + "-clone"`.
    engine::SceneObject& Effect(const std::string& name) { return World().CreateTemplate(name); }

    /// A projectile template: kinematic body and trigger sphere on the root, then the kind.
    template <class Kind>
    Kind& ProjectileTemplate(const std::string& name, float speed, engine::SceneObject* hitEffect = nullptr) {
        engine::SceneObject& t = World().CreateTemplate(name);
        t.AddComponent<engine::KinematicBody>();
        auto& sphere = t.AddComponent<engine::SphereCollider>();
        sphere.SetRadius(0.1f);
        sphere.SetTrigger(true);
        auto& kind = t.AddComponent<Kind>();
        kind.speed = speed;
        kind.hitEffectPrefab = hitEffect;
        return kind;
    }

    /// A turret on a plain collider at `position` with `barrelCount` barrels under a head (the
    /// horizontal joint, set only when `withJoint`). Barrel i sits at local (i, 1, 0.5).
    game::AttackTurret& Turret(const std::string& name, engine::Vec3 position, engine::SceneObject* bullet,
                               int barrelCount = 1, bool withJoint = false) {
        engine::SceneObject& root = World().CreateObject(name);
        root.GetTransform().SetPosition(position);
        root.AddComponent<engine::BoxCollider>();
        engine::SceneObject& head = World().CreateObject("Head", &root.GetTransform());
        auto& turret = root.AddComponent<game::AttackTurret>();
        turret.range = 10;
        turret.damage = 10;
        turret.reloadTime = 1;
        turret.angleTolerance = 5;
        turret.rotationSpeed = 10;
        turret.bulletPrefab = bullet;
        if (withJoint) turret.rotatingJointHorizontal = &head;
        for (int i = 0; i < barrelCount; ++i) {
            engine::SceneObject& barrel =
                World().CreateObject("Barrel" + std::to_string(i), &head.GetTransform());
            barrel.GetTransform().SetLocalPosition({static_cast<float>(i), 1, 0.5f});
            turret.barrels.emplace_back(&barrel);
        }
        return turret;
    }

    /// Fires a projectile as a turret does: a clone of `projectile` under `barrel` with the
    /// template's local placement, handed its damage, target and the shot flag.
    game::BaseProjectile& Fire(const engine::SceneObject& projectile, engine::SceneObject& barrel,
                               engine::SceneObject* target, float damage = 10, bool shot = true) {
        engine::ClonePlacement under;
        under.parent = &barrel.GetTransform();
        auto& p = *World().Clone(projectile, under).GetComponent<game::BaseProjectile>();
        p.damage = damage;
        p.hasBeenShot = shot;
        p.target = target;
        return p;
    }
    /// A bare point to fire from.
    engine::SceneObject& Barrel(engine::Vec3 position) {
        engine::SceneObject& b = World().CreateObject("Barrel");
        b.GetTransform().SetPosition(position);
        return b;
    }

    /// Every scene object whose name is `name`, in scene order.
    std::vector<engine::SceneObject*> Named(const std::string& name) {
        std::vector<engine::SceneObject*> out;
        for (engine::SceneObject* root : World().Roots()) Collect(*root, name, out);
        return out;
    }
    int Count(const std::string& name) { return static_cast<int>(Named(name).size()); }

    /// Keeps assets made in code alive as long as the world.
    template <class T>
    T& Keep(std::unique_ptr<T> asset) {
        T& ref = *asset;
        assets.push_back(std::move(asset));
        return ref;
    }

    std::vector<std::unique_ptr<engine::DataAsset>> assets;  // outlive the world that uses them
    testing_support::TestWorld world;
    engine::SceneObject* healthBar = nullptr;  // the enemies' health-bar template

private:
    static void Collect(engine::SceneObject& o, const std::string& name,
                        std::vector<engine::SceneObject*>& out) {
        if (o.GetName() == name) out.push_back(&o);
        for (engine::Transform* c : o.GetTransform().Children()) Collect(c->Owner(), name, out);
    }
};

}  // namespace towers_test
