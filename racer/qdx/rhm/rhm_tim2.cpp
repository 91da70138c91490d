/*
 * Turns one picture of a TIM2 file into a texture by reading header fields in place and copying
 * pixel bytes into newly made surfaces. RhmTex_CreateFromTim2 drives the rest: it checks the
 * signature, finds the picture, then makes the palette, the base and the further levels in that
 * order. The small readers return pointers into the caller's data, so that data must outlive them.
 * They do no size checks; those sit in PictureOffset, Fill and the builder.
 */
#include "racer/qdx/rhm/rhm_tim2.h"

#include <cstring>

#include "racer/qdx/qdx_status.h"

namespace {

// Assembles the value byte by byte, low byte first, so the address needs no alignment and the
// host's byte order doesn't matter.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 |
                                        uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }

// Offset of picture n from the file's start, walking the total sizes; false when n is not below
// the count or (with a known size) a header on the way lies outside the data.
bool PictureOffset(const uint8_t* file, int32_t n, uint32_t size, uint64_t* offset,
                   bool* outside) {
  *outside = false;
  if (n < 0 || n >= U16(file + 6)) return false;
  // Kept in 64 bits so that adding up many 32-bit picture sizes cannot wrap and slip past the size
  // check.
  uint64_t at = file[5] == 0 ? kTim2FileHeader : 128;
  for (int32_t i = 0;; ++i) {
    // Runs before the size word at `at` is read and also for picture n itself. With format id 0
    // and a first picture of 1104 bytes, picture 1 starts at 16 + 1104 = 1120, so the data must
    // hold at least 1168 bytes.
    if (size != kTim2SizeUnknown && at + kTim2PictureHeader > size) {
      *outside = true;
      return false;
    }
    if (i == n) break;
    at += U32(file + at);
  }
  *offset = at;
  return true;
}

uint16_t HeaderSize(const uint8_t* pic) { return U16(pic + 12); }
uint8_t Levels(const uint8_t* pic) { return pic[17]; }

// Copies `want` bytes of picture data at `src` into a surface's buffer, clamped to the buffer
// and, with a known size, to the data; zeroes the rest of the buffer.
void Fill(RhmSurface* s, const uint8_t* src, uint32_t want, const uint8_t* file, uint32_t size) {
  uint64_t n = want < s->imageBytes ? want : s->imageBytes;
  // A null source, as from a picture with no CLUT colours, leaves the whole surface zeroed.
  if (!src) n = 0;
  if (src && size != kTim2SizeUnknown) {
    const uint64_t from = uint64_t(src - file);
    // Tested before subtracting, because a source past the end would wrap to a huge remainder.
    // With size 1000, a source at 900 and 256 bytes wanted, 100 are copied.
    const uint64_t left = from < size ? size - from : 0;
    if (n > left) n = left;
  }
  if (n) std::memcpy(s->image, src, size_t(n));
  std::memset(s->image + n, 0, size_t(s->imageBytes - n));
}

}  // namespace

int32_t QdxTim2_Format(uint8_t type) {
  switch (type) {
    case kTim2Rgb16: return kRhmPsmCt16;
    case kTim2Rgb24: return kRhmPsmCt24;
    case kTim2Rgb32: return kRhmPsmCt32;
    case kTim2Idx4: return kRhmPsmT4;
    case kTim2Idx8: return kRhmPsmT8;
    default: return -1;
  }
}

int32_t QdxTim2_Check(const void* data) {
  if (!data) return 0;
  const uint8_t* f = Bytes(data);
  int32_t kind = 0;
  if (std::memcmp(f, "TIM2", 4) == 0) {
    kind = 1;
  } else if (std::memcmp(f, "CLT2", 4) == 0) {
    kind = 2;
  } else {
    return 0;
  }
  if (f[4] == 3) return kind;
  if (f[4] == 4 && f[5] <= 1) return kind;
  return 0;
}

const uint8_t* QdxTim2_Picture(const void* data, int32_t n) {
  uint64_t offset = 0;
  bool outside = false;
  if (!data || !PictureOffset(Bytes(data), n, kTim2SizeUnknown, &offset, &outside)) return nullptr;
  return Bytes(data) + offset;
}

const uint8_t* QdxTim2_ClutData(const uint8_t* pic) {
  if (!pic || U16(pic + 14) == 0) return nullptr;
  // The image size field spans all levels, so a 48-byte header and 4096 image bytes put the
  // palette at 4144 from the picture's start.
  return pic + HeaderSize(pic) + U32(pic + 8);
}

const uint8_t* QdxTim2_MipData(const uint8_t* pic, int32_t level) {
  if (!pic || level < 0 || level >= Levels(pic)) return nullptr;
  const uint8_t* at = pic + HeaderSize(pic);
  if (Levels(pic) == 1) return at;
  // Steps over the stored sizes of the levels before this one; level 2 starts after sizes 0 and 1.
  for (int32_t k = 0; k < level; ++k) at += U32(pic + 64 + 4 * k);
  return at;
}

