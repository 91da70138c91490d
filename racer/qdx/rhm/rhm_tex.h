// Textures: a base surface, an optional palette and up to six further mip levels, with the
// filter and texture-function settings, and the bind that makes them resident in GS memory and
// sends the texture registers of drawing context 1 (TEX0_1, TEX1_1, MIPTBP1_1, MIPTBP2_1).
//
// The bound texture and its palette are remembered: binding the bound texture again while its
// base and palette are resident only raises their ages and sends nothing (the fast path). A
// texture whose base is a render target can be locked in GS memory. The bind never takes GS
// memory from the texture's own surfaces while it finds blocks for the others.
#pragma once

#include <cstdint>

#include "racer/qdx/rhm/rhm_surf.h"

constexpr int32_t kRhmTexMaxMips = 6;

struct RhmTexture {
  RhmSurface* base;                   // level 0; its size and formats are the texture's
  RhmSurface* palette;                // CLUT of an indexed texture; null for direct colour
  RhmSurface* mip[kRhmTexMaxMips];    // levels 1..6, the first mipCount used
  uint8_t mipCount;
  uint8_t filter;                     // 1 bilinear, 0 nearest
  uint8_t tfx;                        // TFX of TEX0 (0 modulate)
};

// The texture whose registers the last bind set up, and its palette (render state).
struct RhmTexBinding {
  RhmTexture* texture;
  RhmSurface* palette;
};
extern RhmTexBinding RhmTexBound;

// True for the direct-colour formats (PSMCT32/24/16/16S, PSMZ32/24/16/16S); every other format
// is indexed and needs a palette.
bool RhmTex_IsDirect(int32_t psm);

// A texture with a new base surface. The palette is kept for indexed formats and ignored for
// direct ones. 0; 5 out of memory; 8 for a null out pointer, a format without a size, or an
// indexed format without a palette or as a render target (nothing stays allocated).
int32_t RhmTex_Create(RhmTexture** out, int32_t psm, uint16_t width, uint16_t height,
                      RhmSurface* palette, uint32_t flags);
// A palette surface: 256 entries as 16 x 16, 16 entries as 8 x 2; any other count gives 8.
int32_t RhmTex_CreateClut(RhmSurface** out, int32_t psm, int32_t entries, uint32_t flags);
// Releases the base and the mip levels and frees the record; the palette is the creator's to
// release (before, clearing the palette pointer). The bound texture becomes none when it was
// this one. 0; 8 for null.
int32_t RhmTex_Release(RhmTexture* texture);
// Makes the texture resident and, with sendRegisters, queues its registers. Null binds none.
// 0; 6 no GS memory for the base or the palette; 1 their upload could not be queued; 11 the
// registers could not be queued. On failure the bound texture is unchanged.
int32_t RhmTex_Bind(RhmTexture* texture, int32_t sendRegisters);
int32_t RhmTex_SetFilter(RhmTexture* texture, int32_t on);
// The base surface's upload mode (palette and mip levels keep theirs).
int32_t RhmTex_SetUploadMode(RhmTexture* texture, uint32_t mode);
// Locks (non-zero) or unlocks a render target's base surface. 1 for a texture that is not a
// render target.
int32_t RhmTex_LockTarget(RhmTexture* texture, int32_t lock);

// The register values a full bind sends, for a texture whose surfaces sit at the given block
// addresses and buffer widths.
uint64_t RhmTex_Tex0(const RhmTexture* texture, uint32_t tbp0, uint32_t tbw, uint32_t cbp);
uint64_t RhmTex_Tex1(const RhmTexture* texture);
// Three levels' {block address, buffer width} in the MIPTBP layout.
uint64_t RhmTex_MipTbp(const uint32_t tbp[3], const uint32_t tbw[3]);
