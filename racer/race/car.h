// The car record: one per car of a race (player, computer or driverless), its handling values
// and per-model tables, and the small accessors the race and the front end use.
//
// World coordinates are y-down (gravity along +y, "up" is (0, -1, 0)). A car's matrix rows are
// its local x axis, its local y axis (towards the ground), its heading row and its position;
// points are row vectors. A car advances along the negative of its travel direction.
#pragma once

#include <cstdint>

#include "racer/core/sound_se.h"
#include "racer/qdx/math/math.h"
#include "racer/race/camera.h"
#include "racer/race/pathline.h"

constexpr int32_t kCarModels = 5;
constexpr int32_t kCarMax = 16;
constexpr int32_t kCarWheels = 4;
constexpr int32_t kCarGears = 8;          // index = gear; gear 0 is unused
constexpr int32_t kCarCueSlots = 27;
constexpr int32_t kCarPathSlots = 6;
constexpr int32_t kCarReplayCapacity = 14400;
constexpr uint32_t kCarParamsTag = 0x1100;
constexpr uint32_t kCarParamsSize = 124;

// Control kinds (index into the control table).
enum CarKind : int32_t { kCarPlayer = 0, kCarComputer = 1, kCarNone = 2 };

// Control states.
enum CarControlState : int32_t {
  kCarOnGrid = 0,     // speed held at 0, the engine revs with the throttle
  kCarRacing = 1,
  kCarRecovering = 2, // being put back on the course
  kCarInFlight = 3,   // a jump
  kCarSpinning = 4,   // after a crash
  kCarPitFrozen = 5,  // speed set by the pit-lane driver
};

// Path-line slots of a car.
enum CarPathSlotIndex : int32_t {
  kCarLineUnused = 0,
  kCarLineMain = 1,      // main racing line
  kCarLineRecovery = 2,
  kCarLinePitStop = 3,
  kCarLinePitLane = 4,
  kCarLineReplayCamera = 5,
};

// The handling body of one car model (everything after the record's tag and size).
struct CarHandling {
  float mass;
  float steerRange;        // steering input times this is the steering angle in radians
  float coast;             // throttle-off approach rate is 0.01 x coast
  float brakePower;
  float speedSensitivity;  // how fast steering response falls with speed
  float gearRatio[kCarGears];  // engine speed per road speed
  float gearRate[kCarGears];   // per-frame approach rate to the target speed
  float gearTop[kCarGears];    // top speed of each gear
};
static_assert(sizeof(CarHandling) == 116);

struct CarParams {
  uint32_t tag;   // kCarParamsTag
  uint32_t size;  // kCarParamsSize
  CarHandling body;
};
static_assert(sizeof(CarParams) == kCarParamsSize);

// The per-model tables, index = car model. Points are given with the nose side as positive z.
struct CarModelTables {
  Vec4 wheelHubs[kCarWheels];      // wheels 0 and 1 steered, 2 and 3 driven
  Vec4 wheelContacts[kCarWheels];
  Vec4 bodyBox[2];                 // corner 1, corner 2
  float wheelRadius;
  float sideSlipLoss;
  float momentumGain;
  float momentumKeep;
  float suspensionTravel;
  float steerDisplayFactor;        // steered-wheel display factor
};

struct CarWheel {
  uint8_t contact;    // nonzero while the wheel touches the ground
  float wallFacing;   // cosine of the last wall hit by this wheel's corner probe against the
                      // reversed travel direction; 0 none
  float spinAngle;    // radians in [-pi, pi]
  float steerAngle;
  float spinStep;     // last frame's spin increment
};

struct CarPathSlot {
  const PathLine* line;
  int32_t point;
};

struct ReplayFrame;

