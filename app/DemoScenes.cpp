#include "app/DemoScenes.h"

#include <cmath>
#include <cstdio>

#include "platform/assets/Assets.h"
#include "platform/core/Core.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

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

/// Walks along +x in physics steps and leaves after its lifetime. Its bar (a filled image of a
/// world-space canvas) shows the life it has left and turns to the main camera.
class DemoWalker : public Component {
    ENGINE_COMPONENT(DemoWalker, Component)
public:
    float speed = 1.0f;
    float lifetime = 2.0f;
    Ref<UiImage> lifeBar;
    Ref<SceneObject> barCanvas;

    void OnStart() override {
        m_speed = Engine::Get().GetRandom().Range(speed * 0.5f, speed * 1.5f);
        m_born = Engine::Get().GetTime().SinceStart();
        StartRoutine(Expire());
    }
    void OnPhysics() override {
        GetTransform().Translate(Vec3{m_speed * Engine::Get().GetTime().Delta(), 0, 0});
    }
    void OnFrame() override {
        const float age = Engine::Get().GetTime().SinceStart() - m_born;
        if (UiImage* bar = lifeBar.Get()) bar->SetFillAmount(lifetime > 0 ? 1.0f - age / lifetime : 0.0f);
        if (SceneObject* canvas = barCanvas.Get())
            if (Camera* cam = Camera::Main()) canvas->GetTransform().SetRotation(cam->GetTransform().Rotation());
    }
    void OnDestroy() override { Note(Owner().GetName() + " left at x=" + Fixed(GetTransform().Position().x)); }

    static void Describe(TypeBuilder<DemoWalker>& t) {
        t.Field("speed", &DemoWalker::speed)
            .Field("lifetime", &DemoWalker::lifetime)
            .Field("lifeBar", &DemoWalker::lifeBar)
            .Field("barCanvas", &DemoWalker::barCanvas);
    }

private:
    Routine Expire() {
        co_await WaitSeconds{lifetime};
        Engine::Get().GetWorld().Destroy(Owner());
    }
    float m_speed = 0;
    float m_born = 0;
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
    /// Walkers spawned and not gone yet.
    int Alive() const {
        int n = 0;
        for (const auto& s : m_spawned) n += s ? 1 : 0;
        return n;
    }
    /// One more walker at once (the interface's button); it delays the change of scene.
    void SpawnOne() { SpawnAt(static_cast<int>(m_spawned.size())); }

    static void Describe(TypeBuilder<DemoSpawner>& t) {
        t.Field("walkerTemplate", &DemoSpawner::walkerTemplate)
            .Field("count", &DemoSpawner::count)
            .Field("interval", &DemoSpawner::interval)
            .Operation("SpawnOne", &DemoSpawner::SpawnOne);
    }

private:
    Routine Spawn() {
        m_spawned.clear();
        for (int i = 0; i < count; ++i) {
            SpawnAt(i);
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
    void SpawnAt(int i) {
        if (!walkerTemplate) return;
        World& world = Engine::Get().GetWorld();
        SceneObject& w = world.Clone(*walkerTemplate, Vec3{0, 0, static_cast<float>(i % 4)}, Quat::Identity());
        w.SetName("walker-" + std::to_string(i + 1));
        m_spawned.emplace_back(w);
        Note("spawned " + w.GetName());
    }
    std::vector<Ref<SceneObject>> m_spawned;
};
ENGINE_DEFINE_TYPE(DemoSpawner)

/// A soft-edged disc picture (white, for tinting), drawn here: the demo ships no image files.
std::unique_ptr<Texture> MakeDisc(int size) {
    auto t = std::make_unique<Texture>(size, size);
    const float half = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - half, y + 0.5f - half);
            const float a = math::Clamp01(half - d);  // one pixel of antialiasing at the rim
            t->SetPixel(x, y, {255, 255, 255, static_cast<std::uint8_t>(a * 255.0f + 0.5f)});
        }
    return t;
}

/// The demo's screen overlay: a label with the walkers on the field and a countdown ring.
class DemoHud : public Component {
    ENGINE_COMPONENT(DemoHud, Component)
public:
    Ref<UiText> label;
    Ref<UiImage> ring;
    Ref<DemoSpawner> spawner;
    float ringSeconds = 3;

    void OnCreate() override {
        if (UiImage* r = ring.Get()) {
            m_disc = MakeDisc(64);
            m_discSprite = Sprite::Create(*m_disc, {0, 0, 64, 64});
            r->SetSprite(m_discSprite.get());
        }
    }

    void OnFrame() override {
        const float t = Engine::Get().GetTime().SinceStart();
        if (UiText* l = label.Get()) {
            const int alive = spawner ? spawner->Alive() : 0;
            std::string text = "<b>Tollkeep</b> demo  <color=#FFD24A>" + std::to_string(alive) + "</color> walker";
            if (alive != 1) text += "s";
            if (text != l->GetText()) l->SetText(text);
        }
        if (UiImage* r = ring.Get()) r->SetFillAmount(math::Repeat(t, ringSeconds) / ringSeconds);
    }
    /// Loads the first scene again (the end screen's button).
    void Restart() { Engine::Get().GetScenes().Load("DemoField"); }

    static void Describe(TypeBuilder<DemoHud>& t) {
        t.Field("label", &DemoHud::label)
            .Field("ring", &DemoHud::ring)
            .Field("spawner", &DemoHud::spawner)
            .Field("ringSeconds", &DemoHud::ringSeconds)
            .Operation("Restart", &DemoHud::Restart);
    }

private:
    std::unique_ptr<Texture> m_disc;
    std::unique_ptr<Sprite> m_discSprite;
};
ENGINE_DEFINE_TYPE(DemoHud)

/// Gives a sprite renderer on the same object a picture drawn here: a pennant of two colours.
/// (The demo ships no image files; the match's sprites come from the asset folder.)
class DemoPennant : public Component {
    ENGINE_COMPONENT(DemoPennant, Component)
public:
    Color color = Color{0.9f, 0.2f, 0.25f, 1};
    Color stripe = Color::White();

    void OnCreate() override {
        constexpr int kSize = 64;
        m_texture = std::make_unique<Texture>(kSize, kSize);
        const Color32 c = Color32::FromColor(color), s = Color32::FromColor(stripe);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // A triangle pointing right, with a stripe through its middle; clear elsewhere.
                const float half = kSize * 0.5f, dy = std::fabs(y + 0.5f - half);
                const bool inside = dy < half * (1.0f - (x + 0.5f) / kSize);
                const bool inStripe = dy < 5;
                m_texture->SetPixel(x, y, inside ? (inStripe ? s : c) : Color32{0, 0, 0, 0});
            }
        m_sprite = Sprite::Create(*m_texture, {0, 0, kSize, kSize}, {0, 0.5f}, 64);
        if (auto* r = Owner().GetComponent<SpriteRenderer>()) r->sprite = m_sprite.get();
    }

    static void Describe(TypeBuilder<DemoPennant>& t) {
        t.Field("color", &DemoPennant::color).Field("stripe", &DemoPennant::stripe);
    }

private:
    std::unique_ptr<Texture> m_texture;
    std::unique_ptr<Sprite> m_sprite;
};
ENGINE_DEFINE_TYPE(DemoPennant)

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
