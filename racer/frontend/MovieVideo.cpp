/*
 * Feeds the MPEG decoder from a ring of blocks that the IPU input DMA channel walks through a list
 * of tags. The demultiplexer's handler appends payload as waiting bytes; when the decoder runs
 * short, Movie_Refill hands whole blocks to the channel and takes back those it has finished. Stop
 * and restart save and restore the channels and the unit, stepping back over data the unit had
 * fetched but not used. Time stamps are kept by ring position and looked up from where the decoder
 * stands. A semaphore guards the ring between the two threads.
 */
#include "racer/frontend/MovieVideo.h"

#include <algorithm>
#include <cstring>

#include "platform/core/kernel.h"
#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/dma/registers.h"
#include "platform/ipu/ipu.h"

namespace {

constexpr uint32_t kInChcr = dma::kChannelBase[dma::kToIpu] + dma::kChcr;
constexpr uint32_t kInMadr = dma::kChannelBase[dma::kToIpu] + dma::kMadr;
constexpr uint32_t kInQwc = dma::kChannelBase[dma::kToIpu] + dma::kQwc;
constexpr uint32_t kInTadr = dma::kChannelBase[dma::kToIpu] + dma::kTadr;
constexpr uint32_t kOutChcr = dma::kChannelBase[dma::kFromIpu] + dma::kChcr;
constexpr uint32_t kOutMadr = dma::kChannelBase[dma::kFromIpu] + dma::kMadr;
constexpr uint32_t kOutQwc = dma::kChannelBase[dma::kFromIpu] + dma::kQwc;
// The input channel in chain mode, reading memory.
constexpr uint32_t kChainFromMemory = dma::kChcrDir | 1u << dma::kChcrModShift;
// The tag id sits in the same bits of a DMA tag and of CHCR, which keeps the upper half of the
// last tag read, so one mask serves both.
constexpr uint32_t kTagIdMask = 7u << 28;

const char* g_last_report = "";

// Interrupts off and every DMA channel held while the channel registers change.
struct DmaPause {
  int intr;
  uint32_t enable;
  // Both earlier values are kept, so a pause inside another one ends without releasing the outer
  // one.
  DmaPause() : intr(ee::DI()), enable(dma::ReadRegister(dma::kDEnableR)) {
    dma::WriteRegister(dma::kDEnableW, enable | 0x10000);
  }
  ~DmaPause() {
    dma::WriteRegister(dma::kDEnableW, enable);
    if (intr) ee::EI();
  }
};

// The semaphore has a count of one and does not nest: code holding this lock must not call a
// function that takes it. For that reason Movie_VideoHandler closes its first block before it
// calls Movie_StoreStamp.
struct RingLock {
  int sema;
  explicit RingLock(const MovieVideoRing* r) : sema(r->sema) { ee::WaitSema(sema); }
  ~RingLock() { ee::SignalSema(sema); }
};

uint32_t Addr(const void* p) { return ee::AddrOf(p); }

void SetTag(MovieVideoRing* r, int32_t block, uint32_t word) {
  uint32_t* t = r->tags + block * 4;
  t[0] = word;
  t[1] = Addr(r->data + block * kMovieBlockBytes);
  t[2] = t[3] = 0;
}

// Clears only the start bit, so mode and tag bits stay for a later resume.
void StopInput() {
  dma::WriteRegister(kInChcr, dma::ReadRegister(kInChcr) & ~dma::kChcrStr);
}

// The ring holds, in order, the handed blocks from read_index and then the waiting bytes. With
// read_index 2, handed 3 and waiting 100, writing goes on at byte 100 of block 5.
int32_t WritePos(const MovieVideoRing* r) {
  return ((r->read_index + r->handed) % r->blocks * kMovieBlockBytes + r->waiting) % r->size;
}

// Copies n bytes into the ring at pos, wrapping at its end.
void CopyIn(MovieVideoRing* r, int32_t pos, const uint8_t* src, uint32_t n) {
  const uint32_t first = std::min<uint32_t>(n, uint32_t(r->size - pos));
  std::memcpy(r->data + pos, src, first);
  std::memcpy(r->data, src + first, n - first);
}

// Measures the distance from start around the ring: with size 100, start 90 and len 20, x = 5 lies
// 15 bytes in and is inside.
bool InRange(uint32_t x, uint32_t start, uint32_t len, uint32_t size) {
  return (x + size - start) % size < len;
}

MovieDecoder* Of(void* data) { return static_cast<MovieDecoder*>(data); }

}  // namespace

