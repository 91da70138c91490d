// Effect anchors and the scripted effect rows on a machine with the render library started:
// anchors made by kind at world positions and projected as the camera moves, their ring shifts,
// the smoke that follows destroyed bases, the nine rows' scripts read back from the slots and
// from the sprites they put, and effect sprites read back as pixels from the frame buffer.
//
// The test frame is 640 x 224 (one field): an effect sprite at (x, y) of the 640 x 448 space
// lands on frame pixel (x, y / 2).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/crt.h"
#include "platform/gs/regs.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/particles.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/world/camera.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/tests/scene_fixture.h"

namespace {

constexpr int kImages = 18;
constexpr uint32_t kBackground = 0x80000000;

// Image i: 32 x 32, one colour with i in the red byte and full green.
uint32_t ImageColour(int i) { return 0x8000ff00u | uint32_t(i * 8 + 8); }

// The console's rand and nlRand, written out here as the game defines them.
struct Lcg64 {
  uint64_t state = 1;
  int Next() {
    state = state * 6364136223846793005ull + 1;
    return int((state >> 32) & 0x7fffffff);
  }
};
struct Lcg15 {
  uint32_t seed = 1;
  int Next() {
    seed = seed * 0x41c64e6du + 0x3039u;
    return int((seed >> 16) & 0x7fff);
  }
};

class Effects : public tavtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    for (int r = 0; r < kEffectRows; ++r) {
      EffectClear(r);
      EffectRows[r].writeIndex = 0;
      EffectRows[r].liveCount = 0;
    }
    std::memset(EffectSlots, 0, sizeof EffectSlots);
    std::memset(EffectSlotSprites, 0, sizeof EffectSlotSprites);
    std::memset(RingSparks, 0, sizeof RingSparks);
    std::memset(EffectRandomHistory, 0, sizeof EffectRandomHistory);
    StageIndex = 0;
    FrameRate = 60;
    Ship = ShipRecord{};
    ee::SetRandState(1);
    g_tavRand.seed = 1;

    std::vector<tavw::Image> images;
    for (int i = 0; i < kImages; ++i) {
      tavw::Image im;
      im.format = 0;
      im.log2Width = 5;
      im.log2Height = 5;
      im.pixels.assign(32 * 32, ImageColour(i));
      images.push_back(im);
    }
    pk_ = tavw::WritePack(images);
    void* pack = Place(pk_.file);
    nlTexRelocate(tavtest::kTexBase, pack, pk_.rows.data());
    SendPack(pack);
    EffectInit(tavtest::kTexBase, pk_.rows.data());
    LookAhead(0);
  }
  void TearDown() override {
    FreeAllEffects();
    Scene::TearDown();
  }

  // The view on stack 1: a camera at (x, 0, 0) looking along -z.
  static void LookAhead(float x) {
    nlMatSelectStack(1);
    nlMatIdentity();
    nlMatTranslate(-x, 0, 0);
  }

  // One frame: `update` runs with the ring started; returns the sprites it put on the put list
  // (every effect sprite with an alpha below 1). With `draw`, the frame is cleared first and the
  // list drawn at its end; otherwise the list is dropped.
  template <typename F>
  std::vector<TavSprite> Frame(F update, bool draw) {
    if (draw) {
      BeginFrame(kBackground);
    } else {
      nlDmaStartMFifo();
      nlObjPutReset();
    }
    update();
    std::vector<TavSprite> out;
    for (uint32_t i = 0; i < g_tavPut.count; ++i) out.push_back(g_tavPut.entries[i].sprite);
    if (draw) {
      EndFrame();
    } else {
      nlObjPutReset();
      nlDmaStopMFifo(nullptr, nullptr);
    }
    return out;
  }
  std::vector<TavSprite> Update() { return Frame([] { EffectUpdate(); }, false); }
  std::vector<TavSprite> UpdateAnchors() { return Frame([] { UpdateEffects(); }, false); }
  void Draw() { Frame([] { EffectUpdate(); }, true); }
  void DrawAnchors() { Frame([] { UpdateEffects(); }, true); }
  // `frames` updates whose puts are dropped instead of drawn.
  template <typename F>
  static void Advance(int frames, F update) {
    nlDmaStartMFifo();
    for (int i = 0; i < frames; ++i) {
      nlObjPutReset();
      update();
    }
    nlObjPutReset();
    nlDmaStopMFifo(nullptr, nullptr);
  }
  static void Advance(int frames) { Advance(frames, [] { EffectUpdate(); }); }
  static void AdvanceAnchors(int frames) { Advance(frames, [] { UpdateEffects(); }); }

  // The GS block of image i in the pack.
  uint32_t ImageBlock(int i) const { return tavtest::kTexBase / 256 + pk_.rows[size_t(i)].blockOffset; }
  static uint32_t Tbp(const TavSprite& s) { return uint32_t(gs::Bits(s.tex0, 0, 14)); }

  uint32_t At(float x, float y) { return Pixel(0, int(x), int(y / 2)); }

  static int Anchors() {
    int n = 0;
    for (EffectNode* a = EffectHead; a; a = a->next) ++n;
    return n;
  }

  tavw::Pack pk_;
};

