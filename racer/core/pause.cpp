/*
 * Keeps the pause menu in one global state shared by loading, updating and drawing. Pause_Update
 * turns button presses into a cursor move or a call to the race's toggle or confirm routine, and
 * Pause_Draw reads the cursor and texture without changing them. The update leaves the shown flag
 * to Pause_SetMenu, and the draw does not test it, so the caller decides when to draw.
 */
#include "racer/core/pause.h"

#include "platform/core/machine.h"
#include "racer/core/input.h"
#include "racer/core/settings.h"
#include "racer/core/sound_se.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_tex.h"
#include "racer/qdx/rhm/rhm_texmgr.h"

PauseMenuState PauseMenu{0, kPauseContinue, 0, kPauseItems, nullptr};

// The index here is the cursor value, so reordering the rows means moving kPauseContinue too.
const RhmTexRect kPauseItemTexels[kPauseItems] = {
    {3, 3, 154, 30},
    {3, 36, 143, 30},
    {3, 69, 128, 30},
};
const RhmTexRect kPauseCursorTexels = {160, 3, 25, 29};

namespace {

constexpr const char* kPauseDir = "cdrom0:\\ZEPT\\DATA\\";
constexpr const char* kPauseFile = "PAUSE.TM2";

// Sound effects of the menu.
constexpr int kSeMove = 0;
constexpr int kSeConfirm = 1;
constexpr int kSePause = 2;

// Two players only in play mode 2.
constexpr int kTwoPlayerMode = 2;

// GS test: alpha test on with the method that never passes and frame-buffer-only on failure
// (colour written, depth not), reference 0, no destination alpha test, depth always passing.
constexpr int kAlphaNever = 0;
constexpr int kFailFrameBufferOnly = 1;
constexpr int kDepthAlways = 1;
constexpr int kBlendAlpha = 0;

// On the GS an alpha of 0x80 is 1.0, so 0x40 lays black over the race at half strength.
constexpr uint8_t kBackground[4] = {0, 0, 0, 0x40};
constexpr uint8_t kNeutral[4] = {0x80, 0x80, 0x80, 0x80};
constexpr float kItemX = 253.0f;
constexpr float kCursorX = 224.0f;
constexpr int kItemTop = 173;  // in 448-line layout pixels
constexpr int kItemPitch = 36;

void ResetCursor() {
  PauseMenu.cursor = kPauseContinue;
  PauseMenu.previous = 0;
  PauseMenu.count = kPauseItems;
}

void Reset() {
  ResetCursor();
  PauseMenu.shown = 0;
}

// The variable exists so that its initialiser registers the hook before main runs.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  PauseMenu = PauseMenuState{0, kPauseContinue, 0, kPauseItems, nullptr};
});

// The layout row of an item on the 224-line frame.
float Row(int item) { return float(kItemTop + kItemPitch * item) / 2.0f; }

void DrawPicture(const RhmTexRect& texels, float x, float y) {
  RhmDraw_Sprite(&texels, kNeutral, x, y, float(texels.width), float(texels.height) / 2.0f);
}

}  // namespace

void Pause_LoadTexture() {
  RhmTexMgr_SetDir(kPauseDir);
  RhmTexture* texture = nullptr;
  // On failure the handle stays null: the menu then skips its pictures.
  if (RhmTex_Load(&texture, kPauseFile, 0, 0) != 0) texture = nullptr;
  PauseMenu.texture = texture;
  Reset();
}

void Pause_FreeTexture() {
  // Clearing the handle afterwards makes a second call harmless and leaves Pause_Draw with its
  // dark layer alone.
  if (PauseMenu.texture) RhmTex_Free(PauseMenu.texture);
  PauseMenu.texture = nullptr;
}

void Pause_Reset() { Reset(); }

// Just the lowest bit counts: 2 hides the menu, 3 shows it.
void Pause_SetMenu(int flag) { PauseMenu.shown = flag & 1; }

int Pause_GetCursor() { return PauseMenu.cursor; }

void Pause_Update(int /*player_count*/, PauseRoutine toggle, PauseRoutine confirm) {
  // Tested only while hidden; otherwise toggle would be called again every frame until a
  // controller came back.
  if (!PauseMenu.shown && !Input_AnyDevice()) {
    // Every controller unplugged: the race pauses.
    if (toggle) {
      toggle();
      ResetCursor();
    }
    return;
  }
  const int players = Settings_GetPlayMode() == kTwoPlayerMode ? 2 : 1;
  for (int p = 0; p < players; ++p) {
    InputState in{};
    Input_GetState(p, &in);
    if (in.pressed & kVbPause) {
      if (toggle) {
        toggle();
        ResetCursor();
      }
      Sound_PlaySe(kSePause);
      return;
    }
    if (in.pressed & kVbDecide) {
      // Sampled first, because confirm may hide the menu and the sound would then be lost.
      const bool was_shown = PauseMenu.shown != 0;
      if (confirm) {
        confirm();
        // On the other items the cursor stays put, so the choice can still be read with
        // Pause_GetCursor.
        if (PauseMenu.cursor == kPauseContinue) ResetCursor();
      }
      if (was_shown) Sound_PlaySe(kSeConfirm);
      return;
    }
    if (PauseMenu.shown && (in.source == kInputSourceWheel || in.source == kInputSourcePad)) {
      const int count = PauseMenu.count;
      if (in.pressed & kVbUp) {
        PauseMenu.previous = PauseMenu.cursor;
        // Adding count - 1 keeps the operand non-negative: from 0, (0 + 3 - 1) % 3 is 2, while -1
        // % 3 would give -1.
        PauseMenu.cursor = (PauseMenu.cursor + count - 1) % count;
        Sound_PlaySe(kSeMove);
        return;
      }
      if (in.pressed & kVbDown) {
        PauseMenu.previous = PauseMenu.cursor;
        PauseMenu.cursor = (PauseMenu.cursor + 1) % count;
        Sound_PlaySe(kSeMove);
        return;
      }
    }
  }
}

void Pause_Draw() {
  RhmState_SetTest(1, kAlphaNever, 0, kFailFrameBufferOnly, 0, 0, kDepthAlways);
  RhmState_SetBlend(kBlendAlpha);
  RhmDraw_Rect(kBackground, 0.0f, 0.0f, 640.0f, 448.0f);
  if (PauseMenu.texture == nullptr) return;
  if (RhmTex_Bind(PauseMenu.texture, 1) != 0) return;
  for (int i = 0; i < kPauseItems; ++i) DrawPicture(kPauseItemTexels[i], kItemX, 0.5f + Row(i));
  // Uses the same Row as the items, so the cursor follows them: on item 1 it is drawn at 104.75,
  // beside the picture at 105.
  DrawPicture(kPauseCursorTexels, kCursorX, 0.25f + Row(PauseMenu.cursor));
}
