/*
 * Gives the later bosses thin adapters over the boss frame: hits and contact are reduced to what a
 * fight routine must act on, and fall rules are filled from the group's kind.
 */
#include "shooter/kinds/boss_common2.h"

#include "shooter/core/base/ship_record.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/world/camera.h"

ModelCentre CentreOf(const void* object) {
  ModelCentre c{};
  ObjectCentre(object, &c.x, &c.y);
  return c;
}

float BossTargetX() { return CameraRecords[0].target[0]; }
float BossTargetY() { return CameraRecords[0].target[1]; }

int HitBossPart(EnemyMember* part) {
  const int hit = HitEnemy(part);
  // Contact is answered here and then returned as 0, so a caller must not call AnswerShipContact
  // for it again.
  if (hit == 1) AnswerShipContact();
  return hit >= 2 ? hit : 0;
}

bool BossTouchesShip(const EnemyMember& m) {
  return TestShapes(&Ship.x, Ship.facing, Ship.barrierSpin, Ship.hitShape, &m.x, m.facing, m.yawOffset,
                    m.hitShape, Ship.velocityX, Ship.velocityY, m.velocityX, m.velocityY) != 0;
}

void RollRushItemCoin(EnemyGroup* group) {
  if (BossRushActive != 0 && PlayMode == 2 && group->firstMember != nullptr)
    RollBossItemCoin(group->firstMember, group->kind);
}

BossFallRule BossFall(const EnemyGroup* group, float floor, bool coin) {
  BossFallRule rule;
  rule.floor = floor;
  rule.coinRow = group->kind - kFirstBossKind;
  rule.coinKind = group->kind;
  rule.coin = coin;
  return rule;
}

bool FallPiece(EnemyMember* piece, const BossFallRule& rule, EnemyMember* coinAt) {
  return FallBossPiece(piece, PartFloorOffset(*piece), rule, coinAt);
}

bool MoveLeadAndDispatch(EnemyGroup* group, EnemyMember* lead, const BossPhaseRoutines& routines) {
  // The lead moves before the dispatch, because the group may be freed inside it. In the defeat
  // its x no longer follows the camera.
  if (BossPhase == 0 || BossPhase == 1) lead->x += CameraMoveX();
  return DispatchBossPhase(group, routines);
}
