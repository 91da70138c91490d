// The player ship's record: one global, written by the ship's own module every frame. The
// camera, the world-ring scroll, the actors' aim and hit tests and enemy and boss code read it,
// so it sits below all of them.
#pragma once

#include <cstdint>

struct MotionPlayer;

constexpr int kShipMotionPlayers = 5;
constexpr int kShipWeaponStock = 20;
constexpr int kShipEngines = 6;
constexpr float kShipGround = 20.0f;
constexpr float kShipCeiling = 448.0f;

// The motion-player words of the record.
enum ShipMotion { kShipWings = 0, kShipDrive = 1, kShipLegs = 2 };

struct ShipRecord {
  int32_t links[2];        // link words of the member layout, not used by the ship
  int32_t work[6];         // work words of the member layout, not used by the ship
  int32_t hitShape;        // 1
  int32_t facing;          // 0 = facing +x (right), 1 = facing -x
  int32_t counter;         // animation counter: engine 5's swing step 0-29; 21 landed, 8 take-off
  float x, y, z;           // world position; x on the world ring, y 20 (ground) to 448
  float screenX, screenY;  // projection of the position, refreshed every frame
  float speed;             // speed of this frame
  float velocityX, velocityY;
  int32_t tilt;            // Angle16 pitch about x, -8192..8192
  int32_t yaw;             // 0 or 0x8000
  int32_t barrierSpin;
  int32_t barrierHits;
  MotionPlayer* motions[kShipMotionPlayers];
  int32_t motionSlots[kShipMotionPlayers];
  float baseSpeed;         // BaseShipSpeed, copied at stage start
  float engineSpeed;       // the equipped engine's speed constant
  int32_t landed;          // 1 while the ship sits on the ground
  int32_t weaponStock[kShipWeaponStock];
  int32_t barrier;
  int32_t engine;
  int32_t weapon1;
  int32_t weapon2;
  int32_t weaponTime;
  int32_t invincible;
};

extern ShipRecord Ship;
