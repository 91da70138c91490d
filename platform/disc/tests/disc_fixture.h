// A small disc tree on the host for the disc tests, and the same tree as an ISO 9660 image made
// with genisoimage.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace disc::testing {

// Deterministic contents: byte i of a file with seed s is (i * 7 + s) & 0xff, shifted by the
// sector number so that swapped sectors show.
inline std::vector<uint8_t> Contents(uint32_t size, uint8_t seed) {
  std::vector<uint8_t> v(size);
  for (uint32_t i = 0; i < size; ++i) v[i] = uint8_t(i * 7 + seed + i / 2048);
  return v;
}

struct FixtureFile {
  const char* path;  // relative, host spelling
  uint32_t size;
  uint8_t seed;
};

// The tree: mixed letter case on the host, a file of an exact number of sectors, an empty one,
// one of several sectors with a tail.
inline const std::vector<FixtureFile>& FixtureFiles() {
  static const std::vector<FixtureFile> files = {
      {"TELVO/ETC/BIN/FONTS.BIN", 5000, 1},
      {"TELVO/ETC/BIN/FADE.BIN", 4096, 2},
      {"TELVO/SOUND/BGM1/M_S01.VB", 70000, 3},
      {"ZEPT/DATA/ZPEDM/ZPEDM.PSS", 300000, 4},
      {"MODULES/SIO2MAN.IRX", 100, 5},
      {"MODULES/IOPRP280.IMG", 2048, 6},
      {"ZEPT/MODULES/lgdev.irx", 10, 7},
      {"misc/Mixed.Dat", 3000, 9},
      {"EMPTY.DAT", 0, 8},
  };
  return files;
}

// Makes the tree under a fresh temporary directory and returns its path.
inline std::string MakeTree(const std::string& tag) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("disc_fixture_" + tag + "_" +
                                               std::to_string(::getpid()));
  fs::remove_all(root);
  for (const auto& f : FixtureFiles()) {
    fs::path p = root / f.path;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    auto data = Contents(f.size, f.seed);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  }
  return root.string();
}

// Makes an ISO image of a tree with genisoimage; "" when the tool fails.
inline std::string MakeIso(const std::string& tree) {
  std::string iso = tree + ".iso";
  std::string cmd = "genisoimage -quiet -o '" + iso + "' '" + tree + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return "";
  return iso;
}

}  // namespace disc::testing
