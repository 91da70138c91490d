// Writer of the shooter's pack files and of their directories.
//
// A pack file is its entries stored back to back behind a leading gap (0x40 bytes by default);
// it has no header. Its table of contents lives in the program as a directory of {offset, size}
// pairs, 32-byte zero-padded entry names and one more name ("<PACK>_LS") that nothing reads.
// The writer lays the entries out, gives the file's bytes and the directory, and can print the
// directory as C++ data for a program's data files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace packtool {

constexpr int kNameSize = 32;

struct Input {
  std::string name;           // at most 32 characters
  std::vector<uint8_t> data;  // the entry's bytes
};

struct Options {
  uint32_t first_offset = 0x40;  // where the first entry starts
  uint32_t align = 0x10;         // every entry starts at a multiple of this (a power of two)
  uint8_t fill = 0;              // the bytes of the leading gap and between entries
};

struct DirectoryEntry {
  uint32_t offset;
  uint32_t size;
};

struct Pack {
  std::vector<uint8_t> file;
  std::vector<DirectoryEntry> entries;
  std::vector<std::array<char, kNameSize>> names;  // entries' names, then the tail name
};

// Lays out `inputs` in order. The tail name is `pack_name` + "_LS" (cut to 32 characters).
// False with `error` set for a name longer than 32 characters, a bad alignment or a first offset
// that is not aligned.
bool BuildPack(const std::vector<Input>& inputs, const std::string& pack_name,
               const Options& options, Pack* out, std::string* error);

// Writes the file's bytes to a host path; false with `error` set when it cannot.
bool WritePackFile(const std::string& path, const Pack& pack, std::string* error);

// The directory as C++ definitions: `<symbol>Entries` (PackEntry[n]), `<symbol>Names`
// (PackName[n + 1]) and `<symbol>Outputs` (void*[n]), for the types of shooter/core/pack.h.
std::string DirectorySource(const Pack& pack, const std::string& symbol);

}  // namespace packtool
