#include "shooter/core/ship.h"

#include <cmath>

#include "platform/core/machine.h"

ShipRecord Ship;

namespace {
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { Ship = ShipRecord{}; });
}  // namespace

int GetShipBlock() {
  // Clamp before truncating so that any float (NaN included) gives a block.
  float x = Ship.x;
  int ix = x >= 4096.0f ? 4096 : (x > 0.0f ? int(x) : 0);
  return ix >> 9;
}