constexpr float kEps = 1e-4f;

// ---- anchors --------------------------------------------------------------------------------

TEST_F(Effects, AddEffectByKindAtAWorldPosition) {
  struct Case {
    int kind;
    float size;
  } cases[] = {{0, 0.5f}, {1, 0.7f}, {2, 1.0f}, {3, 0.5f}, {5, 1.0f},
               {6, 1.0f}, {7, 1.0f}, {8, 2.5f}};
  const float centre[3] = {0, 0, -500};
  float cx = 0, cy = 0;
  {
    nlViewSetScreenMatrix();
    float s[2];
    nlViewProject(centre, s);
    cx = s[0];
    cy = s[1];
  }
  // A point straight ahead lands in the middle of the 640 x 224 field.
  EXPECT_NEAR(cx, 320.0f, 0.5f);
  EXPECT_NEAR(cy, 112.0f, 0.5f);
  platform::ClearConsoleLog();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const float pos[3] = {0, 0, -500};
    EffectNode* a = AddEffect(pos, c.kind);
    ASSERT_NE(a, nullptr);
    ++n;
    EXPECT_EQ(EffectTail, a);
    EXPECT_EQ(EffectCount, n);
    EXPECT_EQ(a->kind, c.kind);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_NEAR(a->screenX, cx, kEps);
    EXPECT_NEAR(a->screenY, cy, kEps);
    const EffectParticle* p = a->particle;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, &EffectRows[c.kind].particles[EffectRows[c.kind].writeIndex]);
    EXPECT_EQ(p->frame, 1);
    EXPECT_EQ(p->variant, 0);
    EXPECT_NEAR(p->p0, cx, kEps);
    EXPECT_NEAR(p->p1, 2 * cy, kEps);  // doubled onto the 448-line screen
    EXPECT_EQ(p->p2, 1.0f);
    EXPECT_EQ(p->p3, c.size);
    EXPECT_EQ(p->p4, 1.0f);
    EXPECT_EQ(p->p5, 0.0f);
  }
  EXPECT_EQ(EffectHead->kind, 0);
  EXPECT_EQ(Anchors(), n);
  // Kind 3 notes itself on the console; kind 5 started the spark ring at the point.
  EXPECT_EQ(platform::ConsoleLog(), "kita");
  EXPECT_NEAR(RingSparks[0].x, cx, kEps);
  EXPECT_NEAR(RingSparks[119].y, 2 * cy, kEps);
  EXPECT_EQ(RingSparks[1].angle, 10240);
  EXPECT_EQ(RingSparks[7].angle, (7 * 10240) & 0xffff);
  EXPECT_NEAR(RingSparks[119].speed, 0.1f + 0.012f * 119, kEps);
  // Out of range: nothing.
  const float pos[3] = {0, 0, -500};
  EXPECT_EQ(AddEffect(pos, 9), nullptr);
  EXPECT_EQ(AddEffect(pos, -1), nullptr);
  EXPECT_EQ(EffectCount, n);
}

