// SIF DMA: transfers between main memory and I/O memory by a list of {source, destination,
// size, mode} records. A list queues behind the transfers already in flight and finishes after
// the link's transfer time for its bytes; the source is read and the destination written when
// it finishes. Addresses outside their memories halt at once.
#pragma once

#include <cstdint>

// One transfer: `data` the source address, `addr` the destination address, `size` bytes.
struct sceSifDmaData {
  uint32_t data;
  uint32_t addr;
  int32_t size;
  int32_t mode;  // kept, not used
};
static_assert(sizeof(sceSifDmaData) == 16);

constexpr int kSifDmaMaxList = 32;

// Main memory to I/O memory. Returns the transfer id (non-zero), or 0 for an empty or too long
// list or a negative size.
uint32_t sceSifSetDma(const sceSifDmaData* list, int count);
// 1 (non-negative) while the transfer is queued or running, -1 once it has finished.
int sceSifDmaStat(uint32_t id);

namespace iop {

// I/O memory to main memory, with the same ids and states.
uint32_t sceSifSetDma(const sceSifDmaData* list, int count);
int sceSifDmaStat(uint32_t id);

}  // namespace iop
