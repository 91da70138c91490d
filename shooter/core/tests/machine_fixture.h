// A small disc made on the host for a test, and the machine-boot fixture that runs a test body on
// the emulated main thread over it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/tests/machine_fixture.h"
#include "platform/disc/drive.h"
#include "platform/disc/tests/disc_fixture.h"

namespace coretest {

// Byte i of a file with seed s: distinct per sector so that a misplaced sector shows.
inline std::vector<uint8_t> Contents(uint32_t size, uint8_t seed) {
  std::vector<uint8_t> v(size);
  for (uint32_t i = 0; i < size; ++i) v[i] = uint8_t(i * 13 + seed + i / 2048 * 5);
  return v;
}

using DiscFile = disc::testing::TreeFile;

// Makes `files` under a fresh temporary directory (removed when the test program ends) and
// mounts it as the disc.
inline std::string MountDisc(const std::string& tag, const std::vector<DiscFile>& files) {
  const std::string root = disc::testing::WriteTree("shooter_core_" + tag, files);
  std::string error;
  EXPECT_TRUE(disc::Mount(root, &error)) << error;
  return root;
}

using machinetest::RunOnMachine;
using machinetest::WaitFrame;

}  // namespace coretest
