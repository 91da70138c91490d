// Shared set-up of the texture tests: clean memory and hardware, the GIF wired to the machine's
// GS through a recorder of register writes, the framework's GS memory and DMA service started,
// an open frame chain, and the RHM managers started.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/dav/dma_service.h"
#include "platform/dav/gs_memory.h"
#include "platform/dav/heap.h"
#include "platform/dma/dmac.h"
#include "platform/dma/gif.h"
#include "platform/dma/library.h"
#include "platform/gs/gs.h"
#include "racer/qdx/rhm/rhm_surf.h"
#include "racer/qdx/rhm/rhm_tex.h"
#include "racer/qdx/rhm/rhm_texmgr.h"

namespace rhmtest {

// Passes everything on to the GS and keeps the register writes.
struct RecordingGs : gs::Receiver {
  std::vector<std::pair<uint8_t, uint64_t>> writes;
  size_t imageWords = 0;
  void WriteRegister(uint8_t reg, uint64_t value) override {
    writes.emplace_back(reg, value);
    gs::Get().WriteRegister(reg, value);
  }
  void WriteImage(const uint64_t* words, size_t count) override {
    imageWords += count;
    gs::Get().WriteImage(words, count);
  }
  std::vector<uint64_t> Values(uint8_t reg) const {
    std::vector<uint64_t> v;
    for (const auto& [r, value] : writes) {
      if (r == reg) v.push_back(value);
    }
    return v;
  }
};

class RhmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetModules();
    dav::ResetHeap();
    dma::ResetHardware();
    gs::Get().PowerOn();
    gif::Unit().SetReceiver(&gs_);
    ASSERT_EQ(dav::StartDma(0x80000), 0);
    ASSERT_EQ(dav::StartGsMemory(0, dav::kGsWords), 0);
    ASSERT_EQ(RhmSurf_Init(), 0);
    ASSERT_EQ(RhmTexMgr_Init(), 0);
    ASSERT_EQ(dav::OpenFrame(), 0);
  }
  void TearDown() override { gif::Unit().SetReceiver(nullptr); }

  // Ends the frame: what was queued is sent and reaches the GS; a new frame chain is opened.
  void Run() {
    ASSERT_EQ(dav::CloseFrame(), 0);
    SendAndReopen();
  }
  // Sends the closed frame, waits until it is drawn and opens a new frame chain.
  void SendAndReopen() {
    ASSERT_EQ(dav::SendClosed(), 0);
    dav::SwapBuffers();
    dav::WaitDma();
    sceGsSyncPath(0, 0);
    dav::ReleaseSent();
    ASSERT_EQ(dav::OpenFrame(), 0);
  }

  RecordingGs gs_;
};

// Fills a buffer with a pattern that differs from byte to byte.
inline void Pattern(uint8_t* bytes, uint32_t count, uint32_t seed) {
  uint32_t x = seed * 2654435761u + 1;
  for (uint32_t i = 0; i < count; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = uint8_t(x >> 16);
  }
}

}  // namespace rhmtest
