#pragma once
// The engine core, in one include:
//   Object.h        objects, instance ids, weak references (Ref<T>)
//   TypeInfo.h      the field registry; Reflection.h registers types and fields
//   SceneObject.h   scene objects; Transform.h placement; Component.h hooks and lifecycle
//   World.h         creating, cloning, finding and destroying objects
//   Engine.h        the frame loop and modules; Time.h; Scenes.h; Random.h
//   Routine.h       resumable routines and their waits
//   Events.h        editor-bindable events and thread-safe callback lists
//   DataAsset.h     base of authored data objects
//   Log.h, Platform.h, Identity.h (the product's names, passed in by the application)
#include "platform/core/CheckReport.h"
#include "platform/core/Component.h"
#include "platform/core/DataAsset.h"
#include "platform/core/Engine.h"
#include "platform/core/Events.h"
#include "platform/core/Identity.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Platform.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scenes.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
