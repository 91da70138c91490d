// How long card operations take in virtual time, for both card libraries. Plausible figures for
// a card of this kind, not measured ones: a command costs a millisecond, data moves at about
// 400 KB/s read and 150 KB/s written, a format takes half a second.
#pragma once

#include <cstdint>

#include "platform/core/hardware.h"

namespace card {

constexpr platform::Ticks kCommandTime = platform::kTicksPerMicrosecond * 1000;
constexpr platform::Ticks kReadTimePerByte = 150;   // 2.5 microseconds
constexpr platform::Ticks kWriteTimePerByte = 400;  // 6.7 microseconds
constexpr platform::Ticks kFormatTime = platform::kTicksPerSecond / 2;

enum class Work { kCommand, kRead, kWrite, kFormat };

constexpr platform::Ticks WorkTime(Work work, uint32_t bytes = 0) {
  switch (work) {
    case Work::kRead: return kCommandTime + kReadTimePerByte * platform::Ticks(bytes);
    case Work::kWrite: return kCommandTime + kWriteTimePerByte * platform::Ticks(bytes);
    case Work::kFormat: return kFormatTime;
    case Work::kCommand: break;
  }
  return kCommandTime;
}

}  // namespace card
