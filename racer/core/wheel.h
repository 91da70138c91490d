// The wheel controller: finds, opens and reads up to two force-feedback wheels through the
// wheel library, gives them to the players, runs the force sweep on each newly opened wheel and
// plays the rumble force the player input layer asks for.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "platform/wheel/lgdev.h"

constexpr int kWheelSlots = 2;
constexpr int kWheelEffects = 5;
// Frames the controller waits for the music stream to stop before it opens or releases a
// wheel; it goes on after that many frames even if the stream still runs.
constexpr int kWheelQuietFrames = 600;

// One slot's last reading.
struct WheelReading {
  int8_t steering = 0;      // raw steering - 128
  uint8_t accelerator = 0;  // raw
  uint8_t brake = 0;        // raw
  uint32_t buttons = 0;     // as last read
  uint32_t pressed = 0;     // set now, clear in the reading before
  int32_t status = 0;       // 1 when the reading's first byte is 0, 0 when it is 1
};

// What Wheel_GetState hands out for a player.
struct WheelState {
  uint8_t accelerator = 0;
  uint8_t brake = 0;
  int16_t steering = 0;
  uint32_t held = 0;
  uint32_t pressed = 0;
  uint32_t reserved = 0;
};

// The sound service the controller quiets before it touches a USB device: flush both command
// queues, stop the music stream, the stream's status (0 idle) and the per-frame sound update.
// The program's wiring puts the sound client's routines here.
#define WHEEL_LINKS(X)                                                                        \
  X(flush_all, void (*)())                                                                    \
  X(bgm_stop, void (*)())                                                                     \
  X(bgm_status, int (*)())                                                                    \
  X(update, void (*)())
PLATFORM_LINK_TABLE(WheelLinkTable, WHEEL_LINKS);
extern WheelLinkTable WheelLinks;

struct WheelModule {
  int init_ok = 0;                           // lgDevInit succeeded
  int handle[kWheelSlots] = {-1, -1};        // -1 = free
  int open_count = 0;                        // recounted where needed
  WheelReading reading[kWheelSlots];
  int effect_id[kWheelSlots][kWheelEffects] = {{-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}};
  LgForceEffect effect[kWheelSlots][kWheelEffects];
  int rescan = 0;
};

extern WheelModule Wheel;

void Wheel_Init();
int Wheel_Detect();
void Wheel_Service();
void Wheel_Read(int slot, int handle);
void Wheel_Open();
void Wheel_SetupDevice(int handle);
int Wheel_DeviceOf(int player);
int Wheel_IsConnected(int player);
void Wheel_GetState(int player, WheelState* out);
void Wheel_PlayForce(int player, int pattern, int direction, int frames);
void Wheel_StopForce(int player);
