// Start-up of the render library and frame control: video modes, the GS reset and buffer layout,
// the drawing environments, scene begin and clears, the frame counter, the vertical-sync wait
// and the buffer swap.
#pragma once

#include <cstdint>

#include "platform/gs/graph.h"

// One half of the screen configuration.
struct TavScreenHalf {
  int16_t width;
  int16_t height;
  int16_t fbFormat;   // GS PSM code
  int16_t zTest;      // GS ZTST code
  int16_t zFormat;    // GS PSMZ code
  int16_t spare;      // accepted, never read
  int16_t frameMode;  // 1: each field is drawn at half height
};

struct TavScreenConfig {
  TavScreenHalf first;
  TavScreenHalf second;  // used on odd frames with double buffering
  uint32_t flags;        // bit 0 field-blend flip variant, bit 1 odd-count vsync, bit 2 double buffer
  int16_t standard;      // 2 NTSC, 3 PAL
  uint32_t vblanksPerFrame;
};

constexpr uint32_t kTavFlagFieldBlend = 1u << 0;
constexpr uint32_t kTavFlagOddVSync = 1u << 1;
constexpr uint32_t kTavFlagDoubleBuffer = 1u << 2;

// Values derived from the configuration, and the buffer layout in GS memory (byte addresses).
struct TavScreenLayout {
  int16_t drawWidth;
  int16_t drawHeight;
  int16_t fieldFactor;
  uint32_t fb0Addr, fb0Size;
  uint32_t fb1Addr, fb1Size;
  uint32_t zAddr, zSize;
};

struct TavScreenSize {
  float width, height;
  float invWidth, invHeight;
  float originX, originY;
};

// A drawing environment. The default one holds the GS library's double buffer; a caller-made
// one holds its own register list. Both begin with the kind word 1, then width and height.
struct alignas(16) TavDrawEnv {
  uint32_t kind;
  int16_t width;
  int16_t height;
  uint32_t reserved[2];
  gs::DrawEnv regs;  // a caller-made environment's register list
  gs::DBuff db;      // the default environment's double buffer
};

struct TavFrameState {
  volatile uint32_t frame;        // advanced by nlSysCountFrame; its parity picks the buffer
  volatile uint32_t vblank;       // raised by the vertical-blank-start handler
  volatile uint32_t vblankEnd;    // raised by the vertical-blank-end handler
  uint32_t lastVblank;            // count at the previous frame end
  uint32_t lastFlipped;           // frame counter of the last flip
  uint32_t field;                 // field parity of the last flip
  void (*idle)();                 // called while waiting (null)
  uint32_t interval;              // vertical blanks per frame
};

// The EE timer registers the library resets and programs (count, mode, compare, hold of timers
// 0 and 1). The machine has no timer device yet; nothing in the shooter reads them back.
struct TavTimerRegs {
  uint32_t count[2], mode[2], comp[2], hold[2];
};

extern TavScreenConfig g_tavConfig;
extern TavScreenLayout g_tavLayout;
extern TavScreenSize g_tavScreenSize;
extern TavFrameState g_tavFrame;
extern TavTimerRegs g_tavTimers;

int nlSysInit(int mode, int fbFormat, int zTest, int zFormat, int spare, uint32_t ringBase,
              uint32_t ringSize, uint32_t sprBuffer, uint32_t sprSize, int vblanksPerFrame);
int nlGraphInit(const TavScreenConfig* config, uint32_t ringBase, uint32_t ringSize,
                uint32_t sprBuffer, uint32_t sprSize);
int nlGsReset(const TavScreenHalf* first, const TavScreenHalf* second, int standard,
              int vblanksPerFrame);
// The buffer layout for one configuration half (also used by nlGsReset).
TavScreenLayout nlGsCalcLayout(const TavScreenHalf& half);
void nlGsInitRegs();
void nlGsSetFba(int context, int value);
void nlGsSetDither(int dthe);

int nlSceneBegin(const TavDrawEnv* env, int zMask);
void nlSceneClear(uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft);
void nlSceneClearZ();
int nlSceneEnd();

void nlSysCountFrame();
uint32_t nlSysGetFrame();
uint32_t nlSysGetField();
int nlSysVBlankStart();
int nlSysVBlankEnd();
int nlSysWaitVSync();
int nlSysFlip();
void nlSysSetFieldOffset(int variant, float weightA, float weightB, float weightC);
void nlSysSetIdle(void (*idle)());
// 2 when the frame-mode flag is set, else 1.
int nlSysFieldFactor();

TavDrawEnv* nlEnvGetDefault();
// The environment nlSceneBegin last used (null before the first scene).
const TavDrawEnv* nlEnvGetCurrent();
// FRAME_1 of the environment drawn for that frame, and of the other one.
uint64_t nlEnvGetFrame(uint32_t frame);
uint64_t nlEnvGetOtherFrame(uint32_t frame);

void nlScreenInit();
void nlScreenGetSize(float* w, float* h);
void nlScreenGetOrigin(float* x, float* y);

void nlTimerReset();
