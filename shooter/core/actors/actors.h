// The actor framework: every enemy wave, base and boss is one EnemyGroup in a global doubly
// linked list, with its own doubly linked list of EnemyMember records. The kinds (numbers 1-57:
// 1-34 small enemies, 35-46 bosses, 47-57 bases) supply their routines through four tables
// indexed by kind - 1; the framework creates groups, runs the move, think and draw passes over
// them, frees members and groups, and offers the small services every kind shares (on-screen
// test, ring wrap, velocities and aiming, base positions, a one-second countdown, the enemy speed
// constants).
//
// Groups and members come zeroed from the tracked heap (MyMalloc). A group owns its members and
// a member owns its five motion players.
#pragma once

#include <cstdint>

struct MotionPlayer;

constexpr int kKindCount = 57;
constexpr int kKindTableSlots = 60;
constexpr int kFirstBossKind = 35;  // BOSS001
constexpr int kLastBossKind = 46;   // BOSS012
constexpr int kFirstBaseKind = 47;  // BASE001
constexpr int kMemberMotions = 5;
constexpr int kBaseGroups = 10;     // the first ten groups of a stage are its bases
constexpr int kBossRushStage = 7;
constexpr int kEnemySpeeds = 23;

struct EnemyMember {
  EnemyMember* next;
  EnemyMember* prev;
  int32_t lead[6];         // free for the kind
  int32_t hitShape;        // HitShapeTable id; 0 = cannot be hit
  int32_t facing;          // 0 = facing +x, non-zero = facing -x (mirrors the hit shape)
  int32_t angle;           // Angle16 heading for the velocity and aiming routines
  float x, y, z;           // world position; y up, z 0 on the play plane
  float screenX, screenY;  // written by IsOnScreen (half-height field scale)
  float speed;
  float velocityX, velocityY;
  int32_t roll;            // Angle16 about x
  int32_t yaw;             // Angle16 about y
  int32_t yawOffset;       // Angle16 in the x-y plane; the hit test turns the boxes by it
  int32_t hitPoints;
  MotionPlayer* motions[kMemberMotions];
  int32_t motionSlots[kMemberMotions];
  int32_t work;
  int32_t frame, tick, state, passCount, timer;
  int32_t work2, work3;
  int32_t accelTicks, age;
  float accelX, accelY;
  float centreX, centreY, centreZ;
  float speed2;            // read by SetMemberVelFromAngle2
  int32_t fireWait, fireCounter, windUpStep, windUpFrames;
  int32_t work4;
  int32_t damageLook;      // 0-5 for bases and bosses
};

struct EnemyGroup {
  EnemyGroup* next;        // 0 at the tail
  EnemyGroup* prev;        // 0 at the head
  int32_t kind;            // 1-57
  EnemyMember* firstMember;
  EnemyMember* lastMember;
  int32_t memberCount;
  // Copies of the kind's KindRow (kinds 1-34; 0 for bosses and bases).
  int32_t canFire;
  float fireInterval;
  int32_t dropRule;        // 0 no coin, 1 every kill, 2 when the last member dies
  int32_t coinKind;
  int32_t patternWord;     // free for the kind
};

// The group list: head, tail and count.
extern EnemyGroup* EnemyGroupHead;
extern EnemyGroup* EnemyGroupTail;
extern int32_t EnemyGroupCount;

// The kind routine tables, slot = kind - 1; slots 57-59 are 0. Every routine takes the group;
// its result is not used (a spawn routine's is passed back by CreateEnemyGroup). The kinds'
// modules fill their slots.
using KindRoutine = int (*)(EnemyGroup* group);
extern KindRoutine KindSpawnTable[kKindTableSlots];
extern KindRoutine KindDrawTable[kKindTableSlots];
extern KindRoutine KindMoveTable[kKindTableSlots];
extern KindRoutine KindThinkTable[kKindTableSlots];

