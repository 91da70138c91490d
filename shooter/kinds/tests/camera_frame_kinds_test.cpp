// The camera-frame kinds ENE030, ENE031 and ENE034: each keeps its place on a scrolling
// screen; ENE030's walk and hops, ENE031's bounces in its box, ENE034's lap round the corners
// fixed to the camera, with the first member's corners from the camera and the vertical scroll
// that all its groups share.
#include <gtest/gtest.h>

#include "shooter/kinds/camera_frame_kinds.h"
#include "shooter/kinds/tests/kind_fixture.h"

namespace {

using kindtest::KindTest;
using kindtest::SeedRandFor;

TEST_F(KindTest, Ene030WalksInAndHopsUpTheScreen) {
  Ship.x = 5000;
  EnemyGroup* g = Spawn(30, {0, 2, 0, 300.0f});
  const std::vector<EnemyMember*> m = Members(g);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(m[i]->x, -360) << "always from the left";
    EXPECT_FLOAT_EQ(m[i]->y, 40);
    EXPECT_EQ(m[i]->age, 60 * i);
  }
  for (EnemyMember* e : m) e->x += 200;  // on the flat view's screen
  // Walk 41 frames at 3.5, rest 45, hop 16: about 58 further and 78 higher.
  for (int f = 0; f < 43; ++f) Frame();
  EXPECT_EQ(m[0]->state, 2);
  EXPECT_NEAR(m[0]->x, -160 + 40 * 3.5f, 0.01f) << "the walk's last think stops it";
  const float x0 = m[0]->x, y0 = m[0]->y;
  for (int f = 0; f < 45 + 16; ++f) Frame();
  EXPECT_EQ(m[0]->state, 2);
  EXPECT_NEAR(m[0]->x - x0, 57.4f, 0.5f);
  EXPECT_NEAR(m[0]->y - y0, 78.7f, 0.5f);
  EXPECT_FLOAT_EQ(m[1]->x, x0) << "the second walked in the same, a second later";
}

TEST_F(KindTest, CameraFrameKindsKeepTheirScreenPlaceWhileTheCameraScrolls) {
  // Each kind held still in its state: its x follows the camera's scroll of 2.5 a frame.
  for (int kind : {30, 31, 34}) {
    EnemyGroup* g = Spawn(kind, {0, 1, 0, 200.0f});
    EnemyMember* m = g->firstMember;
    m->x = 100;
    m->y = 200;
    m->velocityX = m->velocityY = 0;
    Ene034VerticalScroll = 0;
    CameraRecords[0].scrollSpeed = 2.5f;
    MoveEnemyGroups();
    EXPECT_FLOAT_EQ(m->x, 102.5f) << "kind " << kind;
    EXPECT_FLOAT_EQ(m->y, 200) << "kind " << kind;
    CameraRecords[0].scrollSpeed = 0;
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, Ene031BouncesInItsBoxForTenSeconds) {
  struct Case {
    float x, y;
    int facing, heading;
    int wantHeading, wantFacing;
  };
  const Case cases[] = {
      {-310, 200, 1, 0x9FFF, 0xDFFF, 0},  // the left wall
      {-310, 200, 1, 0x5FFF, 0x1FFE, 0},
      {310, 200, 0, 0x1FFE, 0x5FFF, 1},   // the right wall
      {0, 440, 0, 0x1FFE, 0xDFFF, 0},     // the top
      {0, 15, 1, 0x9FFF, 0x5FFF, 1},      // the bottom
      {-310, 15, 1, 0x9FFF, 0x1FFE, 0},   // a corner: both in one frame
      {-310, 200, 0, 0x9FFF, 0x9FFF, 0},  // going away from the wall: no change
  };
  for (const Case& c : cases) {
    EnemyMember* m = Spawn(31, {0, 1, 0, 0.0f})->firstMember;
    m->age = 100;
    m->x = c.x;
    m->y = c.y;
    m->facing = c.facing;
    m->angle = c.heading;
    ThinkEnemyGroups();
    EXPECT_EQ(m->angle, c.wantHeading) << c.x << ", " << c.y;
    EXPECT_EQ(m->facing, c.wantFacing) << c.x << ", " << c.y;
    EXPECT_NEAR(m->velocityX, 4.0f * nlCos(c.wantHeading), 1e-5f);
    FreeAllEnemyGroups();
  }
  // From age 601 it no longer bounces.
  EnemyMember* m = Spawn(31, {0, 1, 0, 0.0f})->firstMember;
  m->age = 601;
  m->x = -310;
  m->facing = 1;
  m->angle = 0x9FFF;
  ThinkEnemyGroups();
  EXPECT_EQ(m->angle, 0x9FFF);
  FreeAllEnemyGroups();
  // Four members 9 frames apart at one of four heights.
  for (int k = 0; k < 4; ++k) {
    SeedRandFor(4, k);
    const std::vector<EnemyMember*> w = Members(Spawn(31, {0, 1, 0, 0.0f}));
    ASSERT_EQ(w.size(), 4u);
    EXPECT_FLOAT_EQ(w[3]->y, 100 + 90.0f * float(k));
    EXPECT_EQ(w[3]->passCount, 27);
    ThinkEnemyGroups();
    EXPECT_FLOAT_EQ(w[1]->velocityX, 0) << "still waiting";
    FreeAllEnemyGroups();
  }
}

class Ene034Test : public KindTest {
 protected:
  void SetUp() override {
    KindTest::SetUp();
    CameraRecords[0].eye[0] = 300;  // the rectangle on the flat view's screen
    CameraRecords[0].eye[1] = 200;
    CameraRecords[0].target[1] = 150;
    Ship.x = 5000;
  }
};

TEST_F(Ene034Test, LapsTheCornersOnceAndLeaves) {
  SeedRandFor(4, 0);
  EnemyGroup* g = Spawn(34, {0, 1, 0, 0.0f});
  const std::vector<EnemyMember*> m = Members(g);
  ASSERT_EQ(m.size(), 4u);
  EXPECT_FLOAT_EQ(m[0]->x, 300 - 350);
  EXPECT_FLOAT_EQ(m[0]->y, 200 + 80);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m[i]->timer, 10 * i);
    EXPECT_EQ(m[i]->damageLook, i) << "four models";
  }
  // The leader's corners: it reaches each one near the camera's corner point.
  struct Corner {
    int state;
    float x, y;
  };
  const Corner corners[] = {{1, 50, 280}, {2, 50, 40}, {3, 550, 40}, {4, 550, 280}, {5, 50, 280}};
  for (const Corner& c : corners) {
    int f = 0;
    while (m[0]->state != c.state && f++ < 400) Frame();
    ASSERT_EQ(m[0]->state, c.state);
    EXPECT_NEAR(m[0]->x, c.x, 12.0f) << "state " << c.state;
    EXPECT_NEAR(m[0]->y, c.y, 12.0f) << "state " << c.state;
    EXPECT_EQ(m[0]->yaw, 0x8000) << "resting at the corner";
  }
  EXPECT_EQ(m[0]->angle, 24575) << "away up and back";
  EXPECT_EQ(m[1]->state, 4) << "ten frames behind";
}

