#pragma once
// Rendering: cameras, the renderer components and effects, and the two halves of drawing.
// Textures and sprites live one module down (platform/image/Image.h, included here).
//
//   Camera.h         cameras: screen conversions, rays, frustum, background colour
//   Effects.h        mesh renderers, sprite renderers, particle systems, the render world
//   Light.h          the directional light
//   FrameDrawList.h  what one frame draws: mesh instance batches and quad batches
//   FrameBuilder.h   the CPU half: the scene into a FrameDrawList (headless, tested)
//   Renderer.h       the engine module that builds at step 9 and submits to a backend
//   RenderBackend.h  the backend interface and the null backend
//   GlRenderer.h     the GL half: OpenGL 3.3 core / ES 3.0 through libepoxy
//   Window.h         the SDL window and GL context, on a display or offscreen
//
// A game in a window:
//   auto window = Window::Open({}, error);
//   Renderer::Of(engine).SetBackend(GlRenderer::Create(window->IsGles(), error));
//   each frame: window->PumpEvents(sink); engine.RunFrame(); window->Present();
#include "platform/image/Image.h"
#include "platform/render/Camera.h"
#include "platform/render/Effects.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/FrameDrawList.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
