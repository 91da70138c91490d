// The loader thread's busy word: 1 from the start of a loader-thread body until its end. While it
// is 1 the pads are not latched for the game, the frame end wakes the loader thread, and the
// file loaders sleep after each full chunk they read.
#pragma once

#include <cstdint>

extern int32_t LoaderBusy;
