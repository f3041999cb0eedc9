#pragma once
// The scene's directional light: it shines along its scene object's forward (+z) axis. The
// renderer lights meshes with the first enabled one (in order of switching on) plus its ambient
// colour; without any, a default light from above, with shadows. Shadows come from one depth
// map fitted around the meshes in view.
#include "platform/core/Core.h"

namespace engine {

class Light : public Component {
    ENGINE_COMPONENT(Light, Component)
public:
    Color color = Color::White();
    float intensity = 1.0f;                      // multiplies color
    Color ambientColor{0.38f, 0.40f, 0.46f, 1};  // added to every lit surface
    bool shadows = true;                         // opaque meshes cast shadows
    float shadowStrength = 0.6f;                 // 0: no darkening, 1: shadowed parts get ambient only

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Light>& t);
};

}  // namespace engine
