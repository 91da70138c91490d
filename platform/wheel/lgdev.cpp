/*
 * Simulates a steering wheel library on scripted devices. The wheel functions plug devices and set
 * their controls, while the lgDev functions open handles on them, read them and manage force
 * effects. Handles and effects are numbered slots in two vectors, and a device and its open handle
 * point at each other. Asynchronous calls share a single pending slot: Issue fills it, a scheduled
 * event does the work, and lgDevSync collects the result. Apart from plugging and scripting, calls
 * need lgDevInit first, and again after each reset.
 */
#include "platform/wheel/lgdev.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/machine.h"

namespace {

constexpr platform::Ticks kTicksPerMillisecond = 1000 * platform::kTicksPerMicrosecond;

// A plugged device: what the scripted wheel presents.
struct Device {
  int32_t type = kLgDevTypeWheel;
  int32_t flags = kLgDevFlagForce;
  wheel::Controls controls;
  // Slot in g_handles, or -1 when not open. It mirrors Handle::device, so opening, closing and
  // unplugging have to keep the two in step.
  int handle = -1;
  bool fail_open = false;
};

// An open handle. `device` is null once the device was unplugged.
struct Handle {
  bool used = false;
  Device* device = nullptr;
  // Indexed directly by the property number.
  int properties[3] = {};
};

// The slot's index in g_effects is the effect id, and a freed slot is reused.
struct Effect {
  bool used = false;
  int handle = -1;
  LgForceEffect record;
  bool started = false;
  platform::Ticks started_at = 0;
};

// active lasts from Issue until lgDevSync takes the result; done is set once finish has run.
struct Pending {
  bool active = false;
  bool done = false;
  int result = 0;
  std::function<int()> finish;
};

// Plugged devices (kept across runs) and the library's state (reset with each run).
std::vector<std::unique_ptr<Device>> g_devices;
// ResetLibrary leaves this alone, so it holds across runs until SetInitFails changes it.
bool g_init_fails = false;
bool g_started = false;
bool g_list_changed = false;
std::vector<Handle> g_handles;
std::vector<Effect> g_effects;
Pending g_pending;
std::map<std::string, int> g_calls;

void ResetLibrary() {
  g_started = false;
  g_list_changed = false;
  g_handles.clear();
  g_effects.clear();
  g_pending = Pending{};
  g_calls.clear();
  // The handles were just cleared; a device keeping its old number would be refused as in use by
  // lgDevOpen.
  for (auto& d : g_devices) d->handle = -1;
}

// Registers the reset hook on first use, and only once however many calls come through here.
void Ensure() {
  static bool registered = false;
  if (!registered) {
    registered = true;
    platform::AddResetHook(ResetLibrary);
  }
}

void Count(const char* name) { ++g_calls[name]; }

// The pointer goes into the vector, so it must not be kept across an lgDevOpen, which may grow it.
Handle* OpenHandle(int handle) {
  if (handle < 0 || size_t(handle) >= g_handles.size() || !g_handles[size_t(handle)].used)
    return nullptr;
  return &g_handles[size_t(handle)];
}

// The handle's record, or an error for a closed handle or an unplugged device.
int CheckHandle(int handle, Handle** out) {
  if (!g_started) return kLgErrNotInit;
  Handle* h = OpenHandle(handle);
  if (!h) return kLgErrBadHandle;
  if (!h->device) return kLgErrGone;
  *out = h;
  return kLgOk;
}

Effect* FindEffect(int id) {
  if (id < 0 || size_t(id) >= g_effects.size() || !g_effects[size_t(id)].used) return nullptr;
  return &g_effects[size_t(id)];
}

// The effect's record, or an error for an unknown id or a device that is gone.
int CheckEffect(int id, Effect** out) {
  if (!g_started) return kLgErrNotInit;
  Effect* e = FindEffect(id);
  if (!e) return kLgErrBadArg;
  Handle* h = OpenHandle(e->handle);
  if (!h) return kLgErrBadHandle;
  if (!h->device) return kLgErrGone;
  *out = e;
  return kLgOk;
}

// The first word of the record is the length in milliseconds, and zero or less plays until
// stopped. The end is worked out from the clock, so started stays true after a timed effect has
// run out; one of 500 ms is already over at exactly 500 ms.
bool IsPlaying(const Effect& e) {
  if (!e.used || !e.started) return false;
  const Handle* h = OpenHandle(e.handle);
  if (!h || !h->device) return false;
  int32_t ms = e.record.word[0];
  if (ms <= 0) return true;
  return platform::Now() < e.started_at + platform::Ticks(ms) * kTicksPerMillisecond;
}

Device* DeviceAt(int index) {
  if (index < 0 || size_t(index) >= g_devices.size()) return nullptr;
  return g_devices[size_t(index)].get();
}

// Starts an asynchronous call whose work `finish` does when it ends.
int Issue(const char* name, std::function<int()> finish) {
  Ensure();
  if (!g_started) return kLgErrNotInit;
  // Only an unfinished call blocks a new one. A finished result that nobody collected is
  // overwritten.
  if (g_pending.active && !g_pending.done) return kLgErrBusy;
  Count(name);
  g_pending = Pending{};
  g_pending.active = true;
  g_pending.finish = std::move(finish);
  // The checks inside finish run when the call ends, not when it is issued, so a device unplugged
  // in between shows up in the result from lgDevSync and not in the return value here.
  platform::ScheduleAfter(kLgCallTime, [] {
    // Leaves the slot alone if it was emptied or already completed before this event came.
    if (!g_pending.active || g_pending.done) return;
    g_pending.result = g_pending.finish ? g_pending.finish() : kLgOk;
    g_pending.done = true;
  }, "wheel library call");
  return kLgOk;
}

// Starting an effect that already plays restarts its time from now.
int StartEffect(int id) {
  Effect* e = nullptr;
  int r = CheckEffect(id, &e);
  if (r != kLgOk) return r;
  e->started = true;
  e->started_at = platform::Now();
  return kLgOk;
}

}  // namespace

