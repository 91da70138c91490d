// The knock-away props: pushed by the nearest car, bouncing off walls, landing on the ground of
// their section or a neighbouring one, coming to rest; palms struck by player 0's car dropping
// their coconuts.
#include <cmath>

#include "racer/race/tests/map_obj_fixture.h"

namespace {

using objtest::Front;
using objtest::ObjTest;
using objtest::Window;

class PropTest : public ObjTest {
 protected:
  void SetUp() override {
    ObjTest::SetUp();
    myOb_Yz_Create();
    // The fatal assertion keeps the first item from being read when no props were made; a fatal
    // failure in SetUp also skips the test body.
    ASSERT_GT(ObjYz.count, 0);
    prop_ = &ObjYz.items[0];
    prop_->section = 3;
    // With y pointing down, -1.08 puts the prop 1.08 above the ground that the tests lay at height
    // 0.
    prop_->pos = Vec4{0, -1.08f, 0, 0};
    Window(3);
  }
  ObjInstance* prop_ = nullptr;
};

// The limit itself is no contact: 3.0 leaves the prop alone and 2.99 pushes it. The push follows
// the car's speed with a floor: speed 50 gives 0.5, while speed 3 gives 0.1 and not 0.03.
TEST_F(PropTest, ACarJustInsideTheContactDistancePushesTheProp) {
  struct Case {
    float distance;
    uint32_t speed;
    float push;  // the speed the prop leaves with, 0 none
  };
  // Contact distance: 1.0 + the car's radius 2.0.
  for (const Case& c : {Case{3.0f, 50, 0}, Case{2.99f, 50, 0.5f}, Case{2.0f, 3, 0.1f}}) {
    // The cases share one prop, and a push leaves it moving and displaced, so state, velocity and
    // position all go back to the start before the next case.
    prop_->state = 0;
    prop_->vel = Vec4{0, 0, 0, 0};
    prop_->pos = Vec4{0, -1.08f, 0, 0};
    Front.cars[0] = Vec4{c.distance, -1.08f, 0, 1};
    Front.speeds[0] = c.speed;
    Front.effects.clear();
    myOb_Yz_Update();
    if (c.push == 0) {
      EXPECT_EQ(prop_->state, 0) << c.distance;
      EXPECT_TRUE(Front.effects.empty());
      continue;
    }
    EXPECT_EQ(prop_->state, 1) << c.distance;
    EXPECT_EQ(Front.effects, std::vector<int32_t>{15});
    // Pushed away from the car (toward -x), without ground or walls to meet.
    EXPECT_NEAR(prop_->vel.x, -c.push, 1e-5f) << c.distance;
    // The push and the first step fall in the same update: from x = 0 at speed 50 the prop is at
    // -0.5 after one call.
    EXPECT_NEAR(prop_->pos.x, -c.push, 1e-5f);
  }
}

TEST_F(PropTest, WithoutGroundThePropKeepsItsVelocity) {
  prop_->state = 1;
  prop_->vel = Vec4{0.2f, 0.3f, 0, 0};
  for (int i = 0; i < 5; ++i) myOb_Yz_Update();
  EXPECT_FLOAT_EQ(prop_->vel.x, 0.2f);
  EXPECT_FLOAT_EQ(prop_->vel.y, 0.3f);
  EXPECT_NEAR(prop_->pos.x, 1.0f, 1e-5f);
}

TEST_F(PropTest, AKnockedPropFlies_FallsLandsBouncesAndComesToRest) {
  Ground(3, 0);
  Front.cars[0] = Vec4{1.5f, -1.08f, 0, 1};
  Front.speeds[0] = 80;
  myOb_Yz_Update();
  // The car leaves after the first contact, so the rest of the flight is the prop's own and no
  // second push can disturb it.
  Front.cars[0] = Vec4{5000, 0, 5000, 1};
  ASSERT_EQ(prop_->state, 1);
  prop_->vel.y = -0.3f;  // thrown upward
  float highest = prop_->pos.y;
  int landings = 0, frames = 0;
  float previousVy = prop_->vel.y;
  // The cap ends the loop even if the prop never settles; the check for state 0 below then fails
  // instead of the test hanging.
  for (; frames < 400 && prop_->state == 1; ++frames) {
    myOb_Yz_Update();
    // Since y grows downward, the highest point is the smallest y.
    highest = std::min(highest, prop_->pos.y);
    // A landing shows as vel.y going from positive (falling) to negative (rising) between two
    // frames.
    if (previousVy > 0 && prop_->vel.y < 0) ++landings;
    previousVy = prop_->vel.y;
    EXPECT_LT(prop_->pos.y, 0.05f) << "never below the ground, frame " << frames;
  }
  EXPECT_LT(highest, -1.5f) << "it rose first";
  EXPECT_GE(landings, 1);
  EXPECT_EQ(prop_->state, 0) << "at rest";
  EXPECT_EQ(prop_->vel.x, 0);
  EXPECT_LT(prop_->pos.x, -2.0f) << "away from the car";
  EXPECT_GT(prop_->pos.y, -1.2f);
  EXPECT_LT(prop_->pos.y, -0.1f) << "resting on the ground";
}

// The step of -0.1 from y = -1.08 crosses the ground at -1.1. If a rising prop were tested, it
// would bounce here; instead vel.y becomes -0.096 + 0.02 = -0.076, still upward.
TEST_F(PropTest, ARisingPropIsNotTestedAgainstTheGround) {
  Ground(3, -1.1f);  // just above the prop
  prop_->state = 1;
  prop_->vel = Vec4{0, -0.1f, 0, 0};
  myOb_Yz_Update();
  EXPECT_NEAR(prop_->vel.y, -0.1f * 0.96f + 0.02f, 1e-6f) << "damped and pulled down";
  EXPECT_EQ(prop_->state, 1);
}

// Section 3 has a grid, but no triangle under the prop, so the search has to go on to section 4.
// One step takes the centre only to about y = -0.1, so the landing counts before the centre
// reaches the ground at 0.
TEST_F(PropTest, LandingOnTheNextSectionsGroundMovesThePropThere) {
  Ground(3, 0, 80, 80, 100, 100);  // its own ground lies elsewhere
  Ground(4, 0);
  prop_->state = 1;
  prop_->pos = Vec4{0, -0.5f, 0, 0};
  prop_->vel = Vec4{0.05f, 0.4f, 0, 0};
  myOb_Yz_Update();
  EXPECT_EQ(prop_->section, 4);
  EXPECT_LT(prop_->vel.y, 0) << "bounced";
}

// The section has a wall but no ground, so nothing damps the velocity and the bounce keeps the
// full 0.4. The prop already moves with the turned velocity in this update, which is why x ends
// below 0.
TEST_F(PropTest, AWallTurnsThePropBack) {
  Wall(3, 0.5f);
  prop_->state = 1;
  prop_->vel = Vec4{0.4f, 0, 0, 0};
  myOb_Yz_Update();
  EXPECT_NEAR(prop_->vel.x, -0.4f, 1e-5f);
  EXPECT_LT(prop_->pos.x, 0);
}

TEST_F(PropTest, OnlyThePlayersContactsSound) {
  struct Case {
    uint8_t mode;
    int32_t car;
    bool heard;
  };
  for (const Case& c : {Case{kPlaySingle, 1, false}, Case{kPlayTwoPlayer, 1, true}, Case{kPlaySingle, 0, true}}) {
    Front.playMode = c.mode;
    Front.effects.clear();
    // All cars go far away again, so the one placed next is the only car in contact and the sound
    // can be put down to it.
    Front.cars = std::vector<Vec4>(16, Vec4{5000, 0, 5000, 1});
    Front.cars[size_t(c.car)] = Vec4{1, -1.08f, 0, 1};
    prop_->pos = Vec4{0, -1.08f, 0, 0};
    myOb_Yz_Update();
    // The push doesn't depend on who drives: car 1 moves the prop in single play too, only
    // silently.
    EXPECT_EQ(prop_->state, 1);
    EXPECT_EQ(Front.effects.size(), c.heard ? 1u : 0u) << int(c.mode) << " car " << c.car;
    prop_->state = 0;
  }
}

// ---- Palms and coconuts ---------------------------------------------------------------------

class PalmTest : public ObjTest {
 protected:
  void SetUp() override {
    ObjTest::SetUp();
    myOb_Yashi_Create();
    myOb_YaMi_Create();
    // The tests below index palms and coconuts by number, up to coconut 67, so they rely on these
    // exact counts.
    ASSERT_EQ(ObjYashi.count, 21);
    ASSERT_EQ(ObjYaMi.count, 68);
    Camera_ResetAll();
  }
  // Camera 0 near a palm: coconuts farther than 200 from it are hidden.
  void CameraNear(const ObjInstance& palm) {
    Camera_GetMatrix(0, nullptr)->row[3] = Vec4{palm.pos.x, palm.pos.y - 5, palm.pos.z, 1};
  }
};

TEST_F(PalmTest, CoconutsStartHiddenAndFourDropFromTheNearestStruckPalm) {
  Window(0);
  myOb_YaMi_Update();
  for (int32_t i = 0; i < ObjYaMi.count; ++i) EXPECT_EQ(ObjYaMi.items[i].visible, 0) << i;
  // Two palms of section 2 near the car; the nearer is struck.
  ObjInstance& a = ObjYashi.items[0];
  ObjInstance& b = ObjYashi.items[1];
  ASSERT_EQ(a.section, 2);
  ASSERT_EQ(b.section, 2);
  Window(2);
  Front.cars[0] = Vec4{a.pos.x + 2.0f, a.pos.y, a.pos.z, 1};
  // The car stands 2.0 from a and 3.5 - 2.0 = 1.5 from b. The nearer palm has the higher index, so
  // taking the first palm in range would fail here.
  b.pos = Vec4{a.pos.x + 3.5f, a.pos.y, a.pos.z, 1};
  CameraNear(a);
  myOb_Yashi_CheckHit();
  EXPECT_EQ(myOb_Yashi_GetHit(), 1);
  EXPECT_EQ(b.state, 1);
  EXPECT_EQ(a.state, 0);
  // The strike on b is still waiting for the coconuts' update, and until that clears it no further
  // palm is taken, although a is in range.
  myOb_Yashi_CheckHit();
  EXPECT_EQ(a.state, 0) << "one strike a frame";
  Vec4 crown;
  myOb_Yashi_GetHitPos(&crown, 1);
  EXPECT_FLOAT_EQ(crown.y, b.pos.y - 9.614f);
  myOb_YaMi_Update();
  EXPECT_EQ(myOb_Yashi_GetHit(), -1) << "cleared by the coconuts";
  int shown = 0;
  for (int32_t i = 0; i < ObjYaMi.count; ++i) {
    const ObjInstance& m = ObjYaMi.items[i];
    if (m.visible == 0) continue;
    ++shown;
    EXPECT_LT(i, 4) << "the first hidden ones";
    EXPECT_EQ(m.section, 2);
    EXPECT_NEAR(m.pos.y, crown.y, 1e-4f) << "no ground to fall to in the section";
    // One unit out from the crown, then one step of its scatter (at most 0.1 an axis).
    EXPECT_NEAR(std::hypot(m.pos.x - crown.x, m.pos.z - crown.z), 1.0f, 0.15f);
  }
  EXPECT_EQ(shown, 4);
  // b stays struck; a, 2.0 from the car, is struck next.
  myOb_Yashi_CheckHit();
  // With the pending strike cleared, b is passed over because its state is 1, even though it is
  // still the nearer palm.
  EXPECT_EQ(myOb_Yashi_GetHit(), 0);
  EXPECT_EQ(a.state, 1);
}

// Just coconuts 66 and 67 are free, so a strike that would drop four drops two. A visible coconut
// taken by mistake would show as a changed section.
TEST_F(PalmTest, OnlyHiddenCoconutsAreDropped) {
  for (int32_t i = 0; i < ObjYaMi.count; ++i) ObjYaMi.items[i].visible = i >= 66 ? 0 : 1;
  ObjInstance& a = ObjYashi.items[0];
  Window(2);
  Front.cars[0] = Vec4{a.pos.x + 1, a.pos.y, a.pos.z, 1};
  CameraNear(a);
  myOb_Yashi_CheckHit();
  myOb_YaMi_Update();
  EXPECT_EQ(ObjYaMi.items[66].visible, 1);
  EXPECT_EQ(ObjYaMi.items[67].visible, 1);
  EXPECT_EQ(ObjYaMi.items[66].section, 2);
  EXPECT_EQ(ObjYaMi.items[0].section, 0) << "visible ones are not taken";
}

TEST_F(PalmTest, ACoconutFallsAndIsHiddenFarFromCameraZero) {
  Window(0);
  myOb_YaMi_Update();  // all hidden
  Ground(2, 0);
  ObjInstance& a = ObjYashi.items[0];
  Window(2);
  Front.cars[0] = Vec4{a.pos.x + 1, a.pos.y, a.pos.z, 1};
  myOb_Yashi_CheckHit();
  // The strike is already recorded, so the car can leave before the coconuts' update drops them.
  Front.cars[0] = Vec4{5000, 0, 5000, 1};
  CameraNear(a);
  // The palm's foot is set on the ground at 0 before the drop, so the crown, 9.614 above the foot,
  // gives the coconuts a real height to fall from.
  a.pos.y = 0;
  myOb_YaMi_Update();
  ObjInstance& m = ObjYaMi.items[0];
  ASSERT_EQ(m.visible, 1);
  float lowest = m.pos.y;
  for (int i = 0; i < 300; ++i) {
    myOb_YaMi_Update();
    // The largest y is the lowest point reached, as y grows downward.
    lowest = std::max(lowest, m.pos.y);
  }
  EXPECT_LT(lowest, 0.0f) << "never below the ground";
  EXPECT_EQ(m.state, 0);
  EXPECT_NEAR(m.pos.y, -0.4f, 0.05f) << "at rest with its centre 0.4 above the ground";
  // The camera moves 300 away, past the 200 limit, and one update is enough to hide a coconut that
  // lies at rest.
  Camera_GetMatrix(0, nullptr)->row[3] = Vec4{a.pos.x + 300, 0, a.pos.z, 1};
  myOb_YaMi_Update();
  EXPECT_EQ(m.visible, 0);
}

// Distances of 99 and 101 along z bracket the switch to the far model at 100.
TEST_F(PalmTest, PalmsFarFromTheCameraTakeTheirFarModel) {
  ObjInstance& a = ObjYashi.items[0];
  Window(a.section);
  Camera_GetMatrix(0, nullptr)->row[3] = Vec4{a.pos.x, a.pos.y, a.pos.z + 99, 1};
  myOb_Yashi_Update();
  EXPECT_EQ(a.useModel1, 0);
  Camera_GetMatrix(0, nullptr)->row[3] = Vec4{a.pos.x, a.pos.y, a.pos.z + 101, 1};
  myOb_Yashi_Update();
  EXPECT_EQ(a.useModel1, 1);
}

}  // namespace
