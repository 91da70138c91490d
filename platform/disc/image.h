// The disc's contents: a host directory or an ISO 9660 image, seen as the drive sees a disc - a
// file system of names with first sectors and sizes, and 2048-byte sectors of data.
//
// Names are matched as the console's file search matches them on this disc: without the device
// ("cdrom0:"), with '\' or '/' between components, case-insensitively, with the version suffix
// (";1") dropped. A directory root gets a virtual sector map: every file, in the order of its
// upper-case path, takes the sectors its size needs from sector 24 upward, so the same tree gives
// the same map on every host. Sectors that hold no file read as zeros.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace disc {

constexpr uint32_t kSectorSize = 2048;
// The first sector of the virtual map of a directory root (after the system area and the
// volume descriptors of a real disc).
constexpr uint32_t kFirstFileSector = 24;

struct Entry {
  std::string path;       // normalised: "\TELVO\ETC\BIN\FONTS.BIN"
  std::string name;       // last component as the disc lists it: "FONTS.BIN;1"
  uint32_t lsn = 0;       // first sector
  uint32_t size = 0;      // bytes
  std::string host_path;  // directory roots: the host file
};

// The normalised form of a disc path: device and version dropped, upper case, '\' separators,
// one leading '\', a trailing '.' of a component (ISO names without extension) dropped.
// "cdrom0:\telvo/etc\FONTS.BIN;1" -> "\TELVO\ETC\FONTS.BIN".
std::string NormalizePath(std::string_view path);
// The last component of a normalised path ("\MODULES\SIO2MAN.IRX" -> "SIO2MAN.IRX").
std::string BaseName(std::string_view path);

class Image {
 public:
  // Opens a directory root or an ISO 9660 image file; null with `error` set on failure.
  static std::unique_ptr<Image> Open(const std::string& root, std::string* error);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // The file of that disc path, or null.
  const Entry* Find(std::string_view disc_path) const;
  // Reads `count` sectors from `lsn` into `out`; false (and nothing defined in `out`) when the
  // range goes past the end of the disc or the image cannot be read.
  bool ReadSectors(uint32_t lsn, uint32_t count, uint8_t* out) const;
  uint32_t SectorCount() const { return sectors_; }
  bool IsIso() const { return iso_ != nullptr; }
  const std::string& Root() const { return root_; }
  // Every file, in sector order.
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  Image() = default;
  bool LoadDirectory(std::string* error);
  bool LoadIso(std::string* error);
  void AddEntry(Entry e);

  std::string root_;
  void* iso_ = nullptr;  // iso9660_t*
  uint32_t sectors_ = 0;
  std::vector<Entry> entries_;      // sorted by lsn
  std::vector<size_t> by_path_;     // indices sorted by path
};

}  // namespace disc
