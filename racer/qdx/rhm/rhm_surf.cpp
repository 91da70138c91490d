/*
 * Shares GS memory between a list of surfaces. RhmSurf_Create makes a surface without a GS block;
 * RhmSurf_MakeResident finds it one when needed, queues the upload of its image and returns the
 * block address. The age decides who loses memory: use raises it, RhmSurf_Age lowers it, and a
 * surface that runs out gives its block back. Locked surfaces stay out of all this. RhmSurf_Init
 * starts an empty list, so it has to run before the first RhmSurf_Create.
 */
#include "racer/qdx/rhm/rhm_surf.h"

#include <cstring>

#include "platform/core/memory.h"
#include "platform/dav/dma_service.h"
#include "platform/dma/gif.h"
#include "platform/gs/receiver.h"
#include "platform/gs/regs.h"
#include "racer/qdx/qdx_status.h"

RhmSurfList RhmSurfaces = {nullptr, 0, 0};

namespace {

constexpr uint32_t kMaxImageQwords = 0x7fff;  // NLOOP of one IMAGE tag

struct Qw {
  uint64_t lo, hi;
};

// A locked surface keeps its block through ageing, RhmSurf_Purge and the searches of FindBlock.
bool Locked(const RhmSurface* s) { return (s->flags & kRhmSurfLocked) != 0; }

void RaiseAge(RhmSurface* s) {
  if (Locked(s)) return;
  // A higher age means more recent use: each use adds 2, each RhmSurf_Age takes 1. The cap keeps
  // the 16-bit value from wrapping to a negative age.
  s->age = s->age > 0x7fff - 2 ? int16_t(0x7fff) : int16_t(s->age + 2);
}

// GS block addresses count units of 64 words: word 4096 is block 64.
uint32_t BlockAddr(const RhmSurface* s) { return s->block->word / 64; }

bool Spared(const RhmSurface* t, const RhmSurfUpload& how) {
  for (int32_t i = 0; i < how.sparedCount; ++i) {
    if (how.spared[i] == t) return true;
  }
  return false;
}

// A candidate for the reuse rule and the walks.
bool Candidate(const RhmSurface* t, const RhmSurface* s, const RhmSurfUpload& how) {
  // The surface itself is left out, as are those on the caller's spared list, whose blocks must
  // not be taken.
  return t != s && t->block && !Locked(t) && !Spared(t, how);
}

void GiveBack(RhmSurface* t) {
  // Free first: RhmSurf_Evict clears the pointer and frees nothing.
  dav::GsFree(t->block);
  RhmSurf_Evict(t);
}

// Quadwords of a width x height image sent in its own format; 0 for a format without a rule.
uint32_t Quadwords(int32_t psm, uint32_t w, uint32_t h) {
  // A quadword is 128 bits, so it holds 32 pixels of 4 bits or 16 of 8 bits; 24-bit pixels take 3
  // quadwords per 16. A 256 x 256 T8 image is 4096.
  const uint64_t px = uint64_t(w) * h;
  switch (psm) {
    case kRhmPsmT4: case kRhmPsmT4HL: case kRhmPsmT4HH: return uint32_t(px / 32);
    case kRhmPsmT8: case kRhmPsmT8H: return uint32_t(px / 16);
    case kRhmPsmCt16: case kRhmPsmCt16S: case kRhmPsmZ16: case kRhmPsmZ16S: return uint32_t(px / 8);
    case kRhmPsmCt24: case kRhmPsmZ24: return uint32_t(px * 3 / 16);
    case kRhmPsmCt32: case kRhmPsmZ32: return uint32_t(px / 4);
    default: return 0;
  }
}

int AppendRegs(const Qw* pairs, uint32_t n) {
  // Room for the tag and seven pairs, so n must not exceed 7.
  Qw packet[8];
  const gif::Tag tag = gif::MakeAdTag(n);
  packet[0] = Qw{tag.lo, tag.hi};
  std::memcpy(&packet[1], pairs, n * sizeof(Qw));
  return dav::AppendGif(packet, n + 1);
}

// Queues the transfer of the surface's image to block `tbp`. Nothing is left in the chain when
// an append fails.
int32_t Upload(const RhmSurface* s, uint32_t tbp, const RhmSurfUpload& how) {
  uint32_t w = s->width, h = s->height;
  uint32_t dpsm = how.dpsm;
  uint32_t dbw = how.dbw ? how.dbw : RhmSurf_BufferWidth(s);
  uint32_t qwc = 0;
  // The same bytes are sent as 32-bit pixels. A 256 x 256 T8 image goes as 128 x 128 with buffer
  // width 2 and still 4096 quadwords; T4 goes as 128 x 64 with 2048. The bytes are not rearranged
  // here.
  if (s->uploadMode != 0 && how.allowHalf) {
    if (s->psm == kRhmPsmT8) {
      w /= 2, h /= 2;
    } else if (s->psm == kRhmPsmT4) {
      w /= 2, h /= 4;
    } else {
      return QDX_OK;
    }
    dpsm = kRhmPsmCt32;
    dbw = (w + 63) / 64;
    qwc = uint32_t(uint64_t(w) * h / 4);
  } else {
    qwc = Quadwords(s->psm, w, h);
  }
  if (qwc == 0 || !s->image) return QDX_OK;

  // The mark lets a failure at any later append drop the whole transfer, so no half-built upload
  // reaches the GS.
  const uint32_t mark = dav::ChainMark();
  bool ok = dav::AppendFlush() == 0;
  if (ok) {
    // TRXDIR starts the transfer, so the registers describing it must come before it.
    const Qw regs[4] = {
        {gs::MakeBitbltbuf(0, 0, 0, tbp, dbw, dpsm), gs::kBITBLTBUF},
        {gs::MakeTrxpos(0, 0, 0, 0), gs::kTRXPOS},
        {gs::MakeTrxreg(w, h), gs::kTRXREG},
        {0, gs::kTRXDIR},  // from the host
    };
    ok = AppendRegs(regs, 4) == 0;
  }
  // One IMAGE packet holds at most 0x7fff quadwords; a larger image goes in several, which the
  // GS takes as one transfer.
  for (uint32_t sent = 0; ok && sent < qwc;) {
    // 40000 quadwords go as 32767 and then 7233.
    const uint32_t n = qwc - sent < kMaxImageQwords ? qwc - sent : kMaxImageQwords;
    const gif::Tag tag = gif::MakeTag(n, true, false, 0, gif::kImage, 0, 0);
    const Qw image_tag{tag.lo, tag.hi};
    ok = dav::AppendGif(&image_tag, 1) == 0 &&
         dav::AppendGifRef(s->image + size_t(sent) * 16, n) == 0;
    sent += n;
  }
  if (ok) {
    // Without this flush the GS could go on drawing with cached texels of what the block held
    // before.
    const Qw flush{1, gs::kTEXFLUSH};
    ok = AppendRegs(&flush, 1) == 0;
  }
  if (!ok) {
    dav::ChainRewind(mark);
    return QDX_ERR_LOAD;
  }
  return QDX_OK;
}

// Finds GS memory for a surface that has none: first a candidate no more than two uploads old of
// the same size and alignment (its block is taken over); then a fresh allocation; then a walk
// that takes over an equal block of at least the alignment, or gives back a larger one and
// tries the allocation again; last a walk that gives back any candidate until the allocation
// succeeds. Null when none is found.
dav::GsBlock* FindBlock(RhmSurface* s, const RhmSurfUpload& how) {
  const uint32_t words = s->imageBytes / 4;
  RhmSurfList& list = RhmSurfaces;
  for (int32_t i = 0; i < list.count; ++i) {
    RhmSurface* t = list.items[i];
    // An age of 2 would lose its block at the third RhmSurf_Age without use, so such a surface is
    // close to expiry anyway.
    if (Candidate(t, s, how) && t->age < 3 && t->imageBytes == s->imageBytes &&
        t->align == s->align) {
      dav::GsBlock* block = t->block;
      // Evict without freeing: the block stays allocated and passes to the new owner.
      RhmSurf_Evict(t);
      return block;
    }
  }
  if (dav::GsBlock* block = dav::GsAlloc(s->align, words)) return block;
  for (int32_t i = 0; i < list.count; ++i) {
    RhmSurface* t = list.items[i];
    if (!Candidate(t, s, how)) continue;
    if (t->imageBytes == s->imageBytes && t->align >= s->align) {
      dav::GsBlock* block = t->block;
      RhmSurf_Evict(t);
      return block;
    }
    if (t->imageBytes > s->imageBytes) {
      GiveBack(t);
      // Trying again after each block given back stops the walk as soon as there is room, so no
      // further surface loses its image.
      if (dav::GsBlock* block = dav::GsAlloc(s->align, words)) return block;
    }
  }
  for (int32_t i = 0; i < list.count; ++i) {
    RhmSurface* t = list.items[i];
    if (!Candidate(t, s, how)) continue;
    GiveBack(t);
    if (dav::GsBlock* block = dav::GsAlloc(s->align, words)) return block;
  }
  return nullptr;
}

}  // namespace

