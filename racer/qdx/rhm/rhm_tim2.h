// TIM2 images: the reader of the platform's texture image files and the builder that turns one
// picture into an RhmTexture (palette surface, base surface, one surface per further mip level,
// each filled with the picture's bytes as stored). Nothing is uploaded here; the texture goes to
// GS memory at its first bind.
//
// File: a 16-byte header ("TIM2", version 3 or 4, format id, picture count), then pictures, the
// first at offset 16 (format id 0) or 128. Picture: a 48-byte header (total size, CLUT size,
// image size, header size, CLUT colours, picture format, mip map textures, CLUT type, image
// type, width, height, GS register values), a mip header with one size per level when there are
// several levels, the image levels one after another, then the palette.
//
// Damaged pictures are handled safely: when the caller gives the data's size, a picture header
// outside the data is refused with 9 and every copy is clamped to the data and to the surface
// it fills (the rest of the surface is zeroed).
#pragma once

#include <cstdint>

#include "racer/qdx/rhm/rhm_tex.h"

// Picture header offsets.
constexpr uint32_t kTim2FileHeader = 16;
constexpr uint32_t kTim2PictureHeader = 48;
constexpr int32_t kTim2MaxLevels = 7;

// TIM2 type codes of the CLUT type and image type bytes.
enum Tim2Type : uint8_t {
  kTim2None = 0, kTim2Rgb16 = 1, kTim2Rgb24 = 2, kTim2Rgb32 = 3, kTim2Idx4 = 4, kTim2Idx8 = 5,
};

// 1 for an image file, 2 for a palette-only file ("CLT2"), 0 otherwise. Version 3 takes any
// format id, version 4 only 0 or 1.
int32_t QdxTim2_Check(const void* data);
// Picture n's header; null when n is not below the picture count.
const uint8_t* QdxTim2_Picture(const void* data, int32_t n);
// The palette data (after the header and all image levels); null when CLUT colours is 0.
const uint8_t* QdxTim2_ClutData(const uint8_t* picture);
// The image data of a level; null when the level is not below the level count.
const uint8_t* QdxTim2_MipData(const uint8_t* picture, int32_t level);
// Bytes of a level computed from its size (width >> level by height >> level) and the image
// type, rounded up to 16; the level's width and height through the pointers that are given.
uint32_t QdxTim2_MipSize(const uint8_t* picture, int32_t level, uint32_t* width,
                         uint32_t* height);
// The GS pixel format of a TIM2 type byte; -1 for none.
int32_t QdxTim2_Format(uint8_t type);

// The size of TIM2 data whose length is not known: nothing is checked against it.
constexpr uint32_t kTim2SizeUnknown = 0xffffffffu;

// Builds a texture from picture `picture` of the TIM2 image at `data`; `size` is the data's
// length in bytes (kTim2SizeUnknown when unknown: nothing is checked against it; 0 is an empty
// file, which is refused). 0 with the texture stored;
// 8 for a null out pointer, a picture index beyond the file, a level count of 0 or above 7, the
// render-target flag, or an indexed picture without a palette; 9 for data that is not a TIM2
// image file or a picture outside the data; 5 out of memory (nothing is left allocated).
int32_t RhmTex_CreateFromTim2(RhmTexture** out, const void* data, int32_t picture,
                              uint32_t flags, uint32_t size = kTim2SizeUnknown);
