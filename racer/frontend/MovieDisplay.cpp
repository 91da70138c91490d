/*
 * Shows decoded pictures from a ring of slots through DMA chains built in advance, so that the
 * vertical-blank handler only has to start one. The decode thread takes a free slot, fills its
 * picture and marks it ready. The blank handler then sends the oldest slot's packet 0 on field 0
 * and its packet 1 on field 1, and the GIF handler lowers the filled count when the second send
 * ends. The ring must be set up before packets are built, since these hold the address of each
 * slot's picture.
 */
#include "racer/frontend/MovieDisplay.h"

#include <algorithm>
#include <cstring>

#include "platform/core/kernel.h"
#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/dma/library.h"
#include "platform/gs/gs.h"
#include "platform/gs/receiver.h"
#include "platform/gs/regs.h"

MoviePictureRing Movie_Pictures;
MovieDisplay Movie_Display;

namespace {

constexpr int kPsmct32 = 0;
constexpr uint32_t kDrawQwords = 9;  // GIF tag and eight A+D writes

// Writes quadwords into a packet under construction.
struct Writer {
  uint64_t* at;
  void Qw(uint64_t lo, uint64_t hi) {
    at[0] = lo;
    at[1] = hi;
    at += 2;
  }
  void Tag(uint32_t id, uint32_t qwc, uint32_t addr) { Qw(dma::MakeTag(id, qwc, addr), 0); }
  void Ad(uint64_t value, uint32_t reg) { Qw(value, reg); }
};

// Packs the low half of a GIF tag: the loop count at the bottom, EOP in bit 15, the format from
// bit 58 (0 packed, 2 image) and the register count from bit 60. PRE stays 0, so PRIM has to be
// written as a register of its own.
uint64_t GifTag(uint32_t nloop, bool eop, uint32_t flg, uint32_t nreg) {
  return uint64_t(nloop) | uint64_t(eop) << 15 | uint64_t(flg) << 58 | uint64_t(nreg) << 60;
}
constexpr uint64_t kAdDescriptor = 0xe;  // A+D

// The draw part: texture set-up and one sprite over the field buffer.
void WriteDraw(Writer& w, int32_t width, int32_t height) {
  w.Qw(GifTag(8, true, 0, 1), kAdDescriptor);
  // The texture may have been uploaded just before; without the flush the sprite could be drawn
  // from stale texture cache contents.
  w.Ad(0, gs::kTEXFLUSH);
  w.Ad(1u << 5 | 1u << 6, gs::kTEX1_1);  // MMAG, MMIN bilinear
  // The buffer width counts units of 64 pixels, so 768 gives 12. The two tens are log2 sizes: a
  // 1024 x 1024 texture, which covers the largest picture of 720 x 480.
  const uint64_t tex0 = uint64_t(kMovieTextureBlock) | uint64_t(kMovieTextureWidth / 64) << 14 |
                        uint64_t(kPsmct32) << 20 | uint64_t(10) << 26 | uint64_t(10) << 30 |
                        uint64_t(0) << 34 | uint64_t(1) << 35;  // TCC 0, TFX decal
  w.Ad(tex0, gs::kTEX0_1);
  w.Ad(6 | 1u << 4 | 1u << 8, gs::kPRIM);  // sprite, textured, UV coordinates
  auto uv = [](int32_t u16, int32_t v16) { return uint64_t(u16) | uint64_t(v16) << 16; };
  auto xyz = [](int32_t x16, int32_t y16) { return uint64_t(x16) | uint64_t(y16) << 16; };
  // Both coordinate kinds have four fraction bits, so 8 is half a texel. The sprite is 640 x 240
  // around the centre 2048, 2048, which squeezes a 480-line picture into one field's height.
  w.Ad(uv(8, 8), gs::kUV);
  w.Ad(xyz((2048 - 320) * 16, (2048 - 120) * 16), gs::kXYZ2);
  w.Ad(uv(width * 16 + 8, height * 16 + 8), gs::kUV);
  w.Ad(xyz((2048 + 320) * 16, (2048 + 120) * 16), gs::kXYZ2);
}

// Counts back from the write index: with 2 slots, write_index 0 and filled 1, it is (0 - 1 + 2) %
// 2 = 1. Adding slots keeps the dividend from going negative.
int32_t Oldest() {
  return (Movie_Pictures.write_index - Movie_Pictures.filled + Movie_Pictures.slots) %
         Movie_Pictures.slots;
}

}  // namespace

uint8_t* Movie_SlotPicture(int32_t slot) {
  return Movie_Pictures.pictures + size_t(slot) * kMoviePictureBytes;
}

uint32_t* Movie_SlotState(int32_t slot) {
  return reinterpret_cast<uint32_t*>(Movie_Pictures.packets + size_t(slot) * kMoviePacketBytes);
}

// The offset is read from the packet area itself, so Movie_BuildPackets has to have run for this
// slot first.
uint32_t Movie_SlotPacket(int32_t slot, int32_t which) {
  return ee::AddrOf(Movie_SlotState(slot)) + Movie_SlotState(slot)[1 + which];
}

void Movie_PictureRingSetup(uint8_t* pictures, uint8_t* packets, int32_t slots) {
  Movie_Pictures = {pictures, packets, 0, 0, slots};
  for (int32_t s = 0; s < slots; ++s) std::memset(Movie_SlotState(s), 0, 16);
}

void Movie_PictureRingRelease() { Movie_Pictures = {nullptr, nullptr, 0, 0, 0}; }

