// Particle effects: nine effect rows, each a fixed pool of particles drawn by small timed
// scripts. A particle is one running instance of its row's effect (a screen position, a depth,
// a size, an alpha and a frame counter); every track of the row runs one script for it each
// frame, and each script places, grows, fades, turns and puts one sprite through its own fixed
// slot (618 slots in all, each with its motion state and sprite record).
//
// Game code starts effects through the anchors of effects.h (AddEffect), or with EffectSpawn in
// screen coordinates of the 640 x 448 space; EffectUpdate advances and draws every row once a
// frame. Nothing here allocates.
#pragma once

#include <cstdint>

#include "shooter/tav/nlsprite.h"
#include "shooter/tav/nltexture.h"

constexpr int kEffectRows = 9;
constexpr int kEffectSlots = 618;
constexpr int kRingSparks = 120;
constexpr int kEffectScriptCommands = 24;

// One running effect. frame 0 = dead, 1 on the frame of its spawn. The scripts see X = p0,
// Y = p1 (screen), Z = p2 (depth), scale = p3, alpha = p4, extra = p5; variant is an Angle16
// added to every track's angle.
struct EffectParticle {
  int32_t frame;
  float p0, p1, p2, p3;
  int32_t variant;
  float p4, p5;
};

// A script command: (slot, float argument, int argument).
using EffectCommand = void (*)(int slot, float f, int n);

// One timed script row: the command runs on every frame from `first` to `last` (inclusive). A
// null command ends the script.
struct EffectScriptRow {
  EffectCommand command;
  float f;
  int32_t n;
  int32_t first;
  int32_t last;
};

// One track of a row: its script runs `frameOffset` (0 or negative) frames late, turned by
// `angleOffset` (Angle16).
struct EffectTrack {
  int32_t frameOffset;
  int32_t angleOffset;
  const EffectScriptRow* script;
};

struct EffectRow {
  int32_t firstSlot;
  int32_t capacity;
  EffectParticle* particles;
  int32_t trackCount;
  const EffectTrack* tracks;
  int32_t duration;    // frames a particle lives, or the length of one loop
  int32_t writeIndex;  // the particle written last, 0 at start
  int32_t liveCount;   // raised by every spawn, lowered when a particle of rows 0, 1, 2, 6, 7 expires
};

// The motion state of one sprite slot: offset from the particle, size factors, turn and alpha.
struct EffectSlot {
  float dx, dy, dz;
  float sx, sy;
  int32_t angle;
  float alpha;
};

// A spark of the spark ring (row 5): heading, speed and screen position.
struct RingSpark {
  int32_t angle;
  float speed;
  float x, y;
};

// What the commands read while one track runs.
struct ScriptContext {
  float x, y, z;
  float scale, alpha, extra;
  int32_t angle;
  int32_t frame;
};

extern EffectRow EffectRows[kEffectRows];
extern EffectSlot EffectSlots[kEffectSlots];
extern TavSprite EffectSlotSprites[kEffectSlots];
extern RingSpark RingSparks[kRingSparks];
extern ScriptContext EffectContext;
// The three previous values drawn by EffectAddXRandom, newest first; shared by every slot.
extern float EffectRandomHistory[3];

// ---- Rows ----------------------------------------------------------------------------------
// Once per game with the effect texture pack: the screen size record, the slot sprites bound to
// the table's images in order, put-list overflow drawn at once; keeps gsBase and the table for
// EffectBind.
void EffectInit(uint32_t gsBase, const TavTexEntry* textureTable);
// Rows 0-8 (any other gives null): write index := (write index + 1) mod capacity, that
// particle := {1, p0, p1, p2, p3, variant, p4, p5} alive or not, live count += 1.
EffectParticle* EffectSpawn(int row, int variant, float p0, float p1, float p2, float p3,
                            float p4, float p5);
// Every particle of the row dies (write index and live count stay). Outside 0-8: a warning.
void EffectClear(int row);
// 1 when a particle of the row lives; outside 0-8: a warning and 0.
int IsEffectRowActive(int row);
void EffectClearAll();
// Advances and draws rows 0 to 8.
void EffectUpdate();
// Starts the 120 sparks of row 5 at the screen projection of a world position.
void StartRingBurst(const float position[3]);
void StepRingBurst();
// Runs one track for one frame: the context is set, then every script row whose frame range
// holds `frame` calls its command, in script order.
void RunEffectScript(int slot, int angle, int frame, const EffectScriptRow* script, float x,
                     float y, float z, float scale, float alpha, float extra);

// ---- Script commands (f = float argument, n = int argument) --------------------------------
void EffectInitSlot(int slot, float f, int n);
void EffectSetX(int slot, float f, int n);
void EffectSetY(int slot, float f, int n);
void EffectSetZ(int slot, float f, int n);
void EffectSetPolar(int slot, float f, int n);
void EffectSetAngle(int slot, float f, int n);
void EffectSetAlpha(int slot, float f, int n);
void EffectSetScale(int slot, float f, int n);
void EffectSetScaleX(int slot, float f, int n);
void EffectSetScaleY(int slot, float f, int n);
void EffectAddX(int slot, float f, int n);
void EffectAddY(int slot, float f, int n);
void EffectAddXRandom(int slot, float f, int n);
void EffectNop(int slot, float f, int n);
void EffectAddAngle(int slot, float f, int n);
void EffectAddAlpha(int slot, float f, int n);
void EffectAddScale(int slot, float f, int n);
void EffectAddScaleX(int slot, float f, int n);
void EffectAddScaleY(int slot, float f, int n);
void EffectMulX(int slot, float f, int n);
void EffectPut(int slot, float f, int n);
void EffectPutOdd(int slot, float f, int n);
void EffectPutAnim(int slot, float f, int n);
void EffectBind(int slot, float f, int n);

// The constant part of the rows (their scripts and tracks), kept with the scripts.
struct EffectRowShape {
  int32_t firstSlot;
  int32_t capacity;
  int32_t trackCount;
  const EffectTrack* tracks;
  int32_t duration;
};
extern const EffectRowShape EffectRowShapes[kEffectRows];
