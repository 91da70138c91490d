/*
 * Keeps loaded motion files in a table and plays single motions out of them. A file is registered
 * with its size first; BindMotion then checks a motion's offsets against that size and gives the
 * player pointers straight into the file's data, so the file has to stay loaded as long as the
 * player is used. From then on AdvanceMotion works on the player alone, moving its frame and
 * raising flags.
 */
#include "shooter/core/world/motion.h"

#include <cstring>

#include "platform/core/console.h"
#include "platform/core/halt.h"
#include "platform/core/machine.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"

// A null entry marks a free slot: BindMotion tests it before using the size or name at the same
// index, which FreeStageMotions leaves in place.
void* MotionTable[kMotionTableSize];
int8_t MotionTableCount;

namespace {

// The size and disc name of each loaded file.
uint32_t MotionTableBytes[kMotionTableSize];
const char* MotionTableNames[kMotionTableSize];

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  std::memset(MotionTable, 0, sizeof MotionTable);
  std::memset(MotionTableBytes, 0, sizeof MotionTableBytes);
  std::memset(MotionTableNames, 0, sizeof MotionTableNames);
  MotionTableCount = 0;
});

// File words are read through checked emulated addresses, so that a damaged offset stops the
// machine with the address instead of reading host memory.
uint32_t Word(uint32_t addr) { return ee::Load<uint32_t>(addr); }

// Halts unless `bytes` bytes from offset `at` lie inside the file of table entry `table`.
void CheckInside(int table, int motion, uint64_t at, uint64_t bytes) {
  // The sum is 64-bit, so an offset of 0xfffffffc plus 16 bytes gives 0x10000000c and fails
  // instead of wrapping to 12.
  if (at + bytes <= MotionTableBytes[table]) return;
  platform::Halt("BindMotion: motion %d of %s runs past the end of the file (%u bytes)\n", motion,
                 MotionTableNames[table] ? MotionTableNames[table] : "a motion file",
                 MotionTableBytes[table]);
}

}  // namespace

int AddMotionFile(void* file, uint32_t size, const char* name) {
  if (MotionTableCount < 0 || MotionTableCount >= kMotionTableSize) {
    platform::Printf("AddMotionFile: motion table full (%d)\n", int(MotionTableCount));
    return -1;
  }
  int n = MotionTableCount;
  MotionTable[n] = file;
  MotionTableBytes[n] = size;
  MotionTableNames[n] = name;
  MotionTableCount = int8_t(n + 1);
  return n;
}

// The player is written only after the last check, so an early return changes nothing. Flags other
// than the backwards bit, such as pause and hold, survive a new binding.
void BindMotion(MotionPlayer* player, int table, int motion, int backwards) {
  if (!player || table < 0 || table >= kMotionTableSize || motion < 0) return;
  void* file = MotionTable[table];
  if (!file) return;
  uint32_t base = ee::AddrOf(file);
  char magic[4];
  uint32_t keyBlock, transBlock = 0;
  CheckInside(table, motion, 0, 4);
  std::memcpy(magic, ee::Translate(base, 4), 4);
  uint32_t keyOffset, transOffset = 0;
  if (std::memcmp(magic, "MTB1", 4) == 0) {
    CheckInside(table, motion, 16 + 8 * uint64_t(motion), 8);
    // Motion 3 has its pair of offsets at byte 16 + 24 = 40; in an MTB2 file its single offset is
    // at 16 + 12 = 28.
    uint32_t entry = base + 16 + 8 * uint32_t(motion);
    keyOffset = Word(entry) & ~3u;
    transOffset = Word(entry + 4) & ~3u;
    CheckInside(table, motion, transOffset, 16);
    transBlock = base + transOffset;
  } else if (std::memcmp(magic, "MTB2", 4) == 0) {
    CheckInside(table, motion, 16 + 4 * uint64_t(motion), 4);
    keyOffset = Word(base + 16 + 4 * uint32_t(motion)) & ~3u;
  } else {
    platform::Printf("BindMotion: table %d is not a motion file\n", table);
    return;
  }
  CheckInside(table, motion, keyOffset, 16);
  keyBlock = base + keyOffset;
  int32_t nodes = int32_t(Word(keyBlock + 4));
  int32_t frames = int32_t(Word(keyBlock + 8));
  if (nodes <= 0 || frames <= 0) {
    platform::Printf("BindMotion: motion %d of table %d has %d frames of %d nodes\n", motion, table,
                     frames, nodes);
    return;
  }
  // Every frame's keys (6 bytes a node) and, for MTB1, a root translation of 12 bytes a frame.
  CheckInside(table, motion, uint64_t(keyOffset) + 16, 6 * uint64_t(nodes) * uint64_t(frames));
  if (transBlock) CheckInside(table, motion, uint64_t(transOffset) + 16, 12 * uint64_t(frames));
  player->nodesPerFrame = nodes;
  player->frameCount = frames;
  player->keys = ee::Ptr<int16_t>(keyBlock + 16);
  player->translations = transBlock ? ee::Ptr<float>(transBlock + 16) : ee::Ptr<float>();
  player->cleared = 0;
  if (backwards) {
    player->frame = float(frames - 1);
    player->flags |= kMotionBackwards;
  } else {
    player->frame = 0.0f;
    player->flags &= ~uint32_t(kMotionBackwards);
  }
  // A 60-frame motion lasts one second either way: 60 steps of 1.0 at 60 Hz or 50 steps of 1.2 at
  // 50 Hz.
  player->speed = FrequencySetting == 1 ? 1.0f : 1.2f;
  player->motion = motion;
}

