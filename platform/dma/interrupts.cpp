#include "platform/dma/interrupts.h"

#include <utility>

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
}

void RaiseIntcCause(int cause) {
  if (Observer()) Observer()(false, cause);
}

}  // namespace dma
