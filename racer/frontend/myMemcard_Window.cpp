/*
 * Picks a picture number for the sequencer's current operation, state and error from two tables
 * and draws that picture in a framed box over a dimmed screen. myMemcard_WindowStep stores the
 * choice in the single window record, which myMemcard_WindowDraw reads later, and its result tells
 * the caller whether a requested state change may go ahead. myMemcard_WindowInit has to come
 * first: without a record, stepping, pulsing and drawing do nothing and the step returns 0, so it
 * lets no change through.
 */
#include "racer/frontend/myMemcard_Window.h"

#include "platform/core/machine.h"
#include "racer/data/card_pictures.h"
#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Sprite.h"
#include "racer/frontend/myMemcard.h"
#include "racer/qdx/rhm/rhm_draw.h"
#include "racer/qdx/rhm/rhm_tex.h"
#include "racer/qdx/rhm/rhm_texmgr.h"

namespace {

constexpr const char* kTag = "myMemcard_Window.c";
constexpr const char* kTextureDir = "cdrom0:\\ZEPT\\DATA\\SYUHEN\\";

// E marks a state whose picture depends on the error code; myMemcard_WindowStep replaces it before
// storing the message. A load (operation 2) in state 8 with error 4 reads E, then takes picture 34
// from the second table.
constexpr int32_t N = kMcMessageNone, E = kMcMessageByError;

// By operation 1-6 and state 0-9.
constexpr int32_t kStateMessages[6][kMcStates] = {
    {N, N, 10, 10, N, N, 9, 8, E, N},     {10, N, 10, 10, N, N, 9, 8, E, N},
    {10, N, 10, N, 31, 20, 18, 19, E, N}, {N, N, 10, 10, 6, N, 5, 2, E, 10},
    {N, N, N, N, N, N, 2, 19, E, N},      {10, N, 10, N, 10, 0, 18, 19, E, N},
};
// By operation 1-6 and error code 0-6.
constexpr int32_t kErrorMessages[6][kMcErrors] = {
    {N, 26, N, 26, N, 25, 7}, {N, 33, N, 33, 34, N, 7}, {N, 35, 6, 35, N, 27, 32},
    {N, 4, N, 4, N, N, 4},    {N, 32, 32, 32, N, 32, 32}, {N, 35, 6, 35, N, 27, 32},
};

constexpr uint8_t kDim[4] = {0, 0, 0, 80};
constexpr uint8_t kBright[4] = {128, 128, 128, 128};
constexpr uint8_t kInactive[4] = {48, 48, 48, 128};

myMemcard_WindowRec* window = nullptr;
int32_t last_message = 0;  // the last message chosen, across windows

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  window = nullptr;
  last_message = 0;
});

// Binds a texture for the window's own sprites; the layout drawing binds its slot again after.
void Bind(RhmTexture* texture) {
  RhmTex_Bind(texture, 1);
  if (myCF_SceneContext* context = myCF_Manager_GetContext()) context->bound_slot = -1;
}

void Sprite(const CardRect& r, const uint8_t* colour, float x, float y, float w, float h) {
  const RhmTexRect texels{r.x, r.y, r.w, r.h};
  RhmDraw_Sprite(&texels, colour, x, y, w, h);
}

}  // namespace

int32_t myMemcard_StateMessage(int32_t op, int32_t state) {
  // Operation 0 has no row, hence the test from 1 and the op - 1 below.
  if (op < 1 || op > 6 || state < 0 || state >= kMcStates) return kMcMessageNone;
  return kStateMessages[op - 1][state];
}

int32_t myMemcard_ErrorMessage(int32_t op, int32_t error) {
  if (op < 1 || op > 6 || error < 0 || error >= kMcErrors) return kMcMessageNone;
  return kErrorMessages[op - 1][error];
}

myMemcard_WindowRec* myMemcard_Window() { return window; }

void myMemcard_WindowInit() {
  if (window == nullptr) {
    window = static_cast<myMemcard_WindowRec*>(myMemAlloc(kTag, __LINE__, sizeof(myMemcard_WindowRec)));
    if (window == nullptr) return;
    *window = myMemcard_WindowRec{};
    RhmTexMgr_SetDir(kTextureDir);
    for (int32_t i = 0; i < kCardPictureTextures; ++i)
      myTM2Load(&window->textures[i], CardTextureNames[i], 0, 0);
  }
  window->message = kMcMessageNone;
  window->visible = 1;
  // Starting at the full count means a "later" change requested before anything was shown is not
  // held back: the first step makes it 81.
  window->frames = kMcMessageFrames;
  window->pulse = 0.0f;
  window->falling = 0;
}