// Shared by all bosses: 0 entrance, 1 fight, 2 defeat. CreateEnemyGroup sets it to 0 before a
// boss kind's spawn routine runs.
extern int32_t BossPhase;
// The enemy speed constants (index 0 is constant 1), set by SetEnemySpeeds.
extern float EnemySpeedTable[kEnemySpeeds];
// The countdown of StartSecondTimer and TickSecondTimer.
extern int32_t SecondCountdown;

// ---- Group and member lifetime ------------------------------------------------------------
// Allocates a zeroed group, appends it at the tail, sets its kind, calls the kind's spawn
// routine, copies the KindRow for kinds below 35, and only then raises the group count (a base's
// spawn routine sees the count before its own group). A kind outside 1-57 or an empty spawn
// slot creates nothing and returns -1.
int CreateEnemyGroup(int kind);
// Unlinks and frees the group with its members; null is ignored.
void FreeEnemyGroup(EnemyGroup* group);
// Frees every member of the group (the group stays, empty); null is ignored.
void FreeGroupMembers(EnemyGroup* group);
// Unlinks and frees one member with its motion players; a null group is ignored.
void FreeEnemyMember(EnemyGroup* group, EnemyMember* member);
// Frees every group and clears head, tail and count.
void FreeAllEnemyGroups();
// Frees every group after the first ten (all of them in the boss-rush stage).
void FreeNonBaseGroups();
// Allocates a zeroed member and appends it at the tail of the group's list, raising the member
// count; the kinds' spawn routines build their members with it.
EnemyMember* AddEnemyMember(EnemyGroup* group);

// ---- Per-frame passes ---------------------------------------------------------------------
// Move and think keep the next group before each call, so a routine may free its own group or
// create new ones; each pass makes at most as many calls as the group count, read again after
// every call. Empty table slots are skipped.
void MoveEnemyGroups();
void ThinkEnemyGroups();
// A draw routine must not free anything.
void DrawEnemyGroups();

// ---- Member services (a null member is ignored) -------------------------------------------
// Projects the member through the current view, stores screen x and y, and returns 1 inside
// x -320..960 and y -112..336.
int IsOnScreen(EnemyMember* member);
// Moves the member by 4096 when it is three or more 512-unit blocks from the ship's block.
void WrapMemberX(EnemyMember* member);
void SetMemberVelX(EnemyMember* member);
void SetMemberVelXNeg(EnemyMember* member);
void SetMemberVelY(EnemyMember* member);
void SetMemberVelYNeg(EnemyMember* member);
void SetMemberVelFromAngle(EnemyMember* member);
void SetMemberVelFromAngle2(EnemyMember* member);
void SetMemberVelXFromAngle(EnemyMember* member);
void SetMemberVelYFromAngle(EnemyMember* member);
// Velocity = speed towards the ship; the angle word is not changed.
void AimAtPlayer(EnemyMember* member);
// Angle word = the angle to the ship; the larger axis moves at full speed.
void AimAtPlayerByAxis(EnemyMember* member);
// Angle16 from the member to the ship (0 for a null member).
int AngleToShip(const EnemyMember* member);
void AccelerateMemberX(EnemyMember* member);
void AccelerateMemberY(EnemyMember* member);

struct StepRecord {
  int32_t current;
  int32_t target;
  int32_t step;
};
// Moves current by step towards target: 0 while moving, 1 once clamped to the target (at once
// for step 0).
int StepValueToTarget(StepRecord* record);
void StartSecondTimer();
int TickSecondTimer();

// ---- Stage services -----------------------------------------------------------------------
// Position and hit points of the first member of each of the first ten groups; short lists
// repeat the last group; an empty list writes nothing.
void GetBaseStatus(float positions[10][3], int hitPoints[10]);
void ResetBasePositionsX(int stage);
void ResetBases(int stage);
// Every member of every group by -4096 or +4096 in x (the members' row of RingShiftTable).
void ShiftMembersLeft();
void ShiftMembersRight();
int NoThink(EnemyGroup* group);
// EnemySpeedTable for the frame rate of FrequencySetting (1: 60 Hz, else 50 Hz).
void SetEnemySpeeds();
