#include "shooter/core/base/pack.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/core/console.h"
#include "platform/core/halt.h"
#include "platform/core/hardware.h"
#include "platform/core/kernel.h"
#include "platform/core/memory.h"
#include "platform/sif/file_io.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/loader.h"

namespace {

// The current pack: the directory parts of the most recent LoadPack, with its path and the size
// of its file for the messages and the range test of FindPackEntry.
const PackName* g_names = nullptr;
const PackEntry* g_entries = nullptr;
void** g_outputs = nullptr;
int g_count = 0;
char g_path[256];
uint32_t g_file_size = 0;

uint32_t EntryOffset(const PackEntry& e) { return e.offset & ~3u; }

bool EntryInFile(const PackEntry& e, uint32_t file_size) {
  uint32_t offset = EntryOffset(e);
  return offset <= file_size && e.size <= file_size - offset;
}

// Opens `path` read-only, retrying until the open succeeds, and gives the descriptor and the
// file's size (the position of a seek to the end).
int OpenForLoad(const char* path, uint32_t* size) {
  int fd;
  while ((fd = sceOpen(path, kSceRdOnly)) < 0) platform::Spin();
  int end = sceLseek(fd, 0, kSceSeekEnd);
  *size = end > 0 ? uint32_t(end) : 0;
  return fd;
}

// Reads the open file of `size` bytes into `dest` in 32 KB chunks, as both loaders do: the read
// after the last full chunk (the remainder, possibly 0 bytes) ends the loop. On the loader thread
// the thread sleeps after each full chunk until the frame end wakes it.
void ReadChunks(int fd, uint32_t size, uint8_t* dest) {
  uint32_t full_chunks = size / kLoadChunkSize;
  uint32_t file_offset = 0;
  uint32_t dest_offset = 0;
  for (uint32_t reads = 0;; ++reads) {
    sceLseek(fd, int32_t(file_offset), kSceSeekSet);
    uint32_t want = kLoadChunkSize;
    if (want > size - dest_offset) want = size - dest_offset;
    int got;
    while ((got = sceRead(fd, dest + dest_offset, int(want))) < 0) platform::Spin();
    file_offset += uint32_t(got);
    dest_offset += uint32_t(got) & ~3u;
    if (reads >= full_chunks) break;
    if (LoaderBusy != 0) ee::SleepThread();
  }
}

void CopyName(char* out, const PackName& name) {
  std::memcpy(out, name, kPackNameSize);
  out[kPackNameSize] = '\0';
}

}  // namespace

void LoadWholeFile(PackBlock* out, const char* path) {
  uint32_t size;
  int fd = OpenForLoad(path, &size);
  auto* block = static_cast<uint8_t*>(MyMalloc(size));
  ReadChunks(fd, size, block);
  sceClose(fd);
  out->block = block;
  out->size = size;
}

void LoadPack(const char* path, const PackEntry* entries, const PackName* names, void** outputs,
              int n) {
  for (int i = 0; i < n; ++i) outputs[i] = MyMalloc(entries[i].size);

  uint32_t size;
  int fd = OpenForLoad(path, &size);
  auto* file = static_cast<uint8_t*>(ee::Memalign(kHeapBlockAlign, size));
  if (file == nullptr) {
    platform::Printf("!!! Error: Can not malloc !!!\n");
    platform::Halt("!!! Error: Can not malloc !!! (LoadPack %s, %u bytes)", path, size);
  }
  ReadChunks(fd, size, file);
  sceClose(fd);

  for (int i = 0; i < n; ++i) {
    if (!EntryInFile(entries[i], size)) {
      char name[kPackNameSize + 1];
      CopyName(name, names[i]);
      platform::Printf("LoadPack: entry %s (0x%x, %u bytes) lies outside %s (%u bytes)\n", name,
                       entries[i].offset, entries[i].size, path, size);
      MyFree(outputs[i]);
      outputs[i] = nullptr;
      continue;
    }
    std::memcpy(outputs[i], file + EntryOffset(entries[i]), entries[i].size);
  }
  ee::Free(file);

  g_names = names;
  g_entries = entries;
  g_outputs = outputs;
  g_count = n;
  std::snprintf(g_path, sizeof g_path, "%s", path);
  g_file_size = size;
}

void FindPackEntry(PackBlock* out, const char* path) {
  out->block = nullptr;
  out->size = 0;
  int found = -1;
  for (int pass = 0; pass < 2 && found < 0; ++pass) {
    for (int i = 0; i < g_count; ++i) {
      char name[kPackNameSize + 1];
      CopyName(name, g_names[i]);
      if (name[0] == '\0') continue;  // an empty name names nothing
      if (pass == 1) {
        for (char* c = name; *c != '\0'; ++c) *c = char(std::tolower(static_cast<unsigned char>(*c)));
      }
      if (std::strstr(path, name) != nullptr) {
        found = i;
        break;
      }
    }
  }
  if (found < 0) {
    platform::Printf("FindPackEntry: no entry of %s in %s\n", g_count > 0 ? g_path : "(no pack)",
                     path);
    return;
  }
  if (!EntryInFile(g_entries[found], g_file_size)) {
    char name[kPackNameSize + 1];
    CopyName(name, g_names[found]);
    platform::Printf("FindPackEntry: entry %s lies outside %s\n", name, g_path);
    return;
  }
  out->block = g_outputs[found];
  out->size = g_entries[found].size;
}
