// The pit crew and the pit area: on the courses with a pit lane, five animated crew members,
// four wheel drills and eight tyres (the four on the car and four replacements) around the
// player's pit stop point, and up to three further animated figures (the companion).
//
// The stop is a keyed sequence. Each crew member plays a motion of three stages: 0 waiting (an
// idle swing), 1 working (played once) and 2 finished (an idle swing between the last keys).
// While a member works, tables of its frame numbers switch the tyres shown, the tyres held,
// the drills in hand, the jack and the car's wheels, and play the drill sound. The stop ends
// when every member has finished.
//
// Every placement is subtracted from the record's base position (the race sets it to the pit
// stop point): a member stands at basePosition - its position, turned about the vertical.
//
// The race set-up makes the records with Pit_Create; the race calls Pit_SetState (0 when the
// car turns into the pit lane, 2 when it has left), Pit_Update and Pit_Animate each frame,
// Pit_DrawCrew and Pit_DrawCompanion from its draw, Pit_Reset on a retry and Pit_Destroy at
// teardown.
#pragma once

#include <cstdint>

#include "racer/qdx/math/math.h"
#include "racer/race/model_layer.h"

constexpr int32_t kPitCrew = 5;
constexpr int32_t kPitTyres = 8;
constexpr int32_t kPitDrills = 4;
constexpr int32_t kPitFigures = 3;
constexpr int32_t kPitCarTypes = 5;
constexpr int32_t kPitLoadFailed = int32_t(0x80000000u);
constexpr int32_t kPitDrillSe = 19;  // the drill's sound effect

// States of a stop.
constexpr int32_t kPitStart = 0, kPitRunning = 1, kPitIdle = 2;
// Crew motion stages.
constexpr int32_t kPitMotionNone = -1, kPitMotionWaiting = 0, kPitMotionWorking = 1,
                  kPitMotionFinished = 2;

// A motion of a crew member: played once (then the next stage) or swung back and forth, over
// a key range of its model's animation.
struct PitMotion {
  int32_t once;
  int32_t firstKey;
  int32_t lastKey;
};

struct PitCrewSlot {
  int32_t node;        // the member's hand node (drills and tyres held follow it)
  int32_t frame;       // the member's animation frame
  int32_t stage;       // 0..2
  int32_t direction;   // 0 plays the key range forwards, 1 backwards
  int32_t lastResult;  // of the animation update (2 stopped at the end)
  PitMotion motion;
};

struct PitRecord {
  int32_t state;       // kPitStart, kPitRunning, kPitIdle
  int32_t carType;     // 0..4, the crew and tyre placements used
  int32_t crewMotion;  // the stage last set for all members, kPitMotionNone when none
  int32_t active;      // 1 while a stop is started or running
  PitCrewSlot crew[kPitCrew];
  ModelInstance* crewModels[kPitCrew];
  ModelInstance* tyreModels[kPitTyres];
  ModelInstance* drillModels[kPitDrills];
  Vec4 basePosition;
  Vec4 crewPositions[kPitCrew];
  Vec4 tyrePositions[kPitTyres];
  Quat crewRotations[kPitCrew];
  uint8_t jackUp;                   // crew member 0's flag: the car is jacked up
  uint8_t tyreShown[kPitTyres];     // drawn when non-zero
  uint8_t tyreInHand[kPitTyres];    // follows its crew member's hand when non-zero
  uint8_t drillAtRest[kPitDrills];  // at its rest place when non-zero, else in hand
  uint8_t crewFlagD[kPitDrills];    // 0 while the member has the car's wheel off
};

struct PitFigure {
  int32_t frame;
  int32_t lastResult;
};

struct PitCompanion {
  int32_t active;
  ModelInstance* models[kPitFigures];
  PitFigure figures[kPitFigures];
  Vec4 basePosition;
  Vec4 offsets[kPitFigures];
  Quat rotations[kPitFigures];
};

// ---- Tables ---------------------------------------------------------------------------------

// Per crew member, the motion of each stage.
extern const PitMotion PitCrewMotions[kPitCrew][3];

