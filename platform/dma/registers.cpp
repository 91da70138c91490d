/*
 * Routes each access by address window: the GIF and the two VIFs get an offset from their own
 * base, and everything outside those windows goes to the DMA controller with its full address.
 */
#include "platform/dma/registers.h"

#include "platform/core/halt.h"
#include "platform/dma/dmac.h"
#include "platform/dma/gif.h"
#include "platform/dma/vif.h"

namespace dma {

uint32_t ReadRegister(uint32_t addr) {
  if (addr >= gif::kRegBase && addr < gif::kRegBase + 0x100) {
    return gif::Unit().ReadRegister(addr - gif::kRegBase);
  }
  // The windows do not overlap, VIF0's ending at 0x10003980 and VIF1's starting at 0x10003c00, so
  // the order of the tests does not matter.
  if (addr >= vif::kVif0RegBase && addr < vif::kVif0RegBase + 0x180) {
    return vif::Vif0().ReadRegister(addr - vif::kVif0RegBase);
  }
  if (addr >= vif::kVif1RegBase && addr < vif::kVif1RegBase + 0x180) {
    return vif::Vif1().ReadRegister(addr - vif::kVif1RegBase);
  }
  return Dmac().ReadRegister(addr);
}

void WriteRegister(uint32_t addr, uint32_t value) {
  if (addr >= gif::kRegBase && addr < gif::kRegBase + 0x100) {
    gif::Unit().WriteRegister(addr - gif::kRegBase, value);
  } else if (addr >= vif::kVif0RegBase && addr < vif::kVif0RegBase + 0x180) {
    vif::Vif0().WriteRegister(addr - vif::kVif0RegBase, value);
  } else if (addr >= vif::kVif1RegBase && addr < vif::kVif1RegBase + 0x180) {
    vif::Vif1().WriteRegister(addr - vif::kVif1RegBase, value);
  } else {
    Dmac().WriteRegister(addr, value);
  }
}

bool WriteFifo(uint32_t addr, const uint32_t qw[4]) {
  switch (addr) {
    case vif::kVif0FifoAddr: return vif::Vif0().Accept(qw, addr);
    case vif::kVif1FifoAddr: return vif::Vif1().Accept(qw, addr);
    // The 3 is the path number: what is written to the GIF's FIFO port arrives as PATH3.
    case gif::kFifoAddr: return gif::Unit().Accept(3, qw, addr);
    default: platform::Halt("no FIFO port at 0x%08x", addr);
  }
}

}  // namespace dma