// Keeps the pointer, not a copy, so the message must outlive the call; the callers here pass
// literals.
void Movie_Report(const char* message) { g_last_report = message; }
const char* Movie_LastReport() { return g_last_report; }

int Movie_CreateDecoder(MovieDecoder* d, void* work, uint32_t work_size, uint8_t* ring_data,
                        uint32_t* tags, int32_t blocks, MovieTimeStamp* stamps,
                        int32_t stamp_count) {
  std::memset(static_cast<void*>(d), 0, sizeof(*d));
  if (mpeg::Create(&d->mpeg, work, work_size) != 0) return 0;
  mpeg::Callbacks cb;
  cb.error = Movie_DecodeError;
  cb.no_data = Movie_Refill;
  cb.stop_dma = Movie_StopDma;
  cb.restart_dma = Movie_RestartDma;
  cb.time_stamp = Movie_TimeStamp;
  cb.data = d;
  mpeg::SetCallbacks(&d->mpeg, cb);
  MovieVideoRing* r = &d->ring;
  r->data = ring_data;
  r->tags = tags;
  r->blocks = blocks;
  r->size = blocks * kMovieBlockBytes;
  r->stamps = stamps;
  r->stamp_count = stamp_count;
  // Has to exist before Movie_ResetRing, which takes it.
  r->sema = ee::CreateSema(ee::SemaParam{1, 1});
  if (r->sema < 0) {
    mpeg::Delete(&d->mpeg);
    return 0;
  }
  Movie_ResetRing(d);
  d->state = kMovieRunning;
  return 1;
}

void Movie_DeleteDecoder(MovieDecoder* d) {
  {
    // The channel must let go of the ring before the caller frees that memory, so it is stopped
    // and its registers cleared first.
    DmaPause pause;
    StopInput();
    dma::WriteRegister(kInMadr, 0);
    dma::WriteRegister(kInQwc, 0);
    dma::WriteRegister(kInTadr, 0);
  }
  if (d->ring.sema >= 0) ee::DeleteSema(d->ring.sema);
  d->ring.sema = -1;
  mpeg::Delete(&d->mpeg);
}

void Movie_ResetRing(MovieDecoder* d) {
  MovieVideoRing* r = &d->ring;
  RingLock lock(r);
  r->read_index = r->handed = r->waiting = r->total = 0;
  r->dma_running = 1;
  r->stamps_used = r->stamp_write = 0;
  for (int32_t i = 0; i < r->stamp_count; ++i) r->stamps[i] = {-1, -1, 0, 0};
  for (int32_t b = 0; b < r->blocks; ++b) SetTag(r, b, kMovieTagRef);
  // One tag more than there are blocks: it jumps back to the first tag and makes the list a loop.
  // The tags array needs blocks + 1 entries.
  uint32_t* last = r->tags + r->blocks * 4;
  last[0] = kMovieTagNext;
  last[1] = Addr(r->tags);
  last[2] = last[3] = 0;
  DmaPause pause;
  StopInput();
  dma::WriteRegister(kInQwc, 0);
  dma::WriteRegister(kInMadr, Addr(r->data));
  dma::WriteRegister(kInTadr, Addr(r->tags));
  // Sets the mode without the start bit; the channel first runs when Movie_Refill has blocks for
  // it.
  dma::WriteRegister(kInChcr, kChainFromMemory);
  r->saved = MovieDmaState{};
}

int32_t Movie_RingFree(const MovieVideoRing* r, mpeg::Piece area[2]) {
  // Two blocks are held back. They keep new data away from the block behind the read position,
  // into which Movie_RestartDma may have to step back. With 10 blocks, 3 handed and 100 bytes
  // waiting, 5 blocks less 100 bytes are free.
  const int32_t free = std::max(0, (r->blocks - r->handed - 2) * kMovieBlockBytes - r->waiting);
  const int32_t pos = WritePos(r);
  const int32_t first = std::min(free, r->size - pos);
  area[0] = {r->data + pos, uint32_t(first)};
  area[1] = {r->data, uint32_t(free - first)};
  return free;
}

