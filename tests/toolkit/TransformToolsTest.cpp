/*
 * Checks searches through a scene tree by type and name pattern, both down from an origin and up
 * through its ancestors. The fixture builds one tree in which names repeat, some objects lack the
 * component and one branch is inactive. Results are compared as path strings in order, which pins
 * both the objects found and the sequence of the walk. A search without an origin falls back to a
 * default parent that is shared by all searches, so the fixture clears it after each test. A
 * missing origin throws, while a null pattern is logged and finds nothing.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/TestWorld.h"
#include "toolkit/TransformTools.h"

using namespace engine;
using DorvanTools::TransformTools;
using testing_support::TestWorld;

namespace {

// Carries no data. It gives the component searches a type that some objects have and others lack.
class Marker : public Component {
    ENGINE_COMPONENT(Marker, Component)
};
ENGINE_DEFINE_TYPE(Marker)

std::string PathOf(const SceneObject& o) {
    // The parents' path is built first, so names read from the top down, as in Root/Slot3/Turret.
    // Bare names would not do, since Head, Turret and Barrel each occur twice.
    const SceneObject* p = o.ParentObject();
    return p ? PathOf(*p) + "/" + o.GetName() : o.GetName();
}

// Keeps the order of the input, so comparing with an expected list also checks the search order.
template <class T>
std::vector<std::string> Paths(const std::vector<T*>& found) {
    std::vector<std::string> out;
    for (T* f : found) out.push_back(PathOf(f->Owner()));  // transforms and components both have an owner
    return out;
}

// Root
// ├ Enemy [Marker]
// │ └ Head [Marker]
// ├ BigEnemy2 [Marker]
// │ ├ Health
// │ └ Head [Marker]
// ├ Slot3
// │ └ Turret [Marker]          (inactive)
// │   └ Barrel [Marker]
// │     └ Muzzle
// └ Turret [Marker]
//   └ Barrel
class TransformToolsTest : public ::testing::Test {
protected:
    // The order of these calls is the order of siblings in the results. Moving one changes the
    // expected lists of the tests.
    TransformToolsTest() {
        capture.SetEcho(false);
        // The root has no Marker, so that a test can add one and show that it is left out.
        root = &Add("Root", nullptr, false);
        SceneObject& enemy = Add("Enemy", root, true);
        Add("Head", &enemy, true);
        SceneObject& big = Add("BigEnemy2", root, true);
        Add("Health", &big, false);
        Add("Head", &big, true);
        SceneObject& slot = Add("Slot3", root, false);
        SceneObject& turret = Add("Turret", &slot, true);
        SceneObject& barrel = Add("Barrel", &turret, true);
        Add("Muzzle", &barrel, false);
        SceneObject& loose = Add("Turret", root, true);
        Add("Barrel", &loose, false);
        // Only this Turret is switched off itself. The Barrel and Muzzle below it are inactive
        // through it, and searches must still find all three.
        turret.SetActive(false);
        muzzle = &barrel;
    }
    // The default parent is static and would otherwise carry over into the next test. The
    // destructor body runs before the members go, so the world still exists here.
    ~TransformToolsTest() override { TransformTools::SetDefaultParent(nullptr); }

    // A null parent makes a new top-level object beside Root.
    SceneObject& Add(const char* name, SceneObject* parent, bool marked) {
        SceneObject& o = w.World().CreateObject(name, parent ? &parent->GetTransform() : nullptr);
        if (marked) o.AddComponent<Marker>();
        return o;
    }
    Transform* Root() { return &root->GetTransform(); }

    TestWorld w;
    LogCapture capture;
    SceneObject* root = nullptr;
    SceneObject* muzzle = nullptr;  // the barrel above the muzzle
};

}  // namespace

TEST_F(TransformToolsTest, PatternsSelectObjectsBelowTheOrigin) {
    struct Case {
        const char* pattern;
        std::vector<std::string> expected;
    };
    // Depth first, each object before its children and siblings in the order they were added. Root
    // itself is not in the list.
    const std::vector<std::string> everything = {"Root/Enemy",
                                                 "Root/Enemy/Head",
                                                 "Root/BigEnemy2",
                                                 "Root/BigEnemy2/Health",
                                                 "Root/BigEnemy2/Head",
                                                 "Root/Slot3",
                                                 "Root/Slot3/Turret",
                                                 "Root/Slot3/Turret/Barrel",
                                                 "Root/Slot3/Turret/Barrel/Muzzle",
                                                 "Root/Turret",
                                                 "Root/Turret/Barrel"};
    // A condition after "p<" or "c<" is a whole pattern about the parent or child. In
    // "Head:p<~Enemy:c<Health" it is the parent that must contain "Enemy" and have a Health child,
    // so Enemy's own Head drops out. In "~Barrel:p<Turret:p<Slot3" the Barrel under Root/Turret
    // fails, because that Turret's parent is Root. "Turret:p<Root" shows that the origin may meet
    // a condition although it is never a match.
    const std::vector<Case> cases = {
        {"Enemy", {"Root/Enemy"}},
        {"~Enemy", {"Root/Enemy", "Root/BigEnemy2"}},
        {"enemy", {}},  // case-sensitive
        {"~nemy2", {"Root/BigEnemy2"}},
        {"Turret:p<Slot3", {"Root/Slot3/Turret"}},
        {"Turret:parent<Slot3", {"Root/Slot3/Turret"}},
        {"Barrel:c<Muzzle", {"Root/Slot3/Turret/Barrel"}},
        {"Barrel:child<Muzzle", {"Root/Slot3/Turret/Barrel"}},
        {"Head:p<~Enemy:c<Health", {"Root/BigEnemy2/Head"}},
        {"Head:p<Enemy", {"Root/Enemy/Head"}},
        {"Enemy:p<", {"Root/Enemy"}},  // an empty sub-pattern is no requirement
        {"Turret:p<Root", {"Root/Slot3/Turret", "Root/Turret"}},
        {"Root", {}},  // never the origin itself
        {"", everything},
        {"~", everything},
        {"Tur~ret",
         {"Root/Slot3/Turret", "Root/Turret"}},  // "~" inside the base is dropped, match stays exact
        {"~Barrel:p<Turret:p<Slot3", {"Root/Slot3/Turret/Barrel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Paths(TransformTools::GetChildren<Transform>(Root(), c.pattern)), c.expected);
        // The single search has to agree with the first entry of the list, or return null where
        // the list is empty.
        Transform* first = TransformTools::GetChild<Transform>(Root(), c.pattern);
        if (c.expected.empty()) {
            EXPECT_EQ(first, nullptr);
        } else {
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(PathOf(first->Owner()), c.expected.front());
        }
    }
    // Finding nothing is an ordinary result and must not be logged.
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(TransformToolsTest, ComponentSearchesReturnOnlyObjectsCarryingTheType) {
    EXPECT_EQ(Paths(TransformTools::GetChildren<Marker>(Root(), "Head")),
              (std::vector<std::string>{"Root/Enemy/Head", "Root/BigEnemy2/Head"}));
    // Of the two Barrels only the one under Slot3 has a Marker, and it counts although it is
    // inactive.
    EXPECT_EQ(Paths(TransformTools::GetChildren<Marker>(Root(), "Barrel")),
              (std::vector<std::string>{"Root/Slot3/Turret/Barrel"}));
    // Slot3 exists but has no Marker. The search neither returns it nor falls back to the marked
    // Turret below it.
    EXPECT_EQ(TransformTools::GetChild<Marker>(Root(), "Slot3"), nullptr);
    // The empty pattern: the first T below the origin, not the origin's own.
    Marker& own = root->AddComponent<Marker>();
    Marker* first = TransformTools::GetChild<Marker>(Root());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, &own);
    EXPECT_EQ(PathOf(first->Owner()), "Root/Enemy");
    // Enemy and BigEnemy2 with a Head each make 4, the Turret and Barrel under Slot3 make 6, and
    // Root's Turret makes 7. Root's own Marker would be an eighth.
    EXPECT_EQ(TransformTools::GetChildren<Marker>(Root()).size(), 7u);  // inactive ones included
}

TEST_F(TransformToolsTest, AnOriginBearingTheNameIsNeverItsOwnMatch) {
    // At this point the tree has just one object named exactly Enemy. The next line gives it a
    // child of the same name.
    SceneObject& enemy = *TransformTools::GetChild<SceneObject>(Root(), "Enemy");
    Add("Enemy", &enemy, true);
    Marker* found = TransformTools::GetChild<Marker>(&enemy.GetTransform(), "Enemy");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(PathOf(found->Owner()), "Root/Enemy/Enemy");
}

TEST_F(TransformToolsTest, ParentSearchesWalkTheAncestorsNearestFirst) {
    // A separate chain, Canvas/Panel/Canvas/Button, with a Marker on each object, so that names
    // and positions alone decide the results.
    SceneObject& outer = Add("Canvas", nullptr, true);
    SceneObject& panel = Add("Panel", &outer, true);
    SceneObject& inner = Add("Canvas", &panel, true);
    SceneObject& button = Add("Button", &inner, true);
    Transform* from = &button.GetTransform();
    Marker* nearest = TransformTools::GetParent<Marker>(from, "Canvas");
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(&nearest->Owner(), &inner);
    EXPECT_EQ(Paths(TransformTools::GetParents<Marker>(from, "Canvas")),
              (std::vector<std::string>{"Canvas/Panel/Canvas", "Canvas"}));
    // Button has a Marker too, but the walk starts at its parent.
    EXPECT_EQ(Paths(TransformTools::GetParents<Marker>(from)),
              (std::vector<std::string>{"Canvas/Panel/Canvas", "Canvas/Panel", "Canvas"}));
    EXPECT_EQ(TransformTools::GetParent<Marker>(from, "Button"), nullptr);  // not its own match
    // Conditions work on the way up as well: the inner Canvas has Panel as its parent, while the
    // outer one has no parent.
    EXPECT_EQ(TransformTools::GetParent<Marker>(from, "Canvas:p<Panel"), nearest);
    EXPECT_TRUE(TransformTools::GetParents<Marker>(from, "Nothing").empty());
}

TEST_F(TransformToolsTest, SearchesWithoutOriginUseTheDefaultParent) {
    // Both trees get a Spawn, so the path of the result tells which tree was searched.
    SceneObject& other = Add("Other", nullptr, false);
    Add("Spawn", &other, false);
    Add("Spawn", root, false);
    TransformTools::SetDefaultParent(&other.GetTransform());
    Transform* spawn = TransformTools::GetChild<Transform>(nullptr, "Spawn");
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(PathOf(spawn->Owner()), "Other/Spawn");
    // A given origin wins over the default.
    EXPECT_EQ(PathOf(TransformTools::GetChild<Transform>(Root(), "Spawn")->Owner()), "Root/Spawn");
}

TEST_F(TransformToolsTest, ASearchWithNeitherOriginNorDefaultParentIsAnErrorToTheCaller) {
    // No default parent is set yet, so a null origin leaves nothing to search from.
    EXPECT_THROW(TransformTools::GetChild<Transform>(nullptr, "Enemy"), std::invalid_argument);
    SceneObject& gone = Add("Gone", nullptr, false);
    // The default parent does not keep its object alive. Once the object is destroyed it reads as
    // null, and a search without origin throws again.
    TransformTools::SetDefaultParent(&gone.GetTransform());
    w.World().Destroy(gone);
    w.Step();
    EXPECT_EQ(TransformTools::DefaultParent(), nullptr);
    EXPECT_THROW(TransformTools::GetParents<Transform>(nullptr, "Enemy"), std::invalid_argument);
}

TEST_F(TransformToolsTest, AnAbsentPatternIsLoggedAndFindsNothing) {
    // A null pattern differs from an empty one, which matches everything below the origin.
    const char* absent = nullptr;
    EXPECT_EQ(TransformTools::GetChild<Transform>(Root(), absent), nullptr);
    EXPECT_TRUE(TransformTools::GetChildren<Marker>(Root(), absent).empty());
    // One entry for each of the two searches above. The text is compared as a whole, including its
    // spelling and the empty brackets, so any change to the message has to be made here too.
    EXPECT_EQ(capture.Count(LogLevel::Error,
                            "EXCEPTION:Value cannot be null. (Parameter 'name')\n"
                            "TransfromTools has failed to continue at\n"
                            "Name: ()\nChild Name: ()\nParent Name: ()"),
              2);
}
