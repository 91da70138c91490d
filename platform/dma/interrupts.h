// Where the DMA controller and the VIFs raise their interrupts: the EE kernel's DMA channel causes
// and interrupt-controller causes. One place, so that the devices do not depend on how the kernel
// delivers them. Tests may watch the interrupts with SetInterruptObserver.
#pragma once

#include <functional>

#include "platform/core/kernel.h"

namespace dma {

// Interrupt-controller causes raised here.
constexpr int kIntcVif0 = ee::kIntcVif0;
constexpr int kIntcVif1 = ee::kIntcVif1;

// The end of a DMA channel's transfer (or a tag interrupt): ee::RaiseDmac(channel), at every
// channel end. The kernel decides whether handlers run (EnableDmac/DisableDmac); D_STAT's CIS
// bit is set either way and D_STAT's CIM bits are the program's to read and toggle.
void RaiseChannelInterrupt(int channel);
// An interrupt-controller cause (the VIFs' interrupt bit): ee::RaiseIntc(cause).
void RaiseIntcCause(int cause);

// Called before the interrupt is handed to the kernel: (true, channel) for a DMA channel cause,
// (false, cause) for an interrupt-controller cause. An empty function removes the observer.
void SetInterruptObserver(std::function<void(bool dma, int number)> observer);

}  // namespace dma
