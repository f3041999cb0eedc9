/*
 * Loads assets, templates and scenes from the test data folders through the asset store and
 * compares the resulting objects with what the files describe. The small types defined first are
 * registered with the engine's type system, which lets the JSON files name them and their fields.
 * Good files go through the shared fixture. Broken ones run as table rows, and a row passes only
 * if loading fails, the world keeps its object count and a finding names the expected place. The
 * last tests run the checker over whole folders and load media files. In the store tests the root
 * is set before the first load, since asset paths are relative to it.
 */
#include <gtest/gtest.h>

#include "platform/assets/Assets.h"
#include "platform/audio/Audio.h"
#include "platform/image/Texture.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// The values leave a gap at 1, so Big read as 2 shows that the registered value was used and not
// the position in the list.
enum class TestSize { Small = 0, Big = 2 };
// The parameter has no name because only its type matters: it selects this overload. The static is
// built once, so the returned reference stays valid.
const EnumInfo& DescribeEnum(TestSize) {
    static const EnumInfo info{"TestSize", {{"Small", 0}, {"Big", 2}}};
    return info;
}

struct TestWave {
    ENGINE_RECORD(TestWave)
public:
    int count = 0;
    float delay = 0;
    static void Describe(TypeBuilder<TestWave>& t) {
        // Only count is required. A wave without a delay is accepted by this description.
        t.Field("count", &TestWave::count).Required().Field("delay", &TestWave::delay);
    }
};
ENGINE_DEFINE_TYPE(TestWave)

class TestLevel : public DataAsset {
    ENGINE_ASSET(TestLevel, DataAsset)
public:
    int number = 0;
    TestSize size = TestSize::Small;
    Color tint = Color::White();
    Ref<SceneObject> map;
    // May point back to a level that leads here again, as levels one and its successor do in the
    // first test.
    Ref<TestLevel> next;
    std::vector<TestWave> waves;
    static void Describe(TypeBuilder<TestLevel>& t) {
        t.Field("number", &TestLevel::number)
            .Required()
            .Field("size", &TestLevel::size)
            .Field("tint", &TestLevel::tint)
            .Field("map", &TestLevel::map)
            .Field("next", &TestLevel::next)
            .Field("waves", &TestLevel::waves);
    }
};
ENGINE_DEFINE_TYPE(TestLevel)

class TestTile : public Component {
    ENGINE_COMPONENT(TestTile, Component)
public:
    int cost = 0;
    std::vector<Ref<TestTile>> next;
    static void Describe(TypeBuilder<TestTile>& t) {
        t.Field("cost", &TestTile::cost).Field("next", &TestTile::next);
    }
};
ENGINE_DEFINE_TYPE(TestTile)

class TestButton : public Component {
    ENGINE_COMPONENT(TestButton, Component)
public:
    Event onClick;
    // Not registered in Describe, so it is plain runtime state that starts null and is set only by
    // Pick.
    TestLevel* picked = nullptr;
    void Pick(TestLevel* level) { picked = level; }
    static void Describe(TypeBuilder<TestButton>& t) {
        // Registering Pick as an operation lets an event authored in a scene file call it by name.
        t.Field("onClick", &TestButton::onClick).Operation("Pick", &TestButton::Pick);
    }
};
ENGINE_DEFINE_TYPE(TestButton)

std::filesystem::path Data(const char* sub) {
    return std::filesystem::path(TOLLKEEP_TEST_DATA) / "assets" / sub;
}

class Assets : public ::testing::Test {
protected:
    // The member order below matters here. The capture exists before the world is built, and store
    // refers into w.engine, so it has to come after w.
    Assets() {
        capture.SetEcho(false);
        store.SetRoot(Data("good"));
    }
    LogCapture capture;
    TestWorld w;
    AssetStore& store = w.engine.Module<AssetStore>();
};

}  // namespace

