/*
 * Exercises the ExtensionMethods helpers with fixed inputs: bit masks, screen and camera geometry,
 * random picks, component replacement, distances, and number and rich text formatting. The
 * fixtures give each test a fresh world and log capture, so the exact log counts start from
 * nothing. The view tests build on that fixture with a fixed screen size and a camera builder.
 * Most checks walk a table of cases and add the case to the failure message. One test stays
 * outside the fixtures because it needs a process with no engine alive.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "support/TestWorld.h"
#include "toolkit/ExtensionMethods.h"

using namespace engine;
using DorvanTools::ExtensionMethods;
using testing_support::TestWorld;

namespace {
class ExtensionMethodsTest : public ::testing::Test {
protected:
    // Runs once the world and the capture exist; several tests provoke errors on purpose, and
    // those are checked through the capture.
    ExtensionMethodsTest() { capture.SetEcho(false); }
    TestWorld w;
    LogCapture capture;
};
}  // namespace

// Zero has no set bit and gives -1, and 33 (bits 5 and 0) gives 5. The sign bit alone (INT_MIN)
// gives 31, but -1, with all 32 bits set, is pinned to 0, so the test name does not hold for every
// negative mask.
TEST_F(ExtensionMethodsTest, GetIndexIsThePositionOfTheHighestSetBit) {
    struct Case {
        std::int32_t mask;
        std::int32_t index;
    };
    for (Case c : {Case{0, -1}, Case{1, 0}, Case{1 << 5, 5}, Case{(1 << 5) | 1, 5}, Case{INT_MIN, 31},
                   Case{-1, 0}, Case{INT_MAX, 30}}) {
        EXPECT_EQ(ExtensionMethods::GetIndex(c.mask), c.index) << c.mask;
    }
}

// Layer n is matched against bit n: mask 0b1011 holds layers 0, 1 and 3, so layer 2 is outside.
// Layer 31 is pinned as outside even when its bit is set, as with -1 and INT_MIN, while layer 30
// under -1 is inside.
TEST_F(ExtensionMethodsTest, IsInLayerMaskTestsTheObjectsLayerBit) {
    struct Case {
        int layer;
        std::int32_t mask;
        bool inside;
    };
    SceneObject& o = w.World().CreateObject("o");
    for (Case c : {Case{0, 1, true}, Case{3, 0b1000, true}, Case{2, 0b1011, false}, Case{30, -1, true},
                   Case{31, -1, false}, Case{31, INT_MIN, false}}) {
        // One object is moved from layer to layer, so the result has to come from its current
        // layer.
        o.SetLayer(c.layer);
        EXPECT_EQ(ExtensionMethods::IsInLayerMask(o, c.mask), c.inside)
            << "layer " << c.layer << " mask " << c.mask;
    }
}

// The point is pushed along the ray from the screen centre until it meets the border, whether it
// began inside or outside. A 1000 by 500 screen has its centre at (500, 250), and an inset of 50
// leaves a border from 50 to 950 across and 50 to 450 up. The angle is measured from straight up,
// positive to the right: 90 is right, -90 left, 180 down.
TEST_F(ExtensionMethodsTest, ScreenPointEdgeClampProjectsOntoTheInsetBorder) {
    struct Case {
        const char* name;
        Vec2 point;
        Vec2 expected;
        float angle;
    };
    const std::vector<Case> cases = {
        {"right of the centre", {900, 250}, {950, 250}, 90},
        {"inside, still to the border", {600, 250}, {950, 250}, 90},
        {"above the centre", {500, 400}, {500, 450}, 0},
        {"below and off screen", {500, -900}, {500, 50}, 180},
        {"left", {0, 250}, {50, 250}, -90},
        {"the centre stays", {500, 250}, {500, 250}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value that no case expects, so a call that left the angle unwritten would
        // fail, also for the centre, which has no direction and must give 0.
        float angle = -1;
        Vec2 r = ExtensionMethods::ScreenPointEdgeClamp(c.point, {50, 50}, angle, {1000, 500});
        EXPECT_NEAR(r.x, c.expected.x, 0.01f);
        EXPECT_NEAR(r.y, c.expected.y, 0.01f);
        EXPECT_NEAR(angle, c.angle, 0.001f);
    }
    // A diagonal hits the nearer edge: the top one for a wide screen.
    float angle = 0;
    // The offset from the centre is (100, 100). Reaching the side would take a factor of 450 / 100
    // = 4.5, reaching the top only 200 / 100 = 2. The smaller factor wins, which gives (500 + 200,
    // 250 + 200) = (700, 450).
    Vec2 r = ExtensionMethods::ScreenPointEdgeClamp({600, 350}, {50, 50}, angle, {1000, 500});
    EXPECT_NEAR(r.x, 700, 0.01f);
    EXPECT_NEAR(r.y, 450, 0.01f);
    EXPECT_NEAR(angle, 45, 0.001f);
}

// Leaving out the last argument makes the helper take the screen size from the running engine's
// input.
TEST_F(ExtensionMethodsTest, ScreenPointEdgeClampReadsTheScreenSizeOfTheInputModule) {
    Input& input = Input::Of(w.engine);
    // Set directly on the input module, this size counts at once, without a step.
    input.SetScreenSize(1000, 500);
    float angle = 0;
    Vec2 r = ExtensionMethods::ScreenPointEdgeClamp({900, 250}, {50, 50}, angle);
    EXPECT_NEAR(r.x, 950, 0.01f);
    EXPECT_NEAR(r.y, 250, 0.01f);
    EXPECT_NEAR(angle, 90, 0.001f);
    // A portrait screen reported by the backend from the next frame on.
    input.Scripted().SetScreenSize(500, 1000);
    // The backend's new size reaches the input module only with this step. The centre is then
    // (250, 500), and the vertical inset of 40 puts the top border at 1000 - 40 = 960.
    w.Step();
    r = ExtensionMethods::ScreenPointEdgeClamp({250, 900}, {20, 40}, angle);
    EXPECT_NEAR(r.x, 250, 0.01f);
    EXPECT_NEAR(r.y, 960, 0.01f);
    EXPECT_NEAR(angle, 0, 0.001f);
}

// A plain TEST, because the fixture's world would bring an engine with it. Without one there is no
// screen size to read, so the point comes back unchanged and one error is logged.
TEST(ExtensionMethodsWithoutAnEngine, ScreenPointEdgeClampLogsAndKeepsThePoint) {
    // The rest means nothing if an engine from elsewhere is still alive, so the test stops here in
    // that case.
    ASSERT_EQ(Engine::TryGet(), nullptr);
    LogCapture capture;
    capture.SetEcho(false);
    // A non-zero start shows that the angle is reset to 0 on the failure path too.
    float angle = 33;
    EXPECT_EQ(ExtensionMethods::ScreenPointEdgeClamp({900, 250}, {50, 50}, angle), (Vec2{900, 250}));
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(capture.Count(LogLevel::Error, ExtensionMethods::kNoEngineScreenError), 1);
}

namespace {
// Adds cameras with known view volumes to the base fixture, so that the expected edges can be
// worked out by hand.
class IsInViewTest : public ExtensionMethodsTest {
protected:
    // The size is set on the class, not on one camera, so it is set again before each test. 1280 /
    // 720 is the 16:9 ratio that all the widths below are derived from.
    void SetUp() override { Camera::SetScreenSize({1280, 720}); }

    // Each call creates a new object that belongs to the world, and the returned reference lasts
    // only as long as that object. The orthographic size is half the view height: 5 gives 10 high
    // and 10 × 16 / 9 = 17.78 wide.
    Camera& MakeCamera(Vec3 position, Vec3 euler, bool orthographic = false) {
        SceneObject& o = w.World().CreateObject("camera");
        o.GetTransform().SetPositionAndRotation(position, Quat::Euler(euler));
        Camera& c = o.AddComponent<Camera>();
        c.orthographic = orthographic;
        c.fieldOfView = 90;      // at distance d the view is 2d high and 2d × 16/9 wide
        c.orthographicSize = 5;  // 10 high, 17.78 wide
        c.nearPlane = 0.5f;
        c.farPlane = 100;
        return c;
    }

    struct Case {
        const char* name;
        Vec3 point;
        bool inView;
    };
};
}  // namespace

// With a 90 degree field of view, half the view height equals the distance, so at distance 10 the
// top edge lies at y = 10 and 9.9 and 10.1 fall on either side. Points exactly on the near or far
// plane count as seen. NaN and infinite coordinates must give false.
TEST_F(IsInViewTest, APerspectiveCameraSeesThePointsInsideItsFrustum) {
    const Camera& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    const float halfWidth = 10 * 16.0f / 9;  // at distance 10
    const std::vector<Case> cases = {
        {"straight ahead", {0, 0, 10}, true},
        {"on the near plane", {0, 0, 0.5f}, true},
        {"before the near plane", {0, 0, 0.49f}, false},
        {"on the far plane", {0, 0, 100}, true},
        {"past the far plane", {0, 0, 100.1f}, false},
        {"behind the camera", {0, 0, -10}, false},
        {"just below the top edge", {0, 9.9f, 10}, true},
        {"just above the top edge", {0, 10.1f, 10}, false},
        {"just above the bottom edge", {0, -9.9f, 10}, true},
        {"just inside the right edge", {halfWidth - 0.1f, 0, 10}, true},
        {"just outside the right edge", {halfWidth + 0.1f, 0, 10}, false},
        {"just outside the left edge", {-halfWidth - 0.1f, 0, 10}, false},
        {"near a corner, inside", {halfWidth - 0.1f, 9.9f, 10}, true},
        {"not a number", {std::nanf(""), 0, 10}, false},
        {"infinitely far", {0, 0, INFINITY}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtensionMethods::IsInView(cam, c.point), c.inView) << c.name;
}

// The box reaches 5 up and 5 × 16 / 9 = 8.89 sideways at every depth, so x = 8.8 is in and 8.9 is
// out. The camera stands at z = -10, which puts the near plane at z = -9.5. At z = 50 a 90 degree
// perspective view would hold all three points, so those cases tell the two projections apart.
TEST_F(IsInViewTest, AnOrthographicCameraSeesABox) {
    const Camera& cam = MakeCamera({0, 0, -10}, {0, 0, 0}, true);
    const std::vector<Case> cases = {
        {"ahead", {0, 0, 0}, true},
        {"far off to the side at the same height, inside the box", {8.8f, 4.9f, 50}, true},
        {"above the box", {0, 5.1f, 50}, false},
        {"right of the box", {8.9f, 0, 50}, false},
        {"behind the near plane", {0, 0, -9.6f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtensionMethods::IsInView(cam, c.point), c.inView) << c.name;
}

// Test points are built from the camera's own axes, so the same edge at 10 is checked under a
// turned and moved camera. The last point, ten units straight above, is behind a camera that looks
// down.
TEST_F(IsInViewTest, TheFrustumFollowsTheCamerasPlacement) {
    const Camera& cam = MakeCamera({5, 20, 3}, {90, 30, 0});  // looking down
    const Transform& t = cam.GetTransform();
    EXPECT_TRUE(ExtensionMethods::IsInView(cam, t.Position() + t.Forward() * 10));
    EXPECT_TRUE(ExtensionMethods::IsInView(cam, t.Position() + t.Forward() * 10 + t.Up() * 9.9f));
    EXPECT_FALSE(ExtensionMethods::IsInView(cam, t.Position() + t.Forward() * 10 + t.Up() * 10.1f));
    EXPECT_FALSE(ExtensionMethods::IsInView(cam, t.Position() - t.Forward() * 10));
    EXPECT_FALSE(ExtensionMethods::IsInView(cam, {5, 30, 3}));  // above it
}

// A null pointer, a NaN position and swapped planes all have to end in a quiet false, with nothing
// logged.
TEST_F(IsInViewTest, ABrokenOrMissingCameraSeesNothing) {
    EXPECT_FALSE(ExtensionMethods::IsInView(nullptr, {0, 0, 10}));
    Camera& broken = MakeCamera({0, 0, 0}, {0, 0, 0});
    broken.GetTransform().SetPosition({std::nanf(""), 0, 0});
    EXPECT_FALSE(ExtensionMethods::IsInView(broken, {0, 0, 10}));
    Camera& inverted = MakeCamera({0, 0, 0}, {0, 0, 0});
    // With near 50 and far 10, a point at depth 20 would be seen if the two planes were put in
    // order first; the test pins that they are not.
    inverted.nearPlane = 50;
    inverted.farPlane = 10;
    EXPECT_FALSE(ExtensionMethods::IsInView(inverted, {0, 0, 20}));
    EXPECT_TRUE(capture.Lines().empty());
}

// An empty optional keeps the component, while 0 is a real value that gets written: alpha goes
// from 0.4 to 0 and red stays 0.1. A call with no components changes nothing.
TEST_F(ExtensionMethodsTest, SetColorReplacesOnlyTheGivenComponentsOfASpriteRenderer) {
    SpriteRenderer& r = w.World().CreateObject("sprite").AddComponent<SpriteRenderer>();
    r.color = Color{0.1f, 0.2f, 0.3f, 0.4f};
    ExtensionMethods::SetColor(r, {}, {}, {}, 0.0f);
    EXPECT_EQ(r.color, (Color{0.1f, 0.2f, 0.3f, 0}));
    ExtensionMethods::SetColor(r, 1.0f, {}, 0.5f);
    EXPECT_EQ(r.color, (Color{1, 0.2f, 0.5f, 0}));
    ExtensionMethods::SetColor(r);
    EXPECT_EQ(r.color, (Color{1, 0.2f, 0.5f, 0}));
}

// Weights 1, 0 and 3 add up to 4, so 'a' is expected in a quarter of 4000 picks and 'c' in three
// quarters. The standard deviation is about 27 picks, so the bounds, 200 and 400 below the
// expected counts, leave wide room for chance.
TEST_F(ExtensionMethodsTest, WeightedPickFollowsTheWeightsAndNeverPicksAZeroWeight) {
    const std::vector<char> source = {'a', 'b', 'c'};
    const std::vector<double> weights = {1, 0, 3};
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 4000; ++i) ++counts[ExtensionMethods::GetWeightedRandom(source, weights) - 'a'];
    EXPECT_EQ(counts[1], 0);
    EXPECT_GT(counts[0], 800);   // about 1000
    EXPECT_GT(counts[2], 2600);  // about 3000
    EXPECT_TRUE(capture.Lines().empty());
}

// The pick goes on with the weights it has: 7 has weight 0 and 9 has none, so 8 is the only
// possible result. The mismatch is logged on each of the 200 calls, but the pick itself does not
// count as failed.
TEST_F(ExtensionMethodsTest, WeightedPickWithTooFewWeightsLogsAndNeverReadsPastThem) {
    const std::vector<int> source = {7, 8, 9};
    const std::vector<double> weights = {0, 2};
    for (int i = 0; i < 200; ++i) EXPECT_EQ(ExtensionMethods::GetWeightedRandom(source, weights), 8);
    EXPECT_EQ(capture.Count(LogLevel::Error, "Make sure weights match up with elements count"), 200);
    EXPECT_EQ(capture.Count(LogLevel::Error, "No element has been chosen in weighted random picking"), 0);
}

// When every weight is 0, the result is a value-initialised element, such as 0 for int, and one
// error is logged. The second call goes through spans over plain arrays and must behave the same,
// which takes the running count from 1 to 2.
TEST_F(ExtensionMethodsTest, WeightedPickWithNothingToChooseLogsAndGivesTheDefault) {
    const std::vector<std::string> source = {"x", "y"};
    EXPECT_EQ(ExtensionMethods::GetWeightedRandom(source, std::vector<double>{0, 0}), "");
    EXPECT_EQ(capture.Count(LogLevel::Error, "No element has been chosen in weighted random picking"), 1);
    const int fromArray[] = {1, 2};
    const double none[] = {0.0, 0.0};
    EXPECT_EQ(ExtensionMethods::GetWeightedRandom<int>(std::span<const int>(fromArray),
                                                       std::span<const double>(none)),
              0);
    EXPECT_EQ(capture.Count(LogLevel::Error, "No element has been chosen in weighted random picking"), 2);
}

// The tens are mapped to slots 0 to 4, so 30 marks slot 2. Missing one given item in 500 even
// draws has a chance of 0.8 to the power 500, so a failure here points to the picker and not to
// bad luck.
TEST_F(ExtensionMethodsTest, RandomItemsComeFromTheListAndASeedRepeatsItsPick) {
    const std::vector<int> list = {10, 20, 30, 40, 50};
    std::vector<bool> seen(5, false);
    for (int i = 0; i < 500; ++i)
        seen[static_cast<std::size_t>(ExtensionMethods::GetRandomItem(list) / 10 - 1)] = true;
    EXPECT_EQ(seen, std::vector<bool>(5, true));
    // Zero, negative and largest seeds are all accepted, and each one has to give the same item on
    // repeated calls.
    for (std::int32_t seed : {0, 7, -3, INT_MAX}) {
        const int first = ExtensionMethods::GetRandomItem(list, seed);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(ExtensionMethods::GetRandomItem(list, seed), first) << seed;
    }
    // An empty list has no item to return, so both overloads throw and no default is handed back.
    const std::vector<int> empty;
    EXPECT_THROW(ExtensionMethods::GetRandomItem(empty), std::out_of_range);
    EXPECT_THROW(ExtensionMethods::GetRandomItem(empty, 1), std::out_of_range);
}

// The same list is returned by reference, which allows chained calls. Index 3 is one past the end
// of three elements and must throw.
TEST_F(ExtensionMethodsTest, SwapExchangesInPlaceAndRefusesBadIndices) {
    std::vector<int> list = {1, 2, 3};
    EXPECT_EQ(&ExtensionMethods::Swap(list, 0, 2), &list);
    EXPECT_EQ(list, (std::vector<int>{3, 2, 1}));
    EXPECT_THROW(ExtensionMethods::Swap(list, 0, 3), std::out_of_range);
}

// Follows the same convention as SetColor, but returns a changed value. A Vec2 has no third
// component, so the 100 given for it is ignored.
TEST_F(ExtensionMethodsTest, SetReplacesOnlyTheGivenComponents) {
    EXPECT_EQ(ExtensionMethods::Set(Vec3{1, 2, 3}, {}, 9.0f), (Vec3{1, 9, 3}));
    EXPECT_EQ(ExtensionMethods::Set(Vec3{1, 2, 3}, 0.0f, {}, 5.0f), (Vec3{0, 2, 5}));
    EXPECT_EQ(ExtensionMethods::Set(Vec2{1, 2}, {}, 7.0f, 100.0f), (Vec2{1, 7}));
    EXPECT_EQ(ExtensionMethods::Set(Color{0.1f, 0.2f, 0.3f, 0.4f}, {}, {}, 1.0f),
              (Color{0.1f, 0.2f, 1.0f, 0.4f}));
    EXPECT_EQ(ExtensionMethods::Set(Color{0.1f, 0.2f, 0.3f, 0.4f}, {}, {}, {}, 0.0f),
              (Color{0.1f, 0.2f, 0.3f, 0}));
}

// Only separators are added, no currency sign, and a minus sign does not count towards a group.
// INT_MIN matters because its magnitude, 2,147,483,648, does not fit into 32 signed bits, so
// simply negating the value would fail.
TEST_F(ExtensionMethodsTest, ConvertToCurrencyGroupsThousands) {
    struct Case {
        std::int32_t value;
        const char* text;
    };
    for (Case c :
         {Case{0, "0"}, Case{7, "7"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1234567, "1,234,567"},
          Case{-1234, "-1,234"}, Case{INT_MIN, "-2,147,483,648"}, Case{INT_MAX, "2,147,483,647"}}) {
        EXPECT_EQ(ExtensionMethods::ConvertToCurrency(c.value), c.text);
    }
}

// The child's world position is (10, 3, 0). Its local position (0, 3, 0) would give about 10.4 for
// the first distance where 3 is expected. From the child to the origin point the offsets are 3 and
// 4, hence 5. Directions have unit length, except that points only 0.000005 apart give the zero
// vector.
TEST_F(ExtensionMethodsTest, DistancesAndDirectionsUseWorldPositions) {
    SceneObject& parent = w.World().CreateObject("parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    SceneObject& child = w.World().CreateObject("child", &parent.GetTransform());
    child.GetTransform().SetLocalPosition({0, 3, 0});
    const Transform& a = parent.GetTransform();
    const Transform& b = child.GetTransform();
    const Vec3 origin{10, 0, 4};
    EXPECT_FLOAT_EQ(ExtensionMethods::DistanceTo(a, b), 3);
    EXPECT_FLOAT_EQ(ExtensionMethods::DistanceTo(b, origin), 5);
    EXPECT_FLOAT_EQ(ExtensionMethods::DistanceTo(origin, b), 5);
    EXPECT_FLOAT_EQ(ExtensionMethods::DistanceTo(origin, Vec3{10, 0, 0}), 4);
    EXPECT_EQ(ExtensionMethods::DirectionTo(a, b), (Vec3{0, 1, 0}));
    EXPECT_EQ(ExtensionMethods::DirectionTo(origin, a), (Vec3{0, 0, -1}));
    EXPECT_EQ(ExtensionMethods::DirectionTo(a, origin), (Vec3{0, 0, 1}));
    EXPECT_EQ(ExtensionMethods::DirectionTo(a, Vec3{10, 0, 0.000005f}), Vec3::Zero());  // too close to tell
}

// Text that already carries the same tag comes back untouched, even if its value differs: size 3
// stays when 24 is asked for. Different tags still nest.
TEST_F(ExtensionMethodsTest, RichTextWrappersWrapOnce) {
    EXPECT_EQ(ExtensionMethods::Bold("x"), "<b>x</b>");
    EXPECT_EQ(ExtensionMethods::Bold(ExtensionMethods::Bold("x")), "<b>x</b>");
    EXPECT_EQ(ExtensionMethods::Italic("x"), "<i>x</i>");
    EXPECT_EQ(ExtensionMethods::Italic("<i>x</i>"), "<i>x</i>");
    EXPECT_EQ(ExtensionMethods::Size("x", 24), "<size=24>x</size>");
    EXPECT_EQ(ExtensionMethods::Size("<size=3>x</size>", 24), "<size=3>x</size>");
    // Channels are scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and so 7F, and 0.01
    // gives 2.55 and so 02. Alpha does not appear in the tag.
    EXPECT_EQ(ExtensionMethods::Color("x", Color{1, 0.5f, 0, 1}), "<color=#FF7F00>x</color>");
    EXPECT_EQ(ExtensionMethods::Color("x", Color{0.01f, 0.1f, 0.2f, 0}), "<color=#021933>x</color>");
    EXPECT_EQ(ExtensionMethods::Color("<color=red>x</color>", Color{1, 1, 1, 1}), "<color=red>x</color>");
    EXPECT_EQ(ExtensionMethods::Bold(ExtensionMethods::Size("x", 2)), "<b><size=2>x</size></b>");
    EXPECT_EQ(ExtensionMethods::Append("score: ", 42).str(), "score: 42");
    // The returned stream must be positioned at its end, or the "!" would overwrite the first
    // character.
    std::ostringstream more = ExtensionMethods::Append("a", 1.5);
    more << "!";
    EXPECT_EQ(more.str(), "a1.5!");
}
