#include "app/DemoScenes.h"

#include <cmath>
#include <cstdio>

#include "platform/assets/Assets.h"
#include "platform/core/Core.h"

namespace demo {
using namespace engine;

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

namespace {

std::string Fixed(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

void Note(const std::string& line) {
    Journal().push_back("frame " + std::to_string(Engine::Get().GetTime().FrameCount()) + ": " + line);
}

/// Walks along +x in physics steps and leaves after its lifetime.
class DemoWalker : public Component {
    ENGINE_COMPONENT(DemoWalker, Component)
public:
    float speed = 1.0f;
    float lifetime = 2.0f;

    void OnStart() override {
        m_speed = Engine::Get().GetRandom().Range(speed * 0.5f, speed * 1.5f);
        StartRoutine(Expire());
    }
    void OnPhysics() override {
        GetTransform().Translate(Vec3{m_speed * Engine::Get().GetTime().Delta(), 0, 0});
    }
    void OnDestroy() override { Note(Owner().GetName() + " left at x=" + Fixed(GetTransform().Position().x)); }

    static void Describe(TypeBuilder<DemoWalker>& t) {
        t.Field("speed", &DemoWalker::speed).Field("lifetime", &DemoWalker::lifetime);
    }

private:
    Routine Expire() {
        co_await WaitSeconds{lifetime};
        Engine::Get().GetWorld().Destroy(Owner());
    }
    float m_speed = 0;
};
ENGINE_DEFINE_TYPE(DemoWalker)

/// Clones walkers from a template at intervals, then changes the scene once all are gone.
class DemoSpawner : public Component {
    ENGINE_COMPONENT(DemoSpawner, Component)
public:
    Ref<SceneObject> walkerTemplate;
    int count = 4;
    float interval = 0.5f;

    void OnStart() override { StartRoutine(Spawn()); }
    static void Describe(TypeBuilder<DemoSpawner>& t) {
        t.Field("walkerTemplate", &DemoSpawner::walkerTemplate)
            .Field("count", &DemoSpawner::count)
            .Field("interval", &DemoSpawner::interval);
    }

private:
    Routine Spawn() {
        World& world = Engine::Get().GetWorld();
        m_spawned.clear();
        for (int i = 0; i < count; ++i) {
            SceneObject& w = world.Clone(*walkerTemplate, Vec3{0, 0, static_cast<float>(i)}, Quat::Identity());
            w.SetName("walker-" + std::to_string(i + 1));
            m_spawned.emplace_back(w);
            Note("spawned " + w.GetName());
            co_await WaitSeconds{interval};
        }
        co_await WaitUntil([this] {
            for (const auto& s : m_spawned)
                if (s) return false;
            return true;
        });
        Note("all walkers gone; loading DemoEnd");
        Engine::Get().GetScenes().Load("DemoEnd");
    }
    std::vector<Ref<SceneObject>> m_spawned;
};
ENGINE_DEFINE_TYPE(DemoSpawner)

/// Counts the frames of the last scene.
class DemoCounter : public Component {
    ENGINE_COMPONENT(DemoCounter, Component)
public:
    void OnStart() override { Note("DemoEnd started"); }
    void OnFrame() override { ++m_frames; }
    void OnDestroy() override { Note("DemoEnd ran " + std::to_string(m_frames) + " frames"); }

private:
    int m_frames = 0;
};
ENGINE_DEFINE_TYPE(DemoCounter)

}  // namespace

bool RegisterDemoScenes(Engine& engine) { return engine.Module<AssetStore>().InstallScenes(); }

}  // namespace demo
