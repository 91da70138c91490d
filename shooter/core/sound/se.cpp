/*
 * Loads the sound-effect bank from disc, registers it and plays effects from it by number.
 * LoadSeBank puts the header and sequence into I/O heap blocks and moves the sample body through
 * one main-memory buffer into sound memory, then stores the kit's handles in SeBank. PlaySe uses
 * the last of those handles, so the load must come first. Each loader releases what it took when
 * it fails and writes its output arguments only on success, so LoadSeBank has just the earlier
 * stages to undo.
 */
#include "shooter/core/sound/se.h"

#include <algorithm>

#include "platform/core/console.h"
#include "platform/core/hardware.h"
#include "platform/core/kernel.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/sif/dma.h"
#include "platform/sif/file_io.h"
#include "platform/sif/modules.h"
#include "shooter/core/sound/soundkit.h"
#include "shooter/core/sound/soundmem.h"

SeBankRecord SeBank = {0, 0, 0, 0, 0, 0, -1, -1, -1, -1};

namespace {

constexpr uint32_t kBodyLimit = 0x20000;
const char* const kHeaderPath = "cdrom0:\\TELVO\\SOUND\\SE\\TQ_SE.HD;1";
const char* const kBodyPath = "cdrom0:\\TELVO\\SOUND\\SE\\TQ_SE.BD;1";
const char* const kSequencePath = "cdrom0:\\TELVO\\SOUND\\SE\\TQ_SE.SQ;1";

// Main-memory buffer for the sample body, allocated by the first LoadSeBank and kept for later
// calls.
uint8_t* g_transfer = nullptr;

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  SeBank = SeBankRecord{0, 0, 0, 0, 0, 0, -1, -1, -1, -1};
  g_transfer = nullptr;
});

}  // namespace

void PlaySe(int number, int /*second*/) { SequenceCommand(SeBank.bank_handle, 0, 10, 0, number); }

void ShotPlaySe(int number, int second) { PlaySe(number, second); }

int SoundKitDefaults() {
  SoundKitCommand(3, 131, 261, 0, 0);
  SoundKitCommand(3, 130, 1);
  SoundKitCommand(3, 132, 31, 31);
  return 0;
}

int LoadToIopHeap(const char* path, uint32_t* address, uint32_t* size) {
  int fd = sceOpen(path, kSceRdOnly);
  if (fd < 0) return -1;
  int n = sceLseek(fd, 0, kSceSeekEnd);
  if (n <= 0) {
    sceClose(fd);
    return -2;
  }
  sceLseek(fd, 0, kSceSeekSet);
  uint32_t block = sceSifAllocIopHeap(uint32_t(n));
  if (block == 0) {
    sceClose(fd);
    return -3;
  }
  // The file was opened just to learn its length; sceSifLoadIopHeap takes the path and reads the
  // file itself.
  sceClose(fd);
  if (sceSifLoadIopHeap(path, block) < 0) {
    sceSifFreeIopHeap(block);
    return -4;
  }
  *address = block;
  *size = uint32_t(n);
  return 0;
}

int LoadToSoundMemory(const char* path, uint8_t* buffer, uint32_t limit, uint32_t* address, uint32_t* size) {
  int fd = sceOpen(path, kSceRdOnly);
  if (fd < 0) return -1;
  int n = sceLseek(fd, 0, kSceSeekEnd);
  if (n <= 0) {
    sceClose(fd);
    return -2;
  }
  sceLseek(fd, 0, kSceSeekSet);
  uint32_t total = uint32_t(n);
  // LoadSeBank passes a limit of 131,072, so the chunk is 49,152 bytes; a 100,000-byte file then
  // moves as 49,152, 49,152 and 1,696. A limit of 0 allocates no block and ends as -3.
  uint32_t chunk = std::min(limit, kSeChunk);
  uint32_t block = chunk ? sceSifAllocIopHeap(chunk) : 0;
  if (block == 0) {
    sceClose(fd);
    return -3;
  }
  int32_t spu = SoundMemAlloc(total);
  // Shared exit for failures once the I/O block is held; a negative spu means there is no sound
  // memory to give back.
  auto fail = [&](int code) {
    sceSifFreeIopHeap(block);
    if (spu >= 0) SoundMemFree(uint32_t(spu));
    sceClose(fd);
    return code;
  };
  if (spu < 0) {
    platform::Printf("LoadToSoundMemory(%s): no sound memory for %u bytes\n", path, total);
    return fail(-3);
  }
  for (uint32_t done = 0; done < total;) {
    uint32_t bytes = std::min(chunk, total - done);
    // A read may deliver fewer bytes than asked, so it repeats until the chunk is full; 0 or less
    // before that is an error.
    for (uint32_t got = 0; got < bytes;) {
      int r = sceRead(fd, buffer + got, int(bytes - got));
      if (r <= 0) {
        platform::Printf("LoadToSoundMemory(%s): read failed (%d)\n", path, r);
        return fail(-5);
      }
      got += uint32_t(r);
    }
    // DMA reads main memory, not the data cache, so the bytes just read must be written back
    // first.
    ee::FlushCache(0);
    sceSifDmaData d{ee::AddrOf(buffer), block, int32_t(bytes), 0};
    uint32_t id = sceSifSetDma(&d, 1);
    // An id of 0 means the transfer was not queued. The wait below keeps the kit from copying the
    // block before the data has arrived, and the buffer from being refilled while it is still
    // being sent.
    if (id == 0) return fail(-4);
    while (sceSifDmaStat(id) >= 0) platform::Spin();
    if (SoundKitTransfer(1, int32_t(block), spu + int32_t(done), int32_t(bytes)) < 0) {
      platform::Printf("LoadToSoundMemory(%s): sound-memory copy refused\n", path);
      return fail(-4);
    }
    done += bytes;
  }
  sceSifFreeIopHeap(block);
  sceClose(fd);
  *address = uint32_t(spu);
  *size = total;
  return 0;
}

int LoadSeBank() {
  if (g_transfer == nullptr) g_transfer = static_cast<uint8_t*>(ee::Static(kSeChunk, 64));
  if (LoadToIopHeap(kHeaderPath, &SeBank.header_address, &SeBank.header_size) != 0) return -1;
  if (LoadToSoundMemory(kBodyPath, g_transfer, kBodyLimit, &SeBank.body_address, &SeBank.body_size) != 0) {
    sceSifFreeIopHeap(SeBank.header_address);
    SeBank.header_address = SeBank.header_size = 0;
    return -2;
  }
  if (LoadToIopHeap(kSequencePath, &SeBank.sequence_address, &SeBank.sequence_size) != 0) {
    sceSifFreeIopHeap(SeBank.header_address);
    SoundMemFree(SeBank.body_address);
    SeBank.header_address = SeBank.header_size = 0;
    SeBank.body_address = SeBank.body_size = 0;
    return -2;
  }
  // The handles fix this order: the synthesizer handle is needed to get its port, and the port and
  // the sequence handle together give the bank handle.
  SeBank.synth_handle = SynthRegister(3, -1, int32_t(SeBank.header_address), int32_t(SeBank.header_size),
                                      int32_t(SeBank.body_address), int32_t(SeBank.body_size));
  SeBank.synth_port = SynthRegister(5, -1, SeBank.synth_handle, 0);
  SeBank.sequence_handle = SequenceRegister(0, -1, int32_t(SeBank.sequence_address), int32_t(SeBank.sequence_size));
  SeBank.bank_handle = SequenceRegister(5, SeBank.synth_port, SeBank.sequence_handle);
  return 0;
}
