// Boot logo, front-end defaults, the menus' pad state and the slot sprite routines.
#include "racer/frontend/myCF_FrontEnd.h"

#include <cstring>
#include <initializer_list>

#include "platform/core/machine.h"
#include "racer/core/fade.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/qdx/rhm/rhm_draw.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_pkt.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_tex.h"
#include "racer/qdx/rhm/rhm_texmgr.h"

namespace {

// Held by myCF_Logo_Show from its load to its free, and null at other times.
RhmTexture* logo_texture = nullptr;
int32_t pad_player = 0;
// While set, the menus' pad state reads as empty (the fades and the veils set it).
int32_t input_block = 0;

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  logo_texture = nullptr;
  pad_player = 0;
  input_block = 0;
});

// The vertical blanks waited for the odd field before the logo gives up on seeing it.
constexpr int kOddFieldWaits = 8;

}  // namespace

myCF_FrontEndLinkTable myCF_FrontEndLinks;

// ---- Boot logo ---------------------------------------------------------------------------------

RhmTexture* myCF_Logo_Texture() { return logo_texture; }

// Blocks the caller until the logo is over. Each pass moves the phase on first, then updates the
// fade, draws and flips.
int32_t myCF_Logo_Show() {
  RhmScreen_Setup(640, 448, 1, 0xFFFF, 0x10);
  const uint8_t black[4] = {0, 0, 0, 0};
  RhmScreen_Clear(black, 0xFFFFFF, 3);
  RhmScreen_SetClearColor(black);
  // Ends at the first odd field or after 8 waits, so a display that never reports an odd field
  // can't hang the boot.
  for (int i = 0; i < kOddFieldWaits && myCF_FrontEndLinks.wait_vblank() != 1; ++i) {
  }

  Fade_Reset();
  Fade_SetRect448();
  Fade_SetColor(0, 0, 0, 240);
  Fade_Enable();
  Fade_Start(kLogoFadeInFrames, 0, 0, 0, 0);

  // The directory comes first because the load gives only the file's name.
  RhmTexMgr_SetDir("cdrom0:\\ZEPT\\DATA\\");
  RhmTex_Load(&logo_texture, "lumora.tm2", 0, 0);

  enum Phase { kFadingIn, kHolding, kFadingOut, kDone } phase = kFadingIn;
  int32_t counter = 0;
  const uint8_t grey[4] = {240, 240, 240, 240};
  // A 2 x 2 texel corner of the same picture is stretched over the whole screen as the background,
  // so one bound texture serves both sprites. The picture itself is centred: (640 - 512) / 2 = 64
  // and (448 - 256) / 2 = 96, plus a quarter pixel.
  const RhmTexRect corner{0, 0, 2, 2};
  const RhmTexRect picture{0, 0, 512, 256};
  do {
    switch (phase) {
      case kFadingIn:
        if (!Fade_IsBusy()) {
          phase = kHolding;
          counter = 0;
        }
        break;
      case kHolding:
        if (++counter == kLogoHoldFrames) {
          Fade_SetColor(0, 0, 0, 0);
          Fade_Enable();
          Fade_Start(kLogoFadeOutFrames, 0, 0, 0, 255);
          phase = kFadingOut;
        }
        break;
      case kFadingOut:
        // The pass that sets kDone still draws and flips before the loop condition ends it.
        if (!Fade_IsBusy()) phase = kDone;
        break;
      case kDone:
        break;
    }
    Fade_Update();
    // When the frame can't begin, only the drawing is skipped; the fade, the hold count and the
    // flip go on.
    if (RhmFrame_Begin() == 0) {
      RhmTex_Bind(logo_texture, 1);
      RhmState_SetTest(1, 1, 0, 1, 0, 0, 1);
      RhmDraw_Sprite(&corner, grey, 0.0f, 0.0f, 640.0f, 448.0f);
      RhmDraw_Sprite(&picture, grey, 64.0f, 96.25f, 512.0f, 256.0f);
      Fade_Draw();
      RhmFrame_End();
    }
    RhmFrame_Flip(1);
  } while (phase != kDone);

  RhmFrame_Sync();
  const int32_t result = RhmTex_Free(logo_texture);
  logo_texture = nullptr;
  return result;
}

// ---- Front-end defaults ------------------------------------------------------------------------

void myCF_InitFrontEnd() {
  myCF_FrontEndLinks.progress_reset();
  myCF_FrontEndLinks.option_set_all(1, 3, 3, 4, 4, 4, 1, 0);
  myCF_Pad_SetBlock(0);
  pad_player = 0;
  myCF_Manager_ResetState();
  myCF_Manager_ExitCurrent();
  myCF_FrontEndLinks.record_init_lap_table();
  myCF_FrontEndLinks.record_init_race_table();
  myCF_FrontEndLinks.setup_defaults();
  myCF_FrontEndLinks.set_course(0);
  for (int32_t player : {0, 1}) {
    // The player has to be set first, because car and colour are stored for the current player.
    // Player 1 is the current one after the loop.
    myCF_FrontEndLinks.set_player(player);
    myCF_FrontEndLinks.set_car(0);
    myCF_FrontEndLinks.set_colour(0);
  }
}

