/*
 * Carries a movie's sound from stream packets to the sound hardware through two rings, one in main
 * memory and one in I/O memory. Movie_AudioHandler copies each packet's payload into the stream
 * header and then the first ring; Movie_AudioSend moves whole units on to the second, which the
 * hardware loops over once Movie_AudioStart has run. The state goes from waiting for the header to
 * filling to playing, and decides where bytes go and how free space is measured. Movie_AudioSetup
 * must come first.
 */
#include "racer/frontend/MovieAudio.h"

#include <algorithm>
#include <cstring>

#include "platform/core/hardware.h"
#include "platform/core/memory.h"
#include "platform/sif/dma.h"
#include "platform/sif/modules.h"
#include "platform/sound/libsd.h"
#include "platform/sound/sdr.h"

namespace {

// One SIF DMA from main memory into I/O memory, waited for.
void SendToIop(const void* src, uint32_t iop_addr, int32_t size) {
  sceSifDmaData d{ee::AddrOf(src), iop_addr, size, 0};
  const uint32_t id = sceSifSetDma(&d, 1);
  while (id && sceSifDmaStat(id) >= 0) platform::Spin();
}

void ClearCounters(MovieAudio* a) {
  a->state = kAudioWaitHeader;
  a->header_bytes = 0;
  a->ring_write = a->ring_count = a->ring_total = 0;
  a->iop_write = a->sent = a->play_offset = 0;
}

}  // namespace

void Movie_SetVolume(int volume) {
  for (int core = 0; core < 2; ++core) {
    sceSdRemote(1, kSdrSetParam, sd::kMasterLeft + core, volume);
    sceSdRemote(1, kSdrSetParam, sd::kMasterRight + core, volume);
  }
}

int Movie_AudioSetup(MovieAudio* a, uint8_t* ring, int32_t ring_size, int32_t iop_size) {
  std::memset(static_cast<void*>(a), 0, sizeof(*a));
  ClearCounters(a);
  a->ring = ring;
  a->ring_size = ring_size;
  a->iop_size = iop_size;
  a->iop_buffer = sceSifAllocIopHeap(uint32_t(iop_size));
  a->iop_silence = sceSifAllocIopHeap(kMovieSilenceBytes);
  if (!a->iop_buffer || !a->iop_silence) {
    // One of the two allocations may have succeeded; the close frees just the nonzero one.
    Movie_AudioClose(a);
    return 0;
  }
  auto* silence = static_cast<uint8_t*>(ee::Memalign(64, kMovieSilenceBytes));
  std::memset(silence, 0, kMovieSilenceBytes);
  SendToIop(silence, a->iop_silence, kMovieSilenceBytes);
  ee::Free(silence);
  Movie_SetVolume(0x3fff);
  return 1;
}

void Movie_AudioClose(MovieAudio* a) {
  if (a->iop_buffer) sceSifFreeIopHeap(a->iop_buffer);
  if (a->iop_silence) sceSifFreeIopHeap(a->iop_silence);
  // Zero marks the buffers as gone: a second close frees nothing, and the handler then drops
  // packets while send, start and stop do nothing.
  a->iop_buffer = a->iop_silence = 0;
}

int32_t Movie_AudioFree(MovieAudio* a, MovieArea area[3]) {
  int n = 0;
  int32_t total = 0;
  auto add = [&](uint8_t* p, int32_t size) {
    if (size > 0) {
      area[n++] = {p, uint32_t(size)};
      total += size;
    }
  };
  if (a->state == kAudioWaitHeader) {
    add(a->header + a->header_bytes, kMovieAudioHeader - a->header_bytes);
  }
  const int32_t free = a->ring_size - a->ring_count;
  // Free space may wrap. With a ring of 100, write at 80 and 30 held, 70 are free: 20 up to the
  // end, then 50 from the start.
  const int32_t first = std::min(free, a->ring_size - a->ring_write);
  add(a->ring + a->ring_write, first);
  add(a->ring, free - first);
  for (int i = n; i < 3; ++i) area[i] = {nullptr, 0};
  return total;
}

void Movie_AudioCommit(MovieAudio* a, int32_t n) {
  if (a->state == kAudioWaitHeader) {
    // Fills in the same order as Movie_AudioFree lists the areas. If the header lacks 10 bytes and
    // n is 50, 10 go to it and 40 count as ring data.
    const int32_t h = std::min(n, kMovieAudioHeader - a->header_bytes);
    a->header_bytes += h;
    n -= h;
    if (a->header_bytes == kMovieAudioHeader) a->state = kAudioFilling;
  }
  a->ring_write = (a->ring_write + n) % a->ring_size;
  a->ring_count += n;
  a->ring_total += n;
}

