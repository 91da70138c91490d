// The scratchpad budget and channels.
#include "racer/qdx/qdx_spr.h"

#include "platform/core/memory.h"

QdxSprBudget QdxSpr = {0, kQdxSprCapacity};
dma::Channel* QdxSprToChannel = nullptr;
dma::Channel* QdxSprFromChannel = nullptr;

void QdxSpr_Init() {
  // Resets the bookkeeping only; the scratchpad's contents are untouched.
  QdxSpr.used = 0;
  QdxSpr.capacity = kQdxSprCapacity;
}

// Both channel pointers stay null until this has run.
void QdxSpr_InitDma() {
  QdxSprToChannel = dma::GetChannel(9);
  QdxSprFromChannel = dma::GetChannel(8);
}

uint8_t* QdxSpr_Base() { return ee::ScratchBase(); }