TEST_F(Assets, DataAssetsLoadOnceWithEnumsColoursRecordsAndCyclicReferences) {
    auto* one = store.Load<TestLevel>("levels/one.json");
    ASSERT_NE(one, nullptr) << (store.LastErrors().empty() ? "" : store.LastErrors()[0].ToString());
    EXPECT_EQ(one->GetName(), "one");
    EXPECT_EQ(one->number, 1);
    EXPECT_EQ(one->size, TestSize::Big);
    // The tint's alpha is an eight-bit value turned into a fraction: 128 / 255 is about 0.502.
    EXPECT_NEAR(one->tint.a, 128 / 255.0f, 1e-6f);
    ASSERT_EQ(one->waves.size(), 2u);
    EXPECT_EQ(one->waves[1].count, 4);
    EXPECT_FLOAT_EQ(one->waves[0].delay, 1.5f);
    ASSERT_TRUE(one->next);
    // Following the links one, next, next must end at the very same object. A second copy of level
    // one would fail here.
    EXPECT_EQ(one->next->next.Get(), one);
    // The path differs in spelling only. It must find the level already loaded, not create
    // another.
    EXPECT_EQ(store.Load<TestLevel>("levels/./one.json"), one);
    ASSERT_TRUE(one->map);
    EXPECT_TRUE(one->map->IsTemplate());
    EXPECT_EQ(one->map->GetComponent<TestTile>()->cost, 2);
    EXPECT_EQ(store.LoadResource("Settings")->GetName(), "Settings");
}

TEST_F(Assets, SceneFilesInstantiateInOrderWithInstancesOverridesAndEvents) {
    ASSERT_TRUE(store.InstallScenes());
    EXPECT_EQ(w.engine.GetScenes().BuildList(), (std::vector<std::string>{"Field"}));
    ASSERT_TRUE(w.engine.GetScenes().LoadNow("Field"));
    const auto& roots = w.World().SceneRoots();
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->GetName(), "Start");
    EXPECT_EQ(roots[0]->GetTransform().Position(), (Vec3{1, 0, 0}));
    EXPECT_FALSE(roots[0]->IsTemplate());
    TestTile* start = roots[0]->GetComponent<TestTile>();
    TestTile* end = roots[1]->GetComponent<TestTile>();
    ASSERT_EQ(start->next.size(), 1u);
    EXPECT_EQ(start->next[0].Get(), end) << "references between roots point into the scene, not the template";
    EXPECT_TRUE(end->next.empty());
    EXPECT_EQ(roots[2]->Tag(), "UI");
    SceneObject* button = w.World().Find("Button");
    ASSERT_NE(button, nullptr);
    auto* b = button->GetComponent<TestButton>();
    // The scene file wires the click to Pick and supplies the level as its argument, so invoking
    // the event must leave level 1 in picked.
    b->onClick.Invoke();
    ASSERT_NE(b->picked, nullptr);
    EXPECT_EQ(b->picked->number, 1);
    // Loading the scene again makes fresh objects.
    w.engine.GetScenes().Load("Field");
    // The new load is requested first and has taken effect once a frame has run, unlike LoadNow
    // above, whose result is read without a step.
    w.Step();
    EXPECT_EQ(w.World().SceneRoots().size(), 3u);
    // The old button had picked a level. A null here shows that this is a new button and that the
    // event was not invoked while loading.
    EXPECT_EQ(w.World().Find("Button")->GetComponent<TestButton>()->picked, nullptr);
}

TEST_F(Assets, PathsLeavingTheAssetsFolderAreRefused) {
    // This leads back to a file that the first test loads, yet it is refused because the path
    // steps above the root on its way.
    EXPECT_EQ(store.LoadAsset("../good/levels/one.json"), nullptr);
    EXPECT_EQ(store.LoadAsset("/etc/passwd"), nullptr);
    // The first .. cancels a, and the second would climb above the root, so the result is empty.
    // In the next path, . is dropped and b is cancelled by .., leaving a/c.json.
    EXPECT_EQ(AssetStore::NormalizePath("a/../../b"), "");
    EXPECT_EQ(AssetStore::NormalizePath("a/./b/../c.json"), "a/c.json");
}

// One broken file and the finding it must produce. File, object path and field have to match
// exactly, while fragment need only occur somewhere in the message.
struct BadFile {
    const char* file;
    const char* objectPath;
    const char* field;
    const char* fragment;
};

class BrokenFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BrokenFiles, AreReportedWithTheirPlaceAndLeaveNothingBehind) {
    const BadFile& c = GetParam();
    LogCapture capture;
    capture.SetEcho(false);
    TestWorld w;
    AssetStore& store = w.engine.Module<AssetStore>();
    store.SetRoot(Data("bad"));
    // Counted after the world is set up, so a difference later can only come from the load.
    std::size_t before = w.World().ObjectCount();
    // Two of the files are loaded as data assets and the others as templates. The choice hangs on
    // the file name, so a new data asset case has to be added here too.
    bool isAsset = std::string(c.file).find("wrong_type") != std::string::npos ||
                   std::string(c.file).find("missing_required") != std::string::npos;
    bool loaded = isAsset ? store.LoadAsset(c.file) != nullptr : store.LoadTemplate(c.file) != nullptr;
    EXPECT_FALSE(loaded);
    EXPECT_EQ(w.World().ObjectCount(), before) << "nothing of a broken file is created";
    auto errors = store.ErrorsOf(c.file);
    ASSERT_FALSE(errors.empty());
    bool found = false;
    // A file may give several findings, so one that matches in each respect is enough.
    for (const CheckFinding& f : errors) {
        if (f.file == c.file && f.objectPath == c.objectPath && f.field == c.field &&
            f.message.find(c.fragment) != std::string::npos)
            found = true;
    }
    EXPECT_TRUE(found) << errors[0].ToString();
    EXPECT_GE(capture.CountLevel(LogLevel::Error), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenFiles,
    ::testing::Values(BadFile{"unknown_component.json", "T", "NoSuchThing", "unknown component type"},
                      BadFile{"unknown_field.json", "T", "TestTile.costt", "unknown field"},
                      BadFile{"wrong_type.json", "", "number", "expected an integer, found a string"},
                      BadFile{"missing_required.json", "", "number", "missing required field"},
                      BadFile{"duplicate_id.json", "T/U", "id", "duplicate local id 'x'"},
                      BadFile{"dangling_reference.json", "T", "TestTile.next[0]",
                              "unknown object id 'ghost'"},
                      BadFile{"self_template.json", "T/<self_template.json>", "instance", "contains itself"},
                      BadFile{"not_json.json", "", "", "not valid JSON"}));

TEST(AssetChecker, ReportsEveryBrokenFileAndPassesGoodOnes) {
    auto good = CheckAssets(Data("good"));
    for (const auto& f : good) ADD_FAILURE() << f.ToString();
    auto bad = CheckAssets(Data("bad"));
    // A set, because one broken file can yield more than one finding and must count once. The 8
    // below equals the number of rows in the table above, and a new bad file changes both.
    std::set<std::string> files;
    for (const auto& f : bad) files.insert(f.file);
    EXPECT_EQ(files.size(), 8u);
}

TEST(EngineAssetFiles, ClipsTexturesSpritesAndMixersLoadFromTheirFiles) {
    LogCapture capture;
    capture.SetEcho(false);
    TestWorld w;
    AssetStore& store = w.engine.Module<AssetStore>();
    store.SetRoot(Data(""));
    auto* clip = store.Load<AudioClip>("media/beep.wav");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetName(), "beep");
    // 64 frames at 8000 Hz last 0.008 seconds.
    EXPECT_FLOAT_EQ(clip->Length(), 64.0f / 8000.0f);
    EXPECT_EQ(store.LoadAsset("media/broken.wav"), nullptr);
    ASSERT_EQ(store.ErrorsOf("media/broken.wav").size(), 1u);
    auto* sprite = store.Load<Sprite>("media/dot_sprite.json");
    ASSERT_NE(sprite, nullptr);
    ASSERT_TRUE(sprite->texture);
    EXPECT_EQ(sprite->texture->Width(), 4);
    EXPECT_EQ(sprite->texture->GetPixel(0, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(sprite->WorldSize(), (Vec2{1.0f, 0.5f}));
    auto* mixer = store.Load<AudioMixer>("media/mixer.json");
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->FindMatchingGroups("Master/SFX").size(), 1u);
    // Success means that the exposed name was read from the mixer file, as nothing in the test
    // exposes it.
    EXPECT_TRUE(mixer->SetFloat("sfxVolume", -80));
    EXPECT_EQ(store.LoadAsset("media/not_a_font.ttf"), nullptr);
    ASSERT_FALSE(store.ErrorsOf("media/not_a_font.ttf").empty());
}

TEST(EngineAssetFiles, TheShippedFontLoadsThroughTheStore) {
    TestWorld w;
    AssetStore& store = w.engine.Module<AssetStore>();
    store.SetRoot(DefaultAssetRoot());
    EXPECT_NE(store.LoadAsset("fonts/DejaVuSans.ttf"), nullptr);
}