// ---- Pad state ---------------------------------------------------------------------------------

void myCF_Pad_SetBlock(int32_t flag) { input_block = flag; }
int32_t myCF_Pad_GetBlock() { return input_block; }

void myCF_Pad_SetPlayer(int32_t player) { pad_player = player; }
int32_t myCF_Pad_GetPlayer() { return pad_player; }

// Fills the whole of `out` for the pad player: cleared, read, cleaned of opposite directions, then
// blanked if the block is set.
void myCF_Pad_Read(InputState* out) {
  if (!out) return;
  std::memset(static_cast<void*>(out), 0, sizeof(*out));
  Input_EnableAll();
  Input_GetState(pad_player, out);
  // The first of each pair wins; each test looks at the held mask as cleaned so far.
  struct Pair {
    uint32_t winner, loser;
  };
  // With right and left both held, the first pair removes left, so the second no longer finds it
  // and right stays. L1 and R1 have one pair only: L1 removes R1, never the reverse.
  static constexpr Pair kPairs[] = {{kVbRight, kVbLeft}, {kVbLeft, kVbRight}, {kVbUp, kVbDown},
                                    {kVbDown, kVbUp},    {kVbL1, kVbR1}};
  for (const Pair& p : kPairs) {
    if (out->held & p.winner) {
      out->held &= ~p.loser;
      out->pressed &= ~p.loser;
      out->repeat &= ~p.loser;
    }
  }
  // Blocking keeps the device bits and the source, so callers can still tell a wheel from a pad
  // while every button reads as up.
  if (myCF_Pad_GetBlock()) {
    const int32_t devices = out->device_bits, source = out->source;
    std::memset(static_cast<void*>(out), 0, sizeof(*out));
    out->device_bits = devices;
    out->source = source;
  }
}

// Asks for the given player directly, so neither the pad player nor the input block affects the
// answer.
int32_t myCF_Pad_HasNoDevice(int32_t player) {
  InputState state{};
  Input_GetState(player, &state);
  return state.device_bits == 0 ? 1 : 0;
}

// ---- Sprites and texture binding ---------------------------------------------------------------

RhmTexture* myCF_SlotTexture(int32_t slot) {
  const myCF_SceneContext* context = myCF_Manager_GetContext();
  if (!context || !context->textures || slot < 0 || slot >= context->texture_count) return nullptr;
  return context->textures[slot];
}

// With an overlay chosen, the texture goes to the overlay list and the context's bound slot is
// left alone.
void myCF_BindTexture(RhmTexture* texture) {
  if (myCF_Manager_GetOverlay() != 0) {
    myCF_Manager_OverlayTexture(texture);
    return;
  }
  // Layout_BindPage skips the bind when its slot equals bound_slot. Without this -1 it could take
  // the texture bound here for its own page and draw from the wrong one.
  if (myCF_SceneContext* context = myCF_Manager_GetContext()) context->bound_slot = -1;
  RhmTex_Bind(texture, 1);
}

void myCF_BindSlotTexture(int32_t slot) { myCF_BindTexture(myCF_SlotTexture(slot)); }

int32_t myCF_DrawSprite(int32_t slot, const FrontSpriteRect* texels, const FrontSpriteRect* screen,
                        const uint8_t* colour) {
  if (!texels || !screen || !colour) return 0;
  // The quarter pixel is added before the halving, so a race-side sprite at y 100 with height 50
  // lands at 50.125 with height 25.
  float x = float(screen->x), y = float(screen->y) + 0.25f;
  float w = float(screen->w), h = float(screen->h);
  if (myCF_Manager_GetCurrentGroup() == kGroupRace) {
    y *= 0.5f;
    h *= 0.5f;
  }
  myCF_BindSlotTexture(slot);
  const RhmTexRect rect{texels->x, texels->y, texels->w, texels->h};
  if (myCF_Manager_GetOverlay() == 0) return RhmDraw_Sprite(&rect, colour, x, y, w, h);
  RhmPktList* list = myCF_Manager_ActiveOverlayList();
  if (!list) return 0;
  // The packet list takes positions in 16.16 fixed point, so 50.125 becomes 3284992 and keeps its
  // fraction, while width and height are cut to whole pixels.
  const RhmFix2 position{int32_t(x * 65536.0f), int32_t(y * 65536.0f)};
  return RhmPkt_AddSprite(list, position, int32_t(w), int32_t(h), colour, &rect);
}

void myCF_NoOp() {}
