#pragma once
// A headless engine with one overlay canvas whose units are screen pixels (1280 x 720), and
// helpers to build elements and to press the pointer.
#include <gtest/gtest.h>

#include <string>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Ui.h"
#include "support/TestWorld.h"

namespace ui_test {

using namespace engine;

class UiFixture : public ::testing::Test {
protected:
    UiFixture() { canvas.referenceResolution = {1280, 720}; }
    void TearDown() override { ClearPlatformOverride(); }

    /// An element whose pivot-less box is given in its parent's units from the parent's
    /// bottom-left corner.
    SceneObject& Box(const std::string& name, Vec2 min, Vec2 size, SceneObject* parent = nullptr) {
        SceneObject& o = w.World().CreateObject(name, &(parent ? *parent : canvasObject).GetTransform());
        UiRect& r = o.AddComponent<UiRect>();
        r.SetAnchors({0, 0}, {0, 0});
        r.pivot = {0, 0};
        r.position = min;
        r.size = size;
        return o;
    }
    SceneObject& Image(const std::string& name, Vec2 min, Vec2 size, SceneObject* parent = nullptr) {
        SceneObject& o = Box(name, min, size, parent);
        o.AddComponent<UiImage>();
        return o;
    }
    /// A button with an image that counts its clicks in `clicks`.
    UiButton& Button(const std::string& name, Vec2 min, Vec2 size, int& clicks,
                     SceneObject* parent = nullptr) {
        SceneObject& o = Image(name, min, size, parent);
        UiButton& b = o.AddComponent<UiButton>();
        b.onClick.AddListener([&clicks] { ++clicks; });
        return b;
    }

    /// Mouse press at `down`, release at `up` in the next frame.
    void MouseClick(Vec2 down, Vec2 up) {
        script.SetMousePosition(down).PressMouse();
        w.Step();
        script.SetMousePosition(up).ReleaseMouse();
        w.Step();
    }
    void MouseClick(Vec2 at) { MouseClick(at, at); }

    testing_support::TestWorld w;
    Input& input = Input::Of(w.engine);
    ScriptedInput& script = input.Scripted();
    UiSystem& ui = UiSystem::Of(w.engine);
    SceneObject& canvasObject = w.World().CreateObject("Canvas");
    UiCanvas& canvas = canvasObject.AddComponent<UiCanvas>();
};

/// Sum of the areas of quads (triangles count once), on the x-y plane.
inline float Area(const std::vector<UiQuad>& quads) {
    float total = 0;
    for (const UiQuad& q : quads) {
        float twice = 0;
        for (int i = 0; i < 4; ++i) {
            const Vec3 a = q.corners[i], b = q.corners[(i + 1) % 4];
            twice += a.x * b.y - b.x * a.y;
        }
        total += std::abs(twice) * 0.5f;
    }
    return total;
}

}  // namespace ui_test
