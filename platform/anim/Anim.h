#pragma once
// Animation state machines.
//
//   AnimationClip.h          clips (data asset): keyframe tracks of the local position, rotation
//                            and scale of the object or a child, and of any registered number,
//                            boolean, vector or colour field of a component (an image's "color",
//                            a canvas group's "alpha"); events that call a component's public
//                            operation by name at a given time.
//   AnimationController.h    controllers (data asset): parameters (trigger, bool, float), states
//                            (a clip and a speed; negative plays backwards), transitions from a
//                            state or from any state, on conditions, with an optional exit time
//                            and cross-fade.
//   AnimationStateMachine.h  the component that plays a controller on its object: set and read
//                            parameters, the current state's name, speed and normalised time.
//   AnimationModule.h        advances every active state machine in step 8 of the frame, by
//                            creation order, with scaled time (or real time for menus and pause
//                            screens: AnimationUpdateMode::UnscaledTime).
//
// One advance of a state machine: take the first transition that applies (any-state transitions
// first; a trigger it names is consumed); move the state's time on; write the pose; call the
// events whose time was passed, each exactly once per pass of the clip — also when one frame
// passes several, in every loop of a looping clip, and when playing backwards.
//
// Field tracks reach components through the field registry, so any component type that
// registers its fields can be animated without this module knowing it.
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationModule.h"
#include "platform/anim/AnimationStateMachine.h"
