// PLACEHOLDERS. Empty bodies for the scene routines and the few other front-end routines that
// the scene manager calls, until the scene modules themselves are written; each module that
// lands takes its routines out of this file. The updates stay in their scene (-1) and the draws
// return 0. The input block flag is kept here until the front end's pad reading is written.
#include "racer/frontend/myCF_Scenes.h"

#define MYCF_PLACEHOLDER_SCENE(name)               \
  void name##_Init() {}                            \
  int32_t name##_Draw() { return 0; }              \
  void name##_Exit() {}                            \
  int32_t name##_Update(int32_t) { return -1; }

MYCF_PLACEHOLDER_SCENE(myCF_CourseSelect)
MYCF_PLACEHOLDER_SCENE(myCF_ModeSelect)
MYCF_PLACEHOLDER_SCENE(myCF_InputName)
MYCF_PLACEHOLDER_SCENE(myCF_NameEntry)
MYCF_PLACEHOLDER_SCENE(myCF_SetUp)

#undef MYCF_PLACEHOLDER_SCENE


namespace {
int32_t input_block = 0;
}

void myCF_Pad_SetBlock(int32_t flag) { input_block = flag; }
int32_t myCF_Pad_GetBlock() { return input_block; }
