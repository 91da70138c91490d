/*
 * Keeps up to two wheels in the global Wheel, whose slots each hold a device handle, the last
 * reading and five effect ids. Wheel_Init has to succeed first, because detection, service,
 * opening and the force calls do nothing while init_ok is 0. Wheel_Service then either hands over
 * to Wheel_Open, which fills and releases slots, or reads the open slots into Wheel.reading.
 * Callers name players, not slots: Wheel_DeviceOf translates for Wheel_GetState, Wheel_PlayForce
 * and Wheel_StopForce.
 */
#include "racer/core/wheel.h"

#include <cstring>

#include "platform/core/crt.h"
#include "platform/gs/graph.h"

WheelModule Wheel;
WheelLinkTable WheelLinks;

namespace {

// Effect slot of each rumble pattern, and the kind of each effect slot.
constexpr int kPatternSlot[4] = {1, 2, 3, 4};

void WaitVSync() { gs::SyncV(0); }

// Waits for the library's pending call, if any.
void WaitPending() {
  int result = 0;
  lgDevSync(kLgSyncWait, &result);
}

// An asynchronous call and its wait: the controller never leaves one outstanding.
template <typename Call>
void CallAndWait(Call call) {
  // Wheel_PlayForce starts its effects without waiting, so a call may still be pending here and is
  // collected first.
  WaitPending();
  if (call() == kLgOk) WaitPending();
}

int CountOpen() {
  int n = 0;
  for (int h : Wheel.handle) n += h >= 0;
  Wheel.open_count = n;
  return n;
}

// Sends the queued sound commands, stops the music stream and waits (at most
// kWheelQuietFrames frames) until it is idle, then sends what queued up meanwhile.
void QuietIop() {
  WheelLinks.flush_all();
  WheelLinks.bgm_stop();
  // The status is tested before each wait, so a stream that is already idle costs no frame.
  for (int frame = 0; frame < kWheelQuietFrames && WheelLinks.bgm_status() != 0; ++frame) {
    WaitVSync();
    WheelLinks.update();
  }
  WheelLinks.flush_all();
}

// A random integer lo..hi from the standard generator.
int32_t RandomIn(int32_t lo, int32_t hi) {
  // The product needs 64 bits. With 90..270 the range is 181, and a draw of 2^30 gives 90 + 90 =
  // 180; a draw below 2^31 can reach hi but not hi + 1.
  int64_t range = int64_t(hi) - lo + 1;
  return int32_t((range * ee::Rand()) >> 31) + lo;
}

// Read, vertical sync and hint, once a frame while the sweep runs.
void SweepFrames(int handle, int frames) {
  uint8_t reading[kLgReadingSize];
  for (int i = 0; i < frames; ++i) {
    lgDevRead(handle, kLgReadFormat, reading);
    WaitVSync();
    // Wheel_Open is already running at this point, so a device change is only noted for a later
    // Wheel_Service.
    if (lgDevEnumHint() == 1) Wheel.rescan = 1;
  }
}

void ClearSlot(int slot) {
  Wheel.handle[slot] = -1;
  Wheel.reading[slot] = WheelReading{};
  for (int k = 0; k < kWheelEffects; ++k) {
    Wheel.effect_id[slot][k] = -1;
    Wheel.effect[slot][k] = LgForceEffect{};
  }
}

}  // namespace

void Wheel_Init() {
  Wheel = WheelModule{};
  if (lgDevInit() != kLgOk) return;
  Wheel.init_ok = 1;
  for (int slot = 0; slot < kWheelSlots; ++slot) ClearSlot(slot);
  Wheel.open_count = 0;
  Wheel.rescan = 0;
}

int Wheel_Detect() {
  if (!Wheel.init_ok) return 0;
  if (lgDevEnumHint() != 1) return 0;
  // Keeps the hint for Wheel_Service, which acts on rescan even when its own query returns 0.
  Wheel.rescan = 1;
  int found = 0;
  LgDevDescription d;
  // A handle of -1 marks a device that is not open yet. The type is not checked, so a device that
  // Wheel_Open would skip counts too.
  for (int i = 0; i < kWheelSlots && lgDevEnumerate(i, &d) == kLgOk; ++i) found += d.handle == -1;
  return found >= 1 ? 1 : 0;
}

