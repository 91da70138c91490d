// Disc trees on the host for tests: any files under a temporary directory that goes again when
// the test program ends; the disc tests' own small tree, and the same tree as an ISO 9660 image
// made with genisoimage.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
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

// One file of a tree written by WriteTree.
struct TreeFile {
  std::string path;  // relative host path, '/' separated
  std::vector<uint8_t> data;
};

// The trees WriteTree made; they are removed when the test program ends.
class MadeTrees {
 public:
  ~MadeTrees() {
    for (const std::filesystem::path& root : roots_) {
      std::error_code ignored;
      std::filesystem::remove_all(root, ignored);
    }
  }
  void Add(const std::filesystem::path& root) { roots_.push_back(root); }

 private:
  std::vector<std::filesystem::path> roots_;
};
inline MadeTrees& Made() {
  static MadeTrees made;
  return made;
}

// Writes `files` under a fresh temporary directory named for `prefix` and the process (an
// existing one of that name is replaced) and returns its path. The directory is removed when
// the test program ends, if the test has not removed it before.
inline std::string WriteTree(const std::string& prefix, const std::vector<TreeFile>& files) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  Made().Add(root);
  for (const TreeFile& f : files) {
    const fs::path p = root / f.path;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(f.data.data()), std::streamsize(f.data.size()));
  }
  return root.string();
}

// Makes the fixture tree under a fresh temporary directory and returns its path.
inline std::string MakeTree(const std::string& tag) {
  std::vector<TreeFile> files;
  for (const FixtureFile& f : FixtureFiles()) files.push_back({f.path, Contents(f.size, f.seed)});
  return WriteTree("disc_fixture_" + tag, files);
}

// Makes an ISO image of a tree with genisoimage; "" when the tool fails.
inline std::string MakeIso(const std::string& tree) {
  std::string iso = tree + ".iso";
  std::string cmd = "genisoimage -quiet -o '" + iso + "' '" + tree + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return "";
  return iso;
}

}  // namespace disc::testing
