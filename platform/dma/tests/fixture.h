// Shared pieces of the data-path tests: a receiver that records what reaches the GS, and a
// fixture that starts every test with clean memory and hardware.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/dma/gif.h"
#include "platform/dma/interrupts.h"
#include "platform/dma/vif.h"
#include "platform/dma/vu.h"
#include "platform/gs/receiver.h"

namespace dmatest {

struct RecordingReceiver : gs::Receiver {
  std::vector<std::pair<uint8_t, uint64_t>> writes;
  std::vector<uint64_t> image;
  void WriteRegister(uint8_t reg, uint64_t value) override { writes.emplace_back(reg, value); }
  void WriteImage(const uint64_t* words, size_t count) override {
    image.insert(image.end(), words, words + count);
  }
};

// Writes 32-bit words to emulated memory from `addr` on; returns the address after them.
inline uint32_t Put(uint32_t addr, std::initializer_list<uint32_t> words) {
  for (uint32_t w : words) {
    ee::Store<uint32_t>(addr, w);
    addr += 4;
  }
  return addr;
}
inline uint32_t PutTag(uint32_t addr, uint64_t tag, uint32_t vif0 = 0, uint32_t vif1 = 0) {
  return Put(addr, {uint32_t(tag), uint32_t(tag >> 32), vif0, vif1});
}
// One A+D quadword.
inline uint32_t PutAd(uint32_t addr, uint8_t reg, uint64_t value) {
  return Put(addr, {uint32_t(value), uint32_t(value >> 32), reg, 0});
}
inline uint32_t PutGifTag(uint32_t addr, const gif::Tag& t) {
  return Put(addr, {uint32_t(t.lo), uint32_t(t.lo >> 32), uint32_t(t.hi), uint32_t(t.hi >> 32)});
}

class DataPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ee::ResetMemory();
    dma::ResetHardware();
    vu::ClearMicroprograms();
    gif::Unit().SetReceiver(&receiver_);
    gif::SetReceiverIdleHook(nullptr);
    dma::SetInterruptObserver([this](bool is_dma, int n) { interrupts_.emplace_back(is_dma, n); });
  }
  void TearDown() override {
    dma::SetInterruptObserver(nullptr);
    gif::Unit().SetReceiver(nullptr);
  }
  RecordingReceiver receiver_;
  std::vector<std::pair<bool, int>> interrupts_;
};

}  // namespace dmatest
