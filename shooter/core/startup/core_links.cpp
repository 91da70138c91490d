/*
 * Fills the function slots through which the core's modules call one another, so that a module
 * such as the camera or the hit code needs no direct call to the providers named here. Every
 * assignment only stores an address and nothing is called, so the order within the routine is
 * free, but it must run before a slot is used.
 */
#include "shooter/core/startup/core_links.h"

#include "shooter/core/actors/actors.h"
#include "shooter/core/world/camera.h"
#include "shooter/core/base/cdfile.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/ship/hud.h"
#include "shooter/core/world/loadscene.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/sound/se.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/ship/weapons.h"

namespace {

void* SpawnShipShot(const void* owner, int kind) { return SpawnShot(owner, kind); }
// The slot passes a sound number alone, so the second argument of PlaySe is fixed at 0.
void PlayShipSe(int number) { PlaySe(number, 0); }

}  // namespace

void WireCoreLinks() {
  ShipLinks.spawnShot = SpawnShipShot;
  ShipLinks.playerFire = PlayerFire;
  // The address is stored, not the value, so a reader sees each later change of StateTimer.
  ShipLinks.stateTimer = &StateTimer;
  ShipLinks.playSe = PlayShipSe;
  ShotLinks.playSe = ShotPlaySe;

  HitShapeLinks.playerShotFirst = HitFirstPlayerShot;
  // Both shot lists share the next and view routines; only the routine that finds the first shot
  // differs.
  HitShapeLinks.playerShotNext = HitNextShot;
  HitShapeLinks.playerShotView = HitViewShot;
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

  // The braces fill the fields by position, so this order must match the table's declaration.
  LoadSceneLinks = {DrawLoadingShip, DrawCoinModel, DrawNowLoadingCaption};
  SpriteLinks.stageCaptionReset = ResetStageCaption;
  CdFileLinks.stopMusic = StopMusic;
}
