/*
 * Runs the frame cycle over the DMA service and commits queued objects. RhmFrame_Begin sends the
 * chain that the last RhmFrame_End closed, waits for the drawing and opens a new chain. Objects
 * queued in RhmDrawQueue meanwhile are committed by RhmFrame_End, which empties the list and
 * copies staging blocks over working blocks.
 */
#include "racer/qdx/rhm/rhm_frame.h"

#include <cstring>

#include "platform/core/machine.h"
#include "platform/dav/dma_service.h"
#include "platform/dav/gs_service.h"
#include "platform/dma/library.h"
#include "platform/gs/graph.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_surf.h"
#include "racer/qdx/rhm/rhm_tex.h"

RhmDrawList RhmDrawQueue = {};

namespace {

[[maybe_unused]] const int g_reset_hook =
    platform::AddResetHook([] { RhmDrawQueue = RhmDrawList{}; });

}  // namespace

int32_t RhmFrame_Queue(RhmObjectBlocks* object) {
  if (RhmDrawQueue.count >= kRhmDrawListMax) return QDX_ERR_LIST_FULL;
  RhmDrawQueue.items[RhmDrawQueue.count++] = object;
  return QDX_OK;
}

int32_t RhmFrame_Begin() {
  if (dav::SendClosed() != 0) return QDX_ERR_DMA;
  dav::SwapBuffers();
  sceGsSyncPath(0, 0);
  dav::ReleaseSent();
  if (dav::OpenFrame() != 0) return QDX_ERR_DMA;
  return QDX_OK;
}

int32_t RhmFrame_End() {
  if (dav::CloseFrame() != 0) return QDX_ERR_DMA;
  const int32_t count = RhmDrawQueue.count;
  RhmDrawQueue.count = 0;
  RhmSurf_Age();
  for (int32_t i = 0; i < count; ++i) {
    RhmObjectBlocks* o = RhmDrawQueue.items[i];
    // The pointers are read here and not when the object was queued, so a queued object must stay
    // alive until the frame ends.
    if (o && o->working && o->staging) {
      std::memcpy(o->working, o->staging, kRhmObjectBlockQwords * sizeof(RhmQw));
    }
  }
  return QDX_OK;
}

int32_t RhmFrame_Flip(int32_t byField) {
  int half = 1;
  if (byField) half = gs::SyncV(0) == 0 ? 1 : 0;
  dav::GsFlip(half);
  return QDX_OK;
}

int32_t RhmFrame_Sync() {
  if (RhmFrame_Begin() != QDX_OK) return QDX_ERR_LOAD;
  RhmTex_Bind(nullptr, 1);
  RhmFrame_End();
  dav::WaitDma();
  dav::SwapBuffers();
  dav::WaitDma();
  return QDX_OK;
}
