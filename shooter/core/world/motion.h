// Motion playback: the table of loaded motion files (MTB1 and MTB2) and the 64-byte players
// that run one motion of a file. Posing a hierarchy from a player lives in hierarchy.h.
//
// Motion file, offsets from the file's start, little-endian:
//   0   "MTB1" or "MTB2"
//   4   12 bytes not read
//   16  directory: MTB1 8 bytes per motion {key block offset, translation block offset},
//       MTB2 4 bytes per motion {key block offset}; the low 2 bits of every offset are ignored
// Key block: u32 not read, u32 nodes per frame, u32 frame count, u32 not read, then
// frame count x nodes per frame records of three s16 angles {x, y, z}, node by node in visiting
// order (node, its children, then its siblings).
// Translation block (MTB1): 16 bytes not read, then frame count x three f32 {x, y, z}: the
// root's translation per frame.
#pragma once

#include <cstdint>

#include "platform/core/memory.h"

constexpr int kMotionTableSize = 50;
// Entries 0-2 are the player ship's motions, loaded at boot and kept.
constexpr int kShipMotions = 3;

// Loaded motion files by table number; MotionTableCount is the next free number.
extern void* MotionTable[kMotionTableSize];
extern int8_t MotionTableCount;

// Player flags.
enum MotionFlag : uint32_t {
  kMotionPaused = 0x1,         // the frame does not advance
  kMotionHold = 0x4,           // stop at the end instead of wrapping
  kMotionNoTranslation = 0x40, // ignore the translation keys
  kMotionEnd = 0x20000,        // end reached (set by the advance)
  kMotionSkip = 0x100000,      // AnimateHierarchy does nothing
  kMotionWrap = 0x200000,      // interpolate towards frame 0 this frame
  kMotionBackwards = 0x400000, // play backwards
};

struct MotionPlayer {
  int32_t motion;              // motion index within its file
  float frame;                 // current frame
  float speed;                 // frames per frame
  int32_t frameCount;
  int32_t nodesPerFrame;
  float rootPosition[3];
  uint16_t rootRotation[3];    // Angle16 about x, y, z
  uint16_t pad;
  ee::Ptr<int16_t> keys;       // key data of frame 0
  ee::Ptr<float> translations; // root translation of frame 0; null for MTB2
  uint32_t cleared;            // cleared on binding
  uint32_t flags;              // MotionFlag bits
  uint32_t spare[2];
};
static_assert(sizeof(MotionPlayer) == 64);

// Stores a loaded motion file of `size` bytes, read from the disc file `name` (a static string,
// kept for messages), at table number MotionTableCount and raises the count; returns the number,
// or -1 (with a message) when the table is full.
int AddMotionFile(void* file, uint32_t size, const char* name);

// Binds motion `motion` of table entry `table`. An empty entry, a file whose magic is neither
// "MTB1" nor "MTB2", and a motion whose key block has no frames or no nodes leave the player
// unchanged. A motion whose entry, keys or translations would lie past the end of its file stops
// the program with a message naming the file. Forwards: frame 0; backwards: the last frame with the backwards flag. Speed 1.0 at
// 60 Hz, 1.2 at 50 Hz.
void BindMotion(MotionPlayer* player, int table, int motion, int backwards);
// Clears the whole record, binds forwards, then speed := 1.0 whatever the frequency.
void InitMotionPlayer(MotionPlayer* player, int table, int motion);
// A player from the runtime allocator, initialised with InitMotionPlayer.
MotionPlayer* CreateMotionPlayer(int table, int motion);
void FreeMotionPlayer(MotionPlayer* player);
// Frees (MyFree) every table entry from 3 up to the count, clears them and sets the count to 3.
void FreeStageMotions();

// Sets or clears the wrap flag from the integer frame (see the body).
void MarkMotionWrap(MotionPlayer* player);
// One frame of playback: forwards, backwards, hold and wrap.
void AdvanceMotion(MotionPlayer* player);

// a + (b - a) x t the short way round: the difference is wrapped to a signed 16-bit value and
// the product truncated.
int LerpAngle16(int a, int b, float t);
// Each component x 127 truncated and clamped to -128..127: x in bits 0-7, y 8-15, z 16-23.
uint32_t PackNormal(float x, float y, float z);
void UnpackNormal(uint32_t word, float* out3);
