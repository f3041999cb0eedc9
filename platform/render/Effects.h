#pragma once
// The effect and renderer components of the render module, and what a GPU backend reads:
//   ParticleSystem.h  particle systems (looping, emission, lifetime, stop action)
//   SpriteRenderer.h  a sprite with a tint colour
//   MeshRenderer.h    a primitive mesh by name with a colour
//   Meshes.h          vertex data of the primitive meshes
//   RenderWorld.h     the engine module that lists the enabled ones and simulates particles
// Headless runs simulate and draw nothing.
#include "platform/render/MeshRenderer.h"
#include "platform/render/Meshes.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/SpriteRenderer.h"
