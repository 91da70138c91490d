// Small pieces at the edges of the front end: the boot logo with its own frame loop, the
// front-end defaults set at boot, the menus' pad state (one player's InputState with opposite
// directions cleaned up, blanked while the screen fades), and the slot sprite and texture binding
// routines that the scenes and the front-end sprites draw with.
//
// Every sprite routine here takes screen places on the 640 x 448 screen; in a race-side scene
// (drawn on the 640 x 224 field) y and height are halved. With an overlay choice (1 or 2) the
// sprites go into that overlay packet list of the scene manager instead of being drawn at once.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "racer/core/input.h"

struct RhmTexture;

// A rectangle of four 32-bit integers {x or u, y or v, width, height}: texels of a texture, or
// pixels of the screen.
struct FrontSpriteRect {
  int32_t x, y, w, h;
};

// The boot logo: "lumora.tm2" fades in over 24 frames, holds 420 frames and fades out to black
// over 48; returns the result of freeing the picture.
int32_t myCF_Logo_Show();
// The logo texture while it shows, null otherwise.
RhmTexture* myCF_Logo_Texture();

// The front-end defaults, once at boot.
void myCF_InitFrontEnd();

// The menus' pad state of the front-end pad player for this frame.
void myCF_Pad_Read(InputState* out);
void myCF_Pad_SetPlayer(int32_t player);
int32_t myCF_Pad_GetPlayer();
// 1 when that player has neither a wheel nor a pressure-sensitive pad, else 0.
int32_t myCF_Pad_HasNoDevice(int32_t player);
// The input block flag (myCF_Pad_SetBlock, myCF_Pad_GetBlock) is declared with the scene
// routines.

// One sprite of a texture slot of the current scene: texel rectangle, screen rectangle, colour
// bytes R, G, B, A (0x80 full). Moved down a quarter pixel; halved in race-side scenes. Every
// call binds its texture (or starts a texture group), also when it is current. 0, or the status
// of the draw or of the packet list.
int32_t myCF_DrawSprite(int32_t slot, const FrontSpriteRect* texels, const FrontSpriteRect* screen,
                        const uint8_t* colour);
// The texture of a slot of the current scene's context (null for a slot it does not have).
RhmTexture* myCF_SlotTexture(int32_t slot);
// Make a texture current for the following drawing: a texture group of the chosen overlay list,
// or, without an overlay choice, bound at once (the context's bound slot becomes -1).
void myCF_BindSlotTexture(int32_t slot);
void myCF_BindTexture(RhmTexture* texture);
void myCF_NoOp();

// What the defaults, the boot logo and the stage-mode board ask of the other front-end modules
// (progress, options, records, set-up, the current player's car and colour, the stage points)
// and of the display: `wait_vblank` waits for the next vertical blank and gives the field (1 odd).
#define MYCF_FRONT_END_LINKS(X)                                                               \
  X(progress_reset, void (*)())                                                               \
  X(option_set_all, void (*)(int32_t v0, int32_t v1, int32_t v2, int32_t v3, int32_t v4,      \
                             int32_t v5, int32_t v6, int32_t v7))                             \
  X(record_init_lap_table, void (*)())                                                        \
  X(record_init_race_table, void (*)())                                                       \
  X(setup_defaults, void (*)())                                                               \
  X(set_course, void (*)(uint8_t course))                                                     \
  X(set_player, void (*)(int32_t player))                                                     \
  X(set_car, void (*)(uint8_t car))                                                           \
  X(set_colour, void (*)(uint8_t colour))                                                     \
  X(round_points, int32_t (*)(int32_t player))                                                \
  X(sum_stage_rounds, int32_t (*)(int32_t player))                                            \
  X(wait_vblank, int32_t (*)())
PLATFORM_LINK_TABLE(myCF_FrontEndLinkTable, MYCF_FRONT_END_LINKS);
extern myCF_FrontEndLinkTable myCF_FrontEndLinks;

// The logo's frames, for those who watch it: the phases and how long the hold lasts.
constexpr int32_t kLogoFadeInFrames = 24;
constexpr int32_t kLogoHoldFrames = 420;
constexpr int32_t kLogoFadeOutFrames = 48;
