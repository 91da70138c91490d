// Runs a test body on the emulated main thread of the machine, over a small disc made on the
// host for the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/hardware.h"
#include "platform/core/machine.h"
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

// The disc folders made by MountDisc: the last mount stays in use until the test program ends,
// which removes them all.
class DiscFolders {
 public:
  DiscFolders() = default;
  DiscFolders(const DiscFolders&) = delete;
  DiscFolders& operator=(const DiscFolders&) = delete;
  ~DiscFolders() {
    for (const std::filesystem::path& p : paths_) {
      std::error_code ec;
      std::filesystem::remove_all(p, ec);
    }
  }
  void Add(const std::filesystem::path& p) { paths_.push_back(p); }

 private:
  std::vector<std::filesystem::path> paths_;
};
inline DiscFolders& MadeDiscFolders() {
  static DiscFolders folders;
  return folders;
}

// Makes `files` under a fresh temporary directory and mounts it as the disc.
inline std::string MountDisc(const std::string& tag, const std::vector<DiscFile>& files) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() /
                  ("shooter_core_" + tag + "_" + std::to_string(::getpid()));
  fs::remove_all(root);
  MadeDiscFolders().Add(root);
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

inline std::function<void()>& Body() {
  static std::function<void()> body;
  return body;
}

// Runs `body` as the program's entry and returns how the run ended.
inline platform::RunResult RunOnMachine(std::function<void()> body, int64_t frames = -1) {
  Body() = std::move(body);
  platform::RunConfig config;
  config.echo = false;
  config.frames = frames;
  return platform::Run(config, [](int, char**) { Body()(); }, "test", {});
}

// Waits on the emulated thread until the next vertical-blank start.
inline void WaitFrame() {
  int64_t field = platform::FieldCount();
  while (platform::FieldCount() == field) platform::Spin();
}

}  // namespace coretest
