/*
 * Checks what happens when a module creates others while modules are being advanced. Modules
 * advance by rising Order, and new ones must wait for the next pass without making the current
 * pass skip or repeat a module. Every Advance appends to one static list, which the test clears
 * before each Step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

template <int N>
class LateModule final : public EngineModule {
public:
    explicit LateModule(Engine&) {}
    // A larger N runs earlier: 5 gives -25, 1 gives -5, and -100 gives 500.
    int Order() const override { return -N * 5; }
    void Advance() override { Calls().push_back("late" + std::to_string(N)); }
};

// Makes further modules the first time it advances, as a module running game code does when
// that code uses a module nobody has used yet.
class MakerModule final : public EngineModule {
public:
    explicit MakerModule(Engine& e) : m_engine(e) {}
    int Order() const override { return -50; }
    void Advance() override {
        Calls().push_back("maker");
        if (m_made) return;
        m_made = true;
        // These five sort between the maker at -50 and LateModule<-100> at 500, so they land just
        // ahead of a module this pass has yet to reach.
        m_engine.Module<LateModule<1>>();
        m_engine.Module<LateModule<2>>();
        m_engine.Module<LateModule<3>>();
        m_engine.Module<LateModule<4>>();
        m_engine.Module<LateModule<5>>();
    }

private:
    Engine& m_engine;
    bool m_made = false;
};

}  // namespace

TEST(EngineModules, ModuleMadeDuringAModulePassJoinsFromTheNextPass) {
    Calls().clear();
    TestWorld w;
    w.engine.Module<MakerModule>();
    w.engine.Module<LateModule<-100>>();  // runs after the maker
    w.Step();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"maker", "late-100"})) << "each module once, in order";
    Calls().clear();
    w.Step();
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"maker", "late5", "late4", "late3", "late2", "late1", "late-100"}));
}
