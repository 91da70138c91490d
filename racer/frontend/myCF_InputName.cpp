/*
 * Wraps the shared name editor as a scene: update feeds it the pad until the name is done, waits
 * out the editor's end count, then stores the three glyphs. Back leaves before anything is stored.
 * Without a state, update stays in the scene and draw returns 0.
 */
#include "racer/frontend/myCF_InputName.h"

#include "platform/core/machine.h"
#include "racer/core/input.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Records.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myCF_Sprite.h"
#include "racer/qdx/rhm/rhm_draw.h"

namespace {

constexpr const char* kTag = "myCF_InputName";
constexpr uint8_t kBackground[4] = {192, 192, 192, 128};
constexpr uint8_t kFrameColour[4] = {0, 0, 0, 128};

myCF_InputNameState* state = nullptr;
// Kept outside the scene's state, so init and exit leave it as it is.
myCF_NameRepeat repeat = {};

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  state = nullptr;
  repeat = {};
});

}  // namespace

const myCF_InputNameState* myCF_InputName_State() { return state; }

void myCF_InputName_Init() {
  // A block that is still there is used again; only the editor inside it is reset.
  if (!state) state = static_cast<myCF_InputNameState*>(myMemAlloc(kTag, __LINE__, sizeof(*state)));
  if (state) myCF_NameEdit_Reset(&state->editor);
}

int32_t myCF_InputName_Update(int32_t) {
  if (!state) return kSceneStay;
  myCF_NameEditor& e = state->editor;
  if (!e.done) {
    InputState pad{};
    myCF_Pad_Read(&pad);
    if (myCF_NameEdit_Step(&e, &repeat, pad, 1) == 1) return 1;
  }
  myCF_NameEdit_Blink(&e);
  if (!e.done) return kSceneStay;
  e.length = kNameGlyphs;
  // The frame that completes the name already counts, so an end wait of 2 gives the result on the
  // next frame.
  if (--e.end_wait > 0) return kSceneStay;
  myCF_Record_SetStageName(0, e.glyph[0], e.glyph[1], e.glyph[2]);
  return 0;
}

int32_t myCF_InputName_Draw() {
  if (!state) return 0;
  RhmDraw_Rect(kBackground, 0.0f, 0.0f, 640.0f, 448.0f);
  Layout_DrawItem(2, 0, &LayoutFullRect, kFrontNeutral, 0.0f, 0.0f, 1.0f, 1.0f);
  Layout_DrawItem(21, 0, &LayoutFullRect, kFrontNeutral, 0.0f, 0.0f, 1.0f, 1.0f);
  myCF_NameEdit_Draw(&state->editor);
  myCF_Sprite_DrawButtonGuide(1, kFrameColour);
  return 0;
}

void myCF_InputName_Exit() {
  myMemFree(kTag, __LINE__, state);
  state = nullptr;
}