uint8_t RhmSurf_Log2(uint32_t value) {
  // The 64-bit shift lets n reach 32 for values above 2^31. 0 and 1 give 0, 200 gives 8.
  uint8_t n = 0;
  while ((uint64_t(1) << n) < value) ++n;
  return n;
}

uint32_t RhmSurf_BufferWidth(const RhmSurface* s) {
  if (s->width < 64) return 1;
  // T8 and T4 pages are 128 pixels wide, so their width in 64-pixel units must be even: 130 pixels
  // give 4 here, but 3 in a 32-bit format.
  if (s->psm == kRhmPsmT8 || s->psm == kRhmPsmT4) return 2 * ((s->width + 127u) / 128u);
  return (s->width + 63u) / 64u;
}

int32_t RhmSurf_Init() {
  RhmSurfaces = RhmSurfList{nullptr, 0, 0};
  auto* items =
      static_cast<RhmSurface**>(ee::Calloc(kRhmSurfListCapacity, sizeof(RhmSurface*)));
  if (!items) return QDX_ERR_NO_MEMORY;
  RhmSurfaces = RhmSurfList{items, 0, kRhmSurfListCapacity};
  return QDX_OK;
}

int32_t RhmSurf_Create(RhmSurface** out, int32_t psm, uint16_t width, uint16_t height,
                       uint32_t flags) {
  if (!out) return QDX_ERR_BAD_ARG;
  auto* s = static_cast<RhmSurface*>(ee::Calloc(1, sizeof(RhmSurface)));
  if (!s) return QDX_ERR_NO_MEMORY;
  s->psm = psm;
  s->transferPsm = uint32_t(psm);
  s->width = width;
  s->height = height;
  s->pixelCount = int32_t(width) * int32_t(height);
  s->log2Width = RhmSurf_Log2(width);
  s->log2Height = RhmSurf_Log2(height);
  s->flags = flags;
  s->state = kRhmSurfAbsent;
  s->age = kRhmSurfAgeMax;
  s->imageBytes = dav::GsImageWords(width, height, psm) * 4;
  if (s->imageBytes == 0) {
    ee::Free(s);
    return QDX_ERR_BAD_ARG;
  }
  if (flags & kRhmSurfTarget) {
    // A target is drawn by the GS, so it gets no main-memory image; it is page aligned because
    // FRAME and ZBUF address whole pages.
    s->align = dav::kGsPageWords;
    s->flags |= kRhmSurfLocked;
  } else {
    s->align = dav::kGsBlockWords;
    s->image = static_cast<uint8_t*>(ee::Memalign(128, s->imageBytes));
    if (!s->image) {
      ee::Free(s);
      return QDX_ERR_NO_MEMORY;
    }
  }
  RhmSurfList& list = RhmSurfaces;
  if (list.count >= list.capacity) {
    // A full list grows by one slot.
    auto* grown = static_cast<RhmSurface**>(
        ee::Realloc(list.items, size_t(list.capacity + 1) * sizeof(RhmSurface*)));
    // A failed Realloc leaves the old array valid, so just the new surface is undone.
    if (!grown) {
      if (s->image) ee::Free(s->image);
      ee::Free(s);
      return QDX_ERR_NO_MEMORY;
    }
    list.items = grown;
    list.items[list.capacity] = nullptr;
    list.capacity += 1;
  }
  list.items[list.count++] = s;
  *out = s;
  return QDX_OK;
}