struct CarRecord {
  int32_t index;        // slot in the race's array, 0..15
  int32_t model;        // 0..4
  int32_t livery;       // 0..8
  int32_t kind;         // CarKind
  int32_t player;       // player and pad 0 or 1
  int32_t camera;       // race camera 0 or 1
  int32_t gearMode;     // 1 automatic, 0 manual
  int32_t raceLaps;     // 0: no lap limit
  int32_t autopilot;
  int32_t replayPresent;
  int32_t controlState; // CarControlState
  int32_t pitMode;      // 0 none, 1 driving in, 2 stopped, 3 leaving
  int32_t mute;
  SeLoopRecord engineVoice;
  int32_t enginePitch;  // last value sent, 0..1500
  int32_t zoneEffectState;  // 0 off, 1 switching on, 3 on, 2 switching off
  int16_t cueTimers[kCarCueSlots];
  int32_t gearCue;      // -1 none
  uint8_t passByFlags[kCarMax];
  int16_t racePosition;
  int16_t lapsDone;
  int16_t lapPhase;     // 0..2
  int16_t reversePhaseCount;
  int16_t reverseLineCount;
  int32_t lineHits;
  int32_t lastLineKind; // -1 none
  float courseProgress;
  float aheadLateral;
  float nearAverage;
  float aheadDistance;  // -1 none
  float behindLateral;
  float behindCosine;
  float behindDistance; // -1 none
  uint8_t gearChanged;
  uint8_t gear;         // 1..7
  uint8_t previousGear;
  int16_t shiftKey;     // 1 up held, 2 down held, 0 neither or both
  int16_t previousShiftKey;
  float steerDisplay;
  uint8_t view;         // 0..3
  int32_t section;      // -1 before the first ray hit
  int32_t sectionEntry;
  float throttle;
  float brake;
  float steer;
  float engineSpeed;    // rpm, 3000..18000
  float engineTarget;
  float speed;          // world units per frame, never negative
  float displaySpeed;   // speed x 209 x 0.54
  float boost;          // slipstream factor on the target speed
  float pull;           // slipstream factor on the approach rate
  float groundPull;     // 0.0001 x 9.8 x mass
  float courseDirection;
  CarHandling handling;
  Vec4 travel;
  Vec4 cameraHeading;
  Vec4 momentum;
  Vec4 swayPoint;
  Vec4 swayVelocity;
  float suspension[kCarWheels];
  float suspensionVelocity[kCarWheels];
  float wheelRadius;
  Vec4 wheelHubs[kCarWheels];
  Vec4 wheelContacts[kCarWheels];
  Vec4 bodyBox[2];
  Vec4 collisionPosition;
  Mat4 matrix;
  Mat4 previousMatrix;
  Mat4 tiltMatrix;
  CarWheel wheels[kCarWheels];
  int32_t groundKind[kCarWheels];          // -1 none
  int32_t previousGroundKind[kCarWheels];
  int32_t objectContact[kCarWheels];       // 0 hit this frame, -1 none
  int32_t previousObjectContact[kCarWheels];
  uint8_t deepRecovery;
  uint8_t zoneCode;
  uint8_t lightZone;
  uint8_t darkZone;
  uint8_t cueZone;
  uint8_t contactHistory;  // two-bit shift register
  int32_t recovering;
  int32_t material;        // -1 none
  int32_t previousMaterial;
  int32_t stuckCounter;
  float recoveryTime;      // 0..1
  Vec4 lastPosition;
  Vec4 recoveryPoint;
  Vec4 recoveryHeading;
  float bodyColour[4];     // r, g, b, a, 0..255
  uint8_t landed;
  uint8_t launchPending;
  uint8_t savedViewFlag;
  uint8_t flightStage;     // 0, 1 in flight or bouncing, 2 settling
  float flightStep;
  float flightTime;
  float launchSpeed;
  float flightSpin;
  Vec4 launchDirection;
  Vec4 launchPoint;
  Vec4 landingRows[2];
  int32_t spinPhase;       // 0 none, 1 started, 2 spinning
  float spinStep;
  float spinAngle;         // 0..2 pi
  float spinDirection;
  float impact;
  Vec4 spinStartHeading;
  Vec4 impactDirection;
  int32_t cueFrameCounter; // 0..31
  CarPathSlot pathLines[kCarPathSlots];
  int32_t replayMode;      // 0 off, 1 recording, 2 playing
  int32_t replayCapacity;
  int32_t replayCount;
  int32_t replayPosition;
  ReplayFrame* replayBuffer;
  ReplayDirector replayDirector;
};

// The position row of a car's matrix.
inline Vec4& Car_Position(CarRecord* car) { return car->matrix.row[3]; }
inline const Vec4& Car_Position(const CarRecord* car) { return car->matrix.row[3]; }
