/*
 * Holds the shared busy word and zeroes it on reset.
 */
#include "shooter/core/loader.h"

#include "platform/core/machine.h"

int32_t LoaderBusy = 0;

namespace {
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { LoaderBusy = 0; });
}  // namespace
