// The course-object framework and the rotating fixtures, without models: instances from
// placement rows, the section window, the shared helpers, and the gate, ys, kan and sya motions.
#include <cmath>

#include "racer/race/tests/map_obj_fixture.h"

namespace {

using objtest::Front;
using objtest::ObjTest;
using objtest::Window;

// Closes a placement table. myOb_CreateInstances is handed no length, so the table itself has to
// show where it ends.
constexpr ObjPlacement kEnd = {nullptr, nullptr, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, -1, 0};

// ---- Instances ------------------------------------------------------------------------------

TEST_F(ObjTest, RowsBecomeInstancesInWorldCoordinatesCountedByTheLongerRunOfNames) {
  // The run of model 0 names breaks at the very first row and has length 0, although the third row
  // has such a name. The run of model 1 names covers the first two rows. The longer run, 2,
  // becomes the count, so the third row makes no instance.
  const ObjPlacement table[] = {
      {nullptr, "b.bin", 0x1FF, 0, {1, 2, 3, 4}, {90, 180, -45, 0}, 6, 1},
      {nullptr, "b.bin", 5, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 7, 0},
      {"a.bin", nullptr, 5, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 7, 0},
      kEnd,
  };
  std::vector<std::string> loaded;
  // The hook below is a lambda without captures, so it can reach the local vector only through
  // something static.
  static std::vector<std::string>* log = &loaded;
  MapObjLinks.model_load = [](ModelInstance**, const char* path, RhmTexture*) {
    log->push_back(path);
    return int32_t(0);
  };
  ObjSet set{};
  myOb_CreateInstances(&set, table);
  ASSERT_EQ(set.count, 2) << "two rows lead with a model 1 name, none with a model 0 name";
  const ObjInstance& o = set.items[0];
  // Only the low byte of the row's 0x1FF is kept.
  EXPECT_EQ(o.kind, 0xFF);
  EXPECT_EQ(o.section, 6);
  EXPECT_EQ(o.wide, 1);
  EXPECT_EQ(o.animStatus, 2);
  EXPECT_EQ(o.cullTest, 1);
  EXPECT_EQ(o.visible, 1);
  // The row's position goes into world coordinates with x kept and the other three parts negated,
  // w included: {1, 2, 3, 4} becomes (1, -2, -3, -4).
  EXPECT_EQ(o.basePos.x, 1);
  EXPECT_EQ(o.basePos.y, -2);
  EXPECT_EQ(o.basePos.z, -3);
  EXPECT_EQ(o.basePos.w, -4);
  EXPECT_EQ(o.pos.y, -2);
  // Row angles are degrees and instance angles are radians of the opposite sign: 90 becomes -pi/2
  // and -45 becomes +pi/4.
  EXPECT_FLOAT_EQ(o.angles.x, -3.141592502f / 2);
  EXPECT_FLOAT_EQ(o.angles.y, -3.141592502f);
  EXPECT_FLOAT_EQ(o.angles.z, 3.141592502f / 4);
  EXPECT_EQ(o.orient.w, 1);
  // Each instance asks for its own model, hence the same path twice. Null model 0 names never
  // reach the loader, and neither does the uncounted third row.
  EXPECT_EQ(loaded, (std::vector<std::string>{"cdrom0:\\ZEPT\\DATA\\MAPOBJ\\b.bin",
                                              "cdrom0:\\ZEPT\\DATA\\MAPOBJ\\b.bin"}));
  myOb_ReleaseInstances(&set);
  EXPECT_EQ(set.items, nullptr);
  EXPECT_EQ(set.count, 0);
}

TEST_F(ObjTest, CreatingAgainKeepsTheArrayAndTheModelsAndResetsTheRest) {
  static ModelInstance fake{};
  static int loads = 0;
  // A static keeps its value if the test runs again in the same process, so the count is set back
  // by hand.
  loads = 0;
  MapObjLinks.model_load = [](ModelInstance** out, const char*, RhmTexture*) {
    ++loads;
    *out = &fake;
    return int32_t(0);
  };
  // The fake model is a static object and not a heap block, so this hook only clears the slot.
  MapObjLinks.model_free = [](ModelInstance** slot) { *slot = nullptr; };
  // Two-player play gives the gate a model 0 for each view, model0 and model0b, so one instance
  // makes two loads.
  Front.playMode = kPlayTwoPlayer;
  myOb_Gate_Create();
  ASSERT_EQ(ObjGate.count, 1);
  EXPECT_EQ(loads, 2) << "both views' model 0";
  ObjInstance* first = ObjGate.items;
  // The state, the angle and the position are all moved off their starting values, so that the
  // second create has something to put back.
  first->state = 1;
  first->angles.z = 1.0f;
  first->pos.x += 5;
  myOb_Gate_Create();
  EXPECT_EQ(ObjGate.items, first);
  EXPECT_EQ(loads, 2) << "filled slots are not loaded again";
  EXPECT_EQ(first->state, 0);
  EXPECT_EQ(first->angles.z, 0);
  EXPECT_EQ(first->pos.x, first->basePos.x);
  EXPECT_EQ(first->model0, &fake);
  EXPECT_EQ(first->model0b, &fake);
}

// ---- Section window -------------------------------------------------------------------------

TEST_F(ObjTest, TheNextSectionWrapsAtTheRingEnds) {
  struct Case {
    int32_t section, count, reverse, next;
  };
  // The next section is one up in forward play and one down in reverse, on a ring of count
  // sections: 11 of 12 leads to 0, and 0 in reverse leads to 11.
  for (const Case& c : {Case{11, 12, 0, 0}, Case{0, 12, 1, 11}, Case{5, 12, 0, 6}, Case{5, 12, 1, 4}}) {
    myOb_DrawAll(c.section, c.count, c.reverse, 1);
    EXPECT_EQ(ObjWindow.view, 1);
    EXPECT_EQ(ObjWindow.current[1], c.section);
    EXPECT_EQ(ObjWindow.next[1], c.next) << c.section << " " << c.reverse;
  }
}

TEST_F(ObjTest, WideInstancesSeeTheirNeighboursWithoutWrapping) {
  ObjInstance o{};
  struct Case {
    int32_t instanceSection, wide, carSection, reverse;
    bool shown;
  };
  // An instance shows if its section is the current or the next one; a wide instance also shows if
  // the section numbered one lower is. A car in 3 going forward opens 3 and 4, so the wide
  // instance in 5 is seen through 4 and the narrow one is not.
  const Case cases[] = {
      {0, 1, 11, 0, true},   // next = 0
      {0, 1, 10, 0, false},  // 10 and 11; s - 1 = -1 is not 11
      {5, 1, 3, 0, true},    // 3 and 4 = s - 1
      {5, 0, 3, 0, false},
      {5, 0, 6, 1, true},    // 6 and 5
      {5, 1, 7, 0, false},
  };
  for (const Case& c : cases) {
    o.section = c.instanceSection;
    o.wide = c.wide;
    // Each case starts from a fresh window, so that no section of the previous case can make the
    // instance show.
    ObjWindow = ObjSectionWindow{};
    myOb_DrawAll(c.carSection, 12, c.reverse, 0);
    EXPECT_EQ(myOb_InWindow(o), c.shown) << c.instanceSection << " from " << c.carSection;
  }
}

TEST_F(ObjTest, TheSecondViewCountsOnlyInTwoPlayerPlay) {
  ObjInstance o{};
  o.section = 9;
  // The first view looks at section 2, away from the instance. Only view 1 then holds section 9,
  // so the two answers differ through the play mode alone.
  Window(2);
  myOb_DrawAll(9, 14, 0, 1);
  EXPECT_FALSE(myOb_InWindow(o));
  Front.playMode = kPlayTwoPlayer;
  EXPECT_TRUE(myOb_InWindow(o));
}

// ---- Helpers --------------------------------------------------------------------------------

TEST_F(ObjTest, AnglesWrapIntoPlusMinusPi) {
  struct Case {
    float in, out;
  };
  // A full turn of 6.2832 is added or taken off: 7.0 gives 0.7168, and 3.2, just past pi, comes
  // out as -3.0832. An angle already in range stays as it is.
  for (const Case& c : {Case{7.0f, 0.7168f}, Case{-7.0f, -0.7168f}, Case{3.2f, -3.0832f}, Case{1.0f, 1.0f}}) {
    EXPECT_NEAR(myOb_WrapAngle(c.in), c.out, 1e-4f) << c.in;
  }
}

// The drawing matrix of the look-at quaternion has the rows r0 = up x d, r1 = d x r0, r2 = d.
TEST_F(ObjTest, LookAtGivesTheBasisOfTheDirection) {
  const Vec4 up{0, 1, 0, 0};
  // Straight back is a half turn: its basis has trace -1, so the quaternion's w is 0 and a
  // conversion that divides by w would break there. The length of 3 also shows that the direction
  // need not be normalised by the caller.
  for (const Vec4& dir : {Vec4{0, 0, 1, 0}, Vec4{0, 0, -3, 0}, Vec4{1, 0, 0, 0}, Vec4{-1, 0, 0.2f, 0},
                          Vec4{0.3f, 0.1f, 0.9f, 0}}) {
    Vec4 q;
    // The position of 9, 9, 9 must have no effect, since the expected basis is built from the
    // direction and up alone.
    myOb_QuatLookAt(&q, Vec4{9, 9, 9, 1}, dir, up);
    Mat4 m;
    myOb_QuatMatrix(&m, q, Vec4{0, 0, 0, 1});
    Vec4 d, r0, t;
    Vu0_Normalize(d, dir);
    Vu0_Cross(t, up, d);
    // Up is not perpendicular to a direction with a y part, so the cross product can be shorter
    // than 1 and is normalised again.
    Vu0_Normalize(r0, t);
    EXPECT_NEAR(m.row[2].x, d.x, 1e-4f);
    EXPECT_NEAR(m.row[2].y, d.y, 1e-4f);
    EXPECT_NEAR(m.row[2].z, d.z, 1e-4f);
    EXPECT_NEAR(m.row[0].x, r0.x, 1e-4f);
    EXPECT_NEAR(m.row[0].z, r0.z, 1e-4f);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4f);
  }
}

