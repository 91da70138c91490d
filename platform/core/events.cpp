#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/core/hardware.h"
#include "platform/core/scheduler.h"

namespace platform {
namespace {

struct Event {
  std::function<void()> fire;
  const char* name;
};

Ticks g_now = 0;
uint64_t g_next_id = 1;
// Keyed by (time, id): equal times fire in scheduling order.
std::map<std::pair<Ticks, EventId>, Event> g_events;
std::vector<Device*> g_devices;

}  // namespace

Ticks Now() { return g_now; }

EventId ScheduleAt(Ticks when, std::function<void()> fire, const char* name) {
  if (when < g_now) when = g_now;
  EventId id = g_next_id++;
  g_events.emplace(std::make_pair(when, id), Event{std::move(fire), name});
  return id;
}

EventId ScheduleAfter(Ticks delay, std::function<void()> fire, const char* name) {
  return ScheduleAt(g_now + delay, std::move(fire), name);
}

void CancelEvent(EventId id) {
  for (auto it = g_events.begin(); it != g_events.end(); ++it) {
    if (it->first.second == id) {
      g_events.erase(it);
      return;
    }
  }
}

bool NextEventTime(Ticks* when) {
  if (g_events.empty()) return false;
  *when = g_events.begin()->first.first;
  return true;
}

void ResetEvents() {
  g_events.clear();
  g_now = 0;
}

bool FireNextEvent() {
  if (g_events.empty()) return false;
  auto it = g_events.begin();
  g_now = it->first.first;
  Event ev = std::move(it->second);
  g_events.erase(it);
  ev.fire();
  return true;
}

void AddDevice(Device* device) { g_devices.push_back(device); }
void RemoveDevice(Device* device) {
  g_devices.erase(std::remove(g_devices.begin(), g_devices.end(), device), g_devices.end());
}

bool RunDevices() {
  bool any = false;
  for (bool moved = true; moved;) {
    moved = false;
    for (size_t i = 0; i < g_devices.size(); ++i) moved |= g_devices[i]->Step();
    any |= moved;
  }
  return any;
}

void VBlankDevices(bool start) {
  for (size_t i = 0; i < g_devices.size(); ++i) g_devices[i]->VBlank(start);
}

// On an emulated thread a spin is a scheduling point. Without a running machine (unit tests of
// devices) it runs the devices, and when nothing moved, lets virtual time jump to the next event.
void Spin(std::source_location site) {
  if (sched::OnEmulatedThread()) {
    sched::SpinPoint(site);
    return;
  }
  if (!RunDevices()) FireNextEvent();
}

}  // namespace platform
