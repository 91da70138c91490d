/*
 * Keeps the current matrix in VU0 registers and saves copies on three matrix stacks in VU0 data
 * memory. Points are row vectors with the translation in row 3, so a matrix multiplied on the left
 * acts on a point first. The stack functions work on g_tavMatStacks[0], a working copy of the
 * selected stack, and mirror its top in VI 13. Call nlMatInitStacks before anything that uses a
 * stack.
 */
#include "shooter/tav/nlmat.h"

#include <cmath>
#include <cstring>

#include "platform/dma/vu.h"
#include "shooter/tav/nlmath.h"

// Entries 1-3 hold the stacks' saved states. The selected one's own entry goes out of date while
// entry 0 is in use and is refreshed by nlMatSelectStack.
TavMatStack g_tavMatStacks[4];
int8_t g_tavMatSelected = 1;

namespace {

// Rows 0-3 of the current matrix are VF28 to VF31.
constexpr int kRow0 = 28;

vu::Vu& V0() { return vu::Vu0(); }

TavMatrix Current() {
  TavMatrix m;
  for (int r = 0; r < 4; ++r) {
    vu::Vector v = V0().Vf(kRow0 + r);
    std::memcpy(m.m[r], v.data(), 16);
  }
  return m;
}

void SetCurrent(const TavMatrix& m) {
  for (int r = 0; r < 4; ++r) V0().SetVf(kRow0 + r, m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]);
}

void StoreAt(uint32_t qw, const TavMatrix& m) {
  for (int r = 0; r < 4; ++r) std::memcpy(V0().Floats(qw + uint32_t(r)), m.m[r], 16);
}

TavMatrix LoadAt(uint32_t qw) {
  TavMatrix m;
  for (int r = 0; r < 4; ++r) std::memcpy(m.m[r], V0().Floats(qw + uint32_t(r)), 16);
  return m;
}

void SetTop(TavMatStack& s, uint32_t qw) {
  // The top is held both as a quadword index and as a byte address; changing it only here keeps
  // the two in step.
  s.topQw = uint16_t(qw);
  s.top = vu::kVu0DataAddr + qw * 16;
}

TavMatStack MakeStack(uint32_t baseQw, int capacity) {
  TavMatStack s{};
  s.capacity = int16_t(capacity);
  s.baseQw = uint16_t(baseQw);
  s.base = vu::kVu0DataAddr + baseQw * 16;
  SetTop(s, baseQw);
  return s;
}

// Number of pushes among depths (from, to] that advanced the top.
int Advanced(int from, int to, int capacity) {
  // A push that reaches the capacity counts in the depth but does not move the top. With capacity
  // 3, popping from depth 3 to 1 moves back one matrix, not two.
  int hi = std::min(to, capacity - 1);
  return hi > from ? hi - from : 0;
}

}  // namespace