// A turn of t about y moves local x to (cos t, 0, sin t) for a row rotation of t degrees.
TEST_F(ObjTest, EulerAnglesTurnTheDrawingMatrix) {
  ObjInstance o{};
  // Instances hold the negated row angle, so -0.5 here is a row turn of +0.5 radians, and local x
  // goes to about (0.878, 0, 0.479).
  o.angles = Vec4{0, -0.5f, 0, 0};
  myOb_EulerToQuat(&o);
  Mat4 m;
  myOb_QuatMatrix(&m, o.orient, o.pos);
  EXPECT_NEAR(m.row[0].x, std::cos(0.5f), 2e-3f);
  EXPECT_NEAR(m.row[0].z, std::sin(0.5f), 2e-3f);
  EXPECT_NEAR(m.row[1].y, 1.0f, 1e-3f);
  o.angles = Vec4{0, 0, 0.5f, 0};
  myOb_EulerToQuat(&o);
  myOb_QuatMatrix(&m, o.orient, o.pos);
  EXPECT_NEAR(m.row[0].y, std::sin(0.5f), 2e-3f) << "a positive z angle turns local x downward";
  o.angles = Vec4{0, 0, 7.0f, 0};
  myOb_EulerToQuat(&o);
  EXPECT_NEAR(o.angles.z, 0.7168f, 1e-4f) << "the angles are wrapped in place";
}