// One keyed change of the stop: at `frame` of `member`'s working motion.
enum PitEventKind : int32_t {
  kPitEventJack,      // jackUp := value
  kPitEventTyres,     // the member's tyre pair := (1, value)
  kPitEventInHand,    // tyreInHand[index] := value
  kPitEventDrill,     // drillAtRest of the member's drill := value
  kPitEventSound,     // the drill sound
  kPitEventFlag,      // crewFlagD of the member's wheel := value
};
struct PitEvent {
  int32_t member;
  int32_t frame;
  PitEventKind kind;
  int32_t index;
  int32_t value;
};
extern const PitEvent PitEvents[];
extern const int32_t PitEventCount;

struct PitCrewPlace {
  int32_t node;                   // the hand node
  float yaw;                      // radians
  Vec4 positions[kPitCarTypes];   // by car type
};
extern const PitCrewPlace PitCrewPlacement[kPitCrew];

struct PitTyrePlace {
  Vec4 positions[kPitTyres];
  float heights[kPitCarTypes][2];  // raise by car type, picked by `heightIndex`
  int32_t heightIndex[kPitTyres];
  Quat sides[2];                   // lying flat: tyres 0-3, tyres 4-7
  Mat4 inHand;                     // a held tyre in its member's hand frame
};
extern const PitTyrePlace PitTyrePlacement;

struct PitDrillPlace {
  Vec4 rest;      // subtracted from the base position
  Quat rotation;  // at rest
};
extern const PitDrillPlace PitDrillPlacement[kPitDrills];

struct PitRqPlace {
  float yawDegrees;
  Vec4 offset;
};
extern const PitRqPlace PitRqPlacement[kPitFigures];
extern const int32_t PitRqSteps[kPitFigures];

// ---- Interfaces -----------------------------------------------------------------------------

// Clears both records (the companion may be null): state idle, no crew motion, tyre and drill
// flags reset.
void Pit_Init(PitRecord* pit, PitCompanion* companion, int32_t carType);
// Opens "PIT.PAC" under "cdrom0:\ZEPT\DATA\PIT\" as the current pack and loads the crew
// ("PIT00.BIN".."PIT04.BIN") and the four drills ("DRILL.bin", shared through the cache), and with
// `loadCompanion` the figures ("RQ00.BIN".."RQ02.BIN"), each tinted with the course's colour
// grade (offset and factor, four floats each); closes the pack; clones the tyres from the car's
// four wheel models; then Pit_Reset. 0, or kPitLoadFailed when the pack or a model fails.
int32_t Pit_Load(PitRecord* pit, PitCompanion* companion, ModelInstance* const wheels[4],
                 const float* offset, const float* factor, int32_t loadCompanion);
// The stop back to its start: idle, the placements of the car type, the waiting motion set up.
void Pit_Reset(PitRecord* pit, PitCompanion* companion);
void Pit_SetState(PitRecord* pit, int32_t state);
// Every member to `stage` at `startFrame`; the keyed changes of the frames before it are applied
// at once, so that a stop joined midway shows the right tyres and drills. Nothing when the stage
// is set already.
void Pit_SetCrewMotion(PitRecord* pit, int32_t stage, int32_t startFrame);
void Pit_Update(PitRecord* pit);
void Pit_Animate(PitCompanion* companion);
void Pit_DrawCrew(PitRecord* pit);
void Pit_DrawCompanion(PitCompanion* companion);
// Frees the crew, tyre and drill instances and the companion's figures.
void Pit_Free(PitRecord* pit, PitCompanion* companion);

// The race's side: the records allocated (the companion only with `withCompanion`), Pit_Init
// with the car's model and Pit_Load with its wheels. A failed load keeps the records (what did
// load is drawn).
void Pit_Create(PitRecord** pit, PitCompanion** companion, int32_t withCompanion, int32_t carType,
                ModelInstance* const wheels[4], const float* offset, const float* factor);
// Pit_Free, then both records freed (either may be null).
void Pit_Destroy(PitRecord* pit, PitCompanion* companion);
// The car's wheels shown: bit k set while crewFlagD[k] is non-zero.
uint32_t Pit_CrewFlags(const PitRecord* pit);

// The rotation of quaternion q with translation t (w 1), in the pit's row layout.
Mat4 Pit_QuatMatrix(const Quat& q, const Vec4& t);
