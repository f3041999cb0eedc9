// The match scene on the screens players have: at each size, landscape and portrait, the HUD's
// pieces that show together do not overlap and stay on the screen, every label fits its box and
// is drawn large enough to read, and the camera frames each shipped level's whole map (path,
// portals, keep, gates, slots) below the HUD's top bar with ground, not sky, at every edge. The
// screen is resized inside one run, as a window or a turned phone does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/frontend/LevelSelection.h"
#include "game/match/Level.h"
#include "game/match/MatchGUIController.h"
#include "game/towers/TurretSlot.h"
#include "platform/assets/Assets.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"
#include "support/ShippedAssets.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// Sizes are in pixels. Name() prefixes the failure messages, so {1280, 720} reports as "1280x720".
struct ScreenSize {
    int width, height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// Desktop and phone sizes in both orientations, and a square window.
const ScreenSize kSizes[] = {{1280, 720}, {1920, 1080}, {2340, 1080}, {2400, 1080}, {800, 600},
                             {720, 1280}, {1080, 2340}, {1080, 1920}, {900, 900}};

// Compared with fontSize times the canvas scale, not with fontSize alone: size 30 on a canvas
// scaled by 0.5 comes to 15 and just passes.
constexpr float kMinTextPixels = 15;  // a label's em size on the screen

/// The match scene with one shipped level, at a screen size of the test's choosing.
class MatchOnScreen {
public:
    // Puts the level in loadedLevel before loading the scene, so that it is there when the scene's
    // creation hooks run. A constructor cannot use gtest's fatal assertions, so every failure ends
    // up in `loaded`, which a test must assert before using anything else.
    explicit MatchOnScreen(const std::string& levelFile) {
        logs.SetEcho(false);
        AssetStore& store = w.engine.Module<AssetStore>();
        store.SetRoot(testing_support::kShippedAssets);
        game::LevelSelection::loadedLevel =
            store.InstallScenes() ? store.Load<game::Level>(levelFile) : nullptr;
        // A null level stops the chain here, so the scene is never loaded without one.
        loaded = game::LevelSelection::loadedLevel && w.engine.GetScenes().LoadNow("SampleScene");
        hud = game::MatchGUIController::instance.Get();
        loaded = loaded && hud;
    }
    // Both values are static and outlive this object. The body runs before the members are
    // destroyed, so loadedLevel is cleared while the world still exists, and the next test finds
    // the earlier screen size.
    ~MatchOnScreen() {
        game::LevelSelection::loadedLevel = nullptr;
        Camera::SetScreenSize(m_savedScreen);
    }

    // The camera and the scripted input each hold their own screen size: the first is used for
    // projecting, the second for CanvasScale. Changing one alone would make the two disagree. The
    // frames stepped afterwards let per-frame code meet the new size before anything is measured.
    void Resize(ScreenSize size) {
        Camera::SetScreenSize({static_cast<float>(size.width), static_cast<float>(size.height)});
        Input::Of(w.engine).Scripted().SetScreenSize(size.width, size.height);
        w.Step();
        w.Step();
    }
    // The path is relative to the HUD's own transform, with a slash between levels. The result is
    // null when nothing is found, so check it before dereferencing.
    SceneObject* Hud(const std::string& path) const {
        Transform* t = hud ? hud->GetTransform().Find(path) : nullptr;
        return t ? &t->Owner() : nullptr;
    }
    // A null object gives an empty result, just as an element without a screen box does; the tests
    // report both as not shown.
    std::optional<UiBox> Rect(const SceneObject* o) {
        return o ? UiSystem::Of(w.engine).ScreenRect(*o) : std::nullopt;
    }
    // The factor from canvas units to screen pixels at the current input size. It dereferences
    // hud, so `loaded` must hold first.
    float CanvasScale() {
        const Vec2 s = Input::Of(w.engine).ScreenSize();
        return hud->GetComponent<UiCanvas>()->ScaleFor(s);
    }

