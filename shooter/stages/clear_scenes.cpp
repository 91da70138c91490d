#include "shooter/stages/clear_scenes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/crt.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/particles.h"
#include "shooter/data/clear_scene_data.h"
#include "shooter/data/stage_files.h"
#include "shooter/stages/stage_clear.h"
#include "shooter/stages/stage_models.h"
#include "shooter/tav/nlhit.h"
#include "shooter/tav/nllight.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"
#include "shooter/tav/nlview.h"

ClearObstacle ClearObstacles[kClearObstacles];
ClearWreckPart ClearWreck[kClearWreckParts];
float ClearBossAnchor[3];
int32_t ClearBossAngle;
int32_t ClearBossState;
ClearHitRecord ClearHit;

const float ClearProbePoints[10][3] = {
    {0, 0, 0},   {0, 0, -20}, {4, 4, -15},  {4, -4, -15},  {-4, -4, -15},
    {-4, 4, -15}, {7, 7, -5},  {7, -7, -5}, {-7, -7, -5}, {-7, 7, -5},
};

#define ROW(sky, fog, fn, ff, kinds, base, p1, fill, wn, wf, k, parts, rule, fvz, fmode, rings, ringCoins) \
  {sky, fog, fn, ff, kinds, base, p1, fill, wn, wf, k, parts, rule, fvz, fmode, rings, ringCoins}
#define RGB(r, g, b) {r, g, b}
const ClearSceneRow ClearSceneRows[12] = {
    ROW(RGB(248, 248, 184), RGB(0, 200, 64), 4976, 7168, 8, 0, 1, 1, -30, 30, 490, 22, kCoinDrift, 1.6f, 1, 0, 0),
    ROW(RGB(174, 232, 135), RGB(227, 227, 188), 1024, 7168, 18, 0, 1, 1, -30, 30, 490, 22, kCoinStandard, 0.6f, 0, 8, 1),
    ROW(RGB(0, 170, 240), RGB(227, 227, 188), 1024, 7168, 8, 0, 1, 1, -100, 100, 487, 25, kCoinCapture, 0.6f, 0, 0, 0),
    ROW(RGB(0, 247, 215), RGB(0, 184, 248), 1024, 7168, 10, 0, 1, 0, -120, 60, 491, 21, kCoinStandard, 0.6f, 0, 0, 0),
    ROW(RGB(0, 0, 200), RGB(0, 0, 199), 1024, 7168, 12, 0, 1, 1, -30, 30, 492, 20, kCoinStandard, 0.6f, 0, 0, 0),
    ROW(RGB(248, 184, 216), RGB(248, 184, 216), 1024, 7168, 5, 4, 0, 1, -45, 30, 490, 22, kCoinStandard, 4.6f, 0, 0, 0),
    ROW(RGB(196, 248, 180), RGB(207, 221, 228), 4976, 7168, 6, 0, 1, 1, -100, 100, 482, 30, kCoinCapture, 0.6f, 0, 0, 0),
    ROW(RGB(0, 0, 0), RGB(0, 0, 0), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kCoinStandard, 0, 0, 0, 0),
    ROW(RGB(255, 172, 96), RGB(255, 255, 86), 1024, 7168, 12, 0, 1, 1, -30, 30, 487, 19, kCoinCapture, 0.6f, 0, 0, 0),
    ROW(RGB(72, 56, 61), RGB(72, 56, 61), 1024, 7168, 9, 0, 1, 1, -30, 30, 495, 29, kCoinCapture, 0.6f, 0, 0, 0),
    ROW(RGB(195, 211, 255), RGB(195, 211, 255), 1024, 7476, 10, 0, 1, 1, -30, 30, 498, 23, kCoinRemove, 0.6f, 0, 0, 0),
    ROW(RGB(255, 172, 96), RGB(69, 127, 248), 1024, 7168, 10, 0, 1, 1, -30, 30, 488, 24, kCoinCapture, 0.6f, 0, 15, 0),
};
#undef ROW
#undef RGB

