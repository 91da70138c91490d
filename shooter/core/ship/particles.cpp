/*
 * Keeps nine fixed pools of effect particles and turns the live ones into sprites each frame by
 * running timed scripts. EffectSpawn writes a particle, EffectUpdate picks the update function for
 * its row, and that function has RunEffectScript run a script for each track or spark in a slot of
 * its own. The particle's values travel through the shared EffectContext, while the commands build
 * up an EffectSlots entry until EffectPut combines both into a sprite record. EffectInit has to
 * come before image changes, because EffectBind reads the texture table stored there.
 */
#include "shooter/core/ship/particles.h"

#include <cstring>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/crt.h"
#include "platform/core/machine.h"
#include "shooter/core/ship/ship.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"
#include "shooter/tav/nlview.h"

EffectRow EffectRows[kEffectRows];
EffectSlot EffectSlots[kEffectSlots];
TavSprite EffectSlotSprites[kEffectSlots];
RingSpark RingSparks[kRingSparks];
ScriptContext EffectContext;
float EffectRandomHistory[3];

namespace {

// The pools: 16, 16, 1, 1, 1, 1, 1, 16 and 24 particles.
EffectParticle g_pool0[16], g_pool1[16], g_pool2[1], g_pool3[1], g_pool4[1], g_pool5[1],
    g_pool6[1], g_pool7[16], g_pool8[24];
// The array sizes must match the capacities in EffectRowShapes, because ResetRows clears that many
// particles and the update loops walk that many.
EffectParticle* const kPools[kEffectRows] = {g_pool0, g_pool1, g_pool2, g_pool3, g_pool4,
                                             g_pool5, g_pool6, g_pool7, g_pool8};

// The effect texture pack's GS base and table, kept by EffectInit for EffectBind.
uint32_t g_gsBase;
const TavTexEntry* g_textureTable;
int g_textureRows;  // rows of the table before its end row

constexpr int kTrailCopies = 11;
constexpr int kTrailCopyGap = 7;
constexpr int kSmokeCopies = 5;
constexpr int kSmokeCopyGap = 14;
constexpr float kTrailShift = 16.0f;

void ResetRows() {
  for (int r = 0; r < kEffectRows; ++r) {
    const EffectRowShape& s = EffectRowShapes[r];
    std::memset(kPools[r], 0, sizeof(EffectParticle) * size_t(s.capacity));
    EffectRows[r] = {s.firstSlot, s.capacity, kPools[r], s.trackCount, s.tracks, s.duration, 0, 0};
  }
}

// Every run starts with idle rows, clean slots and no texture pack.
[[maybe_unused]] const bool g_installed = (ResetRows(), true);
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  ResetRows();
  std::memset(EffectSlots, 0, sizeof EffectSlots);
  std::memset(EffectSlotSprites, 0, sizeof EffectSlotSprites);
  std::memset(RingSparks, 0, sizeof RingSparks);
  EffectContext = ScriptContext{};
  std::memset(EffectRandomHistory, 0, sizeof EffectRandomHistory);
  g_gsBase = 0;
  g_textureTable = nullptr;
  g_textureRows = 0;
});

bool RowInRange(int row) {
  if (row >= 0 && row < kEffectRows) return true;
  platform::Printf("WARNING: EffectClear(%d): out of range\n", row);
  return false;
}

// Runs every track of one particle with the slots first + (copy x tracks + t).
void RunTracks(const EffectRow& r, const EffectParticle& p, int slotBase, int frame, float x,
               float extra) {
  // A negative frameOffset delays the track: with -10 the script sees frame 1 when the particle is
  // at frame 11, and frames of 0 or below until then.
  for (int t = 0; t < r.trackCount; ++t) {
    const EffectTrack& track = r.tracks[t];
    RunEffectScript(slotBase + t, p.variant + track.angleOffset, frame + track.frameOffset,
                    track.script, x, p.p1, p.p2, p.p3, p.p4, extra);
  }
}

