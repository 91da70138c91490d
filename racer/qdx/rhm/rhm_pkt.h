// Packet lists: 2D sprites and quads kept as ready GIF packets in memory, grouped by texture,
// and sent at a flush by reference (each group's texture bound first). Two buffers let a list
// be filled again while the frame's chain still reads the buffer flushed last.
//
// Buffer layout: groups, each a header quadword {word 0: the texture's address or 0, word 1:
// the group's length in quadwords with the header, written when the group is closed} followed
// by its packets. The first group of a buffer has no texture.
#pragma once

#include <cstdint>

#include "racer/qdx/rhm/rhm_draw.h"
#include "racer/qdx/rhm/rhm_gif.h"
#include "racer/qdx/rhm/rhm_tex.h"

struct RhmPktList {
  uint32_t depth;         // Z of every vertex, 0xFFFF28
  int32_t bufferIndex;    // which buffer is current
  RhmQw* buffers[2];
  RhmQw* current;
  int32_t capacity;       // quadwords per buffer
  RhmQw* currentGroup;    // the current group's header
  int32_t groupStart;
  int32_t used;           // quadwords used in the current buffer, headers included
  int32_t groupCount;
  uint8_t extraPrim;      // OR-ed into every PRIM after a shift left by 5
};

// 16.16 fixed-point screen position.
struct RhmFix2 {
  int32_t x, y;
};
struct RhmSize2 {
  int32_t width, height;
};

// 0; 5 out of memory (nothing stays allocated); 8 for a null out pointer or a capacity below 1.
int32_t RhmPkt_Create(RhmPktList** out, int32_t capacity);
int32_t RhmPkt_Free(RhmPktList* list);
int32_t RhmPkt_Reset(RhmPktList* list);
// A new group when the texture differs from the current group's. 0; 7 when full.
int32_t RhmPkt_SetTexture(RhmPktList* list, RhmTexture* texture);
// Each: 0; 7 when the packet does not fit (used + size must stay below the capacity).
int32_t RhmPkt_AddSprite(RhmPktList* list, RhmFix2 position, int32_t width, int32_t height,
                         const uint8_t rgba[4], const RhmTexRect* texels);
int32_t RhmPkt_AddGradQuad(RhmPktList* list, RhmFix2 position, RhmSize2 size,
                           const uint8_t rgba[4][4], const RhmTexRect* texels);
int32_t RhmPkt_AddRotSprite(RhmPktList* list, RhmFix2 position, RhmFix2 pivot,
                            const uint8_t rgba[4], const RhmTexRect* texels, float angle,
                            float scale);
// Sends every non-empty group; with swap the other buffer becomes current and empty. 0; 11.
int32_t RhmPkt_Flush(RhmPktList* list, int32_t swap);

// The GS 12.4 coordinate of a 16.16 position (bits 12..27 as a signed 16-bit value plus the
// origin of the current target or screen).
uint32_t RhmPkt_ScreenX(int32_t x);
uint32_t RhmPkt_ScreenY(int32_t y);