uint32_t QdxTim2_MipSize(const uint8_t* pic, int32_t level, uint32_t* width, uint32_t* height) {
  // A shift by 32 or more is undefined for a 32-bit value, hence the upper limit.
  if (!pic || level < 0 || level > 31) return 0;
  const uint32_t w = uint32_t(U16(pic + 20)) >> level;
  const uint32_t h = uint32_t(U16(pic + 22)) >> level;
  if (width) *width = w;
  if (height) *height = h;
  const uint64_t px = uint64_t(w) * h;
  uint64_t bytes = px;
  switch (pic[19]) {
    case kTim2Rgb16: bytes = px * 2; break;
    case kTim2Rgb24: bytes = px * 3; break;
    case kTim2Rgb32: bytes = px * 4; break;
    case kTim2Idx4: bytes = px / 2; break;
    default: break;
  }
  // A 5 by 5 level at 24 bits has 75 bytes and gives 80.
  return uint32_t((bytes + 15) & ~uint64_t(15));
}

// `out` is written only on success; each error return leaves it untouched.
int32_t RhmTex_CreateFromTim2(RhmTexture** out, const void* data, int32_t picture,
                              uint32_t flags, uint32_t size) {
  if (!out) return QDX_ERR_BAD_ARG;
  if (!data || (size != kTim2SizeUnknown && size < kTim2FileHeader) || QdxTim2_Check(data) != 1) {
    return QDX_ERR_NOT_TIM2;
  }
  const uint8_t* file = Bytes(data);
  uint64_t offset = 0;
  bool outside = false;
  if (!PictureOffset(file, picture, size, &offset, &outside)) {
    return outside ? QDX_ERR_NOT_TIM2 : QDX_ERR_BAD_ARG;
  }
  const uint8_t* pic = file + offset;
  const int32_t levels = Levels(pic);
  if (levels < 1 || levels > kTim2MaxLevels || (flags & kRhmSurfTarget)) return QDX_ERR_BAD_ARG;
  // PictureOffset vouches for just the first 48 bytes, while the level sizes start at byte 64.
  // Three levels need 64 + 12 = 76 bytes, checked here before QdxTim2_MipData reads them.
  if (levels > 1 && size != kTim2SizeUnknown && offset + 64 + 4 * uint64_t(levels) > size) {
    return QDX_ERR_NOT_TIM2;  // the mip header is cut off
  }
  const int32_t clutFormat = QdxTim2_Format(pic[18]);
  const int32_t imageFormat = QdxTim2_Format(pic[19]);
  const uint16_t width = U16(pic + 20);
  const uint16_t height = U16(pic + 22);

  RhmSurface* palette = nullptr;
  if (clutFormat >= 0) {
    const int32_t made =
        RhmTex_CreateClut(&palette, clutFormat, pic[19] == kTim2Idx4 ? 16 : 256, flags);
    if (made != QDX_OK) return made;
    Fill(palette, QdxTim2_ClutData(pic), U32(pic + 4), file, size);
  }

  RhmTexture* tex = nullptr;
  const int32_t made = RhmTex_Create(&tex, imageFormat, width, height, palette, flags);
  if (made != QDX_OK) {
    if (palette) RhmSurf_Release(palette);
    return made;
  }
  if (palette && !tex->palette) {
    RhmSurf_Release(palette);  // a direct-colour picture has no use for it
    palette = nullptr;
  }
  Fill(tex->base, QdxTim2_MipData(pic, 0), QdxTim2_MipSize(pic, 0, nullptr, nullptr), file, size);

  for (int32_t k = 1; k < levels; ++k) {
    uint32_t w = 0, h = 0;
    const uint32_t bytes = QdxTim2_MipSize(pic, k, &w, &h);
    RhmSurface* level = nullptr;
    const int32_t r = RhmSurf_Create(&level, imageFormat, uint16_t(w), uint16_t(h), flags);
    if (r != QDX_OK) {
      // Unhooks the palette before the texture is released, so RhmTex_Release finds none on it.
      if (tex->palette) {
        RhmSurf_Release(tex->palette);
        tex->palette = nullptr;
      }
      RhmTex_Release(tex);
      return r;
    }
    // Level k goes in slot k - 1, since the base is held apart. The count is raised at once, so a
    // failure at a later level releases a texture that lists each level made so far.
    tex->mip[k - 1] = level;
    tex->mipCount = uint8_t(k);
    Fill(level, QdxTim2_MipData(pic, k), bytes, file, size);
  }
  *out = tex;
  return QDX_OK;
}
