// The frame cycle: the frame's DMA chain opened and closed, the previous frame's chain sent and
// waited for, the draw list of queued objects, the aging of surfaces, the flip and the
// synchronisation that waits until everything queued has been drawn.
//
// A frame's chain is closed at its end and sent at the next begin, so drawing of frame N runs
// while frame N + 1 is built, and lands in the buffer that the flip after frame N draws into.
#pragma once

#include <cstdint>

#include "racer/qdx/rhm/rhm_gif.h"

constexpr int32_t kRhmDrawListMax = 2048;
constexpr uint32_t kRhmObjectBlockQwords = 141;

// The two blocks of a drawable object that the frame end deals with: the working block that the
// object's chain uploads to VU1, and the staging block its draw fills. A drawable object holds
// one of these; the frame end copies staging over working for every queued entry.
struct RhmObjectBlocks {
  RhmQw* working;
  RhmQw* staging;
};

struct RhmDrawList {
  RhmObjectBlocks* items[kRhmDrawListMax];
  int32_t count;
};
extern RhmDrawList RhmDrawQueue;

// Queues an object for this frame's end. 0; 4 when the list holds 2048 already.
int32_t RhmFrame_Queue(RhmObjectBlocks* object);

// Sends the previous frame, waits until it is drawn and opens a new frame chain. 0; 11.
int32_t RhmFrame_Begin();
// Closes the frame chain, ages the surfaces and commits the queued objects. 0; 11.
int32_t RhmFrame_End();
// Waits for the vertical blank when byField is set and exchanges the buffers; the new draw
// buffer is cleared with the clear colour. 0.
int32_t RhmFrame_Flip(int32_t byField);
// Completes everything queued so far and waits for the DMA. 0; 1.
int32_t RhmFrame_Sync();