// Rows 0, 1, 2, 6 and 7: every live particle once, expiring after the row's duration.
void UpdateTimedRow(EffectRow& r) {
  // The count can be too high, since EffectSpawn raises it even when it overwrites a live particle
  // and EffectClear does not lower it. It is not below the number alive, so zero is enough to skip
  // the row.
  if (r.liveCount == 0) return;
  for (int i = 0; i < r.capacity; ++i) {
    EffectParticle& p = r.particles[i];
    if (p.frame == 0) continue;
    // Particle i owns trackCount neighbouring slots: with 3 tracks, particle 2 uses firstSlot + 6
    // to firstSlot + 8, so two particles of the row do not mix their motion state.
    RunTracks(r, p, r.firstSlot + i * r.trackCount, p.frame, p.p0, 0.0f);
    p.frame += 1;
    if (p.frame > r.duration) {
      p.frame = 0;
      r.liveCount -= 1;
    }
  }
}

// Rows 3 and 4: eleven copies of the trail, 7 frames apart, behind the ship; never expires.
void UpdateTrailRow(EffectRow& r) {
  EffectParticle& p = r.particles[0];
  if (p.frame == 0) return;
  const float x = Ship.facing == 0 ? p.p0 - kTrailShift : p.p0 + kTrailShift;
  // Copy 10 lags by 70 frames, so its tracks start from frame 1 when the particle reaches frame
  // 71. From then on the remainder loops it through 0 to duration - 1.
  for (int k = 0; k < kTrailCopies; ++k) {
    // The remainder keeps the sign of the dividend: a copy idles until its turn comes.
    const int frame = (p.frame - kTrailCopyGap * k) % r.duration;
    RunTracks(r, p, r.firstSlot + k * r.trackCount, frame, x, p.p5);
  }
  p.frame += 1;
}

// Row 5: the 120 sparks, each set up anew and put every frame; ends after 480 frames.
void UpdateRingRow(EffectRow& r) {
  EffectParticle& p = r.particles[0];
  if (p.frame == 0) return;
  StepRingBurst();
  const EffectTrack& track = r.tracks[0];
  for (int i = 0; i < kRingSparks; ++i) {
    p.p0 = RingSparks[i].x;
    p.p1 = RingSparks[i].y;
    const int turn = nlRand();
    const float size = (nlRand() & 1) ? 0.5f : 0.8f;
    // The frame is fixed at 1, so only script rows whose range holds 1 run. The age of the ring
    // shows only in the positions moved by StepRingBurst.
    RunEffectScript(r.firstSlot + i, p.variant + turn, 1, track.script, RingSparks[i].x,
                    RingSparks[i].y, p.p2, size, 0.8f, 0.0f);
  }
  p.frame += 1;
  if (p.frame > r.duration) p.frame = 0;
}

// Row 8: five copies of each smoke particle, 14 frames apart; never expires.
void UpdateSmokeRow(EffectRow& r) {
  for (int i = 0; i < r.capacity; ++i) {
    EffectParticle& p = r.particles[i];
    if (p.frame == 0) continue;
    for (int k = 0; k < kSmokeCopies; ++k) {
      // A copy whose turn has not come is held at frame 0, where the trail rows pass a negative
      // frame. Copy 4 lags by 56 frames and leaves 0 at particle frame 57.
      int f = p.frame - kSmokeCopyGap * k;
      if (f < 0) f = 0;
      RunTracks(r, p, r.firstSlot + (kSmokeCopies * i + k) * r.trackCount, f % r.duration, p.p0,
                0.0f);
    }
    p.frame += 1;
  }
}

EffectSlot& Slot(int slot) { return EffectSlots[slot]; }

}  // namespace

// ---- Rows ----------------------------------------------------------------------------------

void EffectInit(uint32_t gsBase, const TavTexEntry* textureTable) {
  nlScreenInit();
  g_gsBase = gsBase;
  // The table is kept by pointer, not copied, so it has to outlive every later EffectBind.
  g_textureTable = textureTable;
  g_textureRows = 0;
  if (textureTable != nullptr) {
    while (textureTable[g_textureRows].format != -1) ++g_textureRows;
    if (g_textureRows <= kEffectSlots) {
      nlMdlBindTexturesEx(EffectSlotSprites, sizeof(TavSprite), 0, gsBase, textureTable, nullptr,
                          nullptr);
    } else {
      // More images than slots: the first slots get the first images, the rest stay for
      // EffectBind.
      std::vector<TavTexEntry> head(textureTable, textureTable + kEffectSlots);
      head.push_back(TavTexEntry{});
      head.back().format = -1;
      nlMdlBindTexturesEx(EffectSlotSprites, sizeof(TavSprite), 0, gsBase, head.data(), nullptr,
                          nullptr);
    }
  }
  nlObjPutSetOverflow(1);
}

