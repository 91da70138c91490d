// The fixture every QDX test starts from: fresh memory, the core started on a fake disc, and a
// quiet console.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/memory.h"
#include "racer/qdx/qdx.h"
#include "racer/qdx/tests/fake_disc.h"

namespace qdxtest {

class QdxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetConsoleEcho(false);
    ee::ResetMemory();
    disc_ = &InstallFakeDisc();
    QdxCore_Init();
    platform::ClearConsoleLog();
  }
  void TearDown() override { RemoveFakeDisc(); }

  // A copy of `bytes` in emulated memory, as a loaded file would be.
  static uint8_t* InMemory(const std::vector<uint8_t>& bytes) {
    auto* p = static_cast<uint8_t*>(ee::Malloc(bytes.size()));
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    return p;
  }
  static std::vector<uint8_t> Bytes(const uint8_t* p, uint32_t n) { return {p, p + n}; }

  FakeDisc& disc() { return *disc_; }

 private:
  FakeDisc* disc_ = nullptr;
};

}  // namespace qdxtest