bool Movie_RingEmpty(const MovieVideoRing* r) { return r->handed == 0 && r->waiting == 0; }

int Movie_VideoHandler(const mpeg::Packet& p, void* data) {
  MovieVideoRing* r = &Of(data)->ring;
  int32_t pos;
  {
    RingLock lock(r);
    mpeg::Piece area[2];
    // Refuses the whole packet with nothing changed, so it can be offered again later.
    if (uint32_t(Movie_RingFree(r, area)) < p.length) return 0;
    pos = WritePos(r);
    // Up to three pieces: the payload may wrap in the read ring, the copy in this one.
    int32_t at = pos;
    for (const mpeg::Piece& piece : p.piece) {
      if (!piece.size) continue;
      CopyIn(r, at, piece.data, piece.size);
      at = int32_t((uint32_t(at) + piece.size) % uint32_t(r->size));
    }
  }
  if (!Movie_StoreStamp(r, p.pts, p.dts, uint32_t(pos), p.length)) {
    Movie_Report("pts buffer overflow\n");
  }
  RingLock lock(r);
  // Raised only after the stamp is stored: until then Movie_Refill does not count these bytes, so
  // the decoder cannot reach the data before its stamp is there. A full stamp table costs the
  // stamp, not the packet.
  r->waiting += int32_t(p.length);
  r->total += int32_t(p.length);
  return 1;
}

// Appends the MPEG sequence end code. Returns 0 while there is no room, and the caller tries
// again.
int Movie_WriteEndCode(MovieDecoder* d) {
  static const uint8_t kEnd[4] = {0, 0, 1, 0xb7};
  MovieVideoRing* r = &d->ring;
  RingLock lock(r);
  mpeg::Piece area[2];
  if (Movie_RingFree(r, area) < 4) return 0;
  CopyIn(r, WritePos(r), kEnd, 4);
  r->waiting += 4;
  r->total += 4;
  // Movie_Refill hands over whole blocks only, so a partial last block would never reach the
  // decoder. A block and 4 bytes become two blocks.
  r->waiting = (r->waiting + kMovieBlockBytes - 1) / kMovieBlockBytes * kMovieBlockBytes;
  if (d->state == kMovieRunning) d->state = kMovieEndWritten;
  return 1;
}

int Movie_StoreStamp(MovieVideoRing* r, int64_t pts, int64_t dts, uint32_t pos, uint32_t len) {
  RingLock lock(r);
  if (r->stamps_used >= r->stamp_count) return 0;
  const uint32_t size = uint32_t(r->size);
  // Entries whose data this packet overwrites are shortened from the front.
  for (int32_t k = 0; k < r->stamps_used;) {
    // The k-th oldest entry, counted back from the write index and kept positive by adding
    // stamp_count.
    const int32_t i = (r->stamp_write - r->stamps_used + k + r->stamp_count) % r->stamp_count;
    MovieTimeStamp& e = r->stamps[i];
    if (!e.len || !InRange(e.pos, pos, len, size)) break;
    // With size 100 and a packet of 20 bytes at 90, an entry of 10 bytes at 5 starts 15 bytes into
    // the packet. Its first 5 bytes are overwritten, which leaves 5 bytes at 10.
    const uint32_t overlap = std::min(e.len, len - (e.pos + size - pos) % size);
    e.pos = (e.pos + overlap) % size;
    e.len -= overlap;
    if (e.len) break;
    if (e.pts >= 0) e = {-1, -1, 0, 0};
    r->stamps_used = std::max(0, r->stamps_used - 1);
  }
  // A packet without either stamp takes no entry, though it has still trimmed the older ones
  // above.
  if (pts >= 0 || dts >= 0) {
    r->stamps[r->stamp_write] = {pts, dts, pos, len};
    r->stamp_write = (r->stamp_write + 1) % r->stamp_count;
    ++r->stamps_used;
  }
  return 1;
}