EffectParticle* EffectSpawn(int row, int variant, float p0, float p1, float p2, float p3,
                            float p4, float p5) {
  if (row < 0 || row >= kEffectRows) return nullptr;
  EffectRow& r = EffectRows[row];
  // The index moves before the write, so the first spawn after a reset lands in particle 1 of a
  // 16-particle pool, and a full pool loses its oldest particle. In a pool of one the index stays
  // 0, which the trail and ring updates rely on when they read particles[0].
  r.writeIndex = (r.writeIndex + 1) % r.capacity;
  EffectParticle& p = r.particles[r.writeIndex];
  p = {1, p0, p1, p2, p3, variant, p4, p5};
  r.liveCount += 1;
  return &p;
}

void EffectClear(int row) {
  if (!RowInRange(row)) return;
  EffectRow& r = EffectRows[row];
  for (int i = 0; i < r.capacity; ++i) r.particles[i].frame = 0;
}

int IsEffectRowActive(int row) {
  if (!RowInRange(row)) return 0;
  const EffectRow& r = EffectRows[row];
  // The frames themselves are tested, because liveCount is not lowered by EffectClear or when the
  // ring ends.
  for (int i = 0; i < r.capacity; ++i)
    if (r.particles[i].frame != 0) return 1;
  return 0;
}

void EffectClearAll() {
  for (int row = 0; row < kEffectRows; ++row) EffectClear(row);
}

void EffectUpdate() {
  for (int row = 0; row < kEffectRows; ++row) {
    EffectRow& r = EffectRows[row];
    switch (row) {
      case 3:
      case 4: UpdateTrailRow(r); break;
      case 5: UpdateRingRow(r); break;
      case 8: UpdateSmokeRow(r); break;
      default: UpdateTimedRow(r); break;
    }
  }
}

// This only places the sparks: row 5 also needs a live particle from EffectSpawn before
// UpdateRingRow moves and draws them.
void StartRingBurst(const float position[3]) {
  float screen[2];
  nlMatSelectStack(1);
  nlViewSetScreenMatrix();
  nlViewProject(position, screen);
  for (int i = 0; i < kRingSparks; ++i) {
    // Headings step by 10240 of 65536, or 56.25 degrees, and wrap at a full turn: spark 7 gets
    // 71680 - 65536 = 6144. There are 32 different headings, so spark 32 flies the same way as
    // spark 0, at speed 0.484 instead of 0.1.
    RingSparks[i].angle = (i * 10240) & 0xffff;
    RingSparks[i].speed = 0.1f + 0.012f * float(i);
    RingSparks[i].x = screen[0];
    RingSparks[i].y = 2.0f * screen[1];
  }
}

void StepRingBurst() {
  for (RingSpark& s : RingSparks) {
    s.x += s.speed * nlCos(s.angle);
    s.y += s.speed * nlSin(s.angle);
  }
}

void RunEffectScript(int slot, int angle, int frame, const EffectScriptRow* script, float x,
                     float y, float z, float scale, float alpha, float extra) {
  // The slot is checked here, so the commands can index the slot arrays without a check of their
  // own.
  if (slot < 0 || slot >= kEffectSlots || script == nullptr) return;
  EffectContext = {x, y, z, scale, alpha, extra, angle, frame};
  for (const EffectScriptRow* row = script; row->command != nullptr; ++row) {
    if (row->first <= frame && frame <= row->last) row->command(slot, row->f, row->n);
  }
}

// ---- Commands ------------------------------------------------------------------------------

void EffectInitSlot(int slot, float, int n) {
  // A slot keeps its state from frame to frame and from one particle to the next, so a script
  // without this command starts from whatever the slot held last.
  Slot(slot) = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 1.0f};
  TavSprite& s = EffectSlotSprites[slot];
  s.uLeft = 0.0f;
  s.vTop = 0.0f;
  s.uRight = 1.0f;
  s.vBottom = 1.0f;
  s.blend = -1;
  // Bilinear filtering and depth-test value 2 join the anchor and blending bits of n.
  s.flags = uint32_t(n) | kTavSprBilinear | (2u << kTavSprZTestShift);
}

void EffectSetX(int slot, float f, int) { Slot(slot).dx = f; }
void EffectSetY(int slot, float f, int) { Slot(slot).dy = f; }
void EffectSetZ(int slot, float f, int) { Slot(slot).dz = f; }

