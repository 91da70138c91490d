/*
 * Passes DMA channel and interrupt-controller causes on to the EE kernel, first showing each to
 * one optional observer, kept in a function-local static that the setter and both raise functions
 * share.
 */
#include "platform/dma/interrupts.h"

#include <utility>

#include "platform/core/kernel.h"

namespace dma {
namespace {
std::function<void(bool, int)>& Observer() {
  static std::function<void(bool, int)> observer;
  return observer;
}
}  // namespace

void SetInterruptObserver(std::function<void(bool dma, int number)> observer) {
  Observer() = std::move(observer);
}

void RaiseChannelInterrupt(int channel) {
  if (Observer()) Observer()(true, channel);
  ee::RaiseDmac(channel);
}

void RaiseIntcCause(int cause) {
  if (Observer()) Observer()(false, cause);
  ee::RaiseIntc(cause);
}

}  // namespace dma
