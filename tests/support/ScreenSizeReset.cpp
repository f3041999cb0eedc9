// The screen size is one setting for the process (Camera::SetScreenSize); a test that changes
// it, or opens a window that does, must not leave it to the next test. Every test ends with
// the size a process starts with.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"

namespace {

class ScreenSizeReset : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { engine::Camera::SetScreenSize({1280, 720}); }
};

// Registered before main: gtest's listener list exists on first use.
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScreenSizeReset);
    return true;
}();

}  // namespace