void EffectSetPolar(int slot, float f, int n) {
  float s, c;
  nlSinCos(n, &s, &c);
  Slot(slot).dx = f * c;
  Slot(slot).dy = f * s;
}

void EffectSetAngle(int slot, float, int n) { Slot(slot).angle = n; }
void EffectSetAlpha(int slot, float f, int) { Slot(slot).alpha = f; }

void EffectSetScale(int slot, float f, int) {
  Slot(slot).sx = f;
  Slot(slot).sy = f;
}

void EffectSetScaleX(int slot, float f, int) { Slot(slot).sx = f; }
void EffectSetScaleY(int slot, float f, int) { Slot(slot).sy = f; }
void EffectAddX(int slot, float f, int) { Slot(slot).dx += f; }
void EffectAddY(int slot, float f, int) { Slot(slot).dy += f; }

void EffectAddXRandom(int slot, float f, int) {
  // The new value lies between -f and f. Adding the three before it makes each draw count in four
  // calls in a row, so the shake has some inertia instead of jumping independently.
  const float v = 2.0f * f * (float(ee::Rand()) / 2147483648.0f) - f;
  Slot(slot).dx += v + EffectRandomHistory[0] + EffectRandomHistory[1] + EffectRandomHistory[2];
  EffectRandomHistory[2] = EffectRandomHistory[1];
  EffectRandomHistory[1] = EffectRandomHistory[0];
  EffectRandomHistory[0] = v;
}

void EffectNop(int, float, int) {}

void EffectAddAngle(int slot, float, int n) {
  Slot(slot).angle = int32_t(uint32_t(Slot(slot).angle) + uint32_t(n));
}

void EffectAddAlpha(int slot, float f, int) { Slot(slot).alpha += f; }

void EffectAddScale(int slot, float f, int) {
  Slot(slot).sx += f;
  Slot(slot).sy += f;
}

void EffectAddScaleX(int slot, float f, int) {
  EffectSlot& s = Slot(slot);
  s.sx += f;
  if (s.sx < 0.0f) s.sx = 0.0f;
}

void EffectAddScaleY(int slot, float f, int) {
  EffectSlot& s = Slot(slot);
  s.sy += f;
  if (s.sy < 0.0f) s.sy = 0.0f;
}

void EffectMulX(int slot, float, int) { Slot(slot).dx *= EffectContext.extra; }

void EffectPut(int slot, float, int) {
  const EffectSlot& e = Slot(slot);
  const ScriptContext& c = EffectContext;
  float sn, cs;
  nlSinCos(c.angle, &sn, &cs);
  // The offset is scaled and turned before it is added: with scale 2, angle 0x4000 and offset (10,
  // 0) the sprite lands at (c.x, c.y + 20).
  const float x = c.x + c.scale * (e.dx * cs - e.dy * sn);
  const float y = c.y + c.scale * (e.dx * sn + e.dy * cs);
  TavSprite& s = EffectSlotSprites[slot];
  s.x = x;
  s.y = y;
  s.depth = c.z + c.scale * e.dz;
  s.scaleW = c.scale * e.sx;
  s.scaleH = c.scale * e.sy;
  s.rotation = int32_t(uint32_t(c.angle) + uint32_t(e.angle));
  s.alpha = c.alpha * e.alpha;
  // The limits leave a wide margin around the screen, so a large sprite centred outside it can
  // still show. Farther out the record is updated but not submitted.
  if (x >= -320.0f && x <= 960.0f && y >= -240.0f && y <= 720.0f) nlMdlPut(&s);
}

void EffectPutOdd(int slot, float f, int n) {
  if (EffectContext.frame & 1) EffectPut(slot, f, n);
}

void EffectPutAnim(int slot, float f, int n) {
  const int first = int(f);
  // f is the first image and n the last. With 4 and 7 there are four images, and frame 10 picks 4
  // + 5 % 4 = 5. Odd frames keep the binding, so an image stays for two frames.
  const int images = n - first + 1;
  if ((EffectContext.frame & 1) == 0 && images > 0)
    EffectBind(slot, 0.0f, first + (EffectContext.frame / 2) % images);
  EffectPut(slot, f, n);
}

void EffectBind(int slot, float, int n) {
  // No pack yet, or an image the table does not have: the slot keeps its texture.
  if (g_textureTable == nullptr || n < 0 || n >= g_textureRows) return;
  nlMdlBindTexture(&EffectSlotSprites[slot], g_gsBase, &g_textureTable[n], -1, 0);
}