namespace {

constexpr float kFreeZ = 600.0f;
constexpr float kSpawnZ = -7168.0f;

// Flash slots: the explosion particle of each and its offset from the boss's screen point.
struct FlashSlot {
  EffectParticle* particle;
  float ox, oy;
};
FlashSlot g_flashes[5];
void ResetSceneDraw();


const ClearSceneRow& Row() { return ClearSceneRows[ClearStage]; }

uint32_t Rgba(const uint8_t* c) {
  return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | 0x80u << 24;
}
uint32_t Rgb(const uint8_t* c) { return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16; }

void FillSky() {
  const uint32_t sky = Rgba(Row().sky);
  nlSceneClear(sky, sky, sky);
}

// A model's bounding sphere: centre at byte 0x0c, radius at 0x18.
void ModelSphere(const void* model, float c[3], float* r) {
  c[0] = c[1] = c[2] = 0;
  *r = 10;
  if (model == nullptr) return;
  std::memcpy(c, static_cast<const uint8_t*>(model) + kTavObjSphere, 12);
  std::memcpy(r, static_cast<const uint8_t*>(model) + 0x18, 4);
}

void* BossRow(int row) { return StageClearLinks.bossModel(ClearStage, row); }

// Where the scene's models lie among its boss's models (the rows of its offset table): the
// body models, the intact and broken part sets (part i at intact + i and broken + i; parts past
// the sets use the spare rows), and the scene's own models; -1 where the scene has none.
struct ClearBossLayout {
  int16_t body, bodies;
  int16_t further, furthers;  // models drawn with the body (stage indices 4, 8 and 11)
  int16_t intact, broken;     // broken -1: the parts keep their intact models
  int16_t setParts, spare;
  int16_t ring;               // ring pieces (stage indices 1 and 11) or their pieces (9, 10)
  int16_t ring2;              // the second piece model of stage indices 9 and 10
  int16_t glow;               // stage index 1: 19 glow models
  int16_t mouth;              // stage index 0: seven mouth models
  int16_t shell, bead;        // stage index 5
  int16_t arm, turning;       // stage index 9: the arm model, the two turning pieces
};
constexpr ClearBossLayout kBossLayouts[12] = {
    {0, 2, -1, 0, 2, 22, 20, 42, -1, -1, -1, 81, -1, -1, -1, -1},   // BOSS001
    {0, 2, -1, 0, 2, 24, 22, -1, 46, -1, 52, -1, -1, -1, -1, -1},   // BOSS002
    {50, 1, -1, 0, 0, 25, 25, -1, -1, -1, -1, -1, -1, -1, -1, -1},  // BOSS003
    {0, 0, -1, 0, 0, 21, 21, -1, -1, -1, -1, -1, -1, -1, -1, -1},   // BOSS004 (its chains its own)
    {0, 1, 70, 3, 27, 48, 20, -1, -1, -1, -1, -1, -1, -1, -1, -1},  // BOSS005
    {0, 5, -1, 0, 0, -1, 0, -1, -1, -1, -1, -1, 5, 6, -1, -1},      // BOSS006
    {0, 0, -1, 0, 0, -1, 30, -1, -1, -1, -1, -1, -1, -1, -1, -1},   // BOSS007
    {-1, 0, -1, 0, 0, -1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1},   // the boss rush: no scene
    {38, 1, 47, 2, 0, 19, 19, -1, -1, -1, -1, -1, -1, -1, -1, -1},  // BOSS009
    {34, 1, -1, 0, 0, 17, 17, -1, 47, 48, -1, -1, -1, -1, 35, 45},  // BOSS010
    {105, 1, -1, 0, 1, 91, 14, -1, 107, 108, -1, -1, -1, -1, -1, -1},  // BOSS011
    {2, 1, 0, 2, 10, 34, 24, -1, 88, -1, -1, -1, -1, -1, -1, -1},   // BOSS012
};
const ClearBossLayout& Layout() { return kBossLayouts[ClearStage]; }

void* LayoutRow(int16_t row, int k = 0) { return row >= 0 ? BossRow(row + k) : nullptr; }

// The model of wreck record i, intact or broken. Stage index 5's records all fall as its first
// body model; past the part sets, stage indices 9 and 10 have eight pieces of one model and the
// rest of another, stage index 0 its spare models.
void* WreckModel(int i, bool broken) {
  const ClearBossLayout& l = Layout();
  if (ClearStage == 5) return LayoutRow(l.body);
  if (i < l.setParts) return LayoutRow(broken && l.broken >= 0 ? l.broken : l.intact, i);
  const int k = i - l.setParts;
  if (l.spare >= 0) return LayoutRow(l.spare, k);
  return LayoutRow(k < 8 ? l.ring : l.ring2);
}
void* RingModel() { return LayoutRow(Layout().ring); }

float Random01() { return nlRandF(); }

// ---- Obstacles -------------------------------------------------------------------------------
void SpawnObstacle() {
  for (ClearObstacle& o : ClearObstacles) {
    if (o.z <= 300) continue;
    const ClearSceneRow& row = Row();
    o.x = 600 * Random01() - 300;
    o.y = 0;
    o.z = kSpawnZ;
    o.kind = row.kindBase + nlRand() % row.obstacleKinds;
    o.hit = 0;
    o.spark = nullptr;
    o.alpha = 1.0f;
    return;
  }
}

void MoveObstacles() {
  for (ClearObstacle& o : ClearObstacles) {
    if (o.z > 300) continue;
    o.z += 10;
    if (o.z > 5) o.alpha = o.alpha - 0.05f > 0 ? o.alpha - 0.05f : 0;
  }
}

void TestObstacles(const float* q) {
  const ClearSceneRow& row = Row();
  for (int i = 0; i < kClearObstacles; ++i) {
    ClearObstacle& o = ClearObstacles[i];
    if (o.z > 300) continue;
    const float depth = o.z - ClearShip.z;
    if (depth < row.windowNear || depth > row.windowFar) continue;
    ResetClearHit();
    const float origin[3] = {o.x, o.y, o.z};
    const ClearBoxMesh& mesh = ClearObstacleMesh(o.kind);
    for (int p = 1; p < 10; ++p) {
      const float* d = ClearProbePoints[p];
      const float a[3] = {ClearShip.x + d[0], ClearShip.y + d[1], ClearShip.z + d[2]};
      const float b[3] = {q[0] + d[0], q[1] + d[1], q[2] + d[2]};
      CastClearRay(&mesh, origin, a, b);
    }
    if (!ClearHit.hit || i == ClearShip.lastHit) continue;
    StageClearLinks.playSe(0x0d, 1);
    ClearShip.lastHit = i;
    const float hx = ClearHit.point[0], hy = ClearHit.point[1];
    const float len = std::sqrt(hx * hx + hy * hy);
    ClearShip.vx = len > 0 ? 6 * hx / len : 0;
    ClearShip.vy = len > 0 ? 6 * hy / len : 0;
    ClearShip.x += ClearShip.vx * ClearHit.fraction;
    ClearShip.y += ClearShip.vy * ClearHit.fraction;
    o.hit = 1;
    std::memcpy(o.normal, ClearHit.normal, sizeof o.normal);
    o.spark = nullptr;
    ClearShip.stun = 10;
    return;
  }
}

// ---- Wreck -----------------------------------------------------------------------------------
// The wreck's start: offset 0 and 2 c / 60 outwards at the break; in stage index 6's scene the
// parts keep their grid offsets and take their speeds on the frame of the fall.
void BreakWreck() {
  const ClearSceneRow& row = Row();
  for (int i = 0; i < row.parts && ClearStage != 6; ++i) {
    float c[3], r;
    ModelSphere(WreckModel(i, false), c, &r);
    ClearWreckPart& p = ClearWreck[i];
    p.offset[0] = p.offset[1] = p.offset[2] = 0;
    for (int k = 0; k < 3; ++k) p.velocity[k] = 2 * c[k] / 60;
  }
  // The ring pieces on a circle of radius 80 at depth 15, thrown outwards.
  const int turn = int(150 * nlSysGetFrame());
  for (int k = 0; k < row.ringPieces; ++k) {
    ClearWreckPart& p = ClearWreck[row.parts + k];
    const int a = k * 0x2000 + turn;
    p.offset[0] = 80 * nlCos(a);
    p.offset[1] = 80 * nlSin(a);
    p.offset[2] = 15;
    p.velocity[0] = 2 * p.offset[0] / 60;
    p.velocity[1] = p.velocity[2] = 2 * p.offset[1] / 60;
  }
}

void ThrowGridParts() {
  for (int i = 0; i < Row().parts; ++i) {
    float c[3], r;
    ModelSphere(WreckModel(i, false), c, &r);
    for (int k = 0; k < 3; ++k) ClearWreck[i].velocity[k] = 2 * c[k] / 60;
  }
}

// Ring piece k starts to fall: stage index 1 by its height, the others in order.
bool RingFalls(int k, const ClearWreckPart& p, int32_t f) {
  const int32_t F = FrameRate;
  if (Row().ringCoins) return f > 30 * F - 512 + 11 + int32_t(22 * (p.offset[1] / 200));
  return f > 30 * F - 488 - (24 + k);
}

void FallRings(int32_t f) {
  const ClearSceneRow& row = Row();
  float centre[3], r;
  ModelSphere(RingModel(), centre, &r);
  for (int k = 0; k < row.ringPieces; ++k) {
    ClearWreckPart& p = ClearWreck[row.parts + k];
    if (!RingFalls(k, p, f) || ClearBossAnchor[1] + p.offset[1] <= -100) continue;
    for (int i = 0; i < 3; ++i) p.offset[i] += p.velocity[i];
    p.velocity[1] -= 0.4f;
    if (ClearBossAnchor[1] + p.offset[1] >= 2 * r) continue;
    if (row.ringCoins) {
      int32_t spin, speed;
      RandomSpinPair(&spin, &speed);
      SpawnSceneCoin(spin, speed, 0, ClearBossAnchor[0] + p.offset[0], 2 * r, ClearBossAnchor[2] + p.offset[2],
                     0.6f * p.velocity[0], 0.6f * p.velocity[1], 5 + 0.6f * p.velocity[2]);
    }
    p.offset[1] = -200 - ClearBossAnchor[1];
  }
}

void FallWreck(int32_t f) {
  const ClearSceneRow& row = Row();
  const int32_t F = FrameRate;
  for (int i = 0; i < row.parts; ++i) {
    if (f <= 30 * F - row.fallK - i) continue;
    float c[3], r;
    ModelSphere(WreckModel(i, true), c, &r);
    ClearWreckPart& p = ClearWreck[i];
    const float height = ClearBossAnchor[1] + p.offset[1] + 2 * c[1];
    if (height <= -100) continue;
    for (int k = 0; k < 3; ++k) p.offset[k] += p.velocity[k];
    p.velocity[1] -= 0.4f;
    if (ClearBossAnchor[1] + p.offset[1] + 2 * c[1] < 2 * r) {
      int32_t spin, speed;
      RandomSpinPair(&spin, &speed);
      SpawnSceneCoin(spin, speed, row.fallCoinMode, ClearBossAnchor[0] + p.offset[0] + 2 * c[0], 2 * r,
                     ClearBossAnchor[2] + p.offset[2] + 2 * c[2], 0.6f * p.velocity[0],
                     0.6f * p.velocity[1], 5 + row.fallCoinVz * p.velocity[2]);
      p.offset[1] = -200 - ClearBossAnchor[1] - 2 * c[1];
    }
  }
}

// ---- Attacks ---------------------------------------------------------------------------------
void LooseCoin(const float* p, float vzBase) {
  int32_t spin, speed;
  RandomSpinPair(&spin, &speed);
  const float r = Random01(), r2 = Random01(), r3 = Random01();
  SpawnSceneCoin(spin, speed, 0, p[0], p[1], p[2], r - 0.5f, 1 + 1.5f * r2, vzBase + 2 * r3);
}

void StreamCoin(const float* p, int mode) {
  SpawnSceneCoin(ClearLaunch.spin, ClearLaunch.spinSpeed, mode, p[0], p[1], p[2],
                 ClearLaunch.velocity[0], ClearLaunch.velocity[1], ClearLaunch.velocity[2]);
}

void NewStreamSpin() { RandomSpinPair(&ClearLaunch.spin, &ClearLaunch.spinSpeed); }

// Stage index 1: the nod, an aimed stream of six and twelve loose coins every 240 frames.
void Attack02(int32_t f) {
  const int32_t m = f % 240;
  if (m < 30) {
    switch (ClearBossState) {
      case 0:
        if ((ClearBossAngle += 0x800) >= 0x2000) ClearBossState = 1;
        break;
      case 1:
        if ((ClearBossAngle -= 0x800) <= 0) ClearBossAngle = 0x10000, ClearBossState = 2;
        break;
      case 2:
        if ((ClearBossAngle -= 0x800) <= 0xe000) ClearBossState = 3;
        break;
      default:
        if ((ClearBossAngle += 0x800) >= 0x10000) ClearBossAngle = 0, ClearBossState = 0;
        break;
    }
  } else {
    ClearBossAngle = 0;
    ClearBossState = 0;
  }
  if (m >= 36) return;
  if (m == 0) {
    StageClearLinks.playSe(4, 10);
    ClearLaunch.point[0] = ClearBossAnchor[0];
    ClearLaunch.point[1] = ClearBossAnchor[1] + 200;
    ClearLaunch.point[2] = ClearBossAnchor[2];
    AimedLaunch(ClearLaunch.point, -0.5f);
    NewStreamSpin();
  }
  if (m == 10 || m == 20) StageClearLinks.playSe(4, 10);
  if (f % 6 == 0) StreamCoin(ClearLaunch.point, 0);
  if (f % 3 == 0) LooseCoin(ClearLaunch.point, 1.5f);
}

// Stage index 0: facing the way it sways; the mouth opens every 240 frames for 36 frames.
void Attack01(int32_t f) {
  const float x = ClearBossAnchor[0];
  int32_t want = ClearBossAngle;
  if (x > 100) want = -0x1000;
  else if (x < -100) want = 0x1000;
  else if ((ClearBossAngle < 0 && x <= 99) || (ClearBossAngle > 0 && x >= -99)) want = 0;
  if (ClearBossAngle < want) ClearBossAngle = ClearBossAngle + 0x40 > want ? want : ClearBossAngle + 0x40;
  if (ClearBossAngle > want) ClearBossAngle = ClearBossAngle - 0x40 < want ? want : ClearBossAngle - 0x40;
  const int32_t m = f % 240;
  ClearBossState = m < 36;  // mouth open
  if (m >= 36) return;
  if (m == 0) StageClearLinks.playSe(3, 10);
  if (f % 3 == 0) LooseCoin(ClearBossAnchor, 1.5f);
}

// Stage index 2: bursts every 90 frames, a coin every 6 frames for 36 frames.
void Attack03(int32_t f) {
  const float x = ClearBossAnchor[0];
  if (x > 80 && ClearBossAngle > 0x2000) ClearBossAngle -= 0x80;
  if (x < -80 && ClearBossAngle < 0x6000) ClearBossAngle += 0x80;
  const int32_t m = f % 90;
  if (m == 0) {
    StageClearLinks.playSe(5, 10);
    std::memcpy(ClearLaunch.point, ClearBossAnchor, sizeof ClearLaunch.point);
  }
  if (m < 36 && f % 6 == 0) SpawnSceneCoin(0, ClearLaunch.spinSpeed, 1, ClearLaunch.point[0],
                                           ClearLaunch.point[1], ClearLaunch.point[2], 0, -3, 30);
}

// Stage index 3: an aimed stream of four from the first chain's end, loose coins from the
// second's.
void Attack04(int32_t f) {
  const int32_t m = f % 240;
  if (m == 0) {
    ClearLaunch.point[0] = ClearBossAnchor[0];
    ClearLaunch.point[1] = ClearBossAnchor[1] + 2 * 95;
    ClearLaunch.point[2] = ClearBossAnchor[2];
    AimedLaunch(ClearLaunch.point, 2.5f);
    NewStreamSpin();
  }
  if (m <= 18 && m % 6 == 0) {
    StageClearLinks.playSe(0x10, 10);
    StreamCoin(ClearLaunch.point, 0);
  }
  if (m >= 24 && m < 48 && m % 3 == 0) {
    const float p[3] = {ClearBossAnchor[0], ClearBossAnchor[1] - 2 * 95, ClearBossAnchor[2]};
    LooseCoin(p, 1.5f);
    if (m == 36) StageClearLinks.playSe(0x10, 10);
  }
}

// Stage index 4: tilts up, pours coins, tilts back, every 3.5 s.
void Attack05(int32_t) {
  const int32_t F = FrameRate;
  const int32_t t = ClearBossState;
  if (2 * t <= 3 * F) {
    ClearBossAngle = ClearBossAngle + 0x180 > 0x1000 ? 0x1000 : ClearBossAngle + 0x180;
  } else if (t <= 2 * F) {
    const float p[3] = {ClearBossAnchor[0] + float(ee::Rand() % 10), ClearBossAnchor[1] + 120,
                        ClearBossAnchor[2]};
    const float r = Random01(), r2 = Random01(), r3 = Random01();
    SpawnSceneCoin(ClearLaunch.spin, ClearLaunch.spinSpeed, 1, p[0], p[1], p[2], r - 0.5f,
                   -1 - 1.5f * r2, 2.5f + 2 * r3);
    for (int k = 16; k <= 20; ++k)
      if (10 * t == k * F) StageClearLinks.playSe(0x20, 1);
  } else {
    ClearBossAngle = ClearBossAngle - 0x180 < 0 ? 0 : ClearBossAngle - 0x180;
  }
  ClearBossState = 2 * (t + 1) > 7 * F ? 0 : t + 1;
}

// Stage index 8: at the centre, a turn about the vertical axis (up to 0x2000, down through 0 to
// 0xd000, back up to 0) begun while the cycle frame is below 30 and always completed, so twice
// a cycle; a coin every 24 frames along a shot angle that moves on by 0x888 before each shot.
int32_t g_shotAngle;
void Turn09(int32_t f) {
  int32_t& a = ClearBossAngle;
  if (ClearBossState == 0 && f % 240 >= 30) return;
  switch (ClearBossState) {
    case 0:
    case 1:
      ClearBossState = 1;
      if ((a += 0x800) >= 0x2000) ClearBossState = 2;
      break;
    case 2:
      if ((a -= 0x800) < 0) a += 0x10000;
      if (a == 0xd000) ClearBossState = 3;
      break;
    default:
      if ((a += 0x800) >= 0x10000) {
        a = 0;
        ClearBossState = 0;
      }
      break;
  }
}

void Attack09(int32_t f) {
  ClearBossAnchor[0] = 0;
  ClearBossAnchor[1] = 300;
  Turn09(f);
  if (f % 24 != 0) return;
  StageClearLinks.playSe(0x10, 10);
  g_shotAngle += 0x888;
  if (g_shotAngle > 0x10000) g_shotAngle = 0;
  SpawnSceneCoin(0, ClearLaunch.spinSpeed, 1, ClearBossAnchor[0], ClearBossAnchor[1],
                 ClearBossAnchor[2], 2.5f * nlCos(g_shotAngle), 2 * nlSin(g_shotAngle) - 4.5f, 30);
}

// Stage index 10: a ring of eight coins every 30 frames.
void Attack11(int32_t f) {
  ClearBossAngle -= 0x100;
  if (ClearBossAngle <= 0x100) ClearBossAngle = 0x10000;
  if (f % 30 != 0) return;
  StageClearLinks.playSe(0x16, 10);
  const float cx = ClearBossAnchor[0] + 266 * nlCos(ClearBossAngle);
  const float cy = ClearBossAnchor[1] + 266 * nlSin(ClearBossAngle);
  for (int k = 0; k < 8; ++k)
    SpawnSceneCoin(0, ClearLaunch.spinSpeed, 1, cx + 40 * nlCos(k * 0x2000),
                   cy + 40 * nlSin(k * 0x2000), ClearBossAnchor[2], 0, cy > 224 ? -6 : -3, 15);
}

// Stage index 11: one second of sway, a rise, a dive to the ground that scatters 24 coins ahead,
// the return and the settle back to the sway height.
int32_t g_slamTimer;
constexpr float kSwayHeight = 300.0f;

void Slam() {
  StageClearLinks.playSe(0x22, 9);
  for (int k = 0; k < 24; ++k) {
    const float x = float(nlRand() % 350);
    const float sign = nlRand() % 2 ? -1.0f : 1.0f;
    SpawnSceneCoin(0, ClearLaunch.spinSpeed, 0, sign * x, 0.1f, -float(nlRand() % 4000), 0,
                   float(6 + nlRand() % 6), 12);
  }
}

void Attack12(int32_t f) {
  const int32_t F = FrameRate;
  float& y = ClearBossAnchor[1];
  switch (ClearBossState) {
    case 0:  // sway
      if (++g_slamTimer >= F) ClearBossState = 1;
      break;
    case 1:  // rise
      if (ClearBossAngle <= 0x4000) {
        ClearBossAngle += 0x200;
        y += 10;
      } else {
        ClearBossState = 2;
      }
      break;
    case 2:  // dive
      y -= 12;
      if (ClearBossAngle < 0x8001) ClearBossAngle += 0x200;
      if (y <= 45) {
        Slam();
        ClearBossState = 3;
      }
      break;
    case 3:  // return
      ++g_slamTimer;
      for (int32_t t : {90, 100, 110, 120})
        if (g_slamTimer == t) StageClearLinks.playSe(0x23, 10);
      ClearBossAngle -= 0x200;
      y += 7;
      if (ClearBossAngle < 0x200) {
        ClearBossAngle = 0;
        ClearBossState = 4;
      }
      break;
    default:  // settle
      y = y - 3 < kSwayHeight ? kSwayHeight : y - 3;
      if (y == kSwayHeight) {
        g_slamTimer = 0;
        ClearBossState = 0;
      }
      break;
  }
  (void)f;
}

// Stage index 9: eight arms whose timers count 0 to 120 together; at 35 the odd arms and at 95
// the even ones each throw a coin that splits into two 30 frames later.
struct SplitEntry {
  int32_t coin;   // -1: free
  int32_t frame;  // when it was registered
};
constexpr int kSplitEntries = 210;
SplitEntry g_splits[kSplitEntries];

void RegisterSplit(int coin, int32_t f) {
  for (SplitEntry& e : g_splits) {
    if (e.coin >= 0) continue;
    e = {coin, f};
    return;
  }
}

void Attack10(int32_t f) {
  const int32_t t = f % 121;
  if (t != 35 && t != 95) return;
  if (t == 35) StageClearLinks.playSe(0x20, 10);
  for (int arm = t == 35 ? 1 : 0; arm < 8; arm += 2) {
    const int a = -arm * 0x2000 + 0x3000;
    const float c = nlCos(a), sn = nlSin(a);
    const int coin = SpawnSceneCoin(ClearLaunch.spin, ClearLaunch.spinSpeed, 1, ClearBossAnchor[0] + 176 * c,
                                    ClearBossAnchor[1] + 176 * sn, ClearBossAnchor[2], 4 * c, 4 * sn, 0);
    RegisterSplit(coin, f);
  }
}

void SplitCoins10(int32_t f) {
  for (SplitEntry& e : g_splits) {
    if (e.coin < 0 || f - e.frame < 30) continue;
    ClearCoin& old = ClearCoinPool[e.coin];
    const float x = old.x, y = old.y, z = old.z;
    old.y = kClearCoinFree;
    for (int k = 0; k < 2; ++k) {
      const float sign = nlRand() % 2 ? -1.0f : 1.0f;
      int32_t spin, speed;
      RandomSpinPair(&spin, &speed);
      SpawnSceneCoin(spin, speed, 0, x, y, z, sign * float(nlRand() % 3), float(nlRand() % 3), 4);
    }
    e.coin = -1;
  }
}

// Stage index 5: the boss stays at the centre with 36 beads in six rings of six orbiting it;
// bead 35 - k drops at frame 30 (k + 1) and pays three coins where it lands; during the rest
// loose coins pour out of the boss.
struct Bead {
  float x, y, z;       // world place once dropped
  float vx, vy, vz;
  int32_t dropped;     // 0 orbiting, 1 falling, 2 landed (hidden)
};
constexpr int kBeads = 36;
constexpr float kBeadRadius = 10.0f;
Bead g_beads[kBeads];
int32_t g_beadAngle;

void DropBead(Bead& b, int index) {
  const int a = (index % 6) * 0x2aaa + g_beadAngle;
  const float r = 52.0f * float(index / 6 + 1);
  b.x = ClearBossAnchor[0] + 2 * r * nlCos(a);
  b.y = ClearBossAnchor[1] + 2 * r * nlSin(a);
  b.z = ClearBossAnchor[2];
  b.vx = b.vy = b.vz = 0;
  b.dropped = 1;
}

void FallBead(Bead& b) {
  b.y += b.vy;
  b.vy -= 0.4f;
  if (b.y > -100) {
    b.x += b.vx;
    b.y -= 5;
    b.z += b.vz;
    b.vy -= 0.4f;
  }
  if (b.y - kBeadRadius > 0) return;
  StageClearLinks.playSe(1, 10);
  for (int k = 0; k < 3; ++k) {
    int32_t spin, speed;
    RandomSpinPair(&spin, &speed);
    SpawnSceneCoin(spin, speed, 0, b.x, kBeadRadius, b.z, 0.6f * b.vx - float(nlRand() & 2), 0.6f * b.vy,
                   5 + 4.6f * b.vz);
  }
  b.dropped = 2;
}

void Attack06(int32_t f) {
  ClearBossAnchor[0] = 0;
  ClearBossAnchor[1] = 300;
  g_beadAngle += 0x200;
  if (f % 30 == 0 && f > 0) {
    const int k = f / 30 - 1;
    if (k < kBeads && g_beads[kBeads - 1 - k].dropped == 0) DropBead(g_beads[kBeads - 1 - k], kBeads - 1 - k);
  }
}

void StepBeads() {
  for (Bead& b : g_beads)
    if (b.dropped == 1) FallBead(b);
}

void PourRest06(int32_t f) {
  if (f % 3 != 0) return;
  const float p[3] = {ClearBossAnchor[0], ClearBossAnchor[1] - 6, ClearBossAnchor[2]};
  LooseCoin(p, 3.5f);
}

// The other scenes throw an aimed stream like stage index 1's, without its nod.
void AttackStream(int32_t f) {
  const int32_t m = f % 240;
  if (m >= 36) return;
  if (m == 0) {
    ClearLaunch.point[0] = ClearBossAnchor[0];
    ClearLaunch.point[1] = ClearBossAnchor[1] + 200;
    ClearLaunch.point[2] = ClearBossAnchor[2];
    AimedLaunch(ClearLaunch.point, -0.5f);
    NewStreamSpin();
  }
  if (f % 6 == 0) StreamCoin(ClearLaunch.point, 0);
}

// ---- Stage index 6: thirty parts in a grid that spread, gather at a target and hold -----------
constexpr float kGridX[6] = {-275, -167, -54, 54, 167, 275};
constexpr float kGridY[5] = {220, 100, 0, -100, -220};
struct Boss007Words {
  int32_t spreadTimer, holdTimer, gather, volley;
  float velocity[2];
};
Boss007Words g_boss007;
int32_t g_boss007Side = -1;  // -150 first after start-up; carries over between runs

void Volley007() {
  if (g_boss007.volley != 1) return;
  g_boss007.volley = 2;
  for (int i = 6; i < 30; ++i) {
    const ClearWreckPart& part = ClearWreck[i];
    const float p[3] = {2 * (ClearBossAnchor[0] + part.offset[0]), 2 * (5 + ClearBossAnchor[1] + part.offset[1]),
                        ClearBossAnchor[2]};
    AimedLaunch(p, -0.5f);
    int32_t spin, speed;
    RandomSpinPair(&spin, &speed);
    SpawnSceneCoin(spin, speed, 0, p[0], p[1], p[2], ClearLaunch.velocity[0], ClearLaunch.velocity[1],
                   ClearLaunch.velocity[2]);
  }
}

}  // namespace

