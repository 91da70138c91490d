// Screen-anchored effects: an anchor ties one particle of an effect row (particles.h) to a point
// in the world. Game code asks for an effect by kind and world position (AddEffect); the anchor
// keeps the position, moves with the world-ring shifts, projects the point to the screen every
// frame and hands the screen position to its particle, so that explosions, smoke and bursts stay
// where they happened while the camera scrolls.
//
// The kind is the number of the effect row that draws it: 0 small-enemy burst, 1 explosion,
// 2 large boss burst, 3 engine-4 trail behind the ship, 5 spark ring of a lost ship, 6 laser
// flash, 7 bomb blast, 8 smoke over a destroyed base (two anchors per base). Row 4 has no caller.
//
// Anchors come zeroed from the tracked heap (MyMalloc) and live in one doubly linked list,
// appended at the tail.
#pragma once

#include <cstdint>

#include "shooter/core/ship/particles.h"

struct EffectNode {
  EffectNode* prev;          // 0 at the head
  EffectNode* next;          // 0 at the tail
  float x, y, z;             // world position
  float screenX, screenY;    // projection of the position, refreshed every frame
  int32_t kind;              // 0-8, the effect row
  EffectParticle* particle;  // frame word 0: the particle is dead
};

// The effect list: head, tail and count.
extern EffectNode* EffectHead;
extern EffectNode* EffectTail;
extern int32_t EffectCount;

// The stage loop's state timer, counted by WaitShipBurst while the stage waits after a ship
// loss. Defined here until the stage loop's own module holds it.
extern int32_t StateTimer;

// Starts an effect of kind 0-8 at a world position (kind 5 first starts the spark ring).
// Returns the new anchor (callers may ignore it); a kind outside 0-8 starts nothing and gives
// null.
EffectNode* AddEffect(const float position[3], int kind);
// Unlinks and frees one anchor; its particle dies at once. Null is ignored.
void FreeEffect(EffectNode* anchor);
// Frees every anchor but those of kind 8 (base smoke survives a retry and a continue).
void FreeEffectsKeepSmoke();
// Frees every anchor and kills their particles.
void FreeAllEffects();
// Once a frame at the effects' place in the draw order: the smoke anchors follow the destroyed
// bases, every anchor is projected again and hands its position to its particle, anchors whose
// particle died are freed, and every effect row is advanced and drawn.
void UpdateEffects();
// Every anchor's x by -4096 or +4096 (the effects' row of RingShiftTable).
void ShiftEffectsLeft();
void ShiftEffectsRight();
// The wait after a ship loss: counts StateTimer and gives 1 once the spark ring has died, or
// kills it and gives 1 after 3 x FrameRate frames; 0 while it lives or when there is none.
int WaitShipBurst();
