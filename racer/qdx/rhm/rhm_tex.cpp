/*
 * Builds textures out of surfaces and turns a bind into GS memory blocks plus a few register
 * writes. A full bind makes the base resident first, then the mip levels, then the palette, and
 * packs the addresses it gets back into TEX0, TEX1 and MIPTBP values queued on the DMA chain.
 * RhmTexBound is the shared state: a successful bind sets it, the fast path compares against it,
 * and releasing the bound texture clears its texture pointer.
 */
#include "racer/qdx/rhm/rhm_tex.h"

#include <cstring>

#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/dav/dma_service.h"
#include "platform/dma/gif.h"
#include "platform/gs/receiver.h"
#include "platform/gs/regs.h"
#include "racer/qdx/qdx_status.h"

RhmTexBinding RhmTexBound = {nullptr, nullptr};

namespace {

// Registered during static initialisation, so a platform reset drops pointers to textures of the
// run before.
[[maybe_unused]] const int g_reset_hook =
    platform::AddResetHook([] { RhmTexBound = RhmTexBinding{nullptr, nullptr}; });

// TEX1 of a mipmapped texture before its MXL: trilinear filtering from the MIPTBP bases, with
// the K the game writes (0xffb8: -4.5 in the field and the bits above it set).
constexpr uint64_t kTex1Mipmapped = 0x0000FFB800000120ull;

// One 128-bit GIF quadword: for an A+D pair, lo is the register's data and hi its address; for a
// GIF tag, the tag's two halves.
struct Qw {
  uint64_t lo, hi;
};

// Adds 2 and saturates at 0x7fff so that the 16-bit age cannot wrap to a negative value, which
// would count as aged out. The ceiling of 15 is not applied here: a surface at 15 goes to 17.
void RaiseAge(RhmSurface* s) {
  if (!(s->flags & kRhmSurfLocked)) s->age = s->age > 0x7fff - 2 ? 0x7fff : int16_t(s->age + 2);
}

// One packet of `n` A+D pairs.
int AppendRegs(const Qw* pairs, uint32_t n) {
  // Room for the tag and three pairs, so n must not exceed 3. The length passed on counts the tag:
  // three pairs make four quadwords.
  Qw packet[4];
  const gif::Tag tag = gif::MakeAdTag(1, n);
  packet[0] = Qw{tag.lo, tag.hi};
  std::memcpy(&packet[1], pairs, n * sizeof(Qw));
  return dav::AppendGif(packet, n + 1);
}

}  // namespace

bool RhmTex_IsDirect(int32_t psm) {
  switch (psm) {
    case kRhmPsmCt32: case kRhmPsmCt24: case kRhmPsmCt16: case kRhmPsmCt16S:
    case kRhmPsmZ32: case kRhmPsmZ24: case kRhmPsmZ16: case kRhmPsmZ16S:
      return true;
    default:
      return false;
  }
}

int32_t RhmTex_Create(RhmTexture** out, int32_t psm, uint16_t width, uint16_t height,
                      RhmSurface* palette, uint32_t flags) {
  if (!out) return QDX_ERR_BAD_ARG;
  // Zeroed memory gives no palette, no mip levels and texture function 0 (modulate), so only the
  // filter needs a value below.
  auto* t = static_cast<RhmTexture*>(ee::Calloc(1, sizeof(RhmTexture)));
  if (!t) return QDX_ERR_NO_MEMORY;
  const int32_t made = RhmSurf_Create(&t->base, psm, width, height, flags);
  if (made != QDX_OK) {
    ee::Free(t);
    return made;
  }
  // Checked after the base exists, so a refusal has to release the surface as well as the record.
  // The palette argument stays the caller's in that case.
  if (!RhmTex_IsDirect(psm)) {
    if ((flags & kRhmSurfTarget) || !palette) {
      RhmSurf_Release(t->base);
      ee::Free(t);
      return QDX_ERR_BAD_ARG;
    }
    t->palette = palette;
  }
  t->filter = 1;
  *out = t;
  return QDX_OK;
}

int32_t RhmTex_CreateClut(RhmSurface** out, int32_t psm, int32_t entries, uint32_t flags) {
  if (entries == 256) return RhmSurf_Create(out, psm, 16, 16, flags);
  if (entries == 16) return RhmSurf_Create(out, psm, 8, 2, flags);
  return QDX_ERR_BAD_ARG;
}