void MoveBoss007Clear() {
  Boss007Words& w = g_boss007;
  switch (ClearBossState) {
    case 0:
      if (w.volley == 0 && w.spreadTimer < 20) w.volley = 1;
      for (int i = 0; i < 30; ++i)
        for (int k = 0; k < 2; ++k) ClearWreck[i].offset[k] += ClearWreck[i].velocity[k];
      ClearBossAngle += 0x888;
      if (--w.spreadTimer < 0) {
        w.spreadTimer = 30;
        ClearBossState = 1;
      }
      break;
    case 1: {
      g_boss007Side = -g_boss007Side;
      const float tx = g_boss007Side < 0 ? -150.0f : 150.0f, ty = float(15 + ee::Rand() % 400);
      const float D = float(w.gather);
      w.velocity[0] = (tx - ClearBossAnchor[0]) / D;
      w.velocity[1] = (ty - ClearBossAnchor[1]) / D;
      for (int i = 0; i < 30; ++i) {
        ClearWreck[i].velocity[0] = -kGridX[i % 6] / D;
        ClearWreck[i].velocity[1] = -kGridY[i / 6] / D;
      }
      ClearBossState = 2;
      break;
    }
    case 2:
      ClearBossAngle += 0x888;
      ClearBossAnchor[0] += w.velocity[0];
      ClearBossAnchor[1] += w.velocity[1];
      for (int i = 0; i < 30; ++i)
        for (int k = 0; k < 2; ++k) ClearWreck[i].offset[k] += ClearWreck[i].velocity[k];
      if (--w.gather < 0) {
        w.gather = 100;
        for (int i = 0; i < 30; ++i) ClearWreck[i].offset[0] = ClearWreck[i].offset[1] = 0;
        ClearBossState = 3;
      }
      break;
    default:
      if (--w.holdTimer < 0) {
        ClearBossAngle = 0;
        w.holdTimer = 30;
        for (int i = 0; i < 30; ++i) {
          ClearWreck[i].velocity[0] = kGridX[i % 6] / 30;
          ClearWreck[i].velocity[1] = kGridY[i / 6] / 30;
        }
        if (ClearFrame < ClearBreakFrame()) {
          StageClearLinks.playSe(0x1c, 10);
          ClearBossState = 0;
        }
      }
      w.volley = 0;
      break;
  }
}

