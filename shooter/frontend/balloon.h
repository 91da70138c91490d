// The shop balloon. When the run's money reaches BalloonThreshold in wave play, a balloon comes
// down from above the screen, hovers with a bob, drifts away after a while and is removed once
// it is off screen (which postpones the next one by 2000). The weapon stock's upkeep calls the
// same balloon with another body (the equip balloon). The ship's hit test sets the touched
// flag through the balloon's row of HitListTable; the ship update and the stage loop then take
// over (shop or equip menu) and call RemoveBalloon.
//
// The resident balloon pack also holds the models of the game-over and stage-clear path
// objects (pathobj.h).
#pragma once

#include <cstdint>

#include "platform/core/links.h"

struct BalloonRecord {
  float x, y, z;            // world position
  float screenX, screenY;   // last projection (IsBalloonOnScreen)
  float speedX, speedY;
  int32_t age;              // frames since the balloon was called
  int32_t driftDirection;   // the ship's facing at the call: 0 drifts towards +x, else -x
  int32_t touched;          // set by the ship's hit test; stops the movement
  int32_t kind;             // 0 shop balloon, 1 equip balloon
  int32_t hitShape;         // 132
  int32_t phase;            // 0 descending, 1 hovering
};

constexpr int kBalloonShop = 0;
constexpr int kBalloonEquip = 1;
constexpr int kBalloonHitShape = 132;
constexpr int kGameOverObjects = 8;
constexpr int kClearObjects = 12;

// The one balloon; all zero while none is present.
extern BalloonRecord Balloon;
extern int32_t BalloonActive;
// Shop visits of this run.
extern int32_t BalloonVisits;
// Money needed for the next shop balloon (compared unsigned).
extern uint32_t BalloonThreshold;
// Angle16 of the hover bob and of the basket's swing, with the swing's frame counter.
extern int32_t BalloonBob;
extern int32_t BasketSwing;
extern int32_t BasketSwingFrame;

// Models in the resident balloon block: the shop body, the equip body, the basket and a fourth
// model; then two sets of the path objects' models (object i draws model i of both sets).
enum BalloonModel { kBalloonShopBody, kBalloonEquipBody, kBalloonBasket, kBalloonFourth,
                    kBalloonModels };
extern void* BalloonModels[kBalloonModels];
extern void* GameOverModels[2][kGameOverObjects];
extern void* ClearModels[2][kClearObjects];

// The stage loop's test of its bases (1 a base stands, 0 all fallen, -1 no groups or the
// boss-rush stage).
#define BALLOON_LINKS(X) X(basesAlive, int (*)())
PLATFORM_LINK_TABLE(BalloonLinkTable, BALLOON_LINKS);
extern BalloonLinkTable BalloonLinks;

// At boot: loads "cdrom0:\TELVO\ETC00\BALOON.BIN;1", sends its textures at GsTexPointer
// (advancing it), prepares the 44 models and keeps the model block for good. A missing pack
// or entry leaves the models null (nothing is drawn).
void LoadBalloon();
// Every frame of play: calls a shop balloon when the money has reached the threshold in
// GameState 4, a base still stands, no balloon is present and no timed shot weapon is in use.
void TrySpawnBalloon();
// Places a new balloon of `kind` (0 shop, 1 equip) above the stage camera's eye.
void SpawnBalloon(int kind);
// One frame of the balloon (nothing while none is present).
void UpdateBalloon();
// Draws the body and the swinging basket (nothing while none is present).
void DrawBalloon();
// Clears the record and BalloonActive. The model block stays loaded.
void RemoveBalloon();
// Projects the balloon on matrix stack 1, keeps the screen point in the record and returns 1
// while it lies in -320..960 x -112..336.
int IsBalloonOnScreen();
// The balloon's ring shifts: x by -4096 / +4096 while a balloon is present.
void WrapBalloonLeft();
void WrapBalloonRight();
// The hit code's view: the one record while a balloon is present (no next), its position,
// shape, touched flag and velocity.
struct HitBody;
void* HitFirstBalloon();
void* HitNextBalloon(void* node);
void HitViewBalloon(void* node, HitBody* out);
// Threshold rules (n = BalloonVisits): 2000 for n = 0, 5000 for n = 1, 5000 x (n - 1) after.
void SetBalloonThreshold();
// A shop visit ended: n + 1, threshold := money + 5000 (n = 1) or money + 5000 x (n - 1).
void CountShopVisit();
// An untouched balloon left the screen: threshold := money + 2000.
void DelayBalloon();
