#pragma once
// Audio: clips, sources, listeners, the mixer asset, and the software mixer behind a backend.
//
//   AudioClip.h      AudioClip (samples as a data asset), LoadWav / LoadWavFile
//   AudioMixer.h     AudioMixer (group tree, exposed parameters), AudioMixerGroup, decibels
//   AudioSource.h    AudioSource (clip, volume, pitch, loop, spatial blend, priority, output
//                    group; play, delayed play, stop), AudioListener
//   AudioSystem.h    the per-engine module: advances playback in step 8 of the frame, picks the
//                    heard voices (voice limit by priority), spatial gains
//   SoftwareMixer.h  renders the voices to stereo float or 16-bit samples (thread rules there)
//   AudioBackend.h   the device interface and the silent backend for tests and headless runs
//
// Getting sound out: every enabled AudioSource registers with engine.Module<AudioSystem>();
// each frame the system hands the voices to its SoftwareMixer, and the backend pulls samples
// from the mixer (on its own thread for a device; on demand with SilentAudioBackend).
// Mixer groups scale their sources by their volume and their ancestors'; a source without an
// output group is not touched by any group (a muted "SFX" group leaves it audible).
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoftwareMixer.h"
