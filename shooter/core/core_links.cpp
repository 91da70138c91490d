/*
 * Connects lower modules to functions of higher ones through tables of pointers, so the lower ones
 * need not include them. WireCoreLinks has to run before a link is called; LoadStageNameImages,
 * for example, calls stageCaptionReset without a null test.
 */
#include "shooter/core/core_links.h"

#include "shooter/core/actors.h"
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
// The link passes just the number, so the second argument is fixed at 0 here.
void PlayShipSe(int number) { PlaySe(number, 0); }

}  // namespace

void WireCoreLinks() {
  ShipLinks.spawnShot = SpawnShipShot;
  ShipLinks.playerFire = PlayerFire;
  // Stores the address, not the value, so the ship code works on the live timer.
  ShipLinks.stateTimer = &StateTimer;
  ShipLinks.playSe = PlayShipSe;
  ShotLinks.playSe = ShotPlaySe;

  HitShapeLinks.playerShotFirst = HitFirstPlayerShot;
  HitShapeLinks.playerShotNext = HitNextShot;
  HitShapeLinks.playerShotView = HitViewShot;
  // Player and enemy shots differ just in where the walk starts; the next and view functions are
  // shared.
  HitShapeLinks.enemyShotFirst = HitFirstEnemyShot;
  HitShapeLinks.enemyShotNext = HitNextShot;
  HitShapeLinks.enemyShotView = HitViewShot;
  HitShapeLinks.coinFirst = HitFirstCoin;
  HitShapeLinks.coinNext = HitNextCoin;
  HitShapeLinks.coinView = HitViewCoin;

  CameraLinks.shiftMembersLeft = ShiftMembersLeft;
  CameraLinks.shiftMembersRight = ShiftMembersRight;
  CameraLinks.shiftShotsLeft = ShiftShotsLeft;
  CameraLinks.shiftShotsRight = ShiftShotsRight;
  CameraLinks.shiftCoinsLeft = ShiftCoinsLeft;
  CameraLinks.shiftCoinsRight = ShiftCoinsRight;
  CameraLinks.shiftEffectsLeft = ShiftEffectsLeft;
  CameraLinks.shiftEffectsRight = ShiftEffectsRight;

  // Filled by position, so the order must match the table's member order.
  LoadSceneLinks = {DrawLoadingShip, DrawCoinModel, DrawNowLoadingCaption};
  SpriteLinks.stageCaptionReset = ResetStageCaption;
  CdFileLinks.stopMusic = StopMusic;
}
