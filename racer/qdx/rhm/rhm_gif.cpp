/*
 * Wraps register writes in a tagged packet for the open frame chain and finds the size that screen
 * positions are measured in.
 */
#include "racer/qdx/rhm/rhm_gif.h"

#include <cstring>

#include "platform/dav/dma_service.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"

int32_t RhmGif_Send(const RhmQw* regs, uint32_t n) {
  // One tag and at most 16 writes, so callers must keep n within 16.
  RhmQw packet[17];
  packet[0] = RhmGif_AdTag(n);
  std::memcpy(&packet[1], regs, n * sizeof(RhmQw));
  return dav::AppendGif(packet, n + 1) == 0 ? QDX_OK : QDX_ERR_DMA;
}

void RhmGif_DrawSize(int32_t* width, int32_t* height) {
  const RhmTexture* t = RhmState.colourTarget;
  if (t && t->base) {
    *width = t->base->width;
    *height = t->base->height;
  } else {
    *width = RhmScreen.width;
    *height = RhmScreen.height;
  }
}