namespace {

using Attack = void (*)(int32_t);
const Attack kAttacks[12] = {Attack01, Attack02, Attack03, Attack04, Attack05, Attack06,
                             AttackStream, nullptr, Attack09, Attack10, Attack11, Attack12};

// ---- The common frame ------------------------------------------------------------------------
void InitScene() {
  const ClearSceneRow& row = Row();
  // The clear colour of both halves of the default environment (alpha 128).
  TavDrawEnv* env = nlEnvGetDefault();
  for (int i = 0; i < 2; ++i) {
    uint64_t& rgbaq = env->db.clear[i].rgbaq.value;
    rgbaq = (rgbaq & ~uint64_t(0xffffffff)) | (174u | 232u << 8 | 135u << 16 | 128u << 24);
  }
  ZeroClearCoins();
  for (ClearObstacle& o : ClearObstacles) {
    o = ClearObstacle{};
    o.z = kFreeZ;
  }
  std::memset(ClearWreck, 0, sizeof ClearWreck);
  for (FlashSlot& slot : g_flashes) slot = FlashSlot{};
  ClearBossAnchor[0] = 0;
  ClearBossAnchor[1] = 500;
  ClearBossAnchor[2] = 0;
  ClearBossAngle = ClearStage == 2 ? 0x6000 : 0;
  ClearBossState = ClearStage == 6 ? 3 : 0;
  g_boss007 = {30, 30, 120, 0, {0, 0}};
  g_slamTimer = 0;
  g_shotAngle = 0;
  for (SplitEntry& e : g_splits) e = {-1, 0};
  for (Bead& b : g_beads) b = Bead{};
  g_beadAngle = 0;
  ResetSceneDraw();
  if (row.skyFillAtSetup) FillSky();
  nlFogReset();
  nlFogSetColor(Rgb(row.fog));
  nlFogSetRange(row.fogNear, row.fogFar);
  if (ClearStage == 3) StageClearLinks.resetBossChains();
}

void UpdateScene() {
  const ClearSceneRow& row = Row();
  const int32_t f = ClearFrame;
  FillSky();
  if (ClearStage == 3) {
    StageClearLinks.stepBossChain(0);
    StageClearLinks.stepBossChain(1);
  }
  const float q[3] = {ClearShip.x, ClearShip.y, ClearShip.z + 10};
  SteerClearShip();
  const int32_t breakAt = ClearBreakFrame(), fallAt = ClearFallFrame();
  if (ClearPhase == kClearPathObjects) {
    ClearBossAnchor[0] = 0;
    ClearBossAnchor[2] = -1500;
    if (ClearStage == 10) {
      if (f < 140) ClearBossAnchor[1] = 350 + 2.0f * float(120 - f);  // down from 590
    } else if (f < 120) {
      ClearBossAnchor[1] = 300 + 2.0f * float(120 - f);
    }
    if (row.phase1Obstacles && f % 60 == 0) SpawnObstacle();
  } else if (ClearPhase == kClearPlay) {
    if (ClearStage == 6) {
      if (f < fallAt) MoveBoss007Clear();
      Volley007();
    } else if (ClearStage == 11) {
      ClearBossAnchor[0] = 200 * nlSin(100 * f);
      ClearBossAnchor[2] = -1500;
      if (f < breakAt) Attack12(f);
      if (f > breakAt) ClearBossAngle = ClearBossAngle > 0x80 ? ClearBossAngle - 0x80 : 0;
    } else if (f < breakAt) {
      ClearBossAnchor[0] = 200 * nlSin(100 * f);
      ClearBossAnchor[1] = 300 + 50 * nlSin(400 * f);
      ClearBossAnchor[2] = -1500;
      kAttacks[ClearStage](f);
    }
    if (f % 60 == 0) SpawnObstacle();
    if (f == breakAt) BreakWreck();
    if (f > breakAt && f < fallAt) {
      const float x = ClearBossAnchor[0];
      ClearBossAnchor[0] = std::fabs(x) <= 1.5f ? 0 : x - (x > 0 ? 1.5f : -1.5f);
      if (f % 20 == 0) StageClearLinks.playSe(0x0a, 0);
    }
    if (ClearStage == 9) SplitCoins10(f);
    if (ClearStage == 5) StepBeads();
    if (ClearStage == 5 && f > breakAt && f < fallAt) PourRest06(f);
    if (f == fallAt) StageClearLinks.playSe(9, 15);
    if (f == fallAt && ClearStage == 6) ThrowGridParts();
    if (f >= fallAt) FallWreck(f);
    if (f > breakAt) FallRings(f);
  }
  StepClearCoins(row.rule);
  MoveObstacles();
  UpdatePopups();
  ClearShip.stun -= 1;
  if (ClearShip.stun > 0) return;
  TestObstacles(q);
  PickUpClearCoins(row.rule);
}

void PutAt(void* model, float x, float y, float z, float alpha) {
  if (model == nullptr) return;
  nlMatPush(nullptr);
  nlMatTranslate(x, y, z);
  if (alpha < 0)
    nlObjPut(model);
  else
    nlObjPutAlpha(model, alpha);
  nlMatPop(1);
}

void DrawGround() {
  const ClearSceneLayout& layout = ClearSceneLayouts[ClearStage];
  const float z0 = 300 + float(ClearScroll % 4096) - 256;
  for (int copy = 0; copy < 3; ++copy) {
    for (int j = 0; j < kClearGroundTiles; ++j) {
      const float z = z0 - 4096.0f * float(copy) - kClearTileDepth * float(j);
      const bool passed = z0 - kClearTileDepth * float(j) - kClearTileDepth > 300;
      if (copy == 0 && passed) continue;
      if (copy == 2 && !passed) continue;
      PutAt(ClearSceneModel(ClearStage, layout.groundAt + j), 0, -1, z, -1);
    }
  }
}

// A hit obstacle's spark follows the hit point until it dies, which clears the hit.
void DrawSpark(ClearObstacle& o) {
  if (!o.hit) return;
  const float point[3] = {o.x + o.normal[0], o.y + o.normal[1], o.z + o.normal[2]};
  nlViewSetScreenMatrix();
  float screen[2];
  nlViewProject(point, screen);
  auto* spark = static_cast<EffectParticle*>(o.spark);
  if (spark == nullptr) {
    o.spark = EffectSpawn(0, 0, screen[0], 2 * screen[1], point[2], (300 - point[2]) / 400, 1.0f, 0);
  } else if (spark->frame == 0) {
    o.hit = 0;
    o.spark = nullptr;
  } else {
    spark->p0 = screen[0];
    spark->p1 = 2 * screen[1];
  }
}

void DrawObstacles() {
  for (ClearObstacle& o : ClearObstacles) {
    if (o.z <= -8192 || o.z >= 300) continue;
    PutAt(ClearSceneModel(ClearStage, o.kind), o.x, o.y, o.z, o.alpha);
    DrawSpark(o);
  }
}

// The boss's screen point; flashes from the break to the fall, one large explosion at the fall.
void DrawBossEffects(int32_t f) {
  nlViewSetScreenMatrix();
  float screen[2];
  nlViewProject(ClearBossAnchor, screen);
  for (FlashSlot& slot : g_flashes) {
    if (slot.particle != nullptr && slot.particle->frame == 0) slot.particle = nullptr;
    if (slot.particle == nullptr) continue;
    slot.particle->p0 = screen[0] + slot.ox;
    slot.particle->p1 = 2 * screen[1] + slot.oy;
  }
  if (ClearPhase != kClearPlay) return;
  if (f >= ClearBreakFrame() && f < ClearFallFrame() && f % 20 == 0) {
    FlashSlot& slot = g_flashes[(f / 20) % 4];
    if (slot.particle == nullptr) {
      slot.ox = float(nlRand() % 51 - 25);
      slot.oy = float(nlRand() % 51 - 25);
      slot.particle = EffectSpawn(0, 2 * nlRand(), screen[0] + slot.ox, 2 * screen[1] + slot.oy,
                                  ClearBossAnchor[2] - 20, 0.5f, 1.0f, 0);
    }
  }
  if (f == ClearFallFrame())
    EffectSpawn(2, 0, screen[0], 2 * screen[1], ClearBossAnchor[2] - 30, 1.0f, 1.0f, 0);
}

// ---- The boss's own models by scene ------------------------------------------------------------
// Words the draw keeps: stage index 0's mouth frame, the ring and piece angles, stage index 5's
// shell and bead spin, stage index 9's arm frame. The draw runs also while paused, so what it
// advances moves on during a pause.
struct SceneDrawWords {
  int32_t mouthFrame;     // 0-14
  int32_t ringAngle;      // stage indices 1 and 10
  int32_t shellAngle;     // stage index 5
  int32_t shellSwing;     // stage index 5: +1 / -1 once it swings
  int32_t beadSpin;
  int32_t armFrame;       // stage index 9: 0-19
  int32_t pieceSpin;      // stage index 9
};
SceneDrawWords g_draw;

void ResetSceneDraw() {
  g_draw = SceneDrawWords{};
  g_draw.shellAngle = 0x10000;
  g_draw.shellSwing = -1;
}

constexpr int kMouthModels = 7;
constexpr int kMouthFrames = 15;
// Mouth model m raised by frame t (the jaws open wider further out).
float MouthRaise(int m, int t) { return float(t) * (0.6f + 0.3f * float(m)); }
constexpr int kArmFrames = 20;
// Arm reach by arm frame: out and back over the twenty frames.
float ArmReach(int t) { return 120.0f + 40.0f * nlSin(t * 0x10000 / kArmFrames / 2); }

// The second flash stage's fade: 0.3 to 1.0 over its first 60 frames.
float FlashFade(int32_t f) {
  const float a = float(f - (30 * FrameRate - 632)) / 60.0f;
  return a < 0.3f ? 0.3f : (a > 1.0f ? 1.0f : a);
}

void PutAlpha(void* model, float alpha) {
  if (model == nullptr) return;
  if (alpha >= 1.0f) nlObjPut(model);
  else nlObjPutAlpha(model, alpha);
}

// The body models before the fall: stage index 0 alternates its two from the break; the bodies
// of stage indices 0, 1, 9 and 10 fade in the second flash stage; stage index 1 keeps only its
// first body model from the break.
void DrawBodies(int32_t f, bool broken) {
  const ClearBossLayout& l = Layout();
  const bool fades = ClearStage == 0 || ClearStage == 1 || ClearStage == 9 || ClearStage == 10;
  const float alpha = fades && ClearPhase == kClearPlay && f >= 30 * FrameRate - 632 ? 1 - FlashFade(f) : 1.0f;
  for (int b = 0; b < l.bodies; ++b) {
    if (broken && ClearStage == 0 && b != f % 2) continue;
    if (broken && ClearStage == 1 && b != 0) continue;
    PutAlpha(LayoutRow(l.body, b), alpha);
  }
  for (int k = 0; k < l.furthers; ++k) PutAlpha(LayoutRow(l.further, k), 1.0f);
}

void DrawMouths() {
  const bool open = ClearPhase == kClearPlay && ClearBossState == 1;
  g_draw.mouthFrame += open ? 1 : -1;
  g_draw.mouthFrame = g_draw.mouthFrame < 0 ? 0 : (g_draw.mouthFrame >= kMouthFrames ? kMouthFrames - 1 : g_draw.mouthFrame);
  for (int m = 0; m < kMouthModels; ++m) {
    nlMatPush(nullptr);
    nlMatTranslate(0, MouthRaise(m, g_draw.mouthFrame), 0);
    PutAlpha(LayoutRow(Layout().mouth, m), 1.0f);
    nlMatPop(1);
  }
}

// Ring pieces on a circle about the boss (before the break), turned back by the boss's turn.
void DrawRing(int pieces, float radius, float depth, int angleStep, int turn) {
  void* ring = RingModel();
  for (int k = 0; k < pieces; ++k) {
    const int a = g_draw.ringAngle + k * angleStep;
    nlMatPush(nullptr);
    nlMatRotY(-turn);
    nlMatTranslate(radius * nlCos(a), radius * nlSin(a), depth);
    PutAlpha(ring, 1.0f);
    nlMatPop(1);
  }
}

// Stage index 1's glow models over its broken parts.
void DrawGlows(int32_t f) {
  const int32_t B = ClearBreakFrame(), fall = ClearFallFrame();
  const float alpha = f < 30 * FrameRate - 632 ? 0.3f : FlashFade(f);
  for (int i = 0; i < 19; ++i) {
    if (f < B + 4 * i) continue;
    if (f >= fall && f > 30 * FrameRate - Row().fallK - i) continue;  // falling: no glow
    PutAlpha(LayoutRow(Layout().glow, i), f >= fall ? 1.0f : alpha);
  }
}

// Stage index 5: the shell turned about X; the 36 beads orbiting in six rings before the break.
void DrawShellAndBeads(int32_t f) {
  const ClearBossLayout& l = Layout();
  nlMatPush(nullptr);
  nlMatRotX(g_draw.shellAngle);
  PutAlpha(LayoutRow(l.shell), 0.8f);
  nlMatPop(1);
  if (ClearPhase != kClearPlay || f >= ClearBreakFrame()) return;
  g_draw.beadSpin += 0x666;
  for (int b = 0; b < 36; ++b) {
    const int a = (b % 6) * 0x2aaa + g_beadAngle;
    const float r = 52.0f * float(b / 6 + 1);
    nlMatPush(nullptr);
    nlMatTranslate(r * nlCos(a), r * nlSin(a), 0);
    nlMatRotZ(g_draw.beadSpin);
    PutAlpha(LayoutRow(l.bead), 1.0f);
    nlMatPop(1);
  }
}

// Stage index 9: the eight arms at their angles, reaching by the arm frame, and the four pieces
// turning about Z.
void DrawArms() {
  const ClearBossLayout& l = Layout();
  const int32_t t = ClearFrame % 121;
  if (ClearPhase == kClearPlay && ((t >= 30 && t < 50) || (t >= 90 && t < 110)))
    g_draw.armFrame = (g_draw.armFrame + 1) % kArmFrames;
  if ((t >= 50 && t < 60) || (t >= 110 && t < 120)) g_draw.pieceSpin += 0x333;
  for (int arm = 0; arm < 8; ++arm) {
    nlMatPush(nullptr);
    nlMatRotZ(-arm * 0x2000);
    nlMatTranslate(ArmReach(g_draw.armFrame), 0, 0);
    PutAlpha(LayoutRow(l.arm), 1.0f);
    nlMatPop(1);
  }
  for (int k = 0; k < 4; ++k) {
    nlMatPush(nullptr);
    nlMatRotZ(g_draw.pieceSpin + k * 0x4000);
    nlMatTranslate(60, 0, 0);
    PutAlpha(LayoutRow(l.turning, k % 2), 1.0f);
    nlMatPop(1);
  }
}

// What a scene draws of its boss besides the bodies and parts.
void DrawBossExtras(int32_t f, bool broken) {
  switch (ClearStage) {
    case 0:
      if (!broken) DrawMouths();
      break;
    case 1:
      if (!broken) DrawRing(8, 80, 15, 0x2000, ClearBossAngle);
      else DrawGlows(f);
      break;
    case 3:
      if (!broken) StageClearLinks.drawBossChains();  // the chains and hands, until the break
      break;
    case 5:
      DrawShellAndBeads(f);
      break;
    case 9:
      if (!broken) DrawArms();
      break;
    case 10:
      if (!broken) {
        DrawRing(8, 80, 0, 0x2000, 0);
        nlMatPush(nullptr);
        nlMatTranslate(133 * nlCos(ClearBossAngle), 133 * nlSin(ClearBossAngle), 0);
        PutAlpha(LayoutRow(Layout().ring2), 1.0f);
        nlMatPop(1);
      }
      break;
    default:
      break;
  }
}

// The ring pieces thrown at the break (stage indices 1 and 11), at their offsets while above
// the ground.
void DrawThrownRing(int32_t f) {
  const ClearSceneRow& row = Row();
  if (row.ringPieces == 0 || ClearPhase != kClearPlay || f < ClearBreakFrame()) return;
  const float jitter = ClearStage == 1 && f >= 30 * FrameRate - 632 && f < ClearFallFrame() ? FlashFade(f) : 0;
  for (int k = 0; k < row.ringPieces; ++k) {
    const ClearWreckPart& p = ClearWreck[row.parts + k];
    if (ClearBossAnchor[1] + p.offset[1] <= -100) continue;
    nlMatPush(nullptr);
    nlMatTranslate(p.offset[0] / 2 + jitter * (2 * nlRandF() - 1), p.offset[1] / 2 + jitter * (2 * nlRandF() - 1),
                   p.offset[2] / 2);
    PutAlpha(RingModel(), 1.0f);
    nlMatPop(1);
  }
}

// The draw's words that turn each frame (stage indices 1, 5 and 10), before the break.
void TurnSceneWords(int32_t f) {
  const bool before = ClearPhase != kClearPlay || f < ClearBreakFrame();
  if (ClearStage == 1 && before) g_draw.ringAngle = (g_draw.ringAngle + 0x200) & 0xffff;
  if (ClearStage == 10 && before) g_draw.ringAngle = (g_draw.ringAngle + 0x12f) & 0xffff;
  if (ClearStage != 5) return;
  int32_t& shell = g_draw.shellAngle;
  if (ClearPhase == kClearPathObjects) {
    shell = shell - 0x200 < 0x8000 ? 0x8000 : shell - 0x200;
  } else if (ClearPhase == kClearPlay && f < ClearBreakFrame()) {
    shell += 0x800 * g_draw.shellSwing;
    if (shell <= 0x8000) shell = 0x8000, g_draw.shellSwing = 1;
    if (shell >= 0x10000) shell = 0x10000, g_draw.shellSwing = -1;
  } else if (ClearPhase == kClearPlay && f < ClearFallFrame()) {
    shell = shell + 0x200 > 0x10000 ? 0x10000 : shell + 0x200;
  } else {
    shell = 0x8000;
  }
}

void DrawBoss() {
  if (ClearPhase != kClearPathObjects && ClearPhase != kClearPlay) return;
  DrawBossEffects(ClearFrame);
  const ClearSceneRow& row = Row();
  const int32_t f = ClearFrame;
  TurnSceneWords(f);
  const bool play = ClearPhase == kClearPlay;
  const bool broken = play && f >= ClearBreakFrame();
  const bool falling = play && f >= ClearFallFrame();
  nlMatPush(nullptr);
  nlMatTranslate(ClearBossAnchor[0], ClearBossAnchor[1], ClearBossAnchor[2]);
  nlMatScale(2, 2, 2);
  if (ClearStage == 4 || ClearStage == 11)
    nlMatRotX(ClearBossAngle);  // these bosses tilt
  else if (ClearStage != 10)
    nlMatRotY(ClearBossAngle);
  if (ClearStage == 5 && broken && !falling) {
    // In the flash stages one of the five bodies at random, with the shell.
    PutAlpha(LayoutRow(Layout().body, ee::Rand() % 5), 1.0f);
    DrawShellAndBeads(f);
  } else if (ClearStage == 5 && falling) {
    nlMatTranslate(ClearWreck[0].offset[0] / 2, ClearWreck[0].offset[1] / 2, ClearWreck[0].offset[2] / 2);
    PutAlpha(LayoutRow(Layout().body), 1.0f);
    DrawShellAndBeads(f);
  } else {
    if (!falling) DrawBodies(f, broken);
    for (int i = 0; i < row.parts; ++i) {
      const bool partBroken = broken && (f >= 30 * FrameRate - 632 || f >= ClearBreakFrame() + 4 * i);
      void* model = WreckModel(i, partBroken);
      if (model == nullptr) continue;
      if (falling && ClearBossAnchor[1] + ClearWreck[i].offset[1] <= -100) continue;
      nlMatPush(nullptr);
      if (falling || ClearStage == 6)
        nlMatTranslate(ClearWreck[i].offset[0] / 2, ClearWreck[i].offset[1] / 2, ClearWreck[i].offset[2] / 2);
      nlObjPut(model);
      nlMatPop(1);
    }
    DrawBossExtras(f, broken);
    DrawThrownRing(f);
  }
  nlMatPop(1);
}

void DrawScene() {
  nlMatPush(nullptr);
  DrawClearShip();
  nlMatPop(1);
  DrawClearCoins();
  DrawPopups();
  const ClearSceneLayout& layout = ClearSceneLayouts[ClearStage];
  if (layout.backdropAt >= 0) PutAt(ClearSceneModel(ClearStage, layout.backdropAt), 0, 0, kSpawnZ, -1);
  DrawBoss();
  DrawGround();
  DrawObstacles();
}

}  // namespace

