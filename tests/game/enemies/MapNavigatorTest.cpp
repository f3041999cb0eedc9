/*
 * Checks what the navigator does on entering a tile: it gives its traveler the tile's centre to
 * steer to and picks one of the tile's successors as the next tile. Many tests call OnVolumeEnter
 * directly, which separates the choice from movement, while one lets physics carry sixteen walkers
 * through a fork. A Step has to come before a direct call, because the navigator finds its
 * traveler at start. Randomness is judged by chi-square sums and by repeating seeded runs.
 */
#include <gtest/gtest.h>

#include <map>

#include "PathWorld.h"

using namespace engine;
using enemies_test::PathWorld;
using game::MapNavigator;
using game::PathTile;
using game::PathTraveler;

namespace {

class MapNavigatorTest : public ::testing::Test, public PathWorld {
protected:
    // Relies on the navigator sitting on the walker's first child and checks nothing on the way,
    // so it suits only travelers built like that.
    MapNavigator& NavigatorOf(PathTraveler& t) {
        return *t.Owner().GetTransform().GetChild(0)->Owner().GetComponent<MapNavigator>();
    }
    Collider& ColliderOf(PathTile& tile) { return *tile.GetComponent<Collider>(); }
};

TEST_F(MapNavigatorTest, StartFindsTheTravelerOfTheParentObject) {
    PathTraveler& t = Walker("enemy", {0, 0, -20});
    Step();
    EXPECT_EQ(NavigatorOf(t).pathTraveler.Get(), &t);
}

TEST_F(MapNavigatorTest, EnteringATileSteersToItsCentreAndPicksItsOnlySuccessor) {
    PathTile& a = Tile("A", {3, 0, 0});
    PathTile& b = Tile("B", {3, 0, 4});
    Link(a, {&b});
    // Twenty units away the walker's sensor touches no tile, so the direct call below is the only
    // entry.
    PathTraveler& t = Walker("enemy", {0, 0, -20});
    Step();
    NavigatorOf(t).OnVolumeEnter(ColliderOf(a));
    EXPECT_EQ(t.nextTile.Get(), &b.Owner());
    EXPECT_EQ(t.nextPosition, Vec3(3, 0, 0));
}

TEST_F(MapNavigatorTest, TileWithoutSuccessorsKeepsTheChosenTileAndStillSetsTheTarget) {
    PathTile& a = Tile("A", {0, 0, 0});
    PathTile& end = Tile("End", {0, 0, 4});
    Link(a, {&end});
    PathTraveler& t = Walker("enemy", {0, 0, -20});
    Step();
    NavigatorOf(t).OnVolumeEnter(ColliderOf(a));
    // End has no successor, so the choice made on A stays while the target moves on to End's own
    // centre. This is what lets an enemy settle on the last tile.
    NavigatorOf(t).OnVolumeEnter(ColliderOf(end));
    EXPECT_EQ(t.nextTile.Get(), &end.Owner());
    EXPECT_EQ(t.nextPosition, Vec3(0, 0, 4));
}

TEST_F(MapNavigatorTest, CollidersWithoutATileAreIgnored) {
    SceneObject& projectile = World().CreateObject("projectile");
    projectile.GetTransform().SetPosition({9, 9, 9});
    auto& sphere = projectile.AddComponent<SphereCollider>();
    sphere.SetTrigger(true);
    PathTraveler& t = Walker("enemy", {0, 0, -20});
    Step();
    // A recognisable value that differs from the projectile's position, so any change of target
    // would show.
    t.nextPosition = {1, 2, 3};
    NavigatorOf(t).OnVolumeEnter(sphere);
    EXPECT_EQ(t.nextTile, nullptr);
    EXPECT_EQ(t.nextPosition, Vec3(1, 2, 3));
}

// Chi-square critical values at p = 0.001 for 1 to 15 degrees of freedom.
constexpr double kChiSquare999[] = {10.83, 13.82, 16.27, 18.47, 20.52, 22.46, 24.32, 26.12,
                                    27.88, 29.59, 31.26, 32.91, 34.53, 36.12, 37.70};

// Sums the squared deviations over an expected count shared by all cells, which must be above
// zero. Counts of 5990 and 6010 against 6000 give 100/6000 twice, about 0.03.
double ChiSquare(const std::vector<int>& counts, double expected) {
    double sum = 0;
    for (int c : counts) sum += (c - expected) * (c - expected) / expected;
    return sum;
}

TEST_F(MapNavigatorTest, ForkChoosesEachSuccessorWithProbabilityOneOverKIndependentlyOnEveryVisit) {
    constexpr int kVisits = 12000;
    for (int k = 2; k <= 4; ++k) {
        SCOPED_TRACE("k = " + std::to_string(k));
        // Objects from earlier rounds stay in the world, so the forks are kept apart at z 100, 150
        // and 200.
        PathTile& fork = Tile("fork" + std::to_string(k), {0, 0, 50.0f * k});
        std::map<const SceneObject*, int> index;
        for (int i = 0; i < k; ++i) {
            PathTile& branch = Tile("branch", {10.0f * (i + 1), 0, 50.0f * k});
            // Called once for each branch, so the test depends on Link adding to the successors
            // already there.
            Link(fork, {&branch});
            index[&branch.Owner()] = i;
        }
        PathTraveler& t = Walker("enemy" + std::to_string(k), {0, 0, -20});
        Step();
        std::vector<int> counts(static_cast<std::size_t>(k), 0);
        std::vector<int> pairs(static_cast<std::size_t>(k * k), 0);  // (previous choice, this choice)
        int previous = -1;
        for (int v = 0; v < kVisits; ++v) {
            NavigatorOf(t).OnVolumeEnter(ColliderOf(fork));
            // at() throws for a tile that isn't a branch, so a wrong or missing choice can't be
            // counted as branch 0.
            const int chosen = index.at(t.nextTile.Get());
            ++counts[static_cast<std::size_t>(chosen)];
            // Plain counts would accept strict alternation; counting pairs exposes it. The cell is
            // row times k plus column: for k = 3, a 2 followed by a 1 lands in cell 7.
            if (previous >= 0) ++pairs[static_cast<std::size_t>(previous * k + chosen)];
            previous = chosen;
        }
        // The table starts at 1 degree of freedom and k cells have k - 1, hence index k - 2. The k
        // * k pairs follow the same rule, reaching the last entry, 14, at k = 4. The first visit
        // has no predecessor, so there is one pair fewer than visits.
        EXPECT_LT(ChiSquare(counts, double(kVisits) / k), kChiSquare999[k - 2]);
        EXPECT_LT(ChiSquare(pairs, double(kVisits - 1) / (k * k)), kChiSquare999[k * k - 2]);
    }
}

TEST_F(MapNavigatorTest, EnemiesWalkingThroughAForkTakeBothBranches) {
    // fork → left / right, each a dead end; enemies start on the fork one after another.
    PathTile& fork = Tile("fork", {0, 0, 0}, {2, 1, 2});
    PathTile& left = Tile("left", {-2, 0, 0}, {2, 1, 2});
    PathTile& right = Tile("right", {2, 0, 0}, {2, 1, 2});
    Link(fork, {&left, &right});
    std::vector<PathTraveler*> walkers;
    for (int i = 0; i < 16; ++i) walkers.push_back(&Walker("enemy" + std::to_string(i), {0, 0, 0}, 2, 0.1f));
    StepPhysics(150);
    int onLeft = 0, onRight = 0;
    for (PathTraveler* w : walkers) {
        const Vec3 p = w->GetTransform().Position();
        // The dead end keeps nextTile, so it still tells which branch was chosen, and the position
        // proves the walker went there.
        if (w->nextTile.Get() == &left.Owner() && p.x < -1.5f) ++onLeft;
        if (w->nextTile.Get() == &right.Owner() && p.x > 1.5f) ++onRight;
    }
    EXPECT_EQ(onLeft + onRight, 16);
    // With fair, independent choices, one side would get two or fewer of the sixteen in only about
    // 0.4 percent of runs.
    EXPECT_GT(onLeft, 2);
    EXPECT_GT(onRight, 2);
}

TEST_F(MapNavigatorTest, SameSeedGivesTheSameChoices) {
    auto choices = [](std::uint64_t seed) {
        // A new world for each call starts the random sequence afresh from the seed.
        PathWorld w(seed);
        PathTile& fork = w.Tile("fork", {0, 0, 0});
        std::vector<PathTile*> branches;
        for (int i = 0; i < 3; ++i) branches.push_back(&w.Tile("b", {5.0f * (i + 1), 0, 0}));
        Link(fork, {branches[0], branches[1], branches[2]});
        PathTraveler& t = w.Walker("enemy", {0, 0, -20});
        w.Step();
        auto& nav = *t.Owner().GetTransform().GetChild(0)->Owner().GetComponent<MapNavigator>();
        std::string out;
        for (int i = 0; i < 40; ++i) {
            nav.OnVolumeEnter(*fork.GetComponent<Collider>());
            for (int b = 0; b < 3; ++b)
                if (t.nextTile.Get() == &branches[static_cast<std::size_t>(b)]->Owner()) out += char('0' + b);
        }
        return out;
    };
    EXPECT_EQ(choices(7), choices(7));
    // Two independent strings of 40 choices among three would match with a chance of 1 in 3 to the
    // power 40.
    EXPECT_NE(choices(7), choices(8));
}

}  // namespace
