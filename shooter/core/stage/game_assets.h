// The assets common to every stage of one game, loaded once at game start: the shot pack and
// its pictures, the shop, the effect texture pack "SCN1" bound to the effect slots, and the
// texture pack "SSOTHER" of the model objects built into the program (the ship's exhaust flame
// among them), then the equip menu.
#pragma once

#include "shooter/data/common_assets.h"

// The built-in model objects, prepared against SSOTHER at game start (null before).
extern void* BuiltInModels[kBuiltInModels];

// GsTexPointer := GsTexBase; LoadShots; the shop's load; SCN1 uploaded and given to EffectInit;
// SSOTHER uploaded and every built-in model prepared with it; the equip menu built.
void LoadGameAssets();