TavMatrix nlMatIdentityValue() {
  TavMatrix m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

void nlMatMulTo(TavMatrix* out, const TavMatrix& a, const TavMatrix& b) {
  // The product is built in a local, so out may be the same matrix as a or b.
  TavMatrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  *out = r;
}

uint32_t nlMatInitStacks(void* /*ignored*/, int capacity) {
  if (capacity > kTavStack1Room) capacity = kTavStack1Room;
  if (capacity < 1) capacity = 1;
  g_tavMatStacks[1] = MakeStack(16, capacity);
  // Two matrices of four quadwords fill 0-7 and 8-15, so stack 1 can start at 16.
  g_tavMatStacks[2] = MakeStack(0, 2);
  g_tavMatStacks[3] = MakeStack(8, 2);
  TavMatrix id = nlMatIdentityValue();
  // Each top slot gets a valid matrix because nlMatSelectStack loads from it without checking.
  for (int i = 1; i <= 3; ++i) StoreAt(g_tavMatStacks[i].topQw, id);
  g_tavMatStacks[0] = g_tavMatStacks[1];
  g_tavMatSelected = 1;
  SetCurrent(id);
  V0().SetVi(13, g_tavMatStacks[0].topQw);
  return g_tavMatStacks[1].base;
}

void nlMatSelectStack(int n) {
  if (n < 1 || n > 3) return;
  // The outgoing stack's current matrix is parked in its top slot, to be reloaded when that stack
  // is selected again.
  StoreAt(g_tavMatStacks[0].topQw, Current());
  // This must come before the next copy: when n is already selected, its own entry is out of date
  // until now.
  g_tavMatStacks[g_tavMatSelected] = g_tavMatStacks[0];
  g_tavMatStacks[0] = g_tavMatStacks[n];
  g_tavMatSelected = int8_t(n);
  SetCurrent(LoadAt(g_tavMatStacks[0].topQw));
  V0().SetVi(13, g_tavMatStacks[0].topQw);
}

int nlMatPush(const TavMatrix* m) {
  TavMatStack& s = g_tavMatStacks[0];
  // The current matrix is saved before m replaces it. The new top slot is not written; the live
  // matrix stays in the registers.
  StoreAt(s.topQw, Current());
  if (m) SetCurrent(*m);
  s.depth = int16_t(s.depth + 1);
  if (s.depth < s.capacity) {
    SetTop(s, s.topQw + 4u);
    V0().SetVi(13, s.topQw);
    return 1;
  }
  // On a full stack the matrix was still saved and the depth still counts. The first such push can
  // be undone exactly, but further ones overwrite the same slot.
  return 0;
}

int nlMatPop(int n) {
  TavMatStack& s = g_tavMatStacks[0];
  if (n <= 0) n = 1;
  int result = 1;
  // Asking for more than the depth pops what there is and returns 0. Even at depth 0 the top slot
  // is reloaded, discarding the current matrix.
  if (s.depth < n) {
    n = s.depth;
    result = 0;
  }
  int moved = Advanced(s.depth - n, s.depth, s.capacity);
  SetTop(s, s.topQw - 4u * uint32_t(moved));
  s.depth = int16_t(s.depth - n);
  V0().SetVi(13, s.topQw);
  SetCurrent(LoadAt(s.topQw));
  return result;
}

void nlMatGet(TavMatrix* dst) {
  if (dst) {
    *dst = Current();
  } else {
    // A null pointer here and in nlMatSet stands for the top slot of the selected stack; in
    // nlMatCopy it stands for the current matrix.
    StoreAt(g_tavMatStacks[0].topQw, Current());
  }
}

void nlMatSet(const TavMatrix* src) {
  SetCurrent(src ? *src : LoadAt(g_tavMatStacks[0].topQw));
}

void nlMatCopy(TavMatrix* dst, const TavMatrix* src) {
  TavMatrix m = src ? *src : Current();
  if (dst) {
    *dst = m;
  } else {
    SetCurrent(m);
  }
}

// Changes only the register, not g_tavMatStacks; the next push that advances, pop or select sets
// it again.
void nlMatSetStackIndex(int index) { V0().SetVi(13, uint16_t(index)); }

void nlMatIdentity() { SetCurrent(nlMatIdentityValue()); }

void nlMatMul(const TavMatrix* m) {
  TavMatrix r;
  // m goes on the left, so it acts on points before the existing transform; nlMatMulRight makes it
  // act after.
  nlMatMulTo(&r, *m, Current());
  SetCurrent(r);
}

void nlMatMulRight(const TavMatrix* m) {
  TavMatrix r;
  nlMatMulTo(&r, Current(), *m);
  SetCurrent(r);
}

void nlMatTranslate(float x, float y, float z) {
  TavMatrix c = Current();
  // Equals multiplying a translation matrix on the left: the offset is given in the local space of
  // the current matrix.
  for (int j = 0; j < 4; ++j) c.m[3][j] += x * c.m[0][j] + y * c.m[1][j] + z * c.m[2][j];
  SetCurrent(c);
}

void nlMatTranslateV(const float* v) { nlMatTranslate(v[0], v[1], v[2]); }

void nlMatScale(float x, float y, float z) {
  TavMatrix c = Current();
  for (int j = 0; j < 4; ++j) {
    c.m[0][j] *= x;
    c.m[1][j] *= y;
    c.m[2][j] *= z;
  }
  SetCurrent(c);
}

namespace {

// row a := c row a + s row b, row b := c row b - s row a.
void Rotate(int a, int b, int angle) {
  float s, c;
  nlSinCos(angle, &s, &c);
  TavMatrix m = Current();
  for (int j = 0; j < 4; ++j) {
    // Both old values are read first, since each new row needs the other's old one.
    float ra = m.m[a][j], rb = m.m[b][j];
    m.m[a][j] = c * ra + s * rb;
    m.m[b][j] = c * rb - s * ra;
  }
  SetCurrent(m);
}

}  // namespace

void nlMatRotX(int a) { Rotate(1, 2, a); }
void nlMatRotY(int a) { Rotate(2, 0, a); }  // row 0 := c r0 - s r2, row 2 := c r2 + s r0
void nlMatRotZ(int a) { Rotate(0, 1, a); }

void nlMatLookAt(const float* eye, const float* target, const float* up) {
  float z[3], x[3], y[3];
  // The z axis points from the target back to the eye, so the view looks along negative z. The up
  // vector must not be parallel to it, or the cross product vanishes.
  nlVec3Sub(z, eye, target);
  nlVec3Normalize(z);
  nlVec3Cross(up, z, x);
  nlVec3Normalize(x);
  nlVec3Cross(z, x, y);
  nlVec3Normalize(y);
  TavMatrix r{};
  for (int i = 0; i < 3; ++i) {
    // The axes go into columns, so a row vector times r gives its dot product with each axis.
    r.m[i][0] = x[i];
    r.m[i][1] = y[i];
    r.m[i][2] = z[i];
  }
  r.m[3][3] = 1.0f;
  nlMatMul(&r);
  // Being applied last on the left, the move by -eye acts on points first. With eye (0, 0, 5),
  // target at the origin and up +y, the origin lands at (0, 0, -5) if the matrix was identity.
  nlMatTranslate(-eye[0], -eye[1], -eye[2]);
}

void nlMatApply(const float* p, float* out) {
  TavMatrix c = Current();
  // The local result lets p and out be the same array.
  float r[3];
  for (int j = 0; j < 3; ++j) r[j] = p[0] * c.m[0][j] + p[1] * c.m[1][j] + p[2] * c.m[2][j] + c.m[3][j];
  std::memcpy(out, r, sizeof r);
}

void nlMatApplyDir(const float* p, float* out) {
  TavMatrix c = Current();
  float r[3];
  for (int j = 0; j < 3; ++j) r[j] = p[0] * c.m[0][j] + p[1] * c.m[1][j] + p[2] * c.m[2][j];
  std::memcpy(out, r, sizeof r);
}

void nlMatGetTrans(float* out) {
  vu::Vector v = V0().Vf(kRow0 + 3);
  out[0] = v[0];
  out[1] = v[1];
  out[2] = v[2];
}

// Factors a in place into L (unit diagonal, not stored) and U, and returns the determinant. A
// return of 0 means a zero row or no usable pivot, and leaves a and index only partly filled.
float nlMatLuDecompose(float a[4][4], int index[4]) {
  float scale[4];
  float det = 1.0f;
  for (int i = 0; i < 4; ++i) {
    float big = 0.0f;
    for (int j = 0; j < 4; ++j) big = std::max(big, std::fabs(a[i][j]));
    if (big == 0.0f) return 0.0f;
    // Pivots are compared relative to their row's largest element, so a row with big numbers is
    // not preferred for its scale alone.
    scale[i] = 1.0f / big;
  }
  for (int k = 0; k < 4; ++k) {
    int pivot = k;
    float best = -1.0f;
    for (int i = k; i < 4; ++i) {
      float v = std::fabs(a[i][k]) * scale[i];
      if (v > best) {
        best = v;
        pivot = i;
      }
    }
    if (a[pivot][k] == 0.0f) return 0.0f;
    if (pivot != k) {
      // Whole rows are swapped, including the multipliers already stored on the left, and each
      // swap flips the determinant's sign.
      for (int j = 0; j < 4; ++j) std::swap(a[pivot][j], a[k][j]);
      std::swap(scale[pivot], scale[k]);
      det = -det;
    }
    // Records the swap made at step k, not a final permutation, so users must replay the swaps in
    // order.
    index[k] = pivot;
    det *= a[k][k];
    for (int i = k + 1; i < 4; ++i) {
      a[i][k] /= a[k][k];
      for (int j = k + 1; j < 4; ++j) a[i][j] -= a[i][k] * a[k][j];
    }
  }
  return det;
}

float nlMatInverse(TavMatrix* m) {
  TavMatrix src = m ? *m : Current();
  float lu[4][4];
  std::memcpy(lu, src.m, sizeof lu);
  int index[4];
  float det = nlMatLuDecompose(lu, index);
  // A singular or non-finite result returns 0 and leaves the source matrix unchanged.
  if (det == 0.0f || !std::isfinite(det)) return 0.0f;
  TavMatrix inv{};
  for (int col = 0; col < 4; ++col) {
    float b[4] = {0, 0, 0, 0};
    // Solving for each column of the identity gives the matching column of the inverse.
    b[col] = 1.0f;
    // Apply the row swaps in order, then solve L y = b and U x = y.
    for (int k = 0; k < 4; ++k) std::swap(b[k], b[index[k]]);
    for (int i = 1; i < 4; ++i)
      for (int k = 0; k < i; ++k) b[i] -= lu[i][k] * b[k];
    // Runs upwards because each unknown needs those below it.
    for (int i = 3; i >= 0; --i) {
      for (int k = i + 1; k < 4; ++k) b[i] -= lu[i][k] * b[k];
      b[i] /= lu[i][i];
    }
    for (int i = 0; i < 4; ++i) inv.m[i][col] = b[i];
  }
  if (m) {
    *m = inv;
  } else {
    SetCurrent(inv);
  }
  return det;
}

// Saves at VI 13 and moves it on by four quadwords, without a capacity check or a change to
// g_tavMatStacks. nlMatPush uses topQw instead, so a push before the matching restore can
// overwrite these rows.
void nlMatSaveInline() {
  uint16_t p = V0().Vi(13);
  for (int r = 0; r < 4; ++r) {
    vu::Vector v = V0().Vf(kRow0 + r);
    std::memcpy(V0().Floats(p), v.data(), 16);
    ++p;
  }
  V0().SetVi(13, p);
}

void nlMatRestoreInline() {
  uint16_t p = V0().Vi(13);
  // Rows come back in reverse order as the pointer steps down, leaving VI 13 where it was before
  // the matching save.
  for (int r = 3; r >= 0; --r) {
    --p;
    const float* f = V0().Floats(p);
    V0().SetVf(kRow0 + r, f[0], f[1], f[2], f[3]);
  }
  V0().SetVi(13, p);
}
