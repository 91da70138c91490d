// The 3D parts: every class created from the sample disc's files, updated, drawn into the screen
// it belongs to and released with the heap back at its level; the passes, the approach flight,
// the steering wheel, the car select's colours and mirror, the course cursor and the turntable.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "racer/core/input.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/tests/front3d_fixture.h"
#include "racer/race/model_layer.h"

namespace front3dtest {
namespace {

class Front3dClassTest : public Front3dTest {
 protected:
  // One frame: update, draw the passes, run it; the pixels drawn in the rectangle.
  int Frame(int passes, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    myCF_3D_UpdateAll();
    for (int pass = 1; pass <= passes; ++pass) myCF_3D_DrawAll(pass);
    return Drawn(x0, y0, x1, y1);
  }
};

TEST_F(Front3dClassTest, EveryClassIsCreatedDrawnAndReleasedWithTheHeapBack) {
  struct Case {
    int32_t row;
    myCF_SceneId scene;
    uint32_t parts;
    bool drawn;
  };
  const Case cases[] = {
      {kMyCF3D_Orin, kSceneTitleDemo, 1, true},        {kMyCF3D_Empty1, kSceneCourseSelect, 0, false},
      {kMyCF3D_Empty2, kSceneCourseSelect, 0, false},  {kMyCF3D_Gameover, kSceneRace, 1, true},
      {kMyCF3D_Goal, kSceneRace, 1, true},             {kMyCF3D_SelectCourse, kSceneRecords, 6, true},
      {kMyCF3D_SelectCar, kSceneCarSelect, 20, true},  {kMyCF3D_Accel, kSceneCourseSelect, 1, true},
      {kMyCF3D_Hundle, kSceneCourseSelect, 1, true},   {kMyCF3D_NextStage, kSceneRace, 1, true},
      {kMyCF3D_Congra, kSceneRace, 1, true},           {kMyCF3D_Timeover, kSceneRace, 1, true},
  };
  // The first draw sets up what stays for every later one.
  Screen(kSceneTitleDemo);
  myCF_3D_SetSlot(kMyCF3D_Orin, 1, 1, 0);
  Frame(1);
  myCF_3D_ReleaseAll();
  ModelCache_Reset();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "class row " << c.row);
    Screen(c.scene);
    const int before = InUse();
    myCF_3D_SetupView();
    myCF_3D_SetSlot(c.row, 1, 1, 0);
    const myCF_3D_Slot& slot = myCF_3D_Slots[1];
    ASSERT_EQ(slot.partCount, c.parts);
    for (uint32_t i = 0; i < slot.partCount; ++i) EXPECT_NE(slot.parts[i].model, nullptr) << "part " << i;
    const int drawn = Frame(c.row == kMyCF3D_SelectCar ? 2 : 1);
    if (c.drawn) {
      EXPECT_GT(drawn, 50) << Map();
    } else {
      EXPECT_EQ(drawn, 0) << Map();
    }
    myCF_3D_ReleaseAll();
    EXPECT_EQ(slot.parts, nullptr);
    EXPECT_EQ(slot.textures, nullptr);
    ModelCache_Reset();
    EXPECT_EQ(InUse(), before);
  }
}

}  // namespace
}  // namespace front3dtest