int32_t RhmSurf_Release(RhmSurface* s) {
  if (!s) return QDX_ERR_BAD_ARG;
  RhmSurfList& list = RhmSurfaces;
  for (int32_t i = 0; i < list.count; ++i) {
    if (list.items[i] != s) continue;
    // The last entry fills the gap, so the list order, and with it the search order of FindBlock,
    // can change.
    list.items[i] = list.items[list.count - 1];
    list.items[list.count - 1] = nullptr;
    list.count -= 1;
    break;
  }
  constexpr uint32_t kExternal = kRhmSurfLocked | kRhmSurfTarget | kRhmSurfExternal;
  // With all three flags set, the block record itself is heap memory and goes to ee::Free;
  // otherwise the block goes back to the GS allocator.
  if ((s->flags & kExternal) == kExternal) {
    if (s->block) ee::Free(s->block);
  } else {
    if (s->image) ee::Free(s->image);
    if (s->state != kRhmSurfAbsent && s->block) dav::GsFree(s->block);
  }
  ee::Free(s);
  return QDX_OK;
}

int32_t RhmSurf_MakeResidentWith(RhmSurface* s, const RhmSurfUpload& how, uint32_t* blockAddr,
                                 uint32_t* bufferWidth) {
  if (!s) return QDX_ERR_BAD_ARG;
  // A resident surface needs no new transfer unless its reupload flag is set; then it is sent
  // again into the block it already has.
  if (s->state != kRhmSurfAbsent && s->block && !(s->flags & kRhmSurfReupload)) {
    RaiseAge(s);
    if (blockAddr) *blockAddr = BlockAddr(s);
    if (bufferWidth) *bufferWidth = RhmSurf_BufferWidth(s);
    return QDX_OK;
  }
  if (!s->block) {
    s->block = FindBlock(s, how);
    if (!s->block) {
      s->state = kRhmSurfAbsent;
      return QDX_ERR_NO_GS_MEMORY;
    }
  }
  s->state = Locked(s) ? kRhmSurfResidentLocked : kRhmSurfResident;
  s->age = kRhmSurfAgeMax;
  if (!(s->flags & kRhmSurfTarget) && Upload(s, BlockAddr(s), how) != QDX_OK) {
    // The block would hold another image's pixels, so it is given back and the next call starts
    // afresh.
    GiveBack(s);
    return QDX_ERR_LOAD;
  }
  if (blockAddr) *blockAddr = BlockAddr(s);
  if (bufferWidth) *bufferWidth = RhmSurf_BufferWidth(s);
  return QDX_OK;
}

