#pragma once
// Networking: HTTP GET awaited by routines, blocking GET for worker threads, ping, and
// textures from downloaded image bytes. libcurl does the HTTP; see docs/net.md for the choices.
//
//   WebRequest.h       net::Get / net::GetTexture: awaitable, run by the engine each frame
//   BlockingRequest.h  net::GetBlocking: any thread, with a time-out
//   WebResponse.h      result classes, status, text and bytes, BodyReader
//   Ping.h             net::Ping: ICMP where unprivileged sockets are allowed, else TCP connect
//   platform/image/Image.h  LoadImage: PNG/JPEG bytes into a Texture
#include "platform/image/Image.h"
#include "platform/net/BlockingRequest.h"
#include "platform/net/Ping.h"
#include "platform/net/WebRequest.h"
#include "platform/net/WebResponse.h"