TEST_F(Effects, AnchorsAreProjectedAgainAsTheCameraMoves) {
  const float pos[3] = {40, 30, -500};
  EffectNode* a = AddEffect(pos, 1);
  const float x0 = a->screenX, y0 = a->screenY;
  EXPECT_GT(x0, 320.0f);  // right of and above the middle
  EXPECT_LT(y0, 112.0f);
  float last = x0;
  for (int f = 1; f <= 5; ++f) {
    LookAhead(20.0f * float(f));
    UpdateAnchors();
    ASSERT_EQ(EffectHead, a);
    EXPECT_EQ(a->x, 40.0f);  // the world position stays
    EXPECT_LT(a->screenX, last);
    EXPECT_NEAR(a->screenY, y0, kEps);
    EXPECT_NEAR(a->particle->p0, a->screenX, kEps);
    EXPECT_NEAR(a->particle->p1, 2 * a->screenY, kEps);
    last = a->screenX;
  }
  // With the camera on the point's x, the point is in the middle.
  LookAhead(40);
  UpdateAnchors();
  EXPECT_NEAR(a->screenX, 320.0f, 0.5f);
  // The explosion lives 45 frames; the pass after its end frees the anchor.
  AdvanceAnchors(45 - 6);
  EXPECT_EQ(EffectRows[1].particles[1].frame, 0);
  EXPECT_EQ(EffectCount, 1);
  UpdateAnchors();
  EXPECT_EQ(EffectCount, 0);
  EXPECT_EQ(EffectHead, nullptr);
  EXPECT_EQ(EffectTail, nullptr);
}

TEST_F(Effects, RingShiftsMoveEveryAnchor) {
  const float p[3] = {100, 0, -500};
  const float q[3] = {3900, 50, -400};
  EffectNode* a = AddEffect(p, 0);
  EffectNode* b = AddEffect(q, 8);
  ShiftEffectsRight();
  EXPECT_EQ(a->x, 4196.0f);
  EXPECT_EQ(b->x, 7996.0f);
  ShiftEffectsLeft();
  ShiftEffectsLeft();
  EXPECT_EQ(a->x, -3996.0f);
  EXPECT_EQ(b->x, -196.0f);
  EXPECT_EQ(b->y, 50.0f);
  EXPECT_EQ(b->z, -400.0f);
}

TEST_F(Effects, TrailAnchorFollowsTheShipAndItsFacing) {
  Ship.x = 10;
  Ship.y = 20;
  Ship.z = -500;
  const float pos[3] = {0, 0, -500};
  EffectNode* a = AddEffect(pos, 3);
  UpdateAnchors();
  EXPECT_EQ(a->x, 10.0f);
  EXPECT_EQ(a->y, 20.0f);
  EXPECT_EQ(a->particle->variant, 0);
  Ship.facing = 1;
  Ship.x = -30;
  UpdateAnchors();
  EXPECT_EQ(a->x, -30.0f);
  EXPECT_EQ(a->particle->variant, 0x8000);
  EXPECT_LT(a->screenX, 320.0f);
  // The trail loops until its row is cleared; the next pass frees the anchor.
  AdvanceAnchors(200);
  EXPECT_EQ(EffectCount, 1);
  EffectClear(3);
  UpdateAnchors();
  EXPECT_EQ(EffectCount, 0);
}

TEST_F(Effects, OneParticleRowSharedByTwoAnchors) {
  const float p[3] = {-50, 0, -500};
  const float q[3] = {50, 0, -500};
  EffectNode* a = AddEffect(p, 2);
  AdvanceAnchors(10);
  EffectNode* b = AddEffect(q, 2);
  EXPECT_EQ(a->particle, b->particle);
  EXPECT_EQ(b->particle->frame, 1);  // restarted
  UpdateAnchors();
  EXPECT_NEAR(b->particle->p0, b->screenX, kEps);  // the newer anchor wrote last
  EXPECT_GT(b->particle->p0, 320.0f);
  AdvanceAnchors(44);
  EXPECT_EQ(EffectCount, 2);
  UpdateAnchors();
  EXPECT_EQ(EffectCount, 0);
}

TEST_F(Effects, BulkFrees) {
  const int kinds[] = {8, 0, 8, 1, 7, 8};
  const float pos[3] = {0, 0, -500};
  int heapBefore = 0;
  for (void* s : HeapSlotTable) heapBefore += s != nullptr;
  std::vector<EffectNode*> nodes;
  for (int k : kinds) nodes.push_back(AddEffect(pos, k));
  std::vector<EffectParticle*> parts;
  for (EffectNode* n : nodes) parts.push_back(n->particle);
  FreeEffect(nullptr);
  FreeEffectsKeepSmoke();
  EXPECT_EQ(EffectCount, 3);
  ASSERT_EQ(Anchors(), 3);
  for (EffectNode* a = EffectHead; a; a = a->next) EXPECT_EQ(a->kind, 8);
  EXPECT_EQ(EffectHead, nodes[0]);
  EXPECT_EQ(EffectTail, nodes[5]);
  EXPECT_EQ(nodes[0]->next, nodes[2]);
  EXPECT_EQ(nodes[5]->prev, nodes[2]);
  for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i]->frame != 0, kinds[i] == 8) << i;
  FreeAllEffects();
  EXPECT_EQ(EffectCount, 0);
  EXPECT_EQ(EffectHead, nullptr);
  EXPECT_EQ(EffectTail, nullptr);
  for (EffectParticle* p : parts) EXPECT_EQ(p->frame, 0);
  int heapAfter = 0;
  for (void* s : HeapSlotTable) heapAfter += s != nullptr;
  EXPECT_EQ(heapAfter, heapBefore);
}

