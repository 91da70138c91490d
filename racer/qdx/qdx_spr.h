// The scratchpad: its budget and the DMA channels to and from it.
//
// The scratchpad is 16 KB at emulated address 0x70000000 (ee::kScratchBase); QdxSpr_Base gives
// the host view of it for code that builds data there (ray queries, matrix work).
#pragma once

#include <cstdint>

#include "platform/dma/library.h"

constexpr int32_t kQdxSprCapacity = 0x4000;

struct QdxSprBudget {
  int32_t used;      // bytes in use; 0 after start-up
  int32_t capacity;  // 0x4000
};

extern QdxSprBudget QdxSpr;
extern dma::Channel* QdxSprToChannel;    // channel 9, to the scratchpad
extern dma::Channel* QdxSprFromChannel;  // channel 8, from the scratchpad

// 0 used of 0x4000.
void QdxSpr_Init();
// Looks up the two channel handles.
void QdxSpr_InitDma();
// Host pointer to the scratchpad's first byte.
uint8_t* QdxSpr_Base();