TEST_F(ObjTest, TheNearestCarIsFoundAmongTheFirstN) {
  // Car 3 is the nearest of all at distance 1 but lies outside the first three. Cars 1 and 2 tie
  // at 50, which shows that a later car must be strictly nearer to win.
  Front.cars[0] = Vec4{0, 0, 150, 1};
  Front.cars[1] = Vec4{0, 0, 50, 1};
  Front.cars[2] = Vec4{0, 0, 50, 1};
  Front.cars[3] = Vec4{0, 0, 1, 1};
  int32_t index = -1;
  float distance = 0;
  myOb_FindNearestPlayer(Vec4{0, 0, 0, 1}, &index, &distance, 3);
  EXPECT_EQ(index, 1) << "the first strictly nearer";
  EXPECT_FLOAT_EQ(distance, 50);
  EXPECT_EQ(Front.player, 2) << "the last one looked at stays current";
  // The three cars are now 850 or more away, and none beats the starting distance of 200. Index 0
  // with distance 200 therefore means that no car was in reach, not that car 0 was found.
  myOb_FindNearestPlayer(Vec4{0, 0, 1000, 1}, &index, &distance, 3);
  EXPECT_EQ(index, 0);
  EXPECT_FLOAT_EQ(distance, 200);
}

TEST_F(ObjTest, EffectsSoundForPlayerZeroAndForPlayerOneInTwoPlayerPlay) {
  struct Case {
    uint8_t mode;
    int32_t player, scene;
    bool heard;
  };
  // The first and the last row differ only in the scene, and scene 3 is silent. Player 1 is heard
  // only in two-player play, and player 2 not even then.
  const Case cases[] = {{kPlaySingle, 0, 1, true},   {kPlaySingle, 1, 1, false},
                        {kPlayTwoPlayer, 1, 1, true}, {kPlayTwoPlayer, 2, 1, false},
                        {kPlaySingle, 0, 3, false}};
  for (const Case& c : cases) {
    Front.effects.clear();
    Front.playMode = c.mode;
    Front.scene = c.scene;
    myOb_PlaySe(15, c.player);
    EXPECT_EQ(Front.effects.size(), c.heard ? 1u : 0u) << int(c.mode) << " " << c.player << " " << c.scene;
  }
}