// ---- base smoke -----------------------------------------------------------------------------

class BaseSmoke : public Effects {
 protected:
  void SetUp() override {
    Effects::SetUp();
    groups_.resize(12);
    members_.resize(12);
    for (size_t i = 0; i < groups_.size(); ++i) {
      EnemyMember& m = members_[i];
      m.x = 100.0f * float(i);
      m.y = 10.0f;
      m.z = -500.0f;
      m.hitPoints = 1;
      EnemyGroup& g = groups_[i];
      g.kind = 47;
      g.firstMember = g.lastMember = &m;
      g.memberCount = 1;
      g.prev = i ? &groups_[i - 1] : nullptr;
      g.next = i + 1 < groups_.size() ? &groups_[i + 1] : nullptr;
    }
    EnemyGroupHead = &groups_[0];
    EnemyGroupTail = &groups_.back();
    EnemyGroupCount = int32_t(groups_.size());
  }
  void TearDown() override {
    EnemyGroupHead = EnemyGroupTail = nullptr;
    EnemyGroupCount = 0;
    Effects::TearDown();
  }
  std::vector<EnemyGroup> groups_;
  std::vector<EnemyMember> members_;
};

TEST_F(BaseSmoke, DestroyedBasesTakeTheNextTwoSmokeAnchorsInOrder) {
  members_[1].hitPoints = 0;
  members_[4].hitPoints = 0;
  members_[10].hitPoints = 0;  // the eleventh group is not a base
  const float pos[3] = {0, 0, -500};
  std::vector<EffectNode*> smoke;
  AddEffect(pos, 0);
  for (int i = 0; i < 3; ++i) smoke.push_back(AddEffect(pos, 8));
  AddEffect(pos, 1);
  for (int i = 0; i < 3; ++i) smoke.push_back(AddEffect(pos, 8));
  UpdateAnchors();
  struct Expect {
    int anchor;
    float x, y;
  } expect[] = {{0, 120, 15}, {1, 86, 10}, {2, 420, 15}, {3, 386, 10}, {4, 0, 0}, {5, 0, 0}};
  for (const Expect& e : expect) {
    SCOPED_TRACE(e.anchor);
    EXPECT_EQ(smoke[size_t(e.anchor)]->x, e.x);
    EXPECT_EQ(smoke[size_t(e.anchor)]->y, e.y);
    EXPECT_EQ(smoke[size_t(e.anchor)]->z, -500.0f);
  }
  // A retry keeps the smoke, and the first destroyed base still takes the first two.
  FreeEffectsKeepSmoke();
  EXPECT_EQ(EffectCount, 6);
  members_[0].hitPoints = 0;
  UpdateAnchors();
  EXPECT_EQ(smoke[0]->x, 20.0f);
  EXPECT_EQ(smoke[1]->x, -14.0f);
  EXPECT_EQ(smoke[2]->x, 120.0f);
  EXPECT_EQ(smoke[5]->x, 386.0f);
}

TEST_F(BaseSmoke, TooFewAnchorsAndTheBossRushStage) {
  for (EnemyMember& m : members_) m.hitPoints = 0;
  const float pos[3] = {0, 0, -500};
  EffectNode* a = AddEffect(pos, 8);
  EffectNode* b = AddEffect(pos, 8);
  EffectNode* c = AddEffect(pos, 8);
  UpdateAnchors();
  EXPECT_EQ(a->x, 20.0f);
  EXPECT_EQ(b->x, -14.0f);
  EXPECT_EQ(c->x, 120.0f);  // the second base got one; the rest are passed over
  StageIndex = kBossRushStage;
  members_[0].x = 1000;
  UpdateAnchors();
  EXPECT_EQ(a->x, 20.0f);
}