int32_t RhmSurf_MakeResident(RhmSurface* s, uint32_t* blockAddr, uint32_t* bufferWidth) {
  if (!s) return QDX_ERR_BAD_ARG;
  // Own format, buffer width worked out from the surface (0), 32-bit transfer allowed, nothing
  // spared.
  const RhmSurfUpload how{uint32_t(s->psm), 0, true, nullptr, 0};
  return RhmSurf_MakeResidentWith(s, how, blockAddr, bufferWidth);
}

void RhmSurf_Evict(RhmSurface* s) {
  s->block = nullptr;
  s->state = kRhmSurfAbsent;
  s->age = 0;
}

void RhmSurf_Age() {
  RhmSurfList& list = RhmSurfaces;
  for (int32_t i = 0; i < list.count; ++i) {
    RhmSurface* s = list.items[i];
    if (Locked(s)) continue;
    s->age = int16_t(s->age - 1);
    // Age 0 still keeps the block; it goes on the following call, when the age would turn
    // negative.
    if (s->age < 0) {
      if (s->state == kRhmSurfResident && s->block) {
        dav::GsFree(s->block);
        s->block = nullptr;
        s->state = kRhmSurfAbsent;
      }
      s->age = 0;
    } else if (s->age > kRhmSurfAgeMax) {
      s->age = kRhmSurfAgeMax;
    }
  }
}

int32_t RhmSurf_Purge() {
  RhmSurfList& list = RhmSurfaces;
  for (int32_t i = 0; i < list.count; ++i) {
    RhmSurface* s = list.items[i];
    // Purged surfaces stay in the list with their images, so the next RhmSurf_MakeResident uploads
    // them again.
    if (Locked(s) || s->state == kRhmSurfAbsent || !s->block) continue;
    GiveBack(s);
  }
  return QDX_OK;
}
