// The name input (scene 13) at the start of stage mode: the player spells a three-glyph name,
// which becomes the name of stage standings row 0. Result 0 goes on with the stage script, 1
// (the back button) back to mode select without changing the name.
#pragma once

#include <cstdint>

#include "racer/frontend/myCF_NameEdit.h"

struct myCF_InputNameState {
  myCF_NameEditor editor;
};

// The state while the scene runs, null otherwise.
const myCF_InputNameState* myCF_InputName_State();
