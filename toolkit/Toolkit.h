#pragma once
// The toolkit (namespace DorvanTools): general-purpose services over the engine, each usable on
// its own. One header per service:
//   SequenceBuilder.h         SequenceBuilder, SequencerTools: chains of callbacks, waits, timers
//   EventManagerTools.h       EventManagerTools and its entry types: the per-frame scheduler
//   PoolManager.h             PoolManager, IPooledObject: reuse of template clones
//   TransformTools.h          TransformTools: hierarchy search by name patterns
//   IEnumeratorTools.h        IEnumeratorTools: one-call routines (deprecated for EventManagerTools)
//   MainThread.h              MainThread: callbacks from any thread, run on the main thread
//   MinMax.h                  MinMaxFloat, MinMaxInt: value ranges
//   InputTools.h              InputTools: mouse and touch read alike, pinch zoom, screen/world
//   ExtensionMethods.h        ExtensionMethods, LerpTools: small helpers, array interpolation
//   PlatformSpecificString.h  PlatformSpecificString: one text per phone platform
//
// Services on a scene object of their own (SequencerTools, EventManagerTools, IEnumeratorTools,
// MainThread) create it on first use or in Init, keep it across scene loads and hold it in a
// static `instance` reference, which reads empty once the engine that held it is gone; the next
// use in a new engine creates a new one.
#include "toolkit/AudioManager.h"
#include "toolkit/EventManagerTools.h"
#include "toolkit/ExtensionMethods.h"
#include "toolkit/IEnumeratorTools.h"
#include "toolkit/InputTools.h"
#include "toolkit/MainThread.h"
#include "toolkit/MinMax.h"
#include "toolkit/NetworkManager.h"
#include "toolkit/PlatformSpecificString.h"
#include "toolkit/PoolManager.h"
#include "toolkit/SequenceBuilder.h"
#include "toolkit/SpriteDownload.h"
#include "toolkit/TransformTools.h"
