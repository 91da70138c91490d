// A small disc made on the host for a test, and the machine-boot fixture that runs a test body on
// the emulated main thread over it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/tests/machine_fixture.h"
#include "platform/disc/drive.h"

namespace coretest {

// Byte i of a file with seed s: distinct per sector so that a misplaced sector shows.
inline std::vector<uint8_t> Contents(uint32_t size, uint8_t seed) {
  std::vector<uint8_t> v(size);
  for (uint32_t i = 0; i < size; ++i) v[i] = uint8_t(i * 13 + seed + i / 2048 * 5);
  return v;
}

struct DiscFile {
  std::string path;  // relative host path, '/' separated
  std::vector<uint8_t> data;
};

// Makes `files` under a fresh temporary directory and mounts it as the disc.
inline std::string MountDisc(const std::string& tag, const std::vector<DiscFile>& files) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() /
                  ("shooter_core_" + tag + "_" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const DiscFile& f : files) {
    fs::path p = root / f.path;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(f.data.data()), std::streamsize(f.data.size()));
  }
  fs::create_directories(root);
  std::string error;
  EXPECT_TRUE(disc::Mount(root.string(), &error)) << error;
  return root.string();
}

using machinetest::RunOnMachine;
using machinetest::WaitFrame;

}  // namespace coretest
