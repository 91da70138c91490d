/*
 * Runs the memory card screens in three ways: a boot check with its own blocking loop, the same
 * check as a scene, and a test menu that starts single operations by button. All three open the
 * card module with myMemcard_Begin, start an operation, step it once a frame until it is done, and
 * finish with myMemcard_End. The scene updates return -1 to go on; the boot scene returns 0 when
 * the check is done, while the test menu does not end itself.
 */
#include "racer/frontend/myCF_CardScenes.h"

#include "platform/core/machine.h"
#include "racer/core/input.h"
#include "racer/core/padctrl.h"
#include "racer/core/savedata.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myMemcard.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"

// Its functions are called without a null test, so the entries used by the boot check must be
// filled in before it runs.
myCF_CardSceneLinkTable myCF_CardSceneLinks;

namespace {

constexpr uint8_t kClearColour[4] = {0, 0, 0, 128};
constexpr uint32_t kFarthestDepth = 0xFFFFFF;
// The vertical blanks waited for the odd field before the check gives up on seeing it.
constexpr int kOddFieldWaits = 8;

int32_t test_menu_shown = 1;

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { test_menu_shown = 1; });

void FlipByField() { RhmFrame_Flip(1); }

}  // namespace

// ---- Boot check --------------------------------------------------------------------------------

void myCF_BootCardCheck() {
  RhmScreen_SetClearColor(kClearColour);
  myCF_CardSceneLinks.load_se_set();
  RhmScreen_Setup(640, 448, 1, 0x31, 16);
  RhmScreen_SetClearColor(kClearColour);
  for (int i = 0; i < kOddFieldWaits && myCF_FrontEndLinks.wait_vblank() != 1; ++i) {
  }
  PadCtrl_StickDpadOn();
  myMemcard_Begin();
  myMemcard_Start(kMcOpBootCheck);
  // This loop blocks until the check is done, so it has to poll the input and service the sound
  // itself. The flip stays outside the frame test: a pass whose frame cannot begin skips only the
  // drawing, and the card operation still advances.
  while (!myMemcard_IsDone()) {
    Input_Poll();
    myMemcard_Step();
    myCF_CardSceneLinks.sound_service();
    if (RhmFrame_Begin() == 0) {
      RhmState_SetTest(1, 1, 0, 1, 0, 0, 1);
      myMemcard_Draw();
      RhmFrame_End();
    }
    FlipByField();
  }
  // Cleared frames follow so that the last card screen does not stay visible.
  for (int i = 0; i < kBootCheckClearFrames; ++i) {
    if (RhmFrame_Begin() == 0) {
      RhmScreen_Clear(kClearColour, kFarthestDepth, 3);
      RhmFrame_End();
    }
    FlipByField();
  }
  RhmFrame_Sync();
  myMemcard_Close();
  myMemcard_End();
}

// ---- Card boot scene (7) -----------------------------------------------------------------------

void myCF_CardBoot_Init() {
  myMemcard_Begin();
  myMemcard_Start(kMcOpBootCheck);
}

int32_t myCF_CardBoot_Update(int32_t) {
  myMemcard_Step();
  return myMemcard_IsDone() ? 0 : -1;
}

int32_t myCF_CardBoot_Draw() {
  myMemcard_Draw();
  return 1;
}

void myCF_CardBoot_Exit() {
  myMemcard_Close();
  myMemcard_End();
}

// ---- Card test menu (8) ------------------------------------------------------------------------

int32_t myCF_CardTest_MenuShown() { return test_menu_shown; }

void myCF_CardTest_Init() {
  myMemcard_Begin();
  test_menu_shown = 1;
}

int32_t myCF_CardTest_Update(int32_t) {
  // While an operation runs, the buttons are not read. The frame that finishes it only brings the
  // menu back; input counts again from the next frame.
  if (!test_menu_shown) {
    myMemcard_Step();
    if (myMemcard_IsDone()) test_menu_shown = 1;
    return -1;
  }
  InputState in{};
  myCF_Pad_Read(&in);
  // Each pressed button starts its operation in this order; the last one started wins.
  static constexpr struct {
    uint32_t button;
    int32_t op;
  } kStarts[] = {{kVbTriangle, kMcOpBootCheck}, {kVbLeft, kMcOpLoad}, {kVbRight, kMcOpSave},
                 {kVbUp, kMcOpFormat},          {kVbDown, kMcOpAutoSave}};
  for (const auto& s : kStarts) {
    if (in.pressed & s.button) {
      myMemcard_Start(s.op);
      test_menu_shown = 0;
    }
  }
  // Then the first pressed test button runs its card test at once.
  static constexpr struct {
    uint32_t button;
    int n;
  } kTests[] = {{kVbL1, 1}, {kVbL2, 4}, {kVbR3, 3}, {kVbR1, 0}, {kVbR2, 5}};
  // This part also runs in a frame that has just started an operation above. With L1 and R1
  // pressed together only test 1 runs, because L1 comes first in the table.
  for (const auto& t : kTests) {
    if (in.pressed & t.button) {
      SaveData_DebugOp(t.n);
      break;
    }
  }
  return -1;
}

int32_t myCF_CardTest_Draw() {
  // The menu's line goes to the debug text output, which draws nothing.
  if (!test_menu_shown) myMemcard_Draw();
  return 1;
}

void myCF_CardTest_Exit() { myMemcard_End(); }