int lgDevInit() {
  Ensure();
  if (g_init_fails) return kLgErrFailed;
  // A repeated init changes nothing: open handles, effects and the list hint are kept.
  if (!g_started) {
    g_started = true;
    g_list_changed = !g_devices.empty();
  }
  return kLgOk;
}

int lgDevEnumHint() {
  Ensure();
  if (!g_started) return kLgErrNotInit;
  int hint = g_list_changed ? 1 : 0;
  // Reading the hint clears it, so each change to the device list is reported once.
  g_list_changed = false;
  return hint;
}

int lgDevEnumerate(int index, LgDevDescription* description) {
  Ensure();
  if (!g_started) return kLgErrNotInit;
  if (!description) return kLgErrBadArg;
  const Device* d = DeviceAt(index);
  if (!d) return kLgErrNoDevice;
  *description = LgDevDescription{};
  description->type = d->type;
  description->product = 0xc294 + d->type;
  description->flags = d->flags;
  description->axes = 3;
  description->buttons = 10;
  description->handle = d->handle;
  return kLgOk;
}

int lgDevOpen(int index, int* handle) {
  Ensure();
  if (!g_started) return kLgErrNotInit;
  if (!handle) return kLgErrBadArg;
  Device* d = DeviceAt(index);
  if (!d) return kLgErrNoDevice;
  if (d->handle >= 0) return kLgErrInUse;
  // The scripted failure is used up by one attempt, and only by one that gets past the in-use
  // check. It returns before Count, so the failed open is not counted.
  if (d->fail_open) {
    d->fail_open = false;
    return kLgErrFailed;
  }
  Count("lgDevOpen");
  // Takes the lowest free slot, so the number of a closed handle is soon given out again.
  size_t h = 0;
  while (h < g_handles.size() && g_handles[h].used) ++h;
  if (h == g_handles.size()) g_handles.emplace_back();
  g_handles[h] = Handle{};
  g_handles[h].used = true;
  g_handles[h].device = d;
  g_handles[h].properties[kLgPropRange] = 200;
  g_handles[h].properties[kLgPropAutoCenter] = 1;
  d->handle = int(h);
  *handle = int(h);
  return kLgOk;
}

// Uses OpenHandle and not CheckHandle, so a handle whose device was unplugged can still be closed.
int lgDevClose(int handle) {
  Ensure();
  if (!g_started) return kLgErrNotInit;
  Handle* h = OpenHandle(handle);
  if (!h) return kLgErrBadHandle;
  Count("lgDevClose");
  // Effects left behind would pass to whoever next gets the same handle number.
  for (auto& e : g_effects)
    if (e.used && e.handle == handle) e = Effect{};
  if (h->device) h->device->handle = -1;
  *h = Handle{};
  return kLgOk;
}

