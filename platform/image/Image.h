#pragma once
// Images: textures and sprites as data assets, and PNG/JPEG bytes in and out. Below render, ui,
// net and assets, which all hold or fill textures.
//
//   Texture.h      textures (RGBA8 pixels) and sprites (a rectangle of a texture with a pivot)
//   ImageDecode.h  LoadImage: PNG/JPEG bytes into a Texture
//   ImageEncode.h  WritePng: RGBA8 pixels to a PNG file
#include "platform/image/ImageDecode.h"
#include "platform/image/ImageEncode.h"
#include "platform/image/Texture.h"