int32_t ClearBreakFrame() { return 30 * FrameRate - 720; }
int32_t ClearFallFrame() { return 30 * FrameRate - 512; }

void ResetClearHit() {
  ClearHit.hit = 0;
  ClearHit.nearest = 1.0e8f;
}

void CastClearRay(const void* mesh, const float* origin, const float* a, const float* b) {
  nlMatPush(nullptr);
  nlHitSetOption(1);
  const float sa[3] = {a[0] - origin[0], a[1] - origin[1], a[2] - origin[2]};
  const float sb[3] = {b[0] - origin[0], b[1] - origin[1], b[2] - origin[2]};
  if (nlHitSegment(sa, sb, mesh) != 0) {
    ClearHit.hit = 1;
    const float d = nlHitGetDist();
    if (d < ClearHit.nearest) {
      ClearHit.nearest = d;
      ClearHit.distance = std::sqrt(d);
      const float ab[3] = {sa[0] - sb[0], sa[1] - sb[1], sa[2] - sb[2]};
      const float len = std::sqrt(ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2]);
      ClearHit.fraction = len > 0 ? ClearHit.distance / len : 0;
      nlHitGetPos(ClearHit.normal);    // the library's "position" is the normal
      nlHitGetNormal(ClearHit.point);  // and its "normal" the point
    }
  }
  nlMatPop(1);
}