// ---- Gate -----------------------------------------------------------------------------------

TEST_F(ObjTest, TheGateSwingsOpenAndShutWithAnAcceleratingTurn) {
  myOb_Gate_Create();
  ASSERT_EQ(ObjGate.count, 1);
  ObjInstance& g = ObjGate.items[0];
  Window(g.section);
  // A new gate starts in state 0, closing, and has to finish that turn of no length before it
  // rests in state 2.
  myOb_Gate_Update();
  myOb_Gate_Update();
  EXPECT_EQ(g.state, 2) << "closed and at rest after two updates";
  EXPECT_EQ(g.angles.z, 0);
  myOb_Gate_SetState(1);
  float before = g.angles.z;
  int frames = 0;
  // The limit of 200 ends the loop if the gate never reaches its stop.
  for (; g.state == 1 && frames < 200; ++frames) {
    myOb_Gate_Update();
    if (g.state == 1) {
      // The spin grows by 0.001 an update and is added to the angle, so after n updates the angle
      // is 0.0005 * n * (n + 1). That passes the stop at n = 52 (1.378), which is why the count
      // must lie between 45 and 55.
      EXPECT_NEAR(g.spin.z, 0.001f * float(frames + 1), 1e-5f);
      EXPECT_GT(g.angles.z, before);
    }
    before = g.angles.z;
  }
  EXPECT_EQ(g.state, 2);
  // The comparison can be exact because the last update puts the angle on the stop and does not
  // keep the overshoot.
  EXPECT_EQ(g.angles.z, 1.3744467f);
  EXPECT_EQ(g.spin.z, 0);
  EXPECT_GT(frames, 45);
  EXPECT_LT(frames, 55);
  myOb_Gate_Update();
  EXPECT_EQ(g.angles.z, 1.3744467f) << "held open";
  myOb_Gate_SetState(0);
  for (frames = 0; g.state == 0 && frames < 200; ++frames) myOb_Gate_Update();
  EXPECT_EQ(g.state, 2);
  EXPECT_EQ(g.angles.z, 0);
}

TEST_F(ObjTest, AccessorsGiveNothingWhereTheCourseHasNoObjects) {
  Front.course = 2;
  myOb_CreateAll();
  int32_t n = 9;
  // The count getters write 0, but the instance getters leave their outputs alone, so callers must
  // go by the count. Address 1 is a marker that is only compared.
  ModelInstance* model = reinterpret_cast<ModelInstance*>(1);
  Vec4* orient = nullptr;
  Vec4* pos = nullptr;
  int32_t* section = nullptr;
  myOb_Gate_GetCount(&n);
  EXPECT_EQ(n, 0);
  n = 9;
  myOb_Ys_GetCount(&n);
  EXPECT_EQ(n, 0);
  n = 9;
  myOb_Sya_GetCount(&n);
  EXPECT_EQ(n, 0);
  myOb_Gate_GetInstance(0, &model, &orient, &pos, &section);
  myOb_Ys_GetInstance(0, &model, &orient, &pos, &section);
  myOb_Sya_GetInstance(0, &model, &orient, &pos, &section);
  myOb_Ys_KnockDown(0);
  myOb_Gate_SetState(1);
  EXPECT_EQ(model, reinterpret_cast<ModelInstance*>(1));
  EXPECT_EQ(pos, nullptr);
}

// ---- ys ---------------------------------------------------------------------------------------

TEST_F(ObjTest, AKnockedSignFallsOnlyWhileItsSectionIsInAWindow) {
  myOb_Ys_Create();
  ASSERT_EQ(ObjYs.count, 7);
  ObjInstance& ys = ObjYs.items[0];
  // Five sections away the knock still sets the state at once, but the updates do not move the
  // sign until its section comes into a window.
  Window(ys.section + 5);
  myOb_Ys_KnockDown(0);
  EXPECT_EQ(ys.state, 1);
  for (int i = 0; i < 30; ++i) myOb_Ys_Update();
  EXPECT_EQ(ys.angles.z, 0) << "out of every window";
  Window(ys.section);
  int frames = 0;
  for (; frames < 100 && ys.angles.z < 1.3194689f; ++frames) myOb_Ys_Update();
  EXPECT_LT(frames, 20);
  // The loop may end on an overshoot; one more update lets the sign settle exactly on its stop
  // with the spin cleared.
  myOb_Ys_Update();
  EXPECT_EQ(ys.angles.z, 1.3194689f);
  EXPECT_EQ(ys.spin.z, 0);
  for (int i = 0; i < 10; ++i) myOb_Ys_Update();
  EXPECT_EQ(ys.angles.z, 1.3194689f) << "it stays fallen";
  EXPECT_EQ(ObjYs.items[1].angles.z, 0) << "the others still stand";
}