TEST_F(Ene034Test, TheNextMemberTakesTheCornersFromTheCameraWhenTheFirstIsShot) {
  SeedRandFor(4, 1);
  EnemyGroup* g = Spawn(34, {0, 1, 0, 0.0f});
  std::vector<EnemyMember*> m = Members(g);
  while (m[0]->state != 2) Frame();
  while (m[1]->state != 2) Frame();
  FreeEnemyMember(g, m[0]);
  CameraRecords[0].eye[0] = 320;  // the camera moved on meanwhile
  while (m[1]->state == 2) Frame();
  EXPECT_FLOAT_EQ(m[1]->centreX, 320 + 250) << "from the camera, not from the member before";
  EXPECT_FLOAT_EQ(m[1]->centreY, 200 + 80);
  while (m[2]->state == 2) Frame();
  EXPECT_FLOAT_EQ(m[2]->centreX, m[1]->centreX) << "the next copies the one before it";
}

TEST_F(Ene034Test, GroupsShareOneVerticalScroll) {
  EnemyGroup* a = Spawn(34, {0, 1, 0, 0.0f});
  EnemyGroup* b = Spawn(34, {0, 1, 0, 0.0f});
  ThinkEnemyGroups();
  CameraRecords[0].target[1] += 10;
  ThinkEnemyGroups();
  EXPECT_FLOAT_EQ(Ene034VerticalScroll, 0) << "the second group saw the height already stored";
  const float ya = a->firstMember->y, yb = b->firstMember->y;
  MoveEnemyGroups();
  EXPECT_FLOAT_EQ(a->firstMember->y, ya) << "neither group follows the camera up";
  EXPECT_FLOAT_EQ(b->firstMember->y, yb);
  // One group alone follows it.
  FreeEnemyGroup(b);
  CameraRecords[0].target[1] += 10;
  ThinkEnemyGroups();
  const float centre = a->firstMember->centreY;
  MoveEnemyGroups();
  EXPECT_FLOAT_EQ(a->firstMember->y, ya + 10);
  EXPECT_FLOAT_EQ(a->firstMember->centreY, centre + 10) << "and so does its corner";
}

}  // namespace
