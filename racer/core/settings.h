// Settings, race results with their lap lists, and the race view: small global stores that the
// front end and the race hand to each other, copied in and out whole. Also the two rule tables
// that depend on the play mode (cars, time limit).
#pragma once

#include <cstdint>

// ---- Settings: 32 ints -----------------------------------------------------------------------

constexpr int kSettingsInts = 32;

// Settings ints.
constexpr int kSetPlayMode = 0;         // 0..6
constexpr int kSetCourse = 1;           // 0..5
constexpr int kSetLaps = 2;
constexpr int kSetDifficulty = 3;       // 0..2
constexpr int kSetCar0 = 4;             // player 0: car, colour, transmission (1 automatic)
constexpr int kSetColour0 = 5;
constexpr int kSetTransmission0 = 6;
constexpr int kSetCar1 = 7;             // player 1: car, colour, transmission
constexpr int kSetColour1 = 8;
constexpr int kSetTransmission1 = 9;
constexpr int kSetTimeLimitOn = 10;     // one-car race: time limit on (0 off)
constexpr int kSetOpponents = 11;       // one-car race: non-zero races 8 cars
constexpr int kSetStartPos = 12;        // the time and weather 0..3
constexpr int kSetViewerCars = 13;      // course-record viewer: number of cars
constexpr int kSetViewerControl = 14;   // 14..19: cars 0-5 control (0 player, 1 computer, 2 none)
constexpr int kSetViewerColour = 20;    // 20..25: cars 0-5 colour
constexpr int kSetViewerTransmission = 26;  // 26..31: cars 0-5 transmission

// Play modes.
constexpr int kPlaySingle = 0;
constexpr int kPlayStage = 1;
constexpr int kPlayTwoPlayer = 2;
constexpr int kPlayRecordViewer = 3;
constexpr int kPlayOneCar = 4;
constexpr int kPlayAttract = 5;
constexpr int kPlayOptions = 6;
constexpr int kPlayModes = 7;

struct Settings {
  int32_t ints[kSettingsInts];
};
static_assert(sizeof(Settings) == 128);

// The boot values.
void Settings_Init();
// Copy the 32 ints out or in; null does nothing.
void Settings_Get(Settings* out);
void Settings_Put(const Settings* in);
int Settings_GetPlayMode();
// Mode 0..6; other values are ignored.
void Settings_SetPlayMode(int mode);

// ---- Results and lap lists -------------------------------------------------------------------

constexpr int kResultRecords = 16;
constexpr int kLapListMax = 99;

// Result flags.
constexpr uint32_t kResultPitStart = 0x1;      // waiting at the pit start
constexpr uint32_t kResultInPit = 0x2;
constexpr uint32_t kResultTimeExtended = 0x4;
constexpr uint32_t kResultLap = 0x8;
constexpr uint32_t kResultGoal = 0x10;
constexpr uint32_t kResultBelowZero = 0x40;    // a car value below zero
constexpr uint32_t kResultTimeOver = 0x80;     // time over or end page

struct LapList {
  uint32_t count;               // 0..99
  uint32_t times[kLapListMax];  // ms
  uint32_t best[kLapListMax];   // 1 marks a best lap
};

struct ResultRecord {
  int16_t course_class;  // 0, 1 or 2
  int16_t computer;      // computer-car flag
  int16_t car_byte;      // read by the stage progress
  int16_t transmission;
  int16_t gear;          // when stored
  int16_t car_count;
  int16_t position;      // 1-based
  int16_t laps;          // laps done
  uint32_t speed;        // whole units
  uint32_t car_value;    // read by the course map
  uint32_t time_limit;   // ms
  uint32_t flags;        // kResult*
  uint32_t lap_time;     // current lap, ms
  LapList lap_list;
};

// Record i 0..15; other i do nothing.
void Results_Get(int i, ResultRecord* out);
void Results_Put(int i, const ResultRecord* in);
// All 16 records and the race view cleared.
void Results_Clear();

// Appends a lap (dropped at 99 laps) and re-marks the best laps.
void LapList_Add(LapList* list, uint32_t ms);
// Marks every lap equal to the smallest time (ties all marked).
void LapList_MarkBest(LapList* list);
// base + the lap times (wrapping).
uint32_t LapList_Sum(const LapList* list, uint32_t base);
// The smallest and the last lap time, 0 for an empty list.
uint32_t LapList_Best(const LapList* list);
uint32_t LapList_Last(const LapList* list);

// ---- Race view -------------------------------------------------------------------------------

struct RaceViewCar {
  int32_t value;
  float fvalue;
  float position[4];
  float vector[4];
};

struct RaceView {
  RaceViewCar cars[kResultRecords];
  float camera[4];
  float course_length;
  int32_t car_count;
};

void RaceView_Get(RaceView* out);
// Car i 0..15 (other i ignored); a null vector stores zeros.
void RaceView_SetCar(int i, int value, const float* position, const float* vector, float fvalue);
void RaceView_SetCamera(const float* vector);
void RaceView_SetCourseLength(float length);
// n >= 0; negative values are ignored.
void RaceView_SetCarCount(int n);

// ---- Rules -----------------------------------------------------------------------------------

// Cars of play mode 0..6 (16, 8, 2, 8, 1, 5, 0), else 0.
int Rules_CarCount(int mode);
// The time limit in seconds of a race type (play mode), laps and difficulty 0..2.
int Rules_TimeLimit(int race_type, int laps, int difficulty);