int32_t RhmTex_Release(RhmTexture* t) {
  if (!t) return QDX_ERR_BAD_ARG;
  // A null texture here is enough to stop the fast path, because a texture being bound is not null
  // by then. Without this, a new texture allocated at the same address could pass for the bound
  // one.
  if (RhmTexBound.texture == t) RhmTexBound.texture = nullptr;
  // mipCount is a plain byte, so it is clamped to the six slots of the array before it is used as
  // a loop bound.
  const int32_t mips = t->mipCount < kRhmTexMaxMips ? t->mipCount : kRhmTexMaxMips;
  for (int32_t k = 0; k < mips; ++k) {
    if (t->mip[k]) RhmSurf_Release(t->mip[k]);
  }
  if (t->base) RhmSurf_Release(t->base);
  ee::Free(t);
  return QDX_OK;
}

uint64_t RhmTex_Tex0(const RhmTexture* t, uint32_t tbp0, uint32_t tbw, uint32_t cbp) {
  const RhmSurface* b = t->base;
  // A palette is loaded with the draw (CLD 2) from block `cbp`.
  const uint32_t cpsm = t->palette ? t->palette->transferPsm : 0;
  return gs::MakeTex0(tbp0, tbw, b->transferPsm, b->log2Width, b->log2Height, 1, t->tfx,
                      t->palette ? cbp : 0, cpsm, 0, 0, t->palette ? 2 : 0);
}

uint64_t RhmTex_Tex1(const RhmTexture* t) {
  // The filter setting counts only without mip levels, where it selects both the magnification and
  // the minification filter; a mipmapped texture takes its filters from the constant.
  if (t->mipCount == 0) {
    const uint32_t f = t->filter ? 1 : 0;
    return gs::MakeTex1(1, 0, f, f, 0);
  }
  return kTex1Mipmapped | uint64_t((t->mipCount - 1) & 7) << 2;
}

uint64_t RhmTex_MipTbp(const uint32_t tbp[3], const uint32_t tbw[3]) {
  return gs::MakeMiptbp(tbp[0], tbw[0], tbp[1], tbw[1], tbp[2], tbw[2]);
}

