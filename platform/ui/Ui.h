#pragma once
// The user interface: canvases of rectangles with images, buttons, canvas groups and text
// labels, laid out against the screen, hit by the pointer and turned into a draw list.
//
//   UiCanvas.h       the root of an interface: screen overlay (scaled from a reference
//                    resolution) or world space
//   UiRect.h         an element's rectangle: anchors, pivot, size, offsets
//   UiPortraitRect.h the element's rectangle on a screen taller than wide
//   UiImage.h        sprite, colour, fill (horizontal, vertical, radial; amount clamped when drawn)
//   UiButton.h       usable or not, onClick, pressed and unusable tints
//   UiCanvasGroup.h  alpha, interactable, blocksPointer, multiplied down the tree
//   UiText.h         text labels: size, alignment, colour and face colour, rich text
//   RichText.h       the tags <b>, <i>, <size=N>, <color=#RRGGBB[AA]>
//   TextLayout.h     measuring and wrapping; Font.h the TrueType fonts and their atlas
//   UiSystem.h       the engine module: layout, pointer-over-interface, clicks, the draw list
//   UiDrawList.h     boxes, placements and the quads handed to the renderer
//
// Screen space is the input module's: pixels, origin at the bottom-left, y up.
//
//   auto& canvasObject = world.CreateObject("HUD");
//   canvasObject.AddComponent<UiCanvas>();
//   auto& button = world.CreateObject("Pause", &canvasObject.GetTransform());
//   button.AddComponent<UiRect>().size = {200, 80};
//   button.AddComponent<UiImage>();
//   button.AddComponent<UiButton>().onClick.AddListener([] { /* ... */ });
//   bool overUi = UiSystem::Current().IsPointerOverUi();
#include "platform/ui/Font.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiCanvasGroup.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiPortraitRect.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"
