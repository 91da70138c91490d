// Hit shapes and collision: the shape table, the screen-space shape test with its doubled
// vertical values, mirror and rotation, the swept bands, and the hit codes of HitEnemy and
// TestShipHits over stand-in shot, coin and balloon lists and a stand-in trail.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/ship/ship.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlview.h"

namespace {

// A thing of one of the lists, with the trail piece it is paired with.
struct Thing {
  float pos[3];
  float vx, vy;
  int32_t kind;
  int32_t shape;
  int32_t flag;
  float length;
  int direction;
  int corner;
};
std::vector<Thing> g_lists[kHitLists];
int g_trailCurrent;

template <int L>
void* First() { return g_lists[L].empty() ? nullptr : &g_lists[L][0]; }
template <int L>
void* Next(void* node) {
  Thing* t = static_cast<Thing*>(node) + 1;
  return t < g_lists[L].data() + g_lists[L].size() ? t : nullptr;
}
void View(void* node, HitBody* out) {
  Thing* t = static_cast<Thing*>(node);
  *out = HitBody{t->pos, &t->shape, &t->flag, t->vx, t->vy, t->kind, t->length};
}
const Thing& Piece(int i) { return g_lists[kHitEnemyShots].at(size_t(i)); }

Thing At(float x, float y, int shape, int kind = 13) {
  Thing t{};
  t.pos[0] = x;
  t.pos[1] = y;
  t.shape = shape;
  t.kind = kind;
  return t;
}

int LiveBlocks() {
  int n = 0;
  for (void* p : HeapSlotTable) n += p != nullptr;
  return n;
}

class HitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetModules();
    // Screen x = world x, screen y = world y / 2, as a projected point is on the field.
    nlVu0LoadTrigConsts();
    nlMatIdentity();
    g_tavCamera = nlMatIdentityValue();
    g_tavCamera.m[1][1] = 0.5f;
    g_tavViewport.offsetX = g_tavViewport.offsetY = 0.0f;
    for (auto& l : g_lists) l.clear();
    saved_ = HitShapeLinks;
    HitShapeLinks = {First<kHitPlayerShots>, Next<kHitPlayerShots>, View,
                     First<kHitEnemyShots>,  Next<kHitEnemyShots>,  View,
                     First<kHitCoins>,       Next<kHitCoins>,       View,
                     First<kHitBalloon>,     Next<kHitBalloon>,     View,
                     [] { return g_trailCurrent; },
                     [](int i) { return Piece(i).direction; },
                     [](int i) { return Piece(i).length; },
                     [](int i) { return Piece(i).corner; }};
    g_trailCurrent = 0;
    Ship = ShipRecord{};
    Ship.hitShape = 1;
    TrailHitIndex = -5;
  }
  void TearDown() override {
    HitShapeLinks = saved_;
    for (auto& l : g_lists) l.clear();
  }
  HitShapeLinkTable saved_;
  static int Test(float ax, float ay, int shapeA, float bx, float by, int shapeB,
                  float avx = 0, float avy = 0, float bvx = 0, float bvy = 0, int mirrorB = 0,
                  int rotB = 0) {
    const float a[3] = {ax, ay, 0};
    const float b[3] = {bx, by, 0};
    return TestShapes(a, 0, 0, shapeA, b, mirrorB, rotB, shapeB, avx, avy, bvx, bvy);
  }
};

TEST_F(HitTest, ShapeTableBoxes) {
  struct Case {
    int id, count, form;
    float ox, oy, size;
  };
  const Case cases[] = {
      {0, 1, 0, 0, 0, 0},       {1, 1, 0, 0, 0, 9},        {5, 5, 1, -18.5f, 0, 6.5f},
      {57, 5, 0, -2.1f, 1.6f, 26}, {60, 5, 1, 0, 49, 70},  {68, 7, 0, 0, 0, 75},
      {93, 1, 0, 0, 0, 0},      {100, 1, 1, 0, 0, 320},    {108, 1, 1, 0, 0, 128},
      {122, 5, 1, 0, 0, 20},    {123, 1, 0, 0, 0, 9},      {131, 1, 0, 0, 0, 15},
      {133, 1, 0, 0, 12, 17.5f},
  };
  for (const Case& c : cases) {
    const HitShape& s = HitShapeTable[c.id];
    ASSERT_EQ(s.count, c.count) << c.id;
    const HitBox& b = s.boxes[0];
    EXPECT_EQ(b.form, c.form) << c.id;
    EXPECT_EQ(b.offsetX, c.ox) << c.id;
    EXPECT_EQ(b.offsetY, c.oy) << c.id;
    EXPECT_EQ(c.form == 0 ? b.radius : b.halfWidth, c.size) << c.id;
  }
  // 57 is 56 with one more circle.
  EXPECT_EQ(HitShapeTable[57].boxes[4].offsetY, 38.3f);
  EXPECT_EQ(HitShapeTable[56].boxes[3].radius, 10.0f);
  EXPECT_EQ(HitShapeTable[68].boxes[1].offsetZ, 20.0f);
}