int Movie_AudioHandler(const mpeg::Packet& p, void* data) {
  MovieAudio* a = static_cast<MovieAudio*>(data);
  constexpr uint32_t kSkip = 4;  // the sub-stream header before the sound data
  if (p.length <= kSkip || !a->iop_buffer) return 1;  // nothing to play, or nowhere to play it
  MovieArea area[3];
  const uint32_t n = p.length - kSkip;
  // Refuses the packet before anything is copied or counted, so the same packet can be offered
  // again once there is room.
  if (uint32_t(Movie_AudioFree(a, area)) < n) return 0;
  // The payload's pieces (after the skipped bytes) into the free areas, in order.
  uint32_t skip = kSkip, copied = 0;
  int ai = 0;
  uint32_t aoff = 0;
  for (const mpeg::Piece& piece : p.piece) {
    uint32_t off = std::min(skip, piece.size);
    skip -= off;
    while (off < piece.size) {
      const uint32_t m = std::min(piece.size - off, area[ai].size - aoff);
      std::memcpy(area[ai].data + aoff, piece.data + off, m);
      off += m;
      aoff += m;
      copied += m;
      if (aoff == area[ai].size) {
        ++ai;
        aoff = 0;
      }
    }
  }
  Movie_AudioCommit(a, int32_t(copied));
  return 1;
}

int32_t Movie_AudioSend(MovieAudio* a) {
  if (a->state == kAudioWaitHeader || !a->iop_buffer) return 0;
  int32_t iop_free;
  if (a->state == kAudioFilling) {
    iop_free = a->iop_size - a->sent;
  } else {
    // Up to a guard unit before the unit now playing.
    const uint32_t status = uint32_t(sceSdRemote(1, kSdrBlockTransStatus, 0, 0));
    const int32_t play = int32_t((status & 0xffffff) - a->iop_buffer);
    // Bytes from the write point forward to the play point, around the ring. With a size of 8192,
    // write at 6144 and play at 1024, the remainder is -5120 and the result 3072. A distance of 0
    // leaves no room.
    const int32_t distance = ((play - a->iop_write) % a->iop_size + a->iop_size) % a->iop_size;
    iop_free = distance > kMovieAudioUnit ? distance - kMovieAudioUnit : 0;
  }
  iop_free = iop_free / kMovieAudioUnit * kMovieAudioUnit;
  const int32_t available = a->ring_count / kMovieAudioUnit * kMovieAudioUnit;
  if (iop_free < kMovieAudioUnit || available < kMovieAudioUnit) return 0;
  const int32_t total = std::min(iop_free, available);
  int32_t read = ((a->ring_write - a->ring_count) % a->ring_size + a->ring_size) % a->ring_size;
  int32_t moved = 0;
  while (moved < total) {
    // Each piece stops at the end of either ring, so no transfer has to wrap.
    const int32_t m = std::min({total - moved, a->ring_size - read, a->iop_size - a->iop_write});
    SendToIop(a->ring + read, a->iop_buffer + uint32_t(a->iop_write), m);
    read = (read + m) % a->ring_size;
    a->iop_write = (a->iop_write + m) % a->iop_size;
    moved += m;
  }
  a->ring_count -= moved;
  a->sent += moved;
  return moved;
}

// While filling, sends go in whole units, so this relies on iop_size being a multiple of the unit.
bool Movie_AudioReady(const MovieAudio* a) { return a->sent >= a->iop_size; }

void Movie_AudioStart(MovieAudio* a) {
  if (!a->iop_buffer) return;
  sceSdRemote(1, kSdrSetParam, sd::kInputLeft, 0x7fff);
  sceSdRemote(1, kSdrSetParam, sd::kInputRight, 0x7fff);
  const uint32_t size = uint32_t(a->iop_size) / kMovieAudioUnit * kMovieAudioUnit;
  sceSdRemote(1, kSdrBlockTrans, 0, sd::kTransWrite | sd::kBlockLoop, a->iop_buffer, size,
              a->iop_buffer + uint32_t(a->play_offset));
  a->state = kAudioPlaying;
}

void Movie_AudioStop(MovieAudio* a) {
  if (!a->iop_buffer) return;
  sceSdRemote(1, kSdrSetParam, sd::kInputLeft, 0);
  sceSdRemote(1, kSdrSetParam, sd::kInputRight, 0);
  // The input is muted before the loop is stopped, and silence is then sent to sound memory and
  // waited for before the counters are reset. The I/O buffers stay allocated.
  sceSdRemote(1, kSdrBlockTrans, 0, sd::kTransStop, 0, 0, 0);
  sceSdRemote(1, kSdrVoiceTrans, 0, sd::kTransWrite, a->iop_silence, kMovieSilenceSpu,
              kMovieSilenceBytes);
  sceSdRemote(1, kSdrVoiceTransStatus, 0, sd::kStatusWait);
  ClearCounters(a);
}
