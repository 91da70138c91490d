// Surfaces: images of RHM in main memory and, while resident, in GS memory.
//
// A surface holds one image (a texture's base, palette or mip level, or a render target) with a
// copy of its pixels in main memory. GS memory is a cache over all surfaces: a surface gets a
// block when a texture that uses it is bound, and gives it back when it ages out or when another
// surface needs the room. Ages: 15 at each upload, +2 at each bind, -1 at each frame (ceiling
// 15); below 0 the block is given back. Locked surfaces (render targets) are never aged, evicted,
// taken over or purged.
//
// Finding a block for a surface S (RhmSurf_MakeResident and the texture bind): reuse the block of
// the first unlocked surface of the same size and alignment whose age is below 3; else allocate;
// else walk the list taking over an equal block or freeing the first larger one and allocating;
// else free blocks in list order until the allocation succeeds. Surfaces named as spared (the
// other surfaces of the texture being bound) are never chosen. An upload that cannot be queued
// gives the block back at once, so the surface is absent again.
#pragma once

#include <cstdint>

#include "platform/dav/gs_memory.h"

// Surface flags.
constexpr uint32_t kRhmSurfLocked = 1u << 0;
constexpr uint32_t kRhmSurfTarget = 1u << 1;    // render target: no image buffer, never uploaded
constexpr uint32_t kRhmSurfReupload = 1u << 2;  // sent again at every bind
constexpr uint32_t kRhmSurfExternal = 1u << 3;  // with locked and target: block not the manager's

// Surface states.
constexpr int16_t kRhmSurfAbsent = 0;
constexpr int16_t kRhmSurfResident = 1;
constexpr int16_t kRhmSurfResidentLocked = 2;

constexpr int16_t kRhmSurfAgeMax = 15;
constexpr int32_t kRhmSurfListCapacity = 280;

// GS pixel storage formats.
enum RhmPsm : int32_t {
  kRhmPsmCt32 = 0x00, kRhmPsmCt24 = 0x01, kRhmPsmCt16 = 0x02, kRhmPsmCt16S = 0x0a,
  kRhmPsmT8 = 0x13, kRhmPsmT4 = 0x14, kRhmPsmT8H = 0x1b, kRhmPsmT4HL = 0x24, kRhmPsmT4HH = 0x2c,
  kRhmPsmZ32 = 0x30, kRhmPsmZ24 = 0x31, kRhmPsmZ16 = 0x32, kRhmPsmZ16S = 0x3a,
};

struct RhmSurface {
  dav::GsBlock* block;   // while the surface holds GS memory; null otherwise
  uint8_t* image;        // imageBytes of pixels, 128-byte aligned; null for a render target
  uint32_t align;        // GS alignment in words: 2048 for a render target, else 64
  uint32_t imageBytes;   // whole GS pages; also the size of the image buffer and the block
  uint32_t uploadMode;   // 0: sent in its own format; else PSMT8/PSMT4 go as 32-bit pixels
  int32_t psm;           // pixel format
  uint32_t transferPsm;  // equal to psm; what the texture bind sends in TEX0 and its transfers
  uint32_t flags;
  int16_t state;
  int16_t age;
  uint16_t width;
  uint16_t height;
  int32_t pixelCount;
  uint8_t log2Width;     // rounded up; TW of TEX0
  uint8_t log2Height;    // TH of TEX0
};

struct RhmSurfList {
  RhmSurface** items;
  int32_t count;
  int32_t capacity;
};

extern RhmSurfList RhmSurfaces;

// Clears the manager and allocates the list (capacity 280). 0; 5 when out of memory.
int32_t RhmSurf_Init();
// Creates an absent surface (state 0, age 15) and appends it to the list. 8 for a null out
// pointer or a format or size without GS pages; 5 out of memory (nothing left allocated).
// The image buffer is not cleared.
int32_t RhmSurf_Create(RhmSurface** out, int32_t psm, uint16_t width, uint16_t height,
                       uint32_t flags);
// Removes the surface from the list and frees it with its buffer and GS block. 0; 8 for null.
int32_t RhmSurf_Release(RhmSurface* surface);
// Gives the surface GS memory and queues its upload (see the top of the file). Stores the block
// address (word / 64) and the buffer width (64-pixel units) on success. 0; 6 no GS memory; 1 the
// upload could not be queued (the surface is absent again); 8 for a null surface.
int32_t RhmSurf_MakeResident(RhmSurface* surface, uint32_t* blockAddr, uint32_t* bufferWidth);
// Forgets the block without freeing it (block none, state 0, age 0).
void RhmSurf_Evict(RhmSurface* surface);
// Per-frame aging of every unlocked surface.
void RhmSurf_Age();
// Gives back the block of every unlocked resident surface. 0.
int32_t RhmSurf_Purge();

// The buffer width in 64-pixel units: 1 below 64 pixels; PSMT8 and PSMT4 twice ceil(w / 128);
// others ceil(w / 64).
uint32_t RhmSurf_BufferWidth(const RhmSurface* surface);
// Base-2 logarithm rounded up (0 for 0 and 1).
uint8_t RhmSurf_Log2(uint32_t value);

// How a resident surface is uploaded, for the texture bind.
struct RhmSurfUpload {
  uint32_t dpsm;         // format the transfer is made in
  uint32_t dbw;          // DBW of the transfer; 0: the surface's own buffer width
  bool allowHalf;        // a non-zero upload mode may send PSMT8/PSMT4 as 32-bit pixels
  RhmSurface* const* spared;  // surfaces no block may be taken from
  int32_t sparedCount;
};
// RhmSurf_MakeResident with the transfer and the spared surfaces given.
int32_t RhmSurf_MakeResidentWith(RhmSurface* surface, const RhmSurfUpload& how,
                                 uint32_t* blockAddr, uint32_t* bufferWidth);