// ---- the wait after a ship loss -------------------------------------------------------------

TEST_F(Effects, WaitShipBurstCutsTheRingAfterThreeSeconds) {
  EXPECT_EQ(WaitShipBurst(), 0);  // no ring yet
  StateTimer = 0;
  const float pos[3] = {0, 0, -500};
  AddEffect(pos, 0);
  EffectNode* ring = AddEffect(pos, 5);
  for (int f = 1; f < 180; ++f) ASSERT_EQ(WaitShipBurst(), 0) << f;
  EXPECT_EQ(ring->particle->frame, 1);
  EXPECT_EQ(WaitShipBurst(), 1);
  EXPECT_EQ(ring->particle->frame, 0);
  // A dead ring ends the wait at once; at 50 Hz the cut comes after 150 frames.
  StateTimer = 0;
  FrameRate = 50;
  EXPECT_EQ(WaitShipBurst(), 1);
  FreeAllEffects();
  StateTimer = 0;
  for (int f = 1; f < 150; ++f) ASSERT_EQ(WaitShipBurst(), 0) << f;
  EXPECT_EQ(WaitShipBurst(), 1);
}

// ---- rows -----------------------------------------------------------------------------------

TEST_F(Effects, SpawnCyclesThePoolAndClearKeepsTheCounters) {
  std::vector<EffectParticle*> got;
  for (int i = 0; i < 17; ++i) got.push_back(EffectSpawn(0, 0, float(i), 0, 1, 1, 1, 0));
  EXPECT_EQ(got[0], &EffectRows[0].particles[1]);
  EXPECT_EQ(got[15], &EffectRows[0].particles[0]);
  EXPECT_EQ(got[16], got[0]);  // overwritten while alive
  EXPECT_EQ(got[16]->p0, 16.0f);
  EXPECT_EQ(EffectRows[0].liveCount, 17);
  EXPECT_EQ(EffectSpawn(9, 0, 0, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(EffectSpawn(-1, 0, 0, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(IsEffectRowActive(0), 1);
  EXPECT_EQ(IsEffectRowActive(1), 0);
  platform::ClearConsoleLog();
  EffectClear(9);
  EffectClear(-1);
  EXPECT_EQ(IsEffectRowActive(9), 0);
  EXPECT_EQ(platform::ConsoleLog(),
            "WARNING: EffectClear(9): out of range\n"
            "WARNING: EffectClear(-1): out of range\n"
            "WARNING: EffectClear(9): out of range\n");
  EXPECT_EQ(IsEffectRowActive(0), 1);
  EffectSpawn(8, 0, 0, 0, 1, 1, 1, 0);
  EffectClearAll();
  for (int r = 0; r < kEffectRows; ++r) EXPECT_EQ(IsEffectRowActive(r), 0) << r;
  EXPECT_EQ(EffectRows[0].writeIndex, 1);
  EXPECT_EQ(EffectRows[0].liveCount, 17);
}

// Rows 0 and 1: the four tracks of the burst, frame by frame, on particle 1 (slots 4-7).
TEST_F(Effects, BurstTracksOverTheirFrames) {
  EffectSpawn(0, 0x4000, 300, 200, 5, 2, 0.5f, 0);
  const int slot = 4;
  // Puts per frame: track 0 from frame 1, tracks 1 and 3 from 2, track 2 from 3.
  int total = 0;
  float sx0 = 0;
  for (int f = 1; f <= 45; ++f) {
    std::vector<TavSprite> put = Update();
    total += int(put.size());
    ASSERT_EQ(put.size(), f == 1 ? 1u : f == 2 ? 3u : 4u) << f;
    // Track 0 at its frame f: alpha 0.9 - 0.045 f; scale 0.3, +0.6 on frames 2-3, +0.1 on
    // 4-10, +0.063 on 11-17, +0.03 on 18-45.
    const float expectAlpha = 0.9f - 0.045f * float(f);
    sx0 += f == 1 ? 0.3f : f <= 3 ? 0.6f : f <= 10 ? 0.1f : f <= 17 ? 0.063f : 0.03f;
    EXPECT_NEAR(EffectSlots[slot].alpha, expectAlpha, 1e-4f) << f;
    EXPECT_NEAR(EffectSlots[slot].sx, sx0, 1e-4f) << f;
    const TavSprite& s = EffectSlotSprites[slot];
    EXPECT_NEAR(s.x, 300.0f, kEps);
    EXPECT_NEAR(s.y, 200.0f, kEps);
    EXPECT_NEAR(s.scaleW, 2 * sx0, 1e-3f);
    EXPECT_NEAR(s.alpha, 0.5f * expectAlpha, 1e-4f);
    EXPECT_EQ(s.depth, 5.0f);
    EXPECT_EQ(s.rotation, 0x4000);
    EXPECT_EQ(s.flags, 10u | 0x1200u);
    EXPECT_EQ(Tbp(s), ImageBlock(1));
  }
  EXPECT_EQ(total, 45 + 44 + 44 + 43);
  EXPECT_NEAR(sx0, 3.481f, 1e-3f);
  // Track 3 (offset 4, -3, turned half a turn itself) under the particle's quarter turn:
  // (4, -3) turned by 90 degrees is (3, 4), times the scale 2.
  const TavSprite& t3 = EffectSlotSprites[slot + 3];
  EXPECT_NEAR(t3.x, 306.0f, 5e-3f);
  EXPECT_NEAR(t3.y, 208.0f, 5e-3f);
  EXPECT_EQ(t3.rotation, 0x4000 + 32768);
  // Track 1 at (40, 10): (-10, 40) x 2.
  EXPECT_NEAR(EffectSlotSprites[slot + 1].x, 280.0f, 5e-3f);
  EXPECT_NEAR(EffectSlotSprites[slot + 1].y, 280.0f, 5e-3f);
  // Its end: dead after 45 frames, the live count back to 0, the row then skipped.
  EXPECT_EQ(EffectRows[0].particles[1].frame, 0);
  EXPECT_EQ(EffectRows[0].liveCount, 0);
  EXPECT_TRUE(Update().empty());
  // Row 1 binds its own images on the same pattern.
  EffectSpawn(1, 0, 300, 200, 5, 1, 1, 0);
  Update();
  EXPECT_EQ(Tbp(EffectSlotSprites[64 + 4]), ImageBlock(5));
  Update();
  EXPECT_EQ(Tbp(EffectSlotSprites[64 + 5]), ImageBlock(4));
}

TEST_F(Effects, LargeBurstRaysGrowAndShrinkEachOnItsOwnDelay) {
  EffectSpawn(2, 100, 320, 224, 1, 1, 1, 0);
  const int offsets[9] = {-10, -5, -14, -12, -3, -5, -14, -3, -9};
  const int angles[9] = {35, 8316, 13810, 20488, 24571, 36857, 40954, 49159, 53258};
  int total = 0;
  for (int f = 1; f <= 45; ++f) {
    total += int(Update().size());
    for (int t = 0; t < 9; ++t) {
      const int lf = f + offsets[t];  // the track's own frame
      if (lf < 1) continue;
      // x: +0.1 on frames 2-20 and -0.07 on every frame, never below 0; y: +0.6 from frame 2.
      float sx = 0;
      for (int g = 1; g <= lf; ++g) sx = std::max(0.0f, sx + (g >= 2 && g <= 20 ? 0.1f : 0.0f) - 0.07f);
      const EffectSlot& e = EffectSlots[128 + t];
      ASSERT_NEAR(e.sx, sx, 1e-4f) << f << " " << t;
      ASSERT_NEAR(e.sy, 0.6f * float(lf - 1), 1e-3f);
      ASSERT_NEAR(e.alpha, 1.0f - 0.02f * float(lf), 1e-4f);
      ASSERT_EQ(EffectSlotSprites[128 + t].rotation, 100 + angles[t]);
      ASSERT_EQ(EffectSlotSprites[128 + t].flags, 14u | 0x1200u);
    }
  }
  EXPECT_EQ(total, 9 * 45 - 75);
  EXPECT_EQ(EffectRows[2].particles[0].frame, 0);
}

TEST_F(Effects, EngineTrailCopiesStartSevenFramesApartAndLoop) {
  EffectSpawn(3, 0, 320, 224, 1, 1, 1, 0);
  const int lastTrack = 137 + 7;  // copy 0, track 7 (no delay)
  std::vector<TavSprite> put = Update();
  ASSERT_EQ(put.size(), 1u);  // frame 1: copy 0's undelayed track, additive
  EXPECT_NEAR(put[0].x, 320.0f - 16.0f - 2.5f, kEps);  // behind a ship facing +x
  EXPECT_EQ(put[0].flags, 32778u | 0x1200u);
  EXPECT_NEAR(put[0].alpha, 0.2f - 0.00275f, 1e-5f);
  EXPECT_EQ(put[0].rotation, 16384);
  EXPECT_TRUE(Update().empty());  // frame 2: even
  // Copy k's undelayed track first runs on frame 7k + 1.
  for (int f = 3; f <= 80; ++f) {
    Update();
    for (int k = 1; k <= 10; ++k) {
      const bool started = f >= 7 * k + 1;
      const TavSprite& s = EffectSlotSprites[137 + k * 8 + 7];
      ASSERT_EQ(s.flags != 0, started) << f << " copy " << k;
    }
  }
  // Frame 60 was copy 0's last step: dx -150, scale 0.75 + 40 x 0.075 - 20 x 0.075.
  EXPECT_NEAR(EffectSlots[lastTrack].dx, -150.0f, 1e-3f);
  EXPECT_NEAR(EffectSlots[lastTrack].sx, 2.25f, 1e-3f);
  // Frame 81 starts copy 0 again; a ship facing -x puts the trail on the other side.
  Ship.facing = 1;
  EffectRows[3].particles[0].variant = 0x8000;
  Update();
  EXPECT_NEAR(EffectSlots[lastTrack].dx, -2.5f, kEps);
  EXPECT_NEAR(EffectSlotSprites[lastTrack].x, 320.0f + 16.0f + 2.5f, 1e-3f);
  EXPECT_EQ(EffectRows[3].particles[0].frame, 82);  // never expires
}

TEST_F(Effects, UnusedRowFourScalesTheTrailByExtra) {
  EffectSpawn(4, 0, 320, 224, 1, 1, 1, 2.0f);
  std::vector<TavSprite> put = Update();
  ASSERT_EQ(put.size(), 1u);
  EXPECT_NEAR(put[0].x, 320.0f - 16.0f - 5.0f, kEps);  // (-2.5) x 2
}

TEST_F(Effects, SparkRingDrawsEverySparkEveryFrame) {
  const float pos[3] = {0, 0, -500};
  StartRingBurst(pos);
  const float cx = RingSparks[0].x, cy = RingSparks[0].y;
  EffectSpawn(5, 0, 0, 0, 1, 1, 1, 0);
  Lcg15 rnd;
  for (int f = 1; f <= 3; ++f) {
    std::vector<TavSprite> put = Update();
    ASSERT_EQ(put.size(), 120u);
    for (int i = 0; i < 120; ++i) {
      const int turn = rnd.Next();
      const float size = (rnd.Next() & 1) ? 0.5f : 0.8f;
      const int a = (i * 10240) & 0xffff;
      const float speed = 0.1f + 0.012f * float(i);
      const float sx = cx + float(f) * speed * std::cos(float(a) * 6.2831853f / 65536.0f);
      const float sy = cy + float(f) * speed * std::sin(float(a) * 6.2831853f / 65536.0f);
      const float dir = float(turn) * 6.2831853f / 65536.0f;
      const TavSprite& s = put[size_t(i)];
      ASSERT_NEAR(s.x, sx + size * std::cos(dir), 2e-3f) << f << " " << i;
      ASSERT_NEAR(s.y, sy + size * std::sin(dir), 2e-3f);
      ASSERT_NEAR(s.scaleW, size * 1.0487f, 1e-4f);
      ASSERT_NEAR(s.alpha, 0.8f, 1e-6f);
      ASSERT_EQ(s.rotation, turn);
      ASSERT_EQ(Tbp(s), ImageBlock(17));
    }
  }
  Advance(480 - 3);
  EXPECT_EQ(EffectRows[5].particles[0].frame, 0);
  EXPECT_TRUE(Update().empty());
}

TEST_F(Effects, LaserFlashAnimatesImagesNineToTwelve) {
  EffectBind(345, 0, 3);  // what the slot was last bound to
  EffectSpawn(6, 0, 320, 224, 1, 1, 1, 0);
  const int expect[9] = {0, 3, 9, 9, 10, 10, 11, 11, 12};
  for (int f = 1; f <= 8; ++f) {
    Update();
    EXPECT_EQ(Tbp(EffectSlotSprites[345]), ImageBlock(expect[f])) << f;
  }
  EXPECT_EQ(EffectRows[6].particles[0].frame, 0);
}

TEST_F(Effects, BombBlastTracks) {
  EffectSpawn(7, 0, 320, 224, 1, 1, 1, 0);
  EffectSpawn(7, 0, 100, 100, 1, 1, 1, 0);  // particle 2: slots 350, 351
  for (int f = 1; f <= 50; ++f) {
    std::vector<TavSprite> put = Update();
    ASSERT_EQ(put.size(), f <= 5 ? 2u : 4u) << f;
    const EffectSlot& e = EffectSlots[349];  // particle 1, track 1 (no delay)
    ASSERT_NEAR(e.sx, 0.75f + 0.0125f * float(std::min(f, 30)), 1e-4f);
    ASSERT_NEAR(e.alpha, 0.7f - 0.03f * float(std::max(0, f - 9)), 1e-4f);
  }
  EXPECT_EQ(EffectSlotSprites[348].rotation, 8192);
  EXPECT_EQ(EffectSlotSprites[351].x, 100.0f);
  EXPECT_EQ(IsEffectRowActive(7), 0);
  EXPECT_EQ(EffectRows[7].liveCount, 0);
}

TEST_F(Effects, SmokeCopiesFourteenFramesApartWithRandomDrift) {
  EffectSpawn(8, 0, 320, 300, 1, 1, 1, 0);  // particle 1: slots 388-397
  const int base = 378 + 10;
  Lcg64 rnd;
  auto draw = [&](float f) { return 2.0f * f * (float(rnd.Next()) / 2147483648.0f) - f; };
  Update();
  // Copy 0's two tracks drew one value each; the second adds the first from the history.
  const float v1 = draw(-0.15f);
  const float v2 = draw(-0.15f);
  EXPECT_NEAR(EffectSlots[base].dx, v1, 1e-6f);
  EXPECT_NEAR(EffectSlots[base + 1].dx, -2.0f + v2 + v1, 1e-6f);
  EXPECT_NEAR(EffectSlots[base].dy, -0.6f, 1e-6f);
  EXPECT_EQ(EffectRandomHistory[0], v2);
  EXPECT_EQ(EffectRandomHistory[1], v1);
  // Copy k starts on frame 14k + 1.
  for (int f = 2; f <= 70; ++f) {
    Update();
    for (int k = 1; k < 5; ++k)
      ASSERT_EQ(EffectSlotSprites[base + 2 * k].flags != 0, f >= 14 * k + 1) << f << " " << k;
  }
  // Frame 70 was idle for copy 0 (its script ends at 50); frame 71 starts it again.
  Update();
  EXPECT_NEAR(EffectSlots[base].alpha, 0.7f - 0.011f - 0.003f, 1e-5f);
  EXPECT_NEAR(EffectSlots[base].sx, 0.1f, 1e-6f);
  EXPECT_EQ(EffectRows[8].particles[1].frame, 72);
}

// ---- pixels ---------------------------------------------------------------------------------

TEST_F(Effects, ScreenSpaceParticleReadBack) {
  // A bomb blast spawned straight in screen coordinates, as the stage-clear scenes do: frame 1
  // shows one sprite of image 6, 32 x 0.7625 wide, at alpha 0.7.
  EffectSpawn(7, 0, 200, 300, 1, 1, 1, 0);
  Draw();
  const uint32_t centre = At(200, 300);
  EXPECT_NE(centre, kBackground);
  EXPECT_GT((centre >> 8) & 0xff, 0x40u);  // green from the image
  EXPECT_EQ(At(200 + 20, 300), kBackground);
  EXPECT_EQ(At(200, 300 + 20), kBackground);
  EXPECT_EQ(At(320, 224), kBackground);
}

TEST_F(Effects, AnchoredEffectDrawnWhereItsPointIsSeen) {
  const float pos[3] = {0, 0, -500};
  AddEffect(pos, 7);
  DrawAnchors();
  EXPECT_NE(At(320, 224), kBackground);
  EXPECT_EQ(At(200, 224), kBackground);
  // The camera moves 30 to the right: the blast is drawn left of the middle.
  LookAhead(30);
  DrawAnchors();
  const float x = EffectHead->screenX;
  EXPECT_LT(x, 300.0f);
  EXPECT_GT(x, 100.0f);
  EXPECT_NE(At(x, 224), kBackground);
  EXPECT_EQ(At(320, 224), kBackground);
}

}  // namespace
