// Asset packs and whole-file loads.
//
// A pack file has no header of its own: its table of contents (a PackDirectory) is data of the
// program. LoadPack reads the whole file and splits it into one tracked-heap block per entry;
// FindPackEntry then finds the entries of the most recent pack by a path that contains the
// entry's name. LoadWholeFile reads one file into one tracked-heap block. Both read in 32 KB
// chunks and, on the loader thread (LoaderBusy set), sleep after each full chunk until the frame
// end wakes them.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kPackNameSize = 32;
constexpr uint32_t kLoadChunkSize = 32768;

// Where an entry lies in the pack file. The low 2 bits of the offset are ignored.
struct PackEntry {
  uint32_t offset;
  uint32_t size;
};

// An entry name: zero-padded to 32 bytes.
using PackName = char[kPackNameSize];

// A loaded block and its size.
struct PackBlock {
  void* block;
  uint32_t size;
};

// The parts of one pack's directory as the program holds them: n entries, n names (followed by
// one more name, such as "THEEND_LS", that no code reads) and n output words that receive the
// entries' blocks.
struct PackDirectory {
  const PackEntry* entries;
  const PackName* names;
  void** outputs;
  int count;
};

// Reads the disc file `path` (a full device path) into one MyMalloc block of the file's exact
// size. The caller owns the block (MyFree).
void LoadWholeFile(PackBlock* out, const char* path);

// Allocates one MyMalloc block per entry into outputs[i], reads the whole pack file into a
// temporary block of the runtime allocator, copies entry i from its offset (low 2 bits cleared),
// frees the temporary block and makes this pack the current pack. An entry that does not lie
// inside the file is not loaded: its output is null and a message names the pack and the entry.
void LoadPack(const char* path, const PackEntry* entries, const PackName* names, void** outputs,
              int n);
inline void LoadPack(const char* path, const PackDirectory& dir) {
  LoadPack(path, dir.entries, dir.names, dir.outputs, dir.count);
}

// The first entry of the current pack whose name occurs inside `path`, in directory order; when
// none does, the first whose name in lower case occurs. Gives {outputs[i], entries[i].size}, or
// {null, 0} for a name that occurs nowhere and for an entry outside the pack file.
void FindPackEntry(PackBlock* out, const char* path);