int lgDevRead(int handle, int format, uint8_t* reading) {
  Ensure();
  Handle* h = nullptr;
  int r = CheckHandle(handle, &h);
  if (r != kLgOk) return r;
  if (format != kLgReadFormat || !reading) return kLgErrBadArg;
  const wheel::Controls& c = h->device->controls;
  // Bytes not set below read as zero.
  std::memset(reading, 0, kLgReadingSize);
  reading[0] = 0;
  // Out-of-range controls are clamped before narrowing: 300 becomes 255 and does not wrap to 44.
  reading[1] = uint8_t(std::clamp(c.steering, 0, 255));
  reading[7] = uint8_t(std::clamp(c.accelerator, 0, 255));
  reading[8] = uint8_t(std::clamp(c.brake, 0, 255));
  // Low byte first: button bit 9 lands in bit 1 of byte 13.
  for (int i = 0; i < 4; ++i) reading[12 + i] = uint8_t(c.buttons >> (8 * i));
  return kLgOk;
}

int lgDevGetDeviceProperty(int handle, int property, int* value) {
  Ensure();
  Handle* h = nullptr;
  int r = CheckHandle(handle, &h);
  if (r != kLgOk) return r;
  if (!value || (property != kLgPropRange && property != kLgPropAutoCenter)) return kLgErrBadArg;
  *value = h->properties[property];
  return kLgOk;
}

int lgDevSetDeviceProperty(int handle, int property, int value) {
  Ensure();
  Handle* h = nullptr;
  int r = CheckHandle(handle, &h);
  if (r != kLgOk) return r;
  if (property == kLgPropAutoCenter) {
    if (value != 0 && value != 1) return kLgErrBadArg;
  } else if (property == kLgPropRange) {
    // Both ends are allowed: 40 and 900 pass, while 39 and 901 are refused and the old value
    // stays.
    if (value < 40 || value > 900) return kLgErrBadArg;
  } else {
    return kLgErrBadArg;
  }
  Count("lgDevSetDeviceProperty");
  h->properties[property] = value;
  return kLgOk;
}

int lgDevDownloadForceEffect(int handle, int* effect_id, const LgForceEffect* record) {
  Ensure();
  Handle* h = nullptr;
  int r = CheckHandle(handle, &h);
  if (r != kLgOk) return r;
  if (!effect_id || !record) return kLgErrBadArg;
  // The limit applies to each handle separately, so effects of other wheels do not count.
  int held = 0;
  for (const auto& e : g_effects) held += e.used && e.handle == handle;
  if (held >= kLgMaxEffects) return kLgErrNoRoom;
  Count("lgDevDownloadForceEffect");
  size_t id = 0;
  while (id < g_effects.size() && g_effects[id].used) ++id;
  if (id == g_effects.size()) g_effects.emplace_back();
  g_effects[id] = Effect{};
  g_effects[id].used = true;
  g_effects[id].handle = handle;
  g_effects[id].record = *record;
  *effect_id = int(id);
  return kLgOk;
}

// Leaves the start time alone, so a playing effect goes on with the new length measured from its
// old start: cutting 1000 ms to 300 ms after 500 ms ends it at once.
int lgDevUpdateForceEffect(int effect_id, const LgForceEffect* record) {
  Ensure();
  Effect* e = nullptr;
  int r = CheckEffect(effect_id, &e);
  if (r != kLgOk) return r;
  if (!record) return kLgErrBadArg;
  Count("lgDevUpdateForceEffect");
  e->record = *record;
  return kLgOk;
}

// Skips the handle and device checks, so an effect can still be freed after its wheel was
// unplugged.
int lgDevDestroyForceEffect(int effect_id) {
  Ensure();
  if (!g_started) return kLgErrNotInit;
  Effect* e = FindEffect(effect_id);
  if (!e) return kLgErrBadArg;
  Count("lgDevDestroyForceEffect");
  *e = Effect{};
  return kLgOk;
}

int lgDevAEnumHint() { return Issue("lgDevAEnumHint", [] { return lgDevEnumHint(); }); }

int lgDevAUpdateForceEffect(int effect_id, const LgForceEffect* record) {
  if (!record) return kLgErrBadArg;
  // The work runs later, when the caller's record may have changed or gone, so the lambda holds
  // its own copy.
  LgForceEffect copy = *record;
  return Issue("lgDevAUpdateForceEffect", [effect_id, copy] {
    Effect* e = nullptr;
    int r = CheckEffect(effect_id, &e);
    if (r == kLgOk) e->record = copy;
    return r;
  });
}

int lgDevAStartForceEffect(int effect_id) {
  return Issue("lgDevAStartForceEffect", [effect_id] { return StartEffect(effect_id); });
}