TEST_F(HitTest, VerticalDistancesCountDouble) {
  struct Case {
    float dx, dy;
    int shapeB;
    int hit;
  };
  const Case cases[] = {
      {30, 0, 2, 1},  {35, 0, 2, 0},   // circles of 17: 34 apart
      {0, 30, 2, 1},  {0, 35, 2, 0},   // the same vertically: half on screen, doubled again
      {0, 30, 18, 1}, {0, 34, 18, 0},  // rectangles of 16 x 16
      {0, 20, 18, 1}, {22, 22, 1, 1},  // circle of 9 near a rectangle's corner
      {25, 25, 1, 0},
  };
  for (const Case& c : cases) {
    int shapeA = c.shapeB == 1 ? 18 : c.shapeB;
    EXPECT_EQ(Test(0, 100, shapeA, c.dx, 100 + c.dy, c.shapeB), c.hit)
        << c.dx << " " << c.dy << " " << c.shapeB;
    EXPECT_EQ(Test(c.dx, 100 + c.dy, c.shapeB, 0, 100, shapeA), c.hit) << "swapped";
  }
}

TEST_F(HitTest, ShapeZeroAndBadIdsNeverTouch) {
  EXPECT_EQ(Test(0, 0, 0, 0, 0, 100), 0);
  EXPECT_EQ(Test(0, 0, 100, 0, 0, 0), 0);
  EXPECT_EQ(Test(0, 0, 134, 0, 0, 100), 0);
  EXPECT_EQ(Test(0, 0, -1, 0, 0, 100), 0);
  EXPECT_EQ(TestShapes(nullptr, 0, 0, 1, nullptr, 0, 0, 1, 0, 0, 0, 0), 0);
}

TEST_F(HitTest, MirrorFlipsOffsetsAndIgnoresTheRotation) {
  // Shape 19 is one circle of 16 at (-5, 0); a circle of 9 at x 28 is 33 from it, 23 mirrored.
  EXPECT_EQ(Test(28, 0, 1, 0, 0, 19), 0);
  EXPECT_EQ(Test(28, 0, 1, 0, 0, 19, 0, 0, 0, 0, 1), 1);
  EXPECT_EQ(Test(28, 0, 1, 0, 0, 19, 0, 0, 0, 0, 0, 0x8000), 1);  // turned half round
  EXPECT_EQ(Test(28, 0, 1, 0, 0, 19, 0, 0, 0, 0, 1, 0x8000), 1);  // mirrored: no turn
  // Shape 12 R(0,24; 18,24) turned a quarter lies at (-24, 0).
  EXPECT_EQ(Test(-40, 0, 1, 0, 0, 12), 0);
  EXPECT_EQ(Test(-40, 0, 1, 0, 0, 12, 0, 0, 0, 0, 0, 0x4000), 1);
}

TEST_F(HitTest, SweptBands) {
  // A point-sized shot crossing the path of a fast falling member: neither end overlaps.
  EXPECT_EQ(Test(-30, 0, 93, 0, 40, 2, 25, 0, 0, -80), 1);
  EXPECT_EQ(Test(-30, 0, 93, 0, 40, 2, 8, 0, 0, -80), 0);  // stops short of the band
  // At rest nothing is swept: the quads are points.
  EXPECT_EQ(Test(-30, 0, 93, 0, 0, 2), 0);
  EXPECT_EQ(Test(0, 0, 2, 40, 0, 2), 0);
  // A shot moving 25 whose end lies past a small member.
  EXPECT_EQ(Test(-15, 2, 93, 0, 0, 1, 30, 0, 0, 4), 1);
}

