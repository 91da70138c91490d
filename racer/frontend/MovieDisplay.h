// The ending movie's pictures on screen: the two-slot picture ring the decode thread fills, the
// GS packets that upload a picture as a texture and draw it on a field, and the interrupt
// handlers that show a picture on both fields of an interlaced frame (the even field uploads and
// draws it, the odd one draws it again; the end of that second send releases the slot).
#pragma once

#include <cstdint>

#include "platform/gs/graph.h"

constexpr int32_t kMoviePictureBytes = 1382400;  // 720 x 480 x 4
constexpr int32_t kMoviePacketBytes = 263232;
constexpr int32_t kMovieSlots = 2;
constexpr int32_t kMovieMacroblocks = 1350;
constexpr uint32_t kMovieTextureBlock = 0x1800;
constexpr uint32_t kMovieTextureWidth = 768;

// Slot states, the first word of a slot's packet area.
constexpr uint32_t kSlotFree = 0;
constexpr uint32_t kSlotFirstFieldSent = 1;
constexpr uint32_t kSlotReady = 2;

struct MoviePictureRing {
  uint8_t* pictures;
  uint8_t* packets;
  int32_t write_index;
  int32_t filled;
  int32_t slots;
};

struct MovieDisplay {
  int32_t started;
  int32_t frames;
  int32_t gif_busy;
  int32_t field;
  int32_t missed;
  gs::DBuff db;
};

extern MoviePictureRing Movie_Pictures;
extern MovieDisplay Movie_Display;

// A slot's picture, packet area and state word. Packet area: word 0 the state; packet 0 at
// offset 16 (word 1 holds its offset), packet 1 after it (word 2).
uint8_t* Movie_SlotPicture(int32_t slot);
uint32_t* Movie_SlotState(int32_t slot);
uint32_t Movie_SlotPacket(int32_t slot, int32_t which);

void Movie_PictureRingSetup(uint8_t* pictures, uint8_t* packets, int32_t slots);
void Movie_PictureRingRelease();
// Builds both packets of a slot for a width x height picture (clamped to 720 x 480): packet 0
// uploads the macroblocks into the texture at block 0x1800 and draws it, packet 1 draws it.
void Movie_BuildPackets(int32_t slot, int32_t width, int32_t height);

// The decode thread's side: a free slot (or -1), and marking it ready.
int32_t Movie_FreeSlot();
void Movie_MarkReady(int32_t slot);

// Display set-up: interlaced NTSC frame mode, a 640 x 480 black clear, the double buffer of two
// 640 x 240 32-bit buffers with clearing, then 10 vertical syncs.
void Movie_SetScreen();
// Playback: the started flag set after an even field (missed pictures and frames counted from 0);
// stopping clears it.
void Movie_StartDisplay();
void Movie_StopDisplay();

int Movie_VblankHandler(int cause, void* arg);
int Movie_GifHandler(int channel, void* arg);