bool Movie_FindStamp(MovieVideoRing* r, uint32_t position, int64_t* pts, int64_t* dts) {
  *pts = *dts = -1;
  const uint32_t size = uint32_t(r->size);
  for (int32_t k = 0; k < r->stamps_used; ++k) {
    const int32_t i = (r->stamp_write - r->stamps_used + k + r->stamp_count) % r->stamp_count;
    MovieTimeStamp& e = r->stamps[i];
    if (!e.len || !InRange(position % size, e.pos, e.len, size)) continue;
    *pts = e.pts;
    *dts = e.dts;
    // Cleared once handed out, so a later picture from the same packet does not get the same time
    // again.
    e.pts = e.dts = -1;
    --r->stamps_used;
    return true;
  }
  return false;
}

// Called when the decoder needs input. It stops the channel, settles which blocks are finished,
// links the new whole blocks to the list and starts the channel again if it has any block to send.
int Movie_Refill(mpeg::Decoder*, void* data) {
  MovieVideoRing* r = &Of(data)->ring;
  RingLock lock(r);
  if (!r->dma_running) {
    Movie_Report("DMA ADD not active\n");
    return 0;
  }
  DmaPause pause;
  StopInput();
  // Blocks the channel has finished since the last refill.
  const uint32_t madr = dma::ReadRegister(kInMadr);
  const uint32_t base = Addr(r->data);
  if (madr >= base && madr <= base + uint32_t(r->size)) {
    // The modulo turns an address at the very end of the ring into block 0. With 10 blocks,
    // read_index 8 and the channel in block 1, 3 blocks are finished. A result above handed cannot
    // be right, and the counts then stay as they are.
    const int32_t at = int32_t((madr - base) / kMovieBlockBytes) % r->blocks;
    const int32_t consumed = (at - r->read_index + r->blocks) % r->blocks;
    if (consumed <= r->handed) {
      r->read_index = at;
      r->handed -= consumed;
    }
  }
  const int32_t fresh = r->waiting / kMovieBlockBytes;
  if (fresh > 0) {
    const int32_t first = (r->read_index + r->handed) % r->blocks;
    // The former last block carries an end tag. It becomes an ordinary reference so the chain runs
    // on into the new blocks, the last of which now ends it.
    if (r->handed > 0) SetTag(r, (first + r->blocks - 1) % r->blocks, kMovieTagRef);
    for (int32_t k = 0; k < fresh; ++k) {
      SetTag(r, (first + k) % r->blocks, k == fresh - 1 ? kMovieTagEnd : kMovieTagRef);
    }
    r->handed += fresh;
    r->waiting -= fresh * kMovieBlockBytes;
  }
  if (r->handed > 0) {
    uint32_t chcr = (dma::ReadRegister(kInChcr) & ~dma::kChcrStr) | kChainFromMemory;
    // CHCR may still hold the end tag read last, and the channel would then stop after the current
    // block without looking at the new tags.
    if (fresh > 0) chcr = (chcr & ~kTagIdMask) | (kMovieTagRef & kTagIdMask);
    dma::WriteRegister(kInChcr, chcr | dma::kChcrStr);
  }
  return 1;
}

int Movie_StopDma(mpeg::Decoder*, void* data) {
  MovieVideoRing* r = &Of(data)->ring;
  RingLock lock(r);
  ipu::Unit& unit = ipu::Get();
  r->dma_running = 0;
  {
    // Input stops first so that the unit gets nothing new. This pause ends before the wait below,
    // because the output FIFO can drain only while its DMA channel is free to run.
    DmaPause pause;
    StopInput();
    r->saved.in_madr = dma::ReadRegister(kInMadr);
    r->saved.in_tadr = dma::ReadRegister(kInTadr);
    r->saved.in_qwc = dma::ReadRegister(kInQwc);
    r->saved.in_chcr = dma::ReadRegister(kInChcr);
  }
  while ((unit.ReadRegister(ipu::kIpuCtrl) >> ipu::kCtrlOfcShift) & 0xf) platform::Spin();
  DmaPause pause;
  r->saved.out_madr = dma::ReadRegister(kOutMadr);
  r->saved.out_qwc = dma::ReadRegister(kOutQwc);
  r->saved.out_chcr = dma::ReadRegister(kOutChcr);
  dma::WriteRegister(kOutChcr, r->saved.out_chcr & ~dma::kChcrStr);
  // The bit position and FIFO count in this register tell Movie_RestartDma how far to step back.
  r->saved.ipu_bp = unit.ReadRegister(ipu::kIpuBp);
  r->saved.ipu_ctrl = unit.ReadRegister(ipu::kIpuCtrl);
  return 1;
}