int lgDevAStartForceEffectMulti(int count, const int* effect_ids) {
  if (count < 0 || count > kLgMaxEffects || (count > 0 && !effect_ids)) return kLgErrBadArg;
  std::vector<int> ids(effect_ids, effect_ids + count);
  // One bad id does not stop the rest from starting. The result is the last error met, or kLgOk
  // when all started.
  return Issue("lgDevAStartForceEffectMulti", [ids] {
    int result = kLgOk;
    for (int id : ids) {
      int r = StartEffect(id);
      if (r != kLgOk) result = r;
    }
    return result;
  });
}

int lgDevAStopForceEffect(int effect_id) {
  return Issue("lgDevAStopForceEffect", [effect_id] {
    Effect* e = nullptr;
    int r = CheckEffect(effect_id, &e);
    if (r == kLgOk) e->started = false;
    return r;
  });
}

// Returns -1 when no call is pending, 0 while one still runs and 1 once it has ended, with the
// call's own code in result.
int lgDevSync(int mode, int* result) {
  Ensure();
  if (!g_pending.active) return -1;
  if (mode == kLgSyncWait) {
    while (!g_pending.done) platform::Spin();
  }
  if (!g_pending.done) return 0;
  if (result) *result = g_pending.result;
  // Frees the slot, so a second lgDevSync for the same call returns -1.
  g_pending = Pending{};
  return 1;
}

namespace wheel {

int Plug(int32_t type, int32_t flags) {
  Ensure();
  auto d = std::make_unique<Device>();
  d->type = type;
  d->flags = flags;
  g_devices.push_back(std::move(d));
  g_list_changed = true;
  return int(g_devices.size()) - 1;
}

void Unplug(int index) {
  Device* d = DeviceAt(index);
  if (!d) return;
  // The handle stays in use with no device, so calls on it give kLgErrGone until it is closed.
  // This has to come before the erase, which destroys the Device.
  if (d->handle >= 0) {
    Handle* h = OpenHandle(d->handle);
    if (h) h->device = nullptr;
  }
  // Later devices move down one index, but handles stay valid because they point at the separately
  // allocated Device objects, which do not move.
  g_devices.erase(g_devices.begin() + index);
  g_list_changed = true;
}

void UnplugAll() {
  while (!g_devices.empty()) Unplug(0);
}

int DeviceCount() { return int(g_devices.size()); }

void SetControls(int index, const Controls& controls) {
  if (Device* d = DeviceAt(index)) d->controls = controls;
}

void SetInitFails(bool fails) { g_init_fails = fails; }

void FailNextOpen(int index) {
  if (Device* d = DeviceAt(index)) d->fail_open = true;
}

int HandleOf(int index) {
  const Device* d = DeviceAt(index);
  return d ? d->handle : -1;
}

int Property(int index, int property) {
  const Device* d = DeviceAt(index);
  // Keeps the number within the properties array before it is used as an index.
  if (!d || property < 1 || property > 2) return 0;
  const Handle* h = OpenHandle(d->handle);
  return h ? h->properties[property] : 0;
}

int EffectCount(int index) {
  const Device* d = DeviceAt(index);
  if (!d || d->handle < 0) return 0;
  int n = 0;
  for (const auto& e : g_effects) n += e.used && e.handle == d->handle;
  return n;
}

bool Playing(int effect_id) {
  const Effect* e = FindEffect(effect_id);
  return e && IsPlaying(*e);
}

bool EffectRecord(int effect_id, LgForceEffect* out) {
  const Effect* e = FindEffect(effect_id);
  if (!e || !out) return false;
  *out = e->record;
  return true;
}

// Returns the full number playing even when ids has less room: with 3 playing and max 2, two ids
// are written and 3 is returned. ids may be null for a plain count.
int PlayingEffects(int index, int* ids, int max) {
  const Device* d = DeviceAt(index);
  if (!d || d->handle < 0) return 0;
  int n = 0;
  for (size_t id = 0; id < g_effects.size(); ++id) {
    const Effect& e = g_effects[id];
    if (e.handle != d->handle || !IsPlaying(e)) continue;
    if (ids && n < max) ids[n] = int(id);
    ++n;
  }
  return n;
}

int CallCount(const char* name) {
  // Uses find because operator[] would add an entry for a name that was never counted.
  auto it = g_calls.find(name);
  return it == g_calls.end() ? 0 : it->second;
}

}  // namespace wheel