void InitMotionPlayer(MotionPlayer* player, int table, int motion) {
  *player = MotionPlayer{};
  BindMotion(player, table, motion, 0);
  player->speed = 1.0f;
}

MotionPlayer* CreateMotionPlayer(int table, int motion) {
  auto* player = static_cast<MotionPlayer*>(ee::Malloc(sizeof(MotionPlayer)));
  if (player) InitMotionPlayer(player, table, motion);
  return player;
}

void FreeMotionPlayer(MotionPlayer* player) { ee::Free(player); }

// Players still bound to these files keep their old pointers and have to be bound again before
// use.
void FreeStageMotions() {
  for (int i = kShipMotions; i < MotionTableCount && i < kMotionTableSize; ++i) {
    MyFree(MotionTable[i]);
    MotionTable[i] = nullptr;
  }
  MotionTableCount = kShipMotions;
}

// The last key frame has no successor to blend with: of 30 frames, 29.4 truncates to 29 and sets
// the flag forwards, as 0.6 does backwards by truncating to 0.
void MarkMotionWrap(MotionPlayer* p) {
  int i = int(p->frame);
  bool wrap = (p->flags & kMotionBackwards) ? i <= 0 : i >= p->frameCount - 1;
  if (wrap) {
    p->flags |= kMotionWrap;
  } else {
    p->flags &= ~uint32_t(kMotionWrap);
  }
}

// The end flag is raised here but not cleared, so it stays set until other code clears it.
void AdvanceMotion(MotionPlayer* p) {
  float count = float(p->frameCount);
  bool hold = (p->flags & kMotionHold) != 0;
  if (!(p->flags & kMotionBackwards)) {
    if (!(p->flags & kMotionPaused)) p->frame += p->speed;
    if (p->frame >= count) {
      p->flags |= kMotionEnd;
      if (hold) {
        p->frame = count - 1.0f;
      } else {
        // Subtracting the length keeps the fraction: 29.5 + 1.2 in a 30-frame motion becomes 0.7.
        p->frame -= count;
      }
    } else if (hold && p->frame >= count - 1.0f) {
      p->frame = count - 1.0f;
      p->flags |= kMotionEnd;
    }
  } else {
    if (!(p->flags & kMotionPaused)) p->frame -= p->speed;
    if (p->frame < 0.0f) {
      p->flags |= kMotionEnd;
      if (hold) {
        p->frame = 0.0f;
      } else {
        p->frame += count;
      }
    }
    if (p->frame == 0.0f) p->flags |= kMotionEnd;
  }
}

// From 0xf000 to 0x1000 the difference wraps to 0x2000, so t = 0.5 gives 0x10000: the result
// itself is not wrapped to 16 bits.
int LerpAngle16(int a, int b, float t) {
  int d = int16_t(uint16_t(b - a));
  return a + int(float(d) * t);
}

uint32_t PackNormal(float x, float y, float z) {
  auto byte = [](float v) {
    float s = v * 127.0f;
    int n = 0;
    // Clamping comes before the cast because converting an out-of-range float to int is undefined.
    if (s >= 127.0f) {
      n = 127;
    } else if (s <= -128.0f) {
      n = -128;
    } else if (s == s) {  // NaN packs as 0
      n = int(s);
    }
    return uint32_t(uint8_t(int8_t(n)));
  };
  return byte(x) | byte(y) << 8 | byte(z) << 16;
}

void UnpackNormal(uint32_t word, float* out3) {
  for (int i = 0; i < 3; ++i) out3[i] = float(int8_t(uint8_t(word >> (8 * i)))) / 127.0f;
}