// Undoes Movie_StopDma, and does nothing if the channels were not stopped. The reset below empties
// the unit's input FIFO, so the quadwords lost there are sent again from the ring.
int Movie_RestartDma(mpeg::Decoder*, void* data) {
  MovieVideoRing* r = &Of(data)->ring;
  RingLock lock(r);
  if (r->dma_running) return 1;
  ipu::Unit& unit = ipu::Get();
  const MovieDmaState& s = r->saved;
  const uint32_t ifc = (s.ipu_bp >> ipu::kBpIfcShift) & 0xf;
  DmaPause pause;
  uint32_t madr = s.in_madr, tadr = s.in_tadr, qwc = s.in_qwc, chcr = s.in_chcr;
  const uint32_t base = Addr(r->data), size = uint32_t(r->size);
  if (ifc > 0 && r->handed > 0 && madr >= base && madr <= base + size) {
    // Back to the first quadword still in the unit's FIFO: inside the current block, in the
    // block before it, or (before the ring's start) in the ring's last block.
    uint32_t pos = madr - base;
    // With 4 quadwords in the FIFO and the channel 16 bytes into the ring, this gives size - 48:
    // the last block, with 3 quadwords left to send.
    pos = (pos + size - ifc * 16) % size;
    const uint32_t block = pos / kMovieBlockBytes;
    madr = base + pos;
    qwc = (kMovieBlockBytes - pos % kMovieBlockBytes) / 16;
    tadr = Addr(r->tags + (block + 1) * 4);  // the list's end holds the jump back
    // The channel judges from this id whether to end after the current block, so it must be that
    // of the block stepped back to.
    chcr = (chcr & ~kTagIdMask) | (r->tags[block * 4] & kTagIdMask);
  }
  dma::WriteRegister(kInMadr, madr);
  dma::WriteRegister(kInTadr, tadr);
  dma::WriteRegister(kInQwc, qwc);
  // An output transfer that had already finished is left alone.
  if (s.out_qwc > 0) {
    dma::WriteRegister(kOutMadr, s.out_madr);
    dma::WriteRegister(kOutQwc, s.out_qwc);
    dma::WriteRegister(kOutChcr, s.out_chcr | dma::kChcrStr);
  }
  if (r->handed > 0) {
    unit.WriteRegister(ipu::kIpuCtrl, ipu::kCtrlReset);
    // The low 7 bits are the bit position within a quadword; decoding resumes at that bit of the
    // first quadword sent again.
    unit.WriteRegister(ipu::kIpuCmd, ipu::kCmdBclr << 28 | (s.ipu_bp & 0x7f));
    dma::WriteRegister(kInChcr, (chcr & ~dma::kChcrStr) | kChainFromMemory | dma::kChcrStr);
  } else {
    dma::WriteRegister(kInChcr, chcr & ~dma::kChcrStr);
  }
  unit.WriteRegister(ipu::kIpuCtrl, s.ipu_ctrl & ~ipu::kCtrlReset);
  r->dma_running = 1;
  return 1;
}

int Movie_TimeStamp(mpeg::Decoder*, int64_t* pts, int64_t* dts, void* data) {
  MovieVideoRing* r = &Of(data)->ring;
  RingLock lock(r);
  const uint32_t ifc = ipu::Get().ReadRegister(ipu::kIpuBp) >> ipu::kBpIfcShift & 0xf;
  const uint32_t madr = dma::ReadRegister(kInMadr);
  const uint32_t base = Addr(r->data), size = uint32_t(r->size);
  // Steps back from the channel's address over the quadwords in the FIFO, then adds the bytes used
  // of the current one. Offset 4096, 2 quadwords and bit position 24 give 4096 - 32 + 3 = 4067.
  // Adding size covers a step back past the ring's start.
  const uint32_t position = (madr - base - ifc * 16 + (r->saved.ipu_bp & 0x7f) / 8 + size) % size;
  Movie_FindStamp(r, position, pts, dts);
  // Also 1 when no stamp was found; both times are then -1.
  return 1;
}

int Movie_DecodeError(mpeg::Decoder*, const char*, void*) { return 1; }
