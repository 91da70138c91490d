// Small helpers the bosses BOSS006-BOSS012 share on top of the boss frame (boss_frame.h): a
// part's hit answered, a part that shots pass through, the camera's target, the coin shower's
// rule of a boss, and a model put at a place.
#pragma once

#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/kinds/boss_frame.h"
#include "shooter/kinds/kind_words.h"
#include "shooter/kinds/small_frame.h"

// The floor offset of a falling piece (part word).
inline float& PartFloorOffset(EnemyMember& m) { return m.centreY; }

// The centre of a model modelled in place (its bounding sphere's x and y).
struct ModelCentre {
  float x, y;
};
ModelCentre CentreOf(const void* object);

float BossTargetX();
float BossTargetY();

// The hit code of a part with ship contact answered (the first hit rule): 0 for nothing or
// contact, else 2 + the shot's kind.
int HitBossPart(EnemyMember* part);
// Ship contact alone, for a part that shots pass through.
bool BossTouchesShip(const EnemyMember& part);
// The item coin of the boss rush in CHALLENGE play, for the group's first part (bosses that roll
// it in the break-up, without the fall's sound).
void RollRushItemCoin(EnemyGroup* group);
// The fall rule of the group's boss: its row of the coin shower, its kind, `floor`, `coin`.
BossFallRule BossFall(const EnemyGroup* group, float floor = kBossFloor, bool coin = true);
// One falling piece by the frame's rule with the piece's own floor offset.
bool FallPiece(EnemyMember* piece, const BossFallRule& rule, EnemyMember* coinAt = nullptr);
// The move frame of a boss whose lead part alone keeps its place on the screen: in the entrance
// and the fight the lead's x follows the camera, then the phase routine runs. False when the
// defeat has just ended (the group may be gone).
bool MoveLeadAndDispatch(EnemyGroup* group, EnemyMember* lead, const BossPhaseRoutines& routines);
