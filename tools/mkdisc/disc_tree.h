// The sample disc in host memory: every file by its path on the disc, in a fixed order, so that
// the directory writer and the image writer lay out the same bytes on every run.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mkdisc {

// A disc path is upper case, its parts joined by '\' without a device or a version
// ("TELVO\ETC\BIN\FONTS.BIN"). Parts are 1 to 31 characters of A-Z, 0-9, '_' and one '.'.
bool ValidDiscPath(const std::string& path);

class DiscTree {
 public:
  // Adds a file. Throws std::invalid_argument for a bad path or a path given twice.
  void Add(const std::string& path, std::vector<uint8_t> bytes);

  // Files in the order of their paths.
  const std::map<std::string, std::vector<uint8_t>>& Files() const { return files_; }
  // The file's bytes, or null.
  const std::vector<uint8_t>* Find(const std::string& path) const;
  // Every directory that holds a file, parents before their children.
  std::vector<std::string> Directories() const;
  uint64_t TotalBytes() const;

 private:
  std::map<std::string, std::vector<uint8_t>> files_;
};

// The disc path of a path as the game opens it: "cdrom0:" and the leading '\' dropped, and the
// version ";1" ("cdrom0:\TELVO\ETC\BIN\FONTS.BIN;1" -> "TELVO\ETC\BIN\FONTS.BIN").
std::string DiscPathOf(const std::string& game_path);

// The parts of a disc path.
std::vector<std::string> SplitDiscPath(const std::string& path);

}  // namespace mkdisc
