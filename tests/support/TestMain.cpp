#include <gtest/gtest.h>

#include "app/Identity.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The tests run under the game's names: its data folder, its environment variables.
    engine::ProductIdentity::Install(app::Identity());
    return RUN_ALL_TESTS();
}
