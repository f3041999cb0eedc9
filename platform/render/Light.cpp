/*
 * Puts an enabled light on its engine's renderer, takes it off when disabled, and registers its
 * settings as named fields.
 */
#include "platform/render/Light.h"

#include "platform/render/Renderer.h"

namespace engine {

ENGINE_DEFINE_TYPE(Light)

void Light::Describe(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("ambientColor", &Light::ambientColor)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength);
}

void Light::OnEnable() { Renderer::Of(Owner().GetWorld().GetEngine()).AddLight(*this); }

void Light::OnDisable() {
    // With no renderer module found there is no list to leave.
    if (Renderer* r = Owner().GetWorld().GetEngine().FindModule<Renderer>()) r->RemoveLight(*this);
}

}  // namespace engine
