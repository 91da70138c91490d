// The words every kind module shares (small enemies, bases and bosses), and the names of the
// member words that base and boss parts keep their state in. Defined here once so that every
// kind links against one copy.
#pragma once

#include <cstdint>

#include "shooter/core/actors/actors.h"
#include "shooter/core/base/globals.h"

// KindTexPointer (where the next kind's textures go) is one of the core's globals.
// The step of a boss's defeat outside NORMAL play: 0 break-up, 1 pieces fall and fade, 2 the
// closing count; 0 whenever no defeat runs.
extern int8_t BossDefeatStep;

// The part words of a base or boss member beyond the framework's named ones (state, tick,
// frame, hit points, damage look, the first motion player): a sub-counter, the piece index, the
// landing state (0 falling, 1 fading, 2 gone) and the alpha (1.0 opaque).
inline int32_t& PartSubCounter(EnemyMember& m) { return m.work2; }
inline int32_t& PartPieceIndex(EnemyMember& m) { return m.work3; }
inline int32_t& PartLanding(EnemyMember& m) { return m.work4; }
inline float& PartAlpha(EnemyMember& m) { return m.speed2; }
