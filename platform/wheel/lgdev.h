// The wheel library: USB force-feedback wheels as the racer reaches them (enumerate, open,
// read, device properties, force effects and the asynchronous calls), with scripted wheels for
// tests. By default no wheel is plugged in.
//
// Devices. Each plugged device has an enumeration index (0, 1, ... in plug order; unplugging
// closes the gap). lgDevEnumerate describes it in eight words: type (kLgDevTypeWheel 0x11,
// kLgDevTypeWheel2 0x12, or another type for devices that are not wheels), product, flags
// (kLgDevFlagForce: the device plays force effects), axes, buttons, the handle while it is open
// (-1 while not), and two zero words. lgDevOpen gives a handle (the lowest free number from 0).
// An unplugged device's handle stays allocated until it is closed: reads and force calls on it
// fail, its close succeeds.
//
// Enumeration hint. lgDevEnumHint returns 1 once after the device list changed (a plug or an
// unplug since the last hint, or devices already there when the library started), else 0.
//
// Reading (lgDevRead with format 1, 16 bytes): byte 0 status (0 a reading, 1 none), byte 1 the
// steering (0 full left, 128 centre, 255 full right), byte 7 the accelerator and byte 8 the brake
// (0 released .. 255 floored), bytes 12-15 the buttons (little-endian; 0x1 left paddle, 0x2
// right paddle, 0x4 .. 0x200 the face and hat buttons), the rest 0.
//
// Properties: kLgPropAutoCenter (2), the centring spring, 1 on or 0 off (1 when opened);
// kLgPropRange (1), the steering range in degrees (200 when opened).
//
// Force effects. An effect is a 60-byte record (LgForceEffect: a kind byte, then fourteen
// 32-bit words from byte 4) downloaded to an open device, which gives it an id (the lowest free
// from 0, unique across devices). Kinds: 0 constant force, 2 periodic, 4 spring, 8 damper.
// word[0] (the record's "word 1") is the duration in milliseconds, 0 for until stopped; word[2]
// the gain 0..255; word[3] the direction in degrees; the remaining words are the kind's
// envelope and shape and are kept as given. A started effect plays until it is stopped, its
// duration runs out, it is destroyed, or its device is closed or unplugged. Up to
// kLgMaxEffects effects per device.
//
// Asynchronous calls (lgDevA*) are accepted when no other asynchronous call is pending (else
// kLgErrBusy) and finish kLgCallTime later; their effect on the device happens when they
// finish. lgDevSync collects the result. The synchronous calls take no time.
//
// All calls return kLgOk (0) or a negative error.
#pragma once

#include <cstdint>

#include "platform/core/hardware.h"

constexpr int kLgOk = 0;
constexpr int kLgErrNotInit = -1;     // lgDevInit has not succeeded
constexpr int kLgErrNoDevice = -2;    // no device at that index
constexpr int kLgErrBadHandle = -3;   // not an open handle
constexpr int kLgErrGone = -4;        // the device was unplugged
constexpr int kLgErrBadArg = -5;      // null pointer, unknown format, property or effect
constexpr int kLgErrBusy = -6;        // an asynchronous call is pending
constexpr int kLgErrNoRoom = -7;      // the device holds kLgMaxEffects effects
constexpr int kLgErrInUse = -8;       // the device is open already
constexpr int kLgErrFailed = -9;      // a failure injected by a test

constexpr int32_t kLgDevTypeWheel = 0x11;
constexpr int32_t kLgDevTypeWheel2 = 0x12;
constexpr int32_t kLgDevTypeJoystick = 0x21;
constexpr int32_t kLgDevFlagForce = 0x1;

constexpr int kLgPropRange = 1;
constexpr int kLgPropAutoCenter = 2;

constexpr int kLgReadFormat = 1;
constexpr int kLgReadingSize = 16;
constexpr int kLgMaxEffects = 16;

constexpr int kLgSyncWait = 0;
constexpr int kLgSyncNoWait = 1;

constexpr platform::Ticks kLgCallTime = 1000 * platform::kTicksPerMicrosecond;  // 1 ms

struct LgDevDescription {
  int32_t type = 0;
  int32_t product = 0;
  int32_t flags = 0;
  int32_t axes = 0;
  int32_t buttons = 0;
  int32_t handle = -1;
  int32_t reserved[2] = {};
};
static_assert(sizeof(LgDevDescription) == 32);

struct LgForceEffect {
  uint8_t kind = 0;
  uint8_t pad[3] = {};
  int32_t word[14] = {};
};
static_assert(sizeof(LgForceEffect) == 60);

// kLgOk, or kLgErrFailed when a test makes it fail. Starting again keeps open handles.
int lgDevInit();
// 1 when the device list changed since the last hint, 0 when not.
int lgDevEnumHint();
int lgDevEnumerate(int index, LgDevDescription* description);
int lgDevOpen(int index, int* handle);
int lgDevClose(int handle);
// Fills kLgReadingSize bytes in format 1.
int lgDevRead(int handle, int format, uint8_t* reading);
int lgDevGetDeviceProperty(int handle, int property, int* value);
int lgDevSetDeviceProperty(int handle, int property, int value);
// Downloads a record to the device; the new effect's id goes to *effect_id.
int lgDevDownloadForceEffect(int handle, int* effect_id, const LgForceEffect* record);
int lgDevUpdateForceEffect(int effect_id, const LgForceEffect* record);
int lgDevDestroyForceEffect(int effect_id);

// Asynchronous calls: kLgOk when accepted; the result comes from lgDevSync.
int lgDevAEnumHint();
int lgDevAUpdateForceEffect(int effect_id, const LgForceEffect* record);
int lgDevAStartForceEffect(int effect_id);
int lgDevAStartForceEffectMulti(int count, const int* effect_ids);
int lgDevAStopForceEffect(int effect_id);
// The pending asynchronous call: with kLgSyncWait spins until it has finished. Returns 1 when
// it has finished (its result in *result, which may be null), 0 while it runs (kLgSyncNoWait),
// -1 when no call is pending.
int lgDevSync(int mode, int* result);

namespace wheel {

// A scripted wheel's controls, as the reading reports them.
struct Controls {
  int steering = 128;   // 0..255
  int accelerator = 0;  // 0..255
  int brake = 0;        // 0..255
  uint32_t buttons = 0;
};

// Plugs a device in at the end of the list (type kLgDevTypeWheel by default); returns its
// index. Plugged devices stay across runs until unplugged; the library's own state (handles,
// effects, a pending call) starts afresh with every run.
int Plug(int32_t type = kLgDevTypeWheel, int32_t flags = kLgDevFlagForce);
// Unplugs the device at an enumeration index (nothing when there is none).
void Unplug(int index);
void UnplugAll();
int DeviceCount();
// The controls of the device at an index.
void SetControls(int index, const Controls& controls);
// Faults: lgDevInit fails; the device's next open fails.
void SetInitFails(bool fails);
void FailNextOpen(int index);

// What the device at an index shows: its handle (-1 when closed), a property, the effects it
// holds, and whether an effect is playing now (false for an unknown id).
int HandleOf(int index);
int Property(int index, int property);
int EffectCount(int index);
bool Playing(int effect_id);
// The record an effect holds; false for an unknown id.
bool EffectRecord(int effect_id, LgForceEffect* out);
// The ids of the device's effects playing now, in id order.
int PlayingEffects(int index, int* ids, int max);
// Calls made since the run began (tests read the order): each asynchronous call and each
// synchronous call that changes the device is counted by name.
int CallCount(const char* name);

}  // namespace wheel
