// The car's sounds and force feedback: the engine loop and its pitch, the sound cues with their
// cool-downs, pass-by sounds, the zone effect of the stream server, and the vibration requests.
// Only player cars sound; computer and driverless cars are always muted.
#pragma once

#include <cstdint>

#include "racer/race/car.h"

// One cue slot: the effect it plays and its cool-down reload in frames.
struct CarCue {
  int16_t effect;
  int16_t reload;
};
extern const CarCue CarCueTable[kCarCueSlots];

constexpr int32_t kCarEngineEffect = 45;
constexpr int32_t kCarPitchTime = 32;
constexpr int32_t kCarPitchMax = 1500;
// Zone effect codes and depth.
constexpr uint32_t kCarZoneNormal = 0x100, kCarZoneLight = 0x104, kCarZoneDark = 0x106;
constexpr int16_t kCarZoneDepth = 0x3fff;

// Plays cue `slot` on a player car that is not muted: its timer gets the slot's reload, or 0
// with `coolDown` false.
void Car_PlayCue(CarRecord* car, int32_t slot, bool coolDown);
// The cue's timer has run out.
bool Car_CueFree(const CarRecord* car, int32_t slot);

// The engine voice from effect record 45 (tagged with the player) started as a loop.
void Car_StartEngineSound(CarRecord* car);
// Stops the engine loop and switches the light-zone effect off.
void Car_StopEngineSound(CarRecord* car);
// Mute = not a player car, or `on`.
void Car_SetSoundMute(CarRecord* car, int32_t on);
// Engine voice zeroed, pitch 0, zone effect off, no gear cue, cue timers and pass-by flags 0.
void Car_ResetSound(CarRecord* car);
// Every cue timer 0.
void Car_ClearSoundFlags(CarRecord* car);
// Engine pitch (engine speed - 2000) / 10 - 100 in 0..1500, sent as a timed change over 32
// ticks when it moved by 32 or more since the last one sent.
void Car_EnginePitchUpdate(CarRecord* car);
// The stream server's effect for the light and dark zones: switched on entering, off leaving,
// one step a frame, and only while the stream server is not busy.
void Car_ZoneEffect(CarRecord* car);
// Car `other` is within 15 (squared distance below 225): close beside (|lateral| <= 0.7) it
// clears its pass-by flag, further out it plays the pass-by cue once, panned to its side.
void Car_PassBySound(CarRecord* car, int32_t other, float lateral, float squaredDistance);
// The per-frame cues of a player car (downshift, squeal, top speed, zone, rough ground, contact,
// gear limit, object contact), the cue timers, the engine pitch every 32 frames, the zone effect
// and force feedback.
void Car_SoundCues(CarRecord* car);