// ---- kan and sya -------------------------------------------------------------------------------

TEST_F(ObjTest, TheFairTurnsSwingsAndRocks) {
  Front.course = 0;
  myOb_Kan_Create();
  ASSERT_EQ(ObjKan.count, 4);
  ObjInstance& wheel = ObjKan.items[0];
  ObjInstance& top = ObjKan.items[1];
  ObjInstance& base = ObjKan.items[2];
  ObjInstance& ship = ObjKan.items[3];
  EXPECT_FLOAT_EQ(ship.angles.z, 1.2566370f);
  Window(13);
  // The base's state counts down a pause: 20 updates leave the spin untouched and the 21st changes
  // it.
  base.state = 20;
  base.spin.x = -0.0123f;
  for (int i = 0; i < 20; ++i) {
    myOb_Kan_Update();
    EXPECT_EQ(base.spin.x, -0.0123f) << "the pause keeps the spin, frame " << i;
  }
  myOb_Kan_Update();
  EXPECT_NE(base.spin.x, -0.0123f);
  // The top keeps its offset from the base's placement.
  EXPECT_FLOAT_EQ(top.pos.y - base.pos.y, top.basePos.y - base.basePos.y);
  EXPECT_EQ(wheel.cullTest, 0);
  // The wheel turns 0.01 an update and has had 21 by now, 20 in the loop and one after it.
  EXPECT_NEAR(wheel.angles.z, 21 * 0.01f, 1e-4f);
  // The ship swings as a pendulum about 0.
  float low = 10, high = -10;
  // The ship starts at one end of its swing, 1.2566 (72 degrees), so many swings must reach both
  // ends without gaining or losing much height.
  for (int i = 0; i < 4000; ++i) {
    myOb_Kan_Update();
    low = std::min(low, ship.angles.z);
    high = std::max(high, ship.angles.z);
  }
  EXPECT_NEAR(high, 1.2566370f, 0.05f);
  EXPECT_NEAR(low, -1.2566370f, 0.1f);
}

TEST_F(ObjTest, WithoutAPivotTheFollowerKeepsItsPlaceAndOrientation) {
  Front.course = 0;
  myOb_Kan_Create();
  ASSERT_EQ(ObjKan.count, 4);
  // A two-player create has no pivot (and, without a table, keeps the instances as they are).
  Front.playMode = kPlayTwoPlayer;
  // This create takes the pivot away and leaves the four instances standing, which is the only
  // state wanted from it. Single play is then set again for the updates.
  myOb_Kan_Create();
  Front.playMode = kPlaySingle;
  ObjInstance& top = ObjKan.items[1];
  const Vec4 pos = top.pos, orient = top.orient;
  Window(13);
  for (int i = 0; i < 10; ++i) myOb_Kan_Update();
  EXPECT_EQ(top.pos.x, pos.x);
  EXPECT_EQ(top.orient.w, orient.w);
  // The top's own angle still advances, 10 updates of 0.01, although its place and orientation are
  // not written without a pivot.
  EXPECT_NEAR(top.angles.z, 0.1f, 1e-4f);
}

TEST_F(ObjTest, SwingsStartSixtyFramesApartAndPauseAtEachEnd) {
  Front.course = 0;
  myOb_Sya_Create();
  ASSERT_EQ(ObjSya.count, 3);
  EXPECT_EQ(ObjSya.items[0].state, 0);
  EXPECT_EQ(ObjSya.items[1].state, 60);
  EXPECT_EQ(ObjSya.items[2].state, 120);
  Window(12);
  ObjInstance& s = ObjSya.items[0];
  float low = 0;
  int paused = 0;
  for (int i = 0; i < 2000; ++i) {
    const float before = s.angles.x;
    myOb_Sya_Update();
    low = std::min(low, s.angles.x);
    // The first swing has no starting delay, so the updates in which its angle stands still are
    // its rests.
    if (s.angles.x == before) ++paused;
  }
  EXPECT_LT(low, -3.0f) << "swung over to about -pi";
  EXPECT_GT(paused, 180) << "and rested there";
}

}  // namespace
