#include "shooter/core/tests/core_links.h"

#include <gtest/gtest.h>

#include "platform/core/links.h"
#include "shooter/core/actors.h"
#include "shooter/core/bullets.h"
#include "shooter/core/camera.h"
#include "shooter/core/cdfile.h"
#include "shooter/core/coins.h"
#include "shooter/core/effects.h"
#include "shooter/core/hitshape.h"
#include "shooter/core/hud.h"
#include "shooter/core/loadscene.h"
#include "shooter/core/music.h"
#include "shooter/core/se.h"
#include "shooter/core/ship.h"
#include "shooter/core/shots.h"
#include "shooter/core/sprite.h"
#include "shooter/core/weapons.h"

namespace {

void* SpawnShipShot(const void* owner, int kind) { return SpawnShot(owner, kind); }
void PlayShipSe(int number) { PlaySe(number, 0); }

class CoreLinksEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { InstallCoreLinks(); }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new CoreLinksEnvironment);

}  // namespace

void InstallCoreLinks() {
  ShipLinks = {};
  ShipLinks.spawnShot = SpawnShipShot;
  ShipLinks.playerFire = PlayerFire;
  ShipLinks.stateTimer = &StateTimer;
  ShipLinks.playSe = PlayShipSe;
  FillEmptyLinks(ShipLinks);

  ShotLinks = {ShotPlaySe};
  BulletLinks = {};
  FillEmptyLinks(BulletLinks);

  HitShapeLinks = {};
  HitShapeLinks.playerShotFirst = HitFirstPlayerShot;
  HitShapeLinks.playerShotNext = HitNextShot;
  HitShapeLinks.playerShotView = HitViewShot;
  HitShapeLinks.enemyShotFirst = HitFirstEnemyShot;
  HitShapeLinks.enemyShotNext = HitNextShot;
  HitShapeLinks.enemyShotView = HitViewShot;
  HitShapeLinks.coinFirst = HitFirstCoin;
  HitShapeLinks.coinNext = HitNextCoin;
  HitShapeLinks.coinView = HitViewCoin;
  FillEmptyLinks(HitShapeLinks);

  CameraLinks = {};
  CameraLinks.shiftMembersLeft = ShiftMembersLeft;
  CameraLinks.shiftMembersRight = ShiftMembersRight;
  CameraLinks.shiftShotsLeft = ShiftShotsLeft;
  CameraLinks.shiftShotsRight = ShiftShotsRight;
  CameraLinks.shiftCoinsLeft = ShiftCoinsLeft;
  CameraLinks.shiftCoinsRight = ShiftCoinsRight;
  CameraLinks.shiftEffectsLeft = ShiftEffectsLeft;
  CameraLinks.shiftEffectsRight = ShiftEffectsRight;
  FillEmptyLinks(CameraLinks);

  LoadSceneLinks = {DrawLoadingShip, DrawCoinModel, DrawNowLoadingCaption};
  SpriteLinks = {ResetStageCaption};
  CoinLinks = {};
  FillEmptyLinks(CoinLinks);
  CdFileLinks = {StopMusic};
}
