// The card scenes: the boot check that the start-up runs before the front end begins (with a
// frame loop of its own), the card boot scene (scene 7) and the card test menu (scene 8). Each
// only sequences calls of the card operation sequencer; the card logic is the sequencer's. The
// scenes' routines are declared with the other scenes (myCF_Scenes.h).
#pragma once

#include <cstdint>

#include "platform/core/links.h"

// What the boot check asks of the sound layer: the menu effect set loaded unless it already is,
// and the per-frame sound service.
#define MYCF_CARD_SCENE_LINKS(X)  \
  X(load_se_set, void (*)())      \
  X(sound_service, void (*)())
PLATFORM_LINK_TABLE(myCF_CardSceneLinkTable, MYCF_CARD_SCENE_LINKS);
extern myCF_CardSceneLinkTable myCF_CardSceneLinks;

// The boot-time card check: operation 1 run to its end, one frame a pass, then five cleared
// frames. A valid save on the card is loaded and applied over the defaults already set; without
// one the defaults stay.
void myCF_BootCardCheck();

// The frames the boot check clears after the operation has ended.
constexpr int32_t kBootCheckClearFrames = 5;

// 1 while the card test menu shows its menu (also at program start), 0 while an operation runs.
int32_t myCF_CardTest_MenuShown();
