/*
 * Connects the graphics, DMA and sound devices through pointers and callbacks, and registers one
 * hook that puts them back to their starting state. The GS serves both directions: it receives GIF
 * data and, through a small adapter, supplies image data to VIF1.
 */
#include "platform/system/console.h"

#include <cstring>

#include "platform/core/machine.h"
#include "platform/dma/dmac.h"
#include "platform/dma/gif.h"
#include "platform/dma/library.h"
#include "platform/gs/graph.h"
#include "platform/gs/gs.h"
#include "platform/spu/spu.h"

namespace platform {
namespace {

// VIF1's source when its channel runs from the device to memory: the GS's local-to-host data.
class GsReadback : public dma::Peripheral {
 public:
  bool Accept(const uint32_t* /*qw*/, uint32_t /*addr*/) override { return false; }
  // Hands over one 128-bit quadword as two 64-bit words, or false when no read data is pending.
  bool Produce(uint32_t qw[4]) override {
    gs::Gs& g = gs::Get();
    if (g.PendingReadWords() == 0) return false;
    uint64_t words[2] = {0, 0};
    g.ReadImage(words, 2);
    std::memcpy(qw, words, sizeof(words));
    return true;
  }
};

}  // namespace

void AssembleConsole() {
  static bool assembled = false;
  if (assembled) return;
  assembled = true;
  // Static because the DMA controller is given its address, which must outlive this call.
  static GsReadback readback;
  gif::Unit().SetReceiver(&gs::Get());
  gs::SetPathSync([](int mode, int timeout) { return sceGsSyncPath(mode, timeout); });
  dma::Dmac().ConnectVif1Source(&readback);
  AddResetHook([] {
    dma::ResetHardware();
    gs::Get().PowerOn();
    spu::Reset();
  });
}

}  // namespace platform
