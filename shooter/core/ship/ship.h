// The player ship VEX-VEX: one global record, loaded once at boot from the pack VEXVEX (the model
// block with eight objects, five hierarchies, the texture pack) and three motions (wings, drive,
// legs); placed at every stage start, steered by port 0's pad, firing its two equipped weapons,
// collided once a frame through TestShipHits, and drawn with the body, the engine's parts, the
// legs while landed and the barrier.
//
// The record itself is in ship_record.h, below the modules that read it.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "shooter/core/base/ship_record.h"

struct HierarchyNode;
struct LoadingActor;

// ---- Speed constants ------------------------------------------------------------------------
// Per engine 0-5 the speed added while a direction is held, and the base speed; SetShipSpeeds
// fills them for the frequency setting.
extern float ShipEngineSpeeds[kShipEngines];
extern float BaseShipSpeed;

// ---- Words ----------------------------------------------------------------------------------
// 1: the stage loop skips SteerShip (the boss rush and the final boss's defeat set it).
extern int32_t ShipSteerHold;
// 1: UpdateShip does nothing (the final boss sets it).
extern int32_t ShipHitHold;
// 1 forces the facing to -x while steering left and keeps the boss arena's x clamps off.
// Nothing sets it today.
extern int32_t FacingLock;
// Frames the engine 2 and 3 exhausts have grown; 0 after InitShip.
extern int32_t ExhaustLength;
// The exhaust flame model (the stage loop's built-in object); null draws no flame.
extern void* FlameObject;
// Frames the weapon buttons have been held, capped at FrameRate / 2 + 1 and FrameRate + 1.
extern int32_t Weapon1Hold;
extern int32_t Weapon2Hold;

// Degrees of engine 5's swinging part per counter step.
extern const float SwingTable[30];

// The loaded assets: the model block with its eight objects, the five hierarchies.
enum ShipObject { kShipBody, kShipSwing, kShipBarrier3, kShipBarrier2, kShipBarrier1,
                  kShipEngine2, kShipEngine3, kShipEngine4, kShipObjects };
extern void* ShipModelBlock;
extern void* ShipObjects[kShipObjects];
constexpr int kShipHierarchies = 5;
// The hierarchies in load order: wings, legs, the drives of engines 1 and 5, engine 5's legs.
enum ShipHierarchy { kWingsTree, kLegsTree, kDrive1Tree, kDrive5Tree, kLegs5Tree };
extern HierarchyNode* ShipHierarchies[kShipHierarchies];

// ---- Calls to other modules ------------------------------------------------------------------
// The ship's fire and the modules the ship does not link against: the program's wiring fills
// every field (a test fills what it reaches).
#define SHIP_LINKS(X)                                                                        \
  X(spawnShot, void* (*)(const void* owner, int kind)) /* SpawnShot */                       \
  X(playerFire, void (*)(int kind))                    /* PlayerFire */                      \
  X(stateTimer, int32_t*)                              /* the stage loop's StateTimer */     \
  X(pauseAllMotions, void (*)())                       /* the stage loop's PauseAllMotions */\
  X(balloonShopWord, int (*)())     /* the touched balloon's kind: 0 shop, else equip */     \
  X(removeBalloon, void (*)())                                                               \
  X(buildEquipMenu, void (*)())                                                              \
  X(buttonLayout, int (*)())        /* the save settings' button layout, 0 or 1 */           \
  X(autoRapid, int (*)())           /* the save settings' AUTO RAPID, 0 off, 1 on */         \
  X(playSe, void (*)(int number))   /* the ship's sound effects (PlaySe) */
PLATFORM_LINK_TABLE(ShipLinkTable, SHIP_LINKS);
extern ShipLinkTable ShipLinks;

// ---- Routines -------------------------------------------------------------------------------
// At boot: the pack, the objects and hierarchies prepared against its texture pack at
// GsTexPointer (advanced past it), the three motions at the next MotionTable numbers with a
// player each; the blocks kept for good. Missing entries leave their pointers null.
void LoadShip();
// At stage start: the start position, speeds and the words cleared.
void InitShip();
// Per frame: projection, ground, steering and fire from port 0's game pad copy.
void SteerShip();
// Per frame after SteerShip: the hit result and the move.
void UpdateShip();
// Per frame from the stage's draw.
void DrawShip();
// The ship is destroyed (nothing while invincible).
void LoseShip();
// After the engine word changed.
void ApplyShipEngine();
// Wings and drive running at speed 1.0, legs paused.
void ResetShipMotions();
// The 512-unit block of the ship's x on the world ring: x truncated, clamped to 0..4096, shifted
// right by 9 (0..8; 4096 gives 8).
int GetShipBlock();
// The speed constants for the frequency setting.
void SetShipSpeeds();
// The loading scene's ship at an actor (LoadingShipDraw).
void DrawLoadingShip(LoadingActor* actor);
