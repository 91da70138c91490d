#include "racer/qdx/rhm/rhm_gif.h"

#include <cstring>

#include "platform/dav/dma_service.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"

RhmQw RhmGif_AdTag(uint32_t nreg) {
  uint64_t regs = 0;
  for (uint32_t i = 0; i < nreg; ++i) regs |= uint64_t{0xe} << (4 * i);
  // NLOOP 1, EOP 1, PACKED, NREG (16 is written as 0).
  return RhmQw{1u | uint64_t{1} << 15 | uint64_t(nreg & 15) << 60, regs};
}

int32_t RhmGif_Send(const RhmQw* regs, uint32_t n) {
  RhmQw packet[17];
  packet[0] = RhmGif_AdTag(n);
  std::memcpy(&packet[1], regs, n * sizeof(RhmQw));
  return dav::AppendGif(packet, n + 1) == 0 ? QDX_OK : QDX_ERR_DMA;
}

uint64_t RhmGif_Rgbaq(const uint8_t rgba[4]) {
  const float q = 1.0f;
  uint32_t qbits;
  std::memcpy(&qbits, &q, 4);
  return uint64_t(rgba[0]) | uint64_t(rgba[1]) << 8 | uint64_t(rgba[2]) << 16 |
         uint64_t(rgba[3]) << 24 | uint64_t(qbits) << 32;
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
