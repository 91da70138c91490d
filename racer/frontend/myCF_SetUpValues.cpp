/*
 * Keeps the menu's values as plain global state; a machine reset leaves them all zero, not at the
 * defaults, until myCF_SetUp_Defaults copies those in.
 */
#include "racer/frontend/myCF_SetUpValues.h"

#include <algorithm>

#include "platform/core/machine.h"

namespace {

constexpr int32_t kDefaults[kSetUpValues] = {1, 0, 4, 4, 0, 0, 0, 0};

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  std::fill(std::begin(myCF_SetUpValues), std::end(myCF_SetUpValues), 0);
});

}  // namespace

int32_t myCF_SetUpValues[kSetUpValues] = {};

void myCF_SetUp_Defaults() { std::copy(std::begin(kDefaults), std::end(kDefaults), myCF_SetUpValues); }