void Wheel_Service() {
  if (!Wheel.init_ok) return;
  int hint = 0;
  if (CountOpen() >= 1) {
    hint = lgDevEnumHint();
  } else {
    WaitPending();
    // If the library does not accept the call, hint stays 0 and only rescan can lead to an
    // opening.
    if (lgDevAEnumHint() == kLgOk) lgDevSync(kLgSyncWait, &hint);
  }
  if (hint == 1 || Wheel.rescan) {
    // Cleared before the opening, because the sweep inside Wheel_Open may set it again and
    // clearing it afterwards would lose that request.
    Wheel.rescan = 0;
    Wheel_Open();
    return;
  }
  for (int slot = 0; slot < kWheelSlots; ++slot)
    if (Wheel.handle[slot] >= 0) Wheel_Read(slot, Wheel.handle[slot]);
}

// Decodes one raw report into the slot; when the read fails, the slot keeps its previous reading.
void Wheel_Read(int slot, int handle) {
  if (slot < 0 || slot >= kWheelSlots) return;
  uint8_t raw[kLgReadingSize];
  if (lgDevRead(handle, kLgReadFormat, raw) != kLgOk) return;
  WheelReading& r = Wheel.reading[slot];
  uint32_t buttons = uint32_t(raw[12]) | uint32_t(raw[13]) << 8 | uint32_t(raw[14]) << 16 |
                     uint32_t(raw[15]) << 24;
  // Raw 0, 128 and 255 become -128, 0 and 127, which just fits int8_t.
  r.steering = int8_t(int(raw[1]) - 128);
  r.accelerator = raw[7];
  r.brake = raw[8];
  // Has to come before r.buttons is overwritten: with 0011 held before and 0110 now, pressed is
  // 0100.
  r.pressed = buttons & ~r.buttons;
  r.buttons = buttons;
  r.status = raw[0] == 0 ? 1 : 0;
}

// Runs two passes: the first puts unopened wheels into free slots, the second probes each occupied
// slot with a read and releases those that fail. The music is stopped before each opening or
// release and is not restarted here.
void Wheel_Open() {
  if (!Wheel.init_ok) return;
  LgDevDescription d;
  for (int i = 0; lgDevEnumerate(i, &d) == kLgOk; ++i) {
    if (d.handle != -1) continue;
    if (d.type != kLgDevTypeWheel && d.type != kLgDevTypeWheel2) continue;
    if (!(d.flags & 1)) continue;
    int slot = 0;
    while (slot < kWheelSlots && Wheel.handle[slot] >= 0) ++slot;
    if (slot == kWheelSlots) break;
    QuietIop();
    ClearSlot(slot);
    int handle = -1;
    if (lgDevOpen(i, &handle) != kLgOk) {
      Wheel.handle[slot] = -1;
      continue;
    }
    Wheel.handle[slot] = handle;
    // A wheel that refuses the property stays open and readable, but its effect ids stay -1, so
    // Wheel_PlayForce turns it down.
    if (lgDevSetDeviceProperty(handle, kLgPropAutoCenter, 1) != kLgOk) continue;
    Wheel_SetupDevice(handle);
    WaitVSync();
    for (int k = 0; k < kWheelEffects; ++k) {
      Wheel.effect_id[slot][k] = k;
      Wheel.effect[slot][k] = LgForceEffect{};
      if (lgDevDownloadForceEffect(handle, &Wheel.effect_id[slot][k], &Wheel.effect[slot][k]) !=
          kLgOk)
        Wheel.effect_id[slot][k] = -1;
    }
  }
  // Release the devices that no longer answer.
  uint8_t raw[kLgReadingSize];
  for (int slot = 0; slot < kWheelSlots; ++slot) {
    int handle = Wheel.handle[slot];
    if (handle < 0 || lgDevRead(handle, kLgReadFormat, raw) == kLgOk) continue;
    QuietIop();
    WaitVSync();
    for (int k = 0; k < kWheelEffects; ++k) {
      Wheel.effect[slot][k] = LgForceEffect{};
      if (Wheel.effect_id[slot][k] >= 0) lgDevDestroyForceEffect(Wheel.effect_id[slot][k]);
    }
    if (lgDevClose(handle) != kLgOk) return;
    ClearSlot(slot);
  }
  CountOpen();
}

