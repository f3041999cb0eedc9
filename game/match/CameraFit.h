#pragma once
// Frames the level's map for the screen's shape: keeps the camera's orientation and field of view
// and moves it so that the map's bounds (LevelMap) fill the screen, less a margin on every side
// and the bands the HUD covers, as closely as they can. Refits whenever the screen size, the map
// or the field of view changes, so a turned phone or a resized window reframes at once.
//
// The band at the top is measured on the interface when `hudTop` names the HUD's top bar: its
// layout changes with the screen (taller in portrait, scaled from the reference resolution),
// and the map stays clear of it on every screen.
//
// On a screen taller than wide the camera first turns by `portraitYaw` about the vertical, so a
// map that is wider than deep runs down a portrait screen and fills it, rather than a thin band
// across it; health bars and pop-ups face the camera, whichever way it looks.
//
// Perspective cameras only; an orthographic camera is left as authored.
#include <vector>

#include "platform/core/Core.h"

namespace engine {
class Camera;
}

namespace game {

class LevelMap;

class CameraFit : public engine::Component {
    ENGINE_COMPONENT(CameraFit, engine::Component)
public:
    /// Fractions of the screen kept free of the map: `margin` on every side, plus the insets.
    struct Insets {
        float left = 0, right = 0, bottom = 0, top = 0;
    };

    float margin = 0.03f;                     // on every side, fraction of the screen's width or height
    float topInset = 0.0f;                    // extra at the top, fraction of the height (at least)
    float bottomInset = 0.0f;                 // extra at the bottom, fraction of the height
    engine::Ref<engine::SceneObject> hudTop;  // interface element along the top edge; may be empty
    float portraitYaw = 0;                    // degrees turned about the vertical on a portrait screen

    /// The camera position, for the given orientation, vertical field of view (degrees) and
    /// aspect (width / height), closest to the points at which every point projects inside the
    /// screen less `insets` (fractions, each side below 0.5). Points along the non-binding axis
    /// are centred between its free edges.
    static engine::Vec3 FitPosition(engine::Quat rotation, float fieldOfView, float aspect,
                                    const std::vector<engine::Vec3>& points, Insets insets);

    /// Fits now, if there is a perspective camera on this object and a LevelMap in the scene.
    void Fit();

    void OnStart() override;
    void OnFrame() override;

    static void Describe(engine::TypeBuilder<CameraFit>& t);

private:
    Insets ScreenInsets() const;
    /// The share of the screen's height from the top edge down to `hudTop`'s lower edge.
    float HudTopShare() const;

    engine::Ref<LevelMap> m_map;  // the map fitted last
    engine::Quat m_authoredRotation;
    bool m_haveAuthoredRotation = false;
    engine::Vec2 m_fittedScreen;  // screen size at the last fit
    float m_fittedFieldOfView = 0;
};

}  // namespace game