void myMemcard_WindowFree() {
  if (window == nullptr) return;
  // Taken by reference so that myTM2Free gets the address of the record's own pointer, not of a
  // copy.
  for (RhmTexture*& t : window->textures) myTM2Free(&t);
  myMemFree(kTag, __LINE__, window);
  window = nullptr;
}

int32_t myMemcard_WindowMessage() { return window ? window->message : kMcMessageNone; }

int32_t myMemcard_WindowStep() {
  if (window == nullptr) return 0;
  ++window->frames;
  int32_t message = myMemcard_StateMessage(myMemcard.op, myMemcard.state);
  if (message == kMcMessageByError) message = myMemcard_ErrorMessage(myMemcard.op, myMemcard.error);
  // A different message puts the cursor back on the right choice. Comparing with last_message, not
  // window->message, matters after myMemcard_WindowInit, which sets the latter to -1: reopening on
  // the same message leaves the cursor alone.
  if (message != last_message) myMemcard.cursor = 0;
  window->message = message;
  last_message = message;
  switch (myMemcard.transition) {
    case kMcTransAtOnce:
      break;
    case kMcTransLater:
      // After a restart from 0, steps 1 to 79 return 0 and the 80th lets the change through.
      if (window->frames < kMcMessageFrames) return 0;
      break;
    default:
      return 0;
  }
  // The message here still belongs to the state being left. With no message the count runs on
  // instead of restarting.
  if (message != kMcMessageNone) {
    window->frames = 0;
    window->visible = 1;
  }
  return 1;
}

void myMemcard_WindowPulse() {
  if (window == nullptr) return;
  // Rises and falls in steps of 0.1, about ten calls each way. Clamping at both ends keeps the
  // blend in myMemcard_WindowDraw between 40 and 128, within a byte.
  window->pulse += window->falling ? -0.1f : 0.1f;
  if (window->pulse > 1.0f) {
    window->pulse = 1.0f;
    window->falling = 1;
  } else if (window->pulse < 0.0f) {
    window->pulse = 0.0f;
    window->falling = 0;
  }
}

void myMemcard_WindowDraw() {
  if (window == nullptr) return;
  RhmDraw_Rect(kDim, -50.0f, -50.0f, 690.0f, 498.0f);
  // The dim is already drawn at this point, so the screen stays dark even while there is no
  // message.
  if (!window->visible || window->message < 0 || window->message >= kCardPictureCount) return;
  const CardPicture& picture = CardPictures[window->message];
  const float w = float(picture.rect.w), h = float(picture.rect.h);
  // Half the unscaled height, cut toward zero, lifts the picture above 180. For h = 40, rise is
  // -20, top 160 and the box height 60, or 104 with choices.
  const int32_t rise = int32_t(-h / 2.0f);
  const int32_t top = 180 + rise;
  int32_t height = int32_t(1.5f * h);
  if (picture.choices) height = int32_t(float(height) + 25.0f + 19.5f);
  myCF_Sprite_DrawFramedBox(window->textures[kCardTexMemoc2], -100, rise, 170, height);
  // Bound only after the box, which uses memoc2, because the picture may lie on another of the
  // three textures.
  Bind(window->textures[picture.texture]);
  Sprite(picture.rect, kBright, 110.0f, float(top), 1.5f * w, 1.5f * h);
  if (!picture.choices) return;
  Bind(window->textures[kCardTexMemoc]);
  const float y = float(top) + 1.5f * h;
  const bool left = myMemcard.cursor == 1;
  Sprite(kCardChoiceLeft, left ? kBright : kInactive, 120.0f, y + 20.0f, 90.0f, 19.5f);
  Sprite(kCardChoiceRight, left ? kInactive : kBright, 210.0f, y + 20.0f, 237.0f, 19.5f);
  const float p = window->pulse;
  // The fourth component runs from 40 at pulse 0 through 84 at 0.5 to 128 at 1.
  const uint8_t square[4] = {128, 128, 128, uint8_t(int32_t(128.0f * p + 40.0f * (1.0f - p)))};
  RhmDraw_Rect(square, left ? 120.0f : 225.0f, y + 22.0f, 15.0f, 15.0f);
}