// Blocks its caller for 240 vertical syncs: 60 for each of three directions, then 60 with
// auto-centring back on. Auto-centring is switched off during the sweep. The third direction is
// not stopped in the loop; its effect lasts until it is destroyed at the end.
void Wheel_SetupDevice(int handle) {
  LgForceEffect sweep;
  sweep.kind = 0;
  const int32_t words[8] = {2500, 0, 255, 0, 1250, 127, 1250, 127};
  std::memcpy(sweep.word, words, sizeof(words));
  int value = 0;
  if (lgDevGetDeviceProperty(handle, kLgPropAutoCenter, &value) == kLgOk && value != 0)
    lgDevSetDeviceProperty(handle, kLgPropAutoCenter, 0);
  int id = -1;
  lgDevDownloadForceEffect(handle, &id, &sweep);
  const int32_t directions[3] = {90, 270, 180};
  for (int n = 0; n < 3; ++n) {
    sweep.word[3] = directions[n];
    CallAndWait([&] { return lgDevAUpdateForceEffect(id, &sweep); });
    CallAndWait([&] { return lgDevAStartForceEffect(id); });
    SweepFrames(handle, 60);
    if (n < 2) CallAndWait([&] { return lgDevAStopForceEffect(id); });
  }
  if (lgDevGetDeviceProperty(handle, kLgPropAutoCenter, &value) != kLgOk || value != 1)
    lgDevSetDeviceProperty(handle, kLgPropAutoCenter, 1);
  SweepFrames(handle, 60);
  lgDevDestroyForceEffect(id);
}

// Returns 0 or 1 whatever the player, so the result can index the slots even with no wheel open.
// With one wheel, player 0 gets its slot and player 1 the empty one. With two, the smaller handle
// goes to player 0: handles {5, 3} give player 0 slot 1.
int Wheel_DeviceOf(int player) {
  int n = CountOpen();
  if (n == 0) return 0;
  if (n == 1) {
    int open = Wheel.handle[0] >= 0 ? 0 : 1;
    return player == 0 ? open : 1 - open;
  }
  int smaller = Wheel.handle[0] < Wheel.handle[1] ? 0 : 1;
  return player == 0 ? smaller : 1 - smaller;
}

int Wheel_IsConnected(int player) {
  int n = CountOpen();
  if (player == 0) return n >= 1 ? 1 : 0;
  if (player == 1) return n >= 2 ? 1 : 0;
  return 0;
}

void Wheel_GetState(int player, WheelState* out) {
  if (!out) return;
  const WheelReading& r = Wheel.reading[Wheel_DeviceOf(player)];
  *out = WheelState{};
  out->accelerator = r.accelerator;
  out->brake = r.brake;
  out->steering = r.steering;
  out->held = r.buttons;
  out->pressed = r.pressed;
  out->reserved = 0;
}

void Wheel_PlayForce(int player, int pattern, int /*direction*/, int frames) {
  // Only pattern 0 has a record; the other patterns are not asked for.
  if (pattern != 0 || !Wheel.init_ok || player < 0 || player > 1) return;
  WaitPending();
  if (!Wheel_IsConnected(player)) return;
  int slot = Wheel_DeviceOf(player);
  int k = kPatternSlot[pattern];
  if (Wheel.handle[slot] < 0 || Wheel.effect_id[slot][k] < 0) return;
  LgForceEffect& e = Wheel.effect[slot][k];
  e = LgForceEffect{};
  e.kind = 2;
  e.word[0] = frames * 30;
  e.word[1] = 0;
  e.word[2] = 255;
  e.word[3] = RandomIn(90, 270);
  e.word[4] = RandomIn(1, 1000);
  e.word[5] = RandomIn(0, 359);
  e.word[6] = 0;
  // For 60 frames, word 0 is 1800 and this is 180000.
  e.word[7] = e.word[0] * 100;
  e.word[8] = 255;
  e.word[9] = 1;
  e.word[10] = 0;
  if (lgDevUpdateForceEffect(Wheel.effect_id[slot][k], &e) != kLgOk) return;
  // The start call takes all five ids together, so one effect that failed to download keeps the
  // whole set from starting.
  for (int id : Wheel.effect_id[slot])
    if (id < 0) return;
  lgDevAStartForceEffectMulti(kWheelEffects, Wheel.effect_id[slot]);
}

// Stops every effect that Wheel_PlayForce starts, so that the wheel falls silent at once.
void Wheel_StopForce(int player) {
  if (!Wheel.init_ok || !Wheel_IsConnected(player)) return;
  int slot = Wheel_DeviceOf(player);
  if (Wheel.handle[slot] < 0) return;
  for (int k = 0; k < kWheelEffects; ++k) {
    int id = Wheel.effect_id[slot][k];
    if (id >= 0) CallAndWait([id] { return lgDevAStopForceEffect(id); });
  }
}
