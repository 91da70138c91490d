// The start signal: the countdown before a race, in real seconds (one frame is 1/59.94 s), with
// its beeps, shown either as numbers on the in-race 2D layer (mode 0) or as a start light in
// front of the camera whose lamp changes colour (mode 1). The race clock and the release of the
// cars wait until the countdown is exactly 0.
#pragma once

#include <cstdint>

#include "platform/core/links.h"

struct ModelInstance;
struct RhmTexture;

constexpr int32_t kSignalNone = -1;
constexpr int32_t kSignalNumbers = 0;  // countdown numbers on the 2D layer
constexpr int32_t kSignalLight = 1;    // the start-light model

constexpr int32_t kSignalIdle = 0;
constexpr int32_t kSignalArmed = 1;
constexpr int32_t kSignalCounting = 2;
constexpr int32_t kSignalStarted = 3;

// One frame in seconds: 1/59.94 (0x3C88AB85).
constexpr float kFrameSeconds = 0.0166833494603633880615234375f;

struct SignalRecord {
  int32_t mode;     // kSignalNone, kSignalNumbers, kSignalLight
  int32_t state;    // kSignalIdle .. kSignalStarted
  int32_t soundOn;  // 0: a silent countdown (the replay run)
  int32_t lamp;     // 0, 1 or 2: the light's texture
  ModelInstance* model;
  RhmTexture* texture[3];
  float countdown;   // seconds
  float afterStart;  // seconds left in state 3
};

// Sound effects of the countdown.
constexpr int32_t kSignalSeThree = 41, kSignalSeTwo = 42, kSignalSeOne = 43, kSignalSeGo = 44;
constexpr int32_t kSignalSeLamp1 = 26, kSignalSeLamp2 = 27;

// play_se: a sound effect by number; set_countdown: the in-race layer's countdown number (-1
// hides it).
#define SIGNAL_LINKS(X) X(play_se, int (*)(int)) X(set_countdown, void (*)(int32_t))
PLATFORM_LINK_TABLE(SignalLinkTable, SIGNAL_LINKS);
extern SignalLinkTable SignalLinks;

// A mode outside -1..1 becomes -1; the record is cleared, then as Signal_Init.
void Signal_Setup(SignalRecord* s, int32_t mode);
// State 0, sound on, lamp 0, countdown 4 s, after-start timer 1 s; mode and loaded parts stay.
void Signal_Init(SignalRecord* s);
// 0..3; other values are ignored.
void Signal_SetState(SignalRecord* s, int32_t state);
void Signal_SetValue(SignalRecord* s, int32_t seconds);
void Signal_SetSoundOn(SignalRecord* s, int32_t flag);
// Mode 1: the light's three textures and model from "cdrom0:\ZEPT\DATA\SIGNAL\SIGNAL.PAC"; 0, or
// 0x80000000 at the first part that fails (what loaded stays). Modes 0 and -1: nothing, 0.
int32_t Signal_Load(SignalRecord* s);
// Frees the model and textures that are present.
void Signal_Free(SignalRecord* s);
// One frame of the countdown (states 2 and 3).
void Signal_Update(SignalRecord* s);
// Mode 1 in states 1..3: the light in front of the camera with the lamp's texture.
void Signal_Draw(SignalRecord* s);