void Movie_BuildPackets(int32_t slot, int32_t width, int32_t height) {
  width = std::clamp(width, 16, 720);
  height = std::clamp(height, 16, 480);
  // Sizes round up to whole macroblocks: 720 x 480 gives 45 x 30 = 1350, exactly the limit, and
  // 640 x 480 gives 1200.
  const int32_t mbw = (width + 15) / 16, mbh = (height + 15) / 16;
  const int32_t blocks = std::min(mbw * mbh, kMovieMacroblocks);
  uint32_t* state = Movie_SlotState(slot);
  uint8_t* area = reinterpret_cast<uint8_t*>(state);
  Writer w{reinterpret_cast<uint64_t*>(area + 16)};
  const uint32_t picture = ee::AddrOf(Movie_SlotPicture(slot));
  for (int32_t i = 0; i < blocks; ++i) {
    const uint64_t x = uint64_t(i % mbw) * 16, y = uint64_t(i / mbw) * 16;
    // Each block takes 8 quadwords here: this tag, six of transfer set-up and the REF tag. TRXDIR
    // comes last of the registers because writing it starts the transfer. The REF tag then fetches
    // the block's 1024 bytes (16 x 16 x 4) straight from the picture, without a copy.
    w.Tag(dma::kCnt, 6, 0);
    w.Qw(GifTag(4, false, 0, 1), kAdDescriptor);
    w.Ad(uint64_t(kMovieTextureBlock) << 32 | uint64_t(kMovieTextureWidth / 64) << 48 |
             uint64_t(kPsmct32) << 56, gs::kBITBLTBUF);
    w.Ad(x << 32 | y << 48, gs::kTRXPOS);
    w.Ad(16 | uint64_t(16) << 32, gs::kTRXREG);
    w.Ad(0, gs::kTRXDIR);
    w.Qw(GifTag(64, false, 2, 0), 0);  // IMAGE
    w.Tag(dma::kRef, 64, picture + uint32_t(i) * 1024);
  }
  w.Tag(dma::kEnd, kDrawQwords, 0);
  WriteDraw(w, width, height);
  const uint32_t second = uint32_t(reinterpret_cast<uint8_t*>(w.at) - area);
  w.Tag(dma::kEnd, kDrawQwords, 0);
  WriteDraw(w, width, height);
  state[1] = 16;
  state[2] = second;
}

// Does not reserve the slot: the same index comes back until Movie_MarkReady moves on, so this
// works for a single writer.
int32_t Movie_FreeSlot() {
  if (Movie_Pictures.filled >= Movie_Pictures.slots) return -1;
  return Movie_Pictures.write_index;
}

void Movie_MarkReady(int32_t slot) {
  // State, index and count must change as one for the interrupt handlers. Interrupts come back on
  // only if they were on at entry.
  const int intr = ee::DI();
  *Movie_SlotState(slot) = kSlotReady;
  Movie_Pictures.write_index = (slot + 1) % Movie_Pictures.slots;
  ++Movie_Pictures.filled;
  if (intr) ee::EI();
}

void Movie_SetScreen() {
  gs::ResetGraph(0, 1, gs::kVideoNtsc, 1);
  gs::DrawEnv full;
  gs::SetDefDrawEnv(&full, kPsmct32, 640, 480, 0, 0, 0, 0);
  gs::ClearPacket clear;
  gs::SetDefClear(&clear, full, 0, 0, 0, 0x80, 0);
  gs::PutDrawEnv(&full);
  gs::SendAdPacket(&clear);
  gs::SetDefDBuff(&Movie_Display.db, kPsmct32, 640, 240, 0, 0, 1);
  for (int i = 0; i < 10; ++i) gs::SyncV(0);
}

void Movie_StartDisplay() {
  while (gs::SyncV(0) != 0) {
  }
  Movie_Display.missed = 0;
  Movie_Display.started = 1;
  Movie_Display.frames = 0;
}

void Movie_StopDisplay() {
  Movie_Display.started = 0;
  Movie_Display.missed = 0;
}

// A ready picture starts on field 0 only, so one finished just before an odd field waits for the
// next even one. An empty ring counts as missed; a second send still under way does not.
int Movie_VblankHandler(int, void*) {
  MovieDisplay& d = Movie_Display;
  d.field = gs::Get().Field();
  if (!d.started) return 0;
  ++d.frames;
  if (d.gif_busy) return 0;
  if (Movie_Pictures.filled == 0) {
    ++d.missed;
    return 0;
  }
  const int32_t slot = Oldest();
  uint32_t* state = Movie_SlotState(slot);
  gs::SetHalfOffset(&d.db.draw[d.field], 2048, 2048, d.field);
  if (d.field == 0 && *state == kSlotReady) {
    gs::SwapDBuff(&d.db, 0);
    // Waits for earlier drawing to finish before the GIF channel gets a new chain.
    sceGsSyncPath(0, 0);
    dma::SendChain(dma::GetChannel(dma::kGif), Movie_SlotPacket(slot, 0));
    *state = kSlotFirstFieldSent;
  } else if (d.field == 1 && *state == kSlotFirstFieldSent) {
    gs::SwapDBuff(&d.db, 1);
    sceGsSyncPath(0, 0);
    *state = kSlotFree;
    d.gif_busy = 1;  // before the send: its end may come at once
    dma::SendChain(dma::GetChannel(dma::kGif), Movie_SlotPacket(slot, 1));
  }
  ee::iEnableIntc(ee::kIntcVBlankStart);
  return 0;
}

// The end of a first-field send also arrives here, but gif_busy is still 0 then, so only the
// second send releases the picture. Until that moment the filled count covers the slot, which
// keeps the decode thread from overwriting it although its state word already says free.
int Movie_GifHandler(int, void*) {
  if (Movie_Display.gif_busy) {
    --Movie_Pictures.filled;
    Movie_Display.gif_busy = 0;
  }
  ee::iEnableDmac(dma::kGif);
  return 0;
}