int32_t RhmTex_Bind(RhmTexture* t, int32_t sendRegisters) {
  if (!t) {
    RhmTexBound = RhmTexBinding{nullptr, nullptr};
    return QDX_OK;
  }
  RhmSurface* base = t->base;
  RhmSurface* pal = t->palette;
  if (!base) return QDX_ERR_BAD_ARG;
  const int32_t mips = t->mipCount < kRhmTexMaxMips ? t->mipCount : kRhmTexMaxMips;

  // Fast path: the bound texture again, with its base (and palette) still resident.
  const bool reupload = (base->flags & kRhmSurfReupload) || (pal && (pal->flags & kRhmSurfReupload));
  // The palette must match too, so giving the bound texture another palette forces a full bind
  // that sends a new TEX0. A surface marked for reupload also rules this path out.
  if (!reupload && t == RhmTexBound.texture && base->state != kRhmSurfAbsent &&
      pal == RhmTexBound.palette) {
    if (!pal) {
      RaiseAge(base);
      return QDX_OK;
    }
    // When the palette has lost its block, control falls through to the full bind, since TEX0
    // needs its new address.
    if (pal->state != kRhmSurfAbsent) {
      RaiseAge(base);
      RaiseAge(pal);
      return QDX_OK;
    }
  }

  // The texture's own surfaces are spared while blocks are found for the others.
  RhmSurface* spared[2 + kRhmTexMaxMips];
  // Holds at most eight surfaces: base, palette and six mip levels. Empty mip slots are skipped,
  // so the list has no null entries.
  int32_t count = 0;
  spared[count++] = base;
  if (pal) spared[count++] = pal;
  for (int32_t k = 0; k < mips; ++k) {
    if (t->mip[k]) spared[count++] = t->mip[k];
  }

  uint32_t tbp0 = 0, tbw = 0;
  // The zero buffer width makes the transfer use the surface's own; tbw receives that width for
  // TEX0 and for the palette transfer below.
  const RhmSurfUpload baseHow{base->transferPsm, 0, true, spared, count};
  int32_t r = RhmSurf_MakeResidentWith(base, baseHow, &tbp0, &tbw);
  if (r == QDX_ERR_NO_GS_MEMORY) return QDX_ERR_NO_GS_MEMORY;
  if (r != QDX_OK) return QDX_ERR_LOAD;

  uint32_t mipTbp[kRhmTexMaxMips] = {};
  uint32_t mipTbw[kRhmTexMaxMips] = {};
  for (int32_t k = 0; k < mips; ++k) {
    RhmSurface* m = t->mip[k];
    if (!m) continue;
    const RhmSurfUpload how{uint32_t(m->psm), 0, true, spared, count};
    // A mip level that cannot be made resident does not fail the bind: its address and width go
    // out as 0 and the loop moves on. Only the base and the palette are required.
    if (RhmSurf_MakeResidentWith(m, how, &mipTbp[k], &mipTbw[k]) != QDX_OK) {
      mipTbp[k] = 0;
      mipTbw[k] = 0;
    }
  }

  uint32_t cbp = 0;
  if (pal) {
    // Must come after the base, because the palette's transfer uses the base's buffer width.
    // Half-size upload is off, so the palette goes in its own format, and its width is not asked
    // for because TEX0 has no field for it.
    const RhmSurfUpload how{pal->transferPsm, tbw, false, spared, count};
    r = RhmSurf_MakeResidentWith(pal, how, &cbp, nullptr);
    if (r == QDX_ERR_NO_GS_MEMORY) return QDX_ERR_NO_GS_MEMORY;
    if (r != QDX_OK) return QDX_ERR_LOAD;
  }

  if (sendRegisters) {
    // Taken after the uploads are queued and before the first register packet, so a rewind drops
    // TEX0 together with a failed second packet but keeps the uploads.
    const uint32_t mark = dav::ChainMark();
    const Qw tex0{RhmTex_Tex0(t, tbp0, tbw, cbp), gs::kTEX0_1};
    bool ok = AppendRegs(&tex0, 1) == 0;
    if (ok) {
      Qw second[3];
      uint32_t n = 1;
      second[0] = Qw{RhmTex_Tex1(t), gs::kTEX1_1};
      // Each MIPTBP register covers three levels: one to three levels need only MIPTBP1, while
      // four to six add MIPTBP2. With TEX1 that is at most three pairs, the limit of AppendRegs.
      if (mips > 0) {
        second[n++] = Qw{RhmTex_MipTbp(&mipTbp[0], &mipTbw[0]), gs::kMIPTBP1_1};
      }
      if (mips > 3) {
        second[n++] = Qw{RhmTex_MipTbp(&mipTbp[3], &mipTbw[3]), gs::kMIPTBP2_1};
      }
      ok = AppendRegs(second, n) == 0;
    }
    if (!ok) {
      dav::ChainRewind(mark);
      return QDX_ERR_DMA;
    }
  }
  RhmTexBound = RhmTexBinding{t, pal};
  return QDX_OK;
}

// Changes only the record; the GS sees the new filter at the next bind that sends registers, which
// the fast path does not.
int32_t RhmTex_SetFilter(RhmTexture* t, int32_t on) {
  if (!t) return QDX_ERR_BAD_ARG;
  t->filter = on ? 1 : 0;
  return QDX_OK;
}

int32_t RhmTex_SetUploadMode(RhmTexture* t, uint32_t mode) {
  if (!t || !t->base) return QDX_ERR_BAD_ARG;
  t->base->uploadMode = mode;
  return QDX_OK;
}

// Does not allocate GS memory: an absent target gets the flag and a full age but stays absent.
// Unlocking leaves the age alone, so aging resumes from the value it had.
int32_t RhmTex_LockTarget(RhmTexture* t, int32_t lock) {
  if (!t || !t->base || !(t->base->flags & kRhmSurfTarget)) return QDX_ERR_LOAD;
  RhmSurface* s = t->base;
  if (lock) {
    s->flags |= kRhmSurfLocked;
    if (s->state == kRhmSurfResident) s->state = kRhmSurfResidentLocked;
    s->age = kRhmSurfAgeMax;
  } else {
    s->flags &= ~kRhmSurfLocked;
    if (s->state == kRhmSurfResidentLocked) s->state = kRhmSurfResident;
  }
  return QDX_OK;
}