TEST_F(HitTest, RunTimeBoxes) {
  HitBody laser{};
  laser.length = 100;
  BuildLaserBox(&laser);
  ASSERT_NE(LaserHitBox, nullptr);
  EXPECT_EQ(LaserHitBox->form, 1);
  EXPECT_EQ(LaserHitBox->halfWidth, 50.0f);
  EXPECT_EQ(LaserHitBox->halfHeight, 8.0f);
  FreeRunTimeBox(LaserHitBox);
  EXPECT_EQ(LaserHitBox, nullptr);

  struct Case {
    int direction;
    float ox, oy, hw, hh;
    int result;
  };
  const Case cases[] = {
      {0, -24, 0, 24, 8, 0}, {1, 0, -24, 8, 24, 1}, {2, 24, 0, 24, 8, 2},
      {3, 0, 24, 8, 24, 3},  {7, 0, 0, 16, 8, -1},
  };
  for (const Case& c : cases) {
    g_lists[kHitEnemyShots] = {At(0, 0, kTrailShape)};
    g_lists[kHitEnemyShots][0].direction = c.direction;
    g_lists[kHitEnemyShots][0].length = 3;
    EXPECT_EQ(BuildTrailBox(0), c.result);
    ASSERT_NE(TrailHitBox, nullptr);
    EXPECT_EQ(TrailHitBox->offsetX, c.ox) << c.direction;
    EXPECT_EQ(TrailHitBox->offsetY, c.oy) << c.direction;
    EXPECT_EQ(TrailHitBox->halfWidth, c.hw) << c.direction;
    EXPECT_EQ(TrailHitBox->halfHeight, c.hh) << c.direction;
    FreeRunTimeBox(TrailHitBox);
  }
  EXPECT_EQ(BuildTrailBox(500), -1);  // past the 200 pieces: no piece is read
  FreeRunTimeBox(TrailHitBox);
  EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(HitTest, HitEnemyCodes) {
  EnemyMember m{};
  m.hitShape = 2;
  m.x = 1000;
  m.y = 100;
  Ship.x = 1020;
  Ship.y = 100;
  EXPECT_EQ(HitEnemy(&m), 1);
  Ship.x = 2000;
  EXPECT_EQ(HitEnemy(&m), 0);

  g_lists[kHitPlayerShots] = {At(1150, 100, 100, 3), At(1005, 100, 93, 0), At(995, 100, 93, 4)};
  // The first shot is a huge box but 150 away: the x check skips it. The second hits first.
  EXPECT_EQ(HitEnemy(&m), 2);
  const auto& shots = g_lists[kHitPlayerShots];
  EXPECT_EQ(shots[0].flag, 0);
  EXPECT_EQ(shots[1].flag, 1);
  EXPECT_EQ(shots[1].shape, 0);  // kind 0 can hit nothing more
  EXPECT_EQ(shots[2].flag, 0);
  EXPECT_EQ(HitEnemy(&m), 2 + 4);
  EXPECT_EQ(g_lists[kHitPlayerShots][2].shape, 93);  // other kinds keep their shape

  m.hitShape = kNoShotShape;
  g_lists[kHitPlayerShots][2].flag = 0;
  EXPECT_EQ(HitEnemy(&m), 0);
  Ship.x = 1010;
  EXPECT_EQ(HitEnemy(&m), 1);  // the ship still touches it
  m.hitShape = 0;
  EXPECT_EQ(HitEnemy(&m), 0);
  EXPECT_EQ(g_lists[kHitPlayerShots][2].flag, 0);
  EXPECT_EQ(HitEnemy(nullptr), 0);
}

TEST_F(HitTest, TrailHeadRunsIntoPiecesAheadAndAcross) {
  struct Case {
    const char* what;
    int headDirection;  // direction of the piece being laid
    int direction;      // of the piece tested (index 0)
    int corner;
    int current;        // the index being laid
    float shotX;
    int result;
  };
  const Case cases[] = {
      {"down piece ahead of a head going right", 2, 1, 0, 5, 100, -1},
      {"a corner piece", 2, 1, 1, 5, 100, 0},
      {"a piece along the head", 2, 0, 0, 5, 100, 0},
      {"a piece behind", 2, 1, 0, 5, 80, 0},
      {"the piece just laid", 2, 1, 0, 2, 100, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    EnemyMember head{};
    head.hitShape = kTrailHeadShape;
    head.x = 90;
    head.y = 100;
    Ship.x = 3000;
    g_lists[kHitEnemyShots].assign(6, At(0, 0, kTrailShape));
    Thing& t = g_lists[kHitEnemyShots][0];
    t.pos[0] = c.shotX;
    t.pos[1] = 100;
    t.direction = c.direction;
    t.corner = c.corner;
    t.length = 2;
    g_lists[kHitEnemyShots][size_t(c.current)].direction = c.headDirection;
    for (int i = 1; i < 6; ++i) g_lists[kHitEnemyShots][size_t(i)].corner = 1;
    g_trailCurrent = c.current;
    EXPECT_EQ(HitEnemy(&head), c.result) << c.what;
    if (c.result == -1) {
      EXPECT_EQ(TrailHitIndex, 0);
      EXPECT_EQ(TrailHitX, 100.0f);
      EXPECT_EQ(TrailHitY, 100.0f);
    }
    EXPECT_EQ(LiveBlocks(), 0) << c.what;
    EXPECT_EQ(TrailHitBox, nullptr);
  }
}

// Members of the given shapes, one per group, at x.
void AddMembers(std::initializer_list<int> shapes, float x) {
  for (int shape : shapes) {
    CreateEnemyGroup(1);
    EnemyMember* m = AddEnemyMember(EnemyGroupTail);
    m->hitShape = shape;
    m->x = x;
    m->y = 100;
  }
}

TEST_F(HitTest, ShipResultsByMemberShape) {
  struct Case {
    int shape;
    float memberX;
    int result;
  };
  const Case cases[] = {
      {2, 510, 1},   {84, 510, -1}, {89, 510, -2}, {89, 490, -3},
      {64, 500, 0},  {65, 500, 0},  {2, 620, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    Ship.x = 500;
    Ship.y = 100;
    AddMembers({c.shape}, c.memberX);
    EXPECT_EQ(TestShipHits(), c.result) << c.shape << " " << c.memberX;
    FreeAllEnemyGroups();
  }
}

TEST_F(HitTest, ShipAgainstShotsCoinsAndBalloonInOrder) {
  Ship.x = 500;
  Ship.y = 100;
  g_lists[kHitCoins] = {At(505, 100, 123)};
  g_lists[kHitBalloon] = {At(495, 100, 96)};
  EXPECT_EQ(TestShipHits(), 3);
  EXPECT_EQ(g_lists[kHitCoins][0].flag, 1);
  EXPECT_EQ(g_lists[kHitBalloon][0].flag, 0);
  g_lists[kHitCoins][0].shape = 0;  // a picked coin that lost its shape
  EXPECT_EQ(TestShipHits(), 4);
  EXPECT_EQ(g_lists[kHitBalloon][0].flag, 1);

  g_lists[kHitEnemyShots] = {At(660, 100, 100), At(503, 100, 101)};
  EXPECT_EQ(TestShipHits(), 2);
  EXPECT_EQ(g_lists[kHitEnemyShots][0].flag, 0);  // 160 away: not tested
  EXPECT_EQ(g_lists[kHitEnemyShots][1].flag, 1);

  AddMembers({2}, 505);
  g_lists[kHitEnemyShots][1].flag = 0;
  EXPECT_EQ(TestShipHits(), 1);
  EXPECT_EQ(g_lists[kHitEnemyShots][1].flag, 0);
  FreeAllEnemyGroups();
}

TEST_F(HitTest, LaserBoxFollowsTheBeamLength) {
  Ship.x = 555;
  Ship.y = 100;
  g_lists[kHitEnemyShots] = {At(500, 100, kLaserShape, 20)};
  g_lists[kHitEnemyShots][0].length = 80;  // half width 40: 55 > 40 + 9
  EXPECT_EQ(TestShipHits(), 0);
  g_lists[kHitEnemyShots][0].length = 100;  // half width 50
  EXPECT_EQ(TestShipHits(), 2);
  EXPECT_EQ(g_lists[kHitEnemyShots][0].flag, 1);
  EXPECT_EQ(LaserHitBox, nullptr);
  EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(HitTest, TrailPieceStopsTheShip) {
  g_lists[kHitEnemyShots] = {At(0, 0, 101), At(100, 100, kTrailShape)};
  Thing& piece = g_lists[kHitEnemyShots][1];
  piece.length = 2;
  // The pieces are counted among the shots of shape 113 only: this piece is piece 0.
  g_lists[kHitEnemyShots][0].direction = 3;
  g_lists[kHitEnemyShots][0].length = 2;
  piece.direction = 3;
  Ship.x = 92;
  Ship.y = 110;
  Ship.velocityX = 2;
  Ship.velocityY = 2;
  EXPECT_EQ(TestShipHits(), 0);  // moving up too: the walk goes on
  EXPECT_FLOAT_EQ(Ship.x, 100.0f - 19.0f);
  EXPECT_EQ(Ship.velocityX, 0.0f);
  EXPECT_EQ(Ship.velocityY, 2.0f);

  Ship.x = 92;
  Ship.velocityX = 2;
  Ship.velocityY = 0;
  EXPECT_EQ(TestShipHits(), -1);
  // A horizontal piece stops the ship's vertical move.
  g_lists[kHitEnemyShots][0].direction = 2;
  Ship.x = 110;
  Ship.y = 95;
  Ship.velocityX = 0;
  Ship.velocityY = 3;
  EXPECT_EQ(TestShipHits(), -1);
  EXPECT_FLOAT_EQ(Ship.y, 100.0f - 17.5f);
  EXPECT_EQ(Ship.velocityY, 0.0f);
  EXPECT_EQ(LiveBlocks(), 0);
}

}  // namespace