    // Declared before w, so it is constructed before the world and destroyed after it.
    LogCapture logs;
    testing_support::TestWorld w{1.0f / 60.0f, 3};
    bool loaded = false;
    game::MatchGUIController* hud = nullptr;

private:
    // Initialised before any Resize can run, so it holds the size to put back.
    Vec2 m_savedScreen = Camera::ScreenSize();
};

// Boxes overlap only when their spans cross on both axes by more than kTouch. If a ends at x =
// 100, a box starting at 99.6 only touches it (99.6 is not below 99.5), while one starting at 99
// overlaps in x.
bool Overlap(const UiBox& a, const UiBox& b) {
    constexpr float kTouch = 0.5f;  // shared edges are fine
    return a.min.x < b.max.x - kTouch && b.min.x < a.max.x - kTouch && a.min.y < b.max.y - kTouch &&
           b.min.y < a.max.y - kTouch;
}

// The casts drop fractions, so two boxes that print the same edge may still differ by almost a
// pixel.
std::string Describe(const UiBox& b) {
    return "[" + std::to_string(static_cast<int>(b.min.x)) + "," + std::to_string(static_cast<int>(b.min.y)) +
           " .. " + std::to_string(static_cast<int>(b.max.x)) + "," +
           std::to_string(static_cast<int>(b.max.y)) + "]";
}

/// Every active label under `root`: it fits its box and is drawn at least kMinTextPixels high.
void ExpectLabelsFitAndRead(MatchOnScreen& m, SceneObject& root, const std::string& where) {
    const float scale = m.CanvasScale();
    // An inactive root leaves this list empty and the check passes without looking at anything, so
    // callers must activate a panel first. Labels with empty text are left out as well.
    std::vector<UiText*> labels;
    if (root.ActiveInHierarchy())
        for (UiText* label : root.GetComponentsInChildren<UiText>())
            if (label->IsActiveAndEnabled() && !label->text.empty()) labels.push_back(label);
    for (UiText* label : labels) {
        const std::optional<UiBox> box = m.Rect(&label->Owner());
        // A fatal assertion leaves only this helper: the remaining labels of this root go
        // unchecked, but the calling test carries on.
        ASSERT_TRUE(box) << where << ": " << label->Owner().GetName();
        // PreferredSize is in canvas units and the box in screen pixels, hence the scale. A label
        // wanting 200 units at scale 0.5 needs 100 pixels, and the one pixel of slack below lets a
        // box of 99.5 pass.
        const Vec2 need = label->PreferredSize() * scale;
        const std::string what = where + ": \"" + label->text + "\" (" + label->Owner().GetName() + ")";
        EXPECT_LE(need.x, box->Width() + 1) << what << " is wider than its box " << Describe(*box);
        EXPECT_LE(need.y, box->Height() + 1) << what << " is taller than its box " << Describe(*box);
        EXPECT_GE(label->fontSize * scale, kMinTextPixels) << what << " is too small to read";
    }
}

// The path must lead to the object that carries the UiText itself, since children are not
// searched. A wrong path fails the test without stopping it.
void SetLabel(MatchOnScreen& m, const std::string& path, const std::string& text) {
    SceneObject* o = m.Hud(path);
    UiText* label = o ? o->GetComponent<UiText>() : nullptr;
    ASSERT_NE(label, nullptr) << path;
    label->SetText(text);
}

}  // namespace

