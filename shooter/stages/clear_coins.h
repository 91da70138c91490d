// The coins of the stage-clear scenes and the tally overlay. A scene throws coins out of the
// boss and its wreck; they fall, bounce on the ground and drift towards the viewer, the ship
// picks them up by flying close (a coin near the ship is pulled towards it), and each one adds
// its value to the gold collected in the scene and to Money at once.
//
// The pool holds 210 records; coins live in the first 200, and 200 (a spare) is the index given
// when none was free. The n-th coin spawned in a scene takes the n-th kind of the scene's
// kind sequence; the sequences lie one after another in ClearCoinKinds, so a scene that
// outnumbers its own goes on into the next one's, up to the table's last entry.
#pragma once

#include <cstdint>

struct ClearCoin {
  int32_t state;  // 0 flying, 1 attracted (stage index 10 only), 2 collected
  int32_t kind;   // 0-8
  float x, y, z;  // y < 0: free
  float vx, vy, vz;
  int32_t spin;       // Angle16
  int32_t spinSpeed;  // added every sub-step
  int32_t mode;       // 0 or 1, by the scene's coin rule
};

constexpr int kClearCoinRecords = 210;
constexpr int kClearCoinsLive = 200;
constexpr float kClearCoinFree = -100.0f;
extern ClearCoin ClearCoinPool[kClearCoinRecords];

struct ClearLaunchState {
  float velocity[3];
  float point[3];
  int32_t spin, spinSpeed;  // the stream spin pair; persists between scenes
};
extern ClearLaunchState ClearLaunch;

constexpr int kClearCoinKinds = 9;
extern const int32_t ClearCoinValues[kClearCoinKinds];
extern const float ClearCoinRadii[kClearCoinKinds];

// The coin-kind sequences of the scenes of stage indices 0-6 and 8-11, one after another (the
// sequence of stage index 9 is followed by three zeros).
extern const int8_t* const ClearCoinKindTable;
extern const int ClearCoinKindCount;
// Start of each stage's sequence in ClearCoinKinds (-1 for stage index 7) and its length.
extern const int16_t ClearCoinKindStart[12];
extern const int16_t ClearCoinKindLength[12];
// The kind of the n-th coin of the stage's scene, clamped at the table's end.
int ClearCoinKindOf(int stage, int n);

// How a scene's coins are pulled and fall.
enum ClearCoinRule : int32_t {
  kCoinStandard,  // pulled within q < 10000; all fall
  kCoinCapture,   // mode 0 captured (mode 1) within q < 2500; mode 1 pulled and weightless
  kCoinDrift,     // capture, and mode-0 coins drift without gravity (stage index 0)
  kCoinRemove,    // capture, attracted coins take state 1, collected ones freed next pass
};

// Every field of the 210 records 0.
void ZeroClearCoins();
// All 210 free (y -100).
void FreeClearCoins();
// ClearCoinCount += 1; the first free record of 0-199 takes the coin; its index, or 200.
int SpawnClearCoin(int kind, int spin, int spinSpeed, int state, int mode, float x, float y,
                   float z, float vx, float vy, float vz);
// Spawns the scene's next coin: its kind from the stage's sequence.
int SpawnSceneCoin(int spin, int spinSpeed, int mode, float x, float y, float z, float vx,
                   float vy, float vz);
// A random spin pair: (2 x a 15-bit random, 64-127).
void RandomSpinPair(int32_t* spin, int32_t* speed);
// One frame of every coin in use: ten sub-steps of nudge, move, floor and gravity.
void StepClearCoins(ClearCoinRule rule);
// The pick-up and magnet pass (the scene skips it in a frame in which the ship is stunned).
void PickUpClearCoins(ClearCoinRule rule);
// Every coin in use with its shadow.
void DrawClearCoins();
// The overlay: timer digits, "GET" and "GOLD" with their numbers and panel; in the path-object
// phase it moves the path objects and starts the play when they have finished.
void StageClearTally();
// The two timer digits shown this frame (tens, units as model indices 0-10) and their angles.
struct TimerDigits {
  int tens, units;
  int tensAngle, unitsAngle;
};
TimerDigits ClearTimerDigits();