void* ClearSceneModel(int stage, int at) {
  const StageFile& file = StageFiles[stage];
  for (int t = 0; t < file.tableCount; ++t) {
    const StageModelTable& table = file.tables[size_t(t)];
    if (table.use != kClearScene) continue;
    if (at < table.count) return StageModelBlock[stage] != nullptr ? StageModels(stage, t)[at] : nullptr;
    at -= table.count;
  }
  return nullptr;
}

void AimedLaunch(const float* p, float extraW) {
  float c[3], R;
  ModelSphere(CoinModels[ClearCoinPool[8].kind], c, &R);
  const float d = p[1] - R;
  float h = 0.262144f * d + (150 - 0.262144f * d) * Random01();
  if (h < 0.262144f * d) h = 0.262144f * d;
  const float H = h / 0.262144f;
  const float u = std::sqrt(2 * (H - d) > 0 ? 2 * (H - d) : 0) - 0.5f;
  const float w = std::sqrt(2 * H > 0 ? 2 * H : 0) + extraW;
  const float T = u + w + 1.6f * w + 1.28f * w + 0.512f * w;
  ClearLaunch.velocity[0] = 0.4f * (3 * Random01() - 1.5f);
  ClearLaunch.velocity[1] = 0.4f * u;
  ClearLaunch.velocity[2] = T != 0 ? 0.4f * 1500 / T : 0;
}

#define CLEAR_SCENE(nn)                                \
  void InitStageClear##nn() { InitScene(); }             \
  void UpdateStageClear##nn() { UpdateScene(); }          \
  void DrawStageClear##nn() { DrawScene(); }
CLEAR_SCENE(01)
CLEAR_SCENE(02)
CLEAR_SCENE(03)
CLEAR_SCENE(04)
CLEAR_SCENE(05)
CLEAR_SCENE(06)
CLEAR_SCENE(07)
CLEAR_SCENE(09)
CLEAR_SCENE(10)
CLEAR_SCENE(11)
CLEAR_SCENE(12)
#undef CLEAR_SCENE

#define SCENE(nn) {InitStageClear##nn, UpdateStageClear##nn, DrawStageClear##nn}
const ClearSceneRoutines ClearSceneTable[12] = {
    SCENE(01), SCENE(02), SCENE(03), SCENE(04), SCENE(05), SCENE(06),
    SCENE(07), {nullptr, nullptr, nullptr}, SCENE(09), SCENE(10), SCENE(11), SCENE(12)};
#undef SCENE
