// Memory-mapped access to the data path's registers by their console addresses, so that system
// code can write them the way the console program does: the DMA controller (0x10008000-
// 0x1000e06f, D_ENABLER 0x1000f520, D_ENABLEW 0x1000f590), VIF0 (0x10003800), VIF1 (0x10003c00),
// the GIF (0x10003000) and the FIFO ports of VIF0 (0x10004000), VIF1 (0x10005000) and the GIF
// (0x10006000). An address that names no register halts.
#pragma once

#include <cstdint>

namespace dma {

uint32_t ReadRegister(uint32_t addr);
void WriteRegister(uint32_t addr, uint32_t value);
// A 128-bit write to a FIFO port. False when the FIFO cannot take it now (the caller spins).
bool WriteFifo(uint32_t addr, const uint32_t qw[4]);

}  // namespace dma