TEST(MatchLayout, HudPiecesShownTogetherNeverOverlapAndStayOnEveryScreen) {
    MatchOnScreen m("levels/level1.json");
    ASSERT_TRUE(m.loaded);
    // Pieces of the playing HUD; the wave start and skip buttons share a place and are never
    // shown together, nor are the build panel and the options panel of a selected tower.
    const std::vector<std::string> always = {"Top Bar/Status/Heart",
                                             "Top Bar/Status/Health",
                                             "Top Bar/Status/Coin",
                                             "Top Bar/Status/Coins",
                                             "Top Bar/Status/Options Button",
                                             "Top Bar/Status/Pause Button",
                                             "Top Bar/Wave/Wave Flag",
                                             "Top Bar/Wave/Wave Counter",
                                             "Wave Start Button",
                                             "Time Forward Button",
                                             "Options"};
    const std::vector<std::string> oneOf = {"Build Panel", "Tower Options", "Wave Skip Button"};
    // Every path is checked up front, because the code below dereferences the results and a
    // renamed element should fail with its path.
    for (const std::string& path : always) ASSERT_NE(m.Hud(path), nullptr) << path;
    for (const std::string& path : oneOf) ASSERT_NE(m.Hud(path), nullptr) << path;
    m.Hud("Options")->SetActive(true);
    // All three stay active for the whole test. That is harmless because each is only ever set
    // against the common pieces, never against the other two.
    for (const std::string& path : oneOf) m.Hud(path)->SetActive(true);

    for (const ScreenSize& size : kSizes) {
        m.Resize(size);
        const UiBox screen{{0, 0}, {static_cast<float>(size.width), static_cast<float>(size.height)}};
        std::vector<std::pair<std::string, UiBox>> boxes;
        // Boxes are measured afresh for each size, after the resize has taken effect. An empty box
        // here ends the test, since later comparisons would lack a piece.
        for (const std::string& path : always) {
            const std::optional<UiBox> box = m.Rect(m.Hud(path));
            ASSERT_TRUE(box) << size.Name() << ": " << path << " is not shown";
            boxes.emplace_back(path, *box);
        }
        // The common pieces are held against the screen once per size; the loop over the extras
        // then checks only the extra's own box.
        for (const auto& [path, box] : boxes) {
            EXPECT_TRUE(screen.Contains(box.min) && screen.Contains(box.max))
                << size.Name() << ": " << path << " " << Describe(box) << " leaves the screen";
        }
        for (const std::string& extra : oneOf) {
            const std::optional<UiBox> shownBox = m.Rect(m.Hud(extra));
            ASSERT_TRUE(shownBox) << size.Name() << ": " << extra << " is not shown";
            const UiBox box = *shownBox;
            EXPECT_TRUE(screen.Contains(box.min) && screen.Contains(box.max))
                << size.Name() << ": " << extra << " " << Describe(box) << " leaves the screen";
            // A fresh copy for each extra, so what is removed or added for one does not carry over
            // to the next.
            std::vector<std::pair<std::string, UiBox>> shown = boxes;
            if (extra == "Wave Skip Button")  // in the start button's place
                std::erase_if(shown, [](const auto& entry) { return entry.first == "Wave Start Button"; });
            else
                shown.emplace_back(extra, box);
            // Starting j at i + 1 visits each pair once and never sets a box against itself. With
            // the build panel added to the eleven common pieces, that makes 12 boxes and 66 pairs.
            for (std::size_t i = 0; i < shown.size(); ++i)
                for (std::size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(Overlap(shown[i].second, shown[j].second))
                        << size.Name() << ": " << shown[i].first << " " << Describe(shown[i].second)
                        << " overlaps " << shown[j].first << " " << Describe(shown[j].second);
        }
    }
}

TEST(MatchLayout, EveryPanelsLabelsFitTheirBoxesAndReadAtEverySize) {
    MatchOnScreen m("levels/level1.json");
    ASSERT_TRUE(m.loaded);
    // The longest texts the labels get in play.
    m.hud->SetCoins(9999);
    m.hud->SetHealth(20);
    m.hud->SetSkipButtonTime(30);
    SetLabel(m, "Tower Options/Name", "Bolt Thrower");
    for (const char* stat : {"Damage Now", "Reload Now", "Range Now"})
        SetLabel(m, std::string("Tower Options/") + stat, "12.25");
    SetLabel(m, "Tower Options/Damage Next", "+120");
    SetLabel(m, "Tower Options/Reload Next", "-0.25s");
    SetLabel(m, "Tower Options/Range Next", "+0.5m");
    SetLabel(m, "Tower Options/Sell Button/Price", "999");
    SetLabel(m, "Tower Options/Upgrade Button/Price", "999");
    const std::vector<std::string> panels = {
        "Build Panel",          "Tower Options", "Wave Skip Button",        "Options",
        "Pause Screen",         "Game Over",     "Game Over/Victory Panel", "Game Over/Defeat Panel",
        "Game Over/Ad Loading", "Loading Screen"};
    // "Game Over" is listed before the panels inside it and must itself be active, because a child
    // of an inactive object is not active in the hierarchy. The panels are not compared with one
    // another, so all can be open together.
    for (const std::string& path : panels) {
        ASSERT_NE(m.Hud(path), nullptr) << path;
        m.Hud(path)->SetActive(true);
    }
    // At 60 frames a second, 40 frames are about two thirds of a second.
    m.w.Step(40);  // the victory panel's opening animation has run
    for (const ScreenSize& size : kSizes) {
        m.Resize(size);
        // One label shows either text, so the whole top bar is checked once with each.
        for (const char* wave : {"STARTING (10)", "WAVE (10/10)"}) {
            m.hud->SetWaveText(wave);
            ExpectLabelsFitAndRead(m, *m.Hud("Top Bar"), size.Name() + " top bar");
        }
        for (const std::string& path : panels) {
            SceneObject* panel = m.Hud(path);
            // The labels of the panels inside "Game Over" are checked both with it and on their
            // own turn; the latter also tests the inner panel's own box.
            ExpectLabelsFitAndRead(m, *panel, size.Name() + " " + path);
            const std::optional<UiBox> box = m.Rect(panel);
            ASSERT_TRUE(box);
            // Half a pixel of slack on each side absorbs rounding: on a 720 wide screen a right
            // edge at 720.4 passes and one at 720.6 fails.
            EXPECT_GE(box->min.x, -0.5f) << size.Name() << " " << path << " " << Describe(*box);
            EXPECT_GE(box->min.y, -0.5f) << size.Name() << " " << path << " " << Describe(*box);
            EXPECT_LE(box->max.x, size.width + 0.5f) << size.Name() << " " << path << " " << Describe(*box);
            EXPECT_LE(box->max.y, size.height + 0.5f) << size.Name() << " " << path << " " << Describe(*box);
        }
    }
}

namespace {

/// The eight corners of a mesh's unit box, in the world.
void AddCorners(const Transform& t, std::vector<Vec3>& out) {
    // The three low bits of i choose the sign on x, y and z. For i = 5 (binary 101) the corner is
    // (0.5, -0.5, 0.5), which TransformPoint then takes to the world.
    for (int i = 0; i < 8; ++i)
        out.push_back(
            t.TransformPoint({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f}));
}

/// What the player must see of a level: the path, the portals and spawn pads, the gates, the
/// goal, the keep and the build slots.
std::vector<Vec3> MustSee(World& world) {
    std::vector<Vec3> points;
    // Each renderer is judged by itself and all its ancestors, so a nameless part deep under
    // "Keep" still counts. Slots are recognised by their component, the rest by name, so renaming
    // a map object can silently drop it from the check. Every wanted mesh adds eight points.
    for (MeshRenderer* mesh : world.FindAll<MeshRenderer>()) {
        bool wanted = false;
        for (const Transform* t = &mesh->GetTransform(); t && !wanted; t = t->Parent()) {
            const std::string& name = t->Owner().GetName();
            wanted = name == "Path" || name == "Keep" || name == "Goal" || name.ends_with("Portal") ||
                     name.ends_with("Spawn Pad") || name.starts_with("Toll Gate") ||
                     t->Owner().GetComponent<game::TurretSlot>() != nullptr;
        }
        if (wanted) AddCorners(mesh->GetTransform(), points);
    }
    return points;
}

// The parameter is the level's asset path. The fixture holds nothing; each test builds its own
// MatchOnScreen.
class ShippedLevelFraming : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(ShippedLevelFraming, TheWholeMapShowsBelowTheTopBarWithGroundAtEveryEdgeOnEveryScreen) {
    MatchOnScreen m(GetParam());
    ASSERT_TRUE(m.loaded);
    // Collected once in world space and reused for every size, which relies on the map standing
    // still while frames are stepped.
    const std::vector<Vec3> mustSee = MustSee(m.w.World());
    // An empty list would let the counts below pass as zero. At eight points a mesh, more than 100
    // points takes at least 13 meshes.
    ASSERT_GT(mustSee.size(), 100u);
    SceneObject* meadow = m.w.World().Find("Meadow");
    ASSERT_NE(meadow, nullptr);
    const Vec3 meadowCentre = meadow->GetTransform().Position();
    // A scale of 6 gives a half-width of 30. The same value serves x and z, which supposes a
    // square meadow aligned with the axes.
    const float meadowHalf = 5 * meadow->GetTransform().LocalScale().x;  // the plane mesh is 10 across
    // Small to large and back, as a window dragged about.
    std::vector<ScreenSize> sizes(std::begin(kSizes), std::end(kSizes));
    sizes.insert(sizes.end(), sizes.rbegin(), sizes.rend());
    for (const ScreenSize& size : sizes) {
        m.Resize(size);
        const Camera* camera = Camera::Main();
        ASSERT_NE(camera, nullptr);
        const std::optional<UiBox> bar = m.Rect(m.Hud("Top Bar"));
        ASSERT_TRUE(bar);
        // The buttons of the bottom row, which stay up the whole match.
        std::vector<UiBox> buttons;
        for (const char* path : {"Wave Start Button", "Time Forward Button"})
            if (const std::optional<UiBox> box = m.Rect(m.Hud(path))) buttons.push_back(*box);
        // Points are counted rather than asserted one by one, so a badly framed size gives one
        // message instead of hundreds.
        int outside = 0, underButtons = 0;
        for (const Vec3& p : mustSee) {
            const Vec3 s = camera->WorldToScreen(p);
            // Screen y grows upwards, so the bar's min.y is its lower edge: with min.y at 640, a
            // point at 650 is hidden by the bar. The depth test comes first because a point at or
            // behind the near plane has no meaningful screen position.
            if (s.z <= camera->nearPlane || s.x < 0 || s.x > size.width || s.y < 0 || s.y > bar->min.y)
                ++outside;
            for (const UiBox& b : buttons) underButtons += b.Contains({s.x, s.y});
        }
        EXPECT_EQ(outside, 0) << size.Name() << ": points of the map outside the screen or under the top bar";
        EXPECT_EQ(underButtons, 0) << size.Name() << ": points of the map under the bottom row's buttons";
        const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
        // The four corners and the middle of the top edge. On flat ground the view covers the
        // quadrilateral between the corner hits, so if those lie within the square meadow,
        // everything between them does too.
        for (const Vec2 edge : {Vec2{0, 0}, Vec2{w, 0}, Vec2{0, h}, Vec2{w, h}, Vec2{w / 2, h}}) {
            const Ray ray = camera->ScreenPointRay(edge);
            // A ray that is level or rising never meets the ground ahead. Stopping here also keeps
            // the division below away from zero.
            ASSERT_LT(ray.direction.y, 0) << size.Name() << ": sky at " << edge.x << "," << edge.y;
            // Solves origin.y + distance * direction.y = 0 for ground at height 0: from a height
            // of 20 with direction.y = -0.8, the distance is 25.
            const float distance = -ray.origin.y / ray.direction.y;
            const Vec3 ground = ray.PointAt(distance);
            // The distance counts multiples of the direction vector, so its length turns it into
            // world units whether or not the ray is normalised.
            EXPECT_LT(distance * ray.direction.Length(), camera->farPlane)
                << size.Name() << ": the ground at " << edge.x << "," << edge.y << " is beyond the far plane";
            // The larger of the two offsets is what decides membership of a square: offsets of 12
            // and 28 lie inside a half-width of 30.
            EXPECT_LT(std::max(std::abs(ground.x - meadowCentre.x), std::abs(ground.z - meadowCentre.z)),
                      meadowHalf)
                << size.Name() << ": past the meadow at " << edge.x << "," << edge.y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelFraming,
                         ::testing::Values("levels/level1.json", "levels/level2.json", "levels/level3.json",
                                           "levels/level4.json", "levels/level5.json"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Test names may not contain the slashes and dots of the path, so the
                             // zero-based index is used: index 0 becomes "Level1".
                             return "Level" + std::to_string(info.index + 1);
                         });
