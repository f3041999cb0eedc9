#pragma once
// Downloading an image as a sprite: the routine behind IEnumeratorTools' sprite download, usable
// from any component.
//
//   owner.StartRoutine(DownloadSpriteRoutine(url, [this](std::shared_ptr<engine::Sprite> s) {
//       icon->sprite = s.get();
//       m_icon = std::move(s);  // keeps sprite and texture alive
//   }));
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Core.h"
#include "platform/image/Texture.h"

namespace DorvanTools {

/// Receives the downloaded sprite. The pointer owns the sprite and its texture: both live as long
/// as some copy of it does.
using SpriteCallback = std::function<void(std::shared_ptr<engine::Sprite>)>;

/// A routine that GETs `url`, decodes the body (PNG or JPEG) into a texture and calls `sprite`
/// with a sprite over the whole texture, pivot at the centre, at the default 100 pixels per unit.
/// When the request fails or the body is not such an image, it logs an error naming the URL and
/// the reason and does not call back. The request is released whenever the routine ends (stopped
/// or its owner destroyed included). Main thread.
engine::Routine DownloadSpriteRoutine(std::string url, SpriteCallback sprite);

}  // namespace DorvanTools
