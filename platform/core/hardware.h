// The meeting point of the machine and its devices: virtual time, scheduled events, devices that
// progress at scheduling points, interrupts, and the spin point every wait loop calls.
#pragma once

#include <cstdint>
#include <functional>
#include <source_location>

namespace platform {

// Virtual time, in ticks of 1/60 microsecond: an NTSC field (1001/60000 s) is 1,001,000 ticks,
// a PAL field 1,200,000, one 48 kHz sample 1250.
using Ticks = int64_t;
constexpr Ticks kTicksPerSecond = 60'000'000;
constexpr Ticks kTicksPerMicrosecond = 60;
constexpr Ticks kNtscField = 1'001'000;
constexpr Ticks kPalField = 1'200'000;

Ticks Now();

// An event fires at its time, in interrupt context, when every emulated thread waits. Events of
// equal time fire in the order they were scheduled. Returns an id for CancelEvent.
using EventId = uint64_t;
EventId ScheduleAt(Ticks when, std::function<void()> fire, const char* name);
EventId ScheduleAfter(Ticks delay, std::function<void()> fire, const char* name);
void CancelEvent(EventId id);
// Fires the earliest pending event (advancing time to it). False when none is pending.
bool FireNextEvent();
// The time of the earliest pending event; false when none is pending.
bool NextEventTime(Ticks* when);
// Drops every event and sets virtual time to 0 (the start of a run, tests).
void ResetEvents();

// A device with work that progresses at scheduling points (DMA transfers, the MFIFO drain, GS
// work). Step runs the pending work and says whether anything moved. VBlank is told of each
// vertical-blank start (true) and end (false) before the interrupt handlers run.
class Device {
 public:
  virtual ~Device() = default;
  virtual bool Step() { return false; }
  virtual void VBlank(bool /*start*/) {}
};
void AddDevice(Device* device);
void RemoveDevice(Device* device);
// Steps every device until none moves. True when any moved.
bool RunDevices();
// Tells every device of a vertical blank.
void VBlankDevices(bool start);

// The scheduling point that every busy-wait loop calls in its body. It runs pending hardware
// work and lets the other emulated threads and the events run until something happens. `site`
// names the waiting code (its file and line) for the spin watch and its halt message.
void Spin(std::source_location site = std::source_location::current());

}  // namespace platform
