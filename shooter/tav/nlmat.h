// The matrix stacks on vector unit 0. The current matrix lives in vf28 (row 0) to vf31 (row 3);
// saved matrices live in VU0 data memory in three stacks, and vi13 points at the top of the
// selected one. Matrices are 4 x 4 floats stored row by row and act on row vectors: a point p
// maps to (p, 1) x M, and row 3 is the translation.
//
// VU0 data memory (256 quadwords): stack 2 at quadword 0 (2 matrices), stack 3 at quadword 8
// (2 matrices), stack 1 from quadword 16 upward (at most 60 matrices).
#pragma once

#include <cstdint>

struct alignas(16) TavMatrix {
  float m[4][4];
};

// A stack header. Slot 0 of g_tavMatStacks is the working copy of the selected stack's header;
// slots 1-3 hold the headers of stacks 1-3 while they are not selected.
struct TavMatStack {
  int16_t depth;     // pushes outstanding
  int16_t capacity;
  uint32_t base;     // CPU view of VU0 data memory (0x11004000 + 16 x quadword)
  uint32_t top;
  uint16_t baseQw;
  uint16_t topQw;
};

extern TavMatStack g_tavMatStacks[4];
extern int8_t g_tavMatSelected;

// The room of stack 1 above quadword 16 of VU0 data memory.
constexpr int kTavStack1Room = 60;

// Sets up the three stacks (stacks 2 and 3 capacity 2, stack 1 min(capacity, 60)); every top
// slot gets the identity; stack 1 is selected with the identity current. Returns stack 1's base
// address. `ignored` is not read.
uint32_t nlMatInitStacks(void* ignored, int capacity);
void nlMatSelectStack(int n);
// Returns 1 when the top advanced, 0 at full capacity (the top slot then holds the last save).
int nlMatPush(const TavMatrix* m);
// Pops n levels (n <= 0 counts as 1); 0 when fewer were outstanding (all of them are popped).
int nlMatPop(int n);
void nlMatGet(TavMatrix* dst);
void nlMatSet(const TavMatrix* src);
// A null side stands for the current matrix.
void nlMatCopy(TavMatrix* dst, const TavMatrix* src);
void nlMatSetStackIndex(int index);

void nlMatIdentity();
// current := m x current (m applied first).
void nlMatMul(const TavMatrix* m);
// current := current x m (m applied after the current matrix).
void nlMatMulRight(const TavMatrix* m);
void nlMatTranslate(float x, float y, float z);
void nlMatTranslateV(const float* v);
void nlMatScale(float x, float y, float z);
void nlMatRotX(int a);
void nlMatRotY(int a);
void nlMatRotZ(int a);
void nlMatLookAt(const float* eye, const float* target, const float* up);
// out := (p, 1) x current; out := (p, 0) x current.
void nlMatApply(const float* p, float* out);
void nlMatApplyDir(const float* p, float* out);
void nlMatGetTrans(float* out);
// Inverts m in place (the current matrix when m is null); returns the determinant, 0 without
// inverting for a singular matrix.
float nlMatInverse(TavMatrix* m);
float nlMatLuDecompose(float a[4][4], int index[4]);

// The game's inline save and restore around a local transform: store vf28-vf31 at vi13
// upward, and load them back downward. They move vi13 only, never the stack header.
void nlMatSaveInline();
void nlMatRestoreInline();

// Helpers on matrices in memory.
void nlMatMulTo(TavMatrix* out, const TavMatrix& a, const TavMatrix& b);  // out = a x b
TavMatrix nlMatIdentityValue();
