// The record stores: the race-time rankings (24 places a course), the fastest-lap rankings (8
// places a course) and the stage-mode standings (eight rows). Ranking tables are indexed by the
// records' own course order (courses 0-5 at positions 0, 2, 4, 3, 1, 5); every operation taking
// a course converts it first. A name is three glyphs of the front-end font; three glyph 28s are
// the blank name. A table fills itself with its defaults on first use.
#pragma once

#include <cstdint>

#include "racer/core/saveimage.h"

constexpr int32_t kRecordCourses = 6;
constexpr int32_t kRaceRecordRows = 26;  // row 0 unranked, 1-24 places, 25 the spare
constexpr int32_t kLapRecordRows = 9;    // row 0 unranked, 1-8 places
constexpr int32_t kStageRows = 8;
constexpr int8_t kBlankGlyph = 28;

struct myCF_RaceRecord {
  int8_t name[3];
  uint32_t time_ms;
  int8_t car;
};
struct myCF_LapRecord {
  int8_t name[3];
  uint32_t time_ms;
  int32_t play_mode;
};

// A course's position in the records' order (-1 outside 0-5).
int32_t myCF_RecordPosition(int32_t course);

// Race-time rankings.
void myCF_Record_InitRaceTable();
// The place 1-24 a time takes (below equal times), or 0 when it does not enter.
int32_t myCF_Record_FindRaceRank(int32_t course, uint32_t time_ms);
// Places below 25 push rows place..24 down one (24 into the spare row); place 25 writes the
// spare row. Places outside 0-25 are ignored.
void myCF_Record_InsertRace(int32_t place, int32_t course, uint32_t time_ms, const int8_t* name,
                            int32_t car);
int32_t myCF_Record_GetRaceName(int32_t course, int32_t row, int32_t glyph);
int32_t myCF_Record_GetRaceTime(int32_t course, int32_t row);
int32_t myCF_Record_GetRaceCar(int32_t course, int32_t row);

// Fastest-lap rankings.
void myCF_Record_InitLapTable();
int32_t myCF_Record_FindLapRank(int32_t course, uint32_t time_ms);
// Places below 9 push rows place..7 down one (place 8 is dropped). Others are ignored.
void myCF_Record_InsertLap(int32_t place, int32_t course, uint32_t time_ms, const int8_t* name,
                           int32_t play_mode);
// One row in its 12-byte layout: name, a zero byte, the time, the play mode (little-endian).
void myCF_Record_GetLapRow(uint8_t* dest, int32_t course, int32_t row);

// Stage-mode rows 0-7 (row 0 the player).
void myCF_Record_ClearStage();  // every value of all rows but the names
void myCF_Record_GetStageName(int8_t* dest, int32_t row);
void myCF_Record_SetStageName(int32_t row, int8_t g0, int8_t g1, int8_t g2);
int32_t myCF_Record_SumStageRounds(int32_t row);
void myCF_Record_GetStageScore(int32_t row, myCF_StageScore* dest);
// Every per-race array of all rows zeroed / that round's (0-6) points and ranks in all rows.
void myCF_Record_ClearStageRaces();
void myCF_Record_ClearStageRound(int32_t round);

// Per race i (0-5, the race's course position) and row (0-7); 0 outside.
int32_t myCF_Record_GetStageTime(int32_t i, int32_t row);
int32_t myCF_Record_GetStageLap(int32_t i, int32_t row);
int32_t myCF_Record_GetStagePoints(int32_t i, int32_t row);
int32_t myCF_Record_GetTimeRank(int32_t i, int32_t row);
int32_t myCF_Record_GetLapRank(int32_t i, int32_t row);
int32_t myCF_Record_GetTimeRankBroken(int32_t i, int32_t row);
int32_t myCF_Record_GetLapRankBroken(int32_t i, int32_t row);
// For the current round (the stage script's): points, rank with ties shared, rank ties broken.
int32_t myCF_Record_GetRoundPoints(int32_t row);
int32_t myCF_Record_GetRoundRankShared(int32_t row);
int32_t myCF_Record_GetRoundRank(int32_t row);

// Race i's total time and best lap of every car k 0-7, from result record k.
void myCF_Record_StoreStageRace(int32_t i);
// Ranks races 0..p of the current round by time and by best lap (a missing time or lap ranks
// after every real one, all missing ones tied), gives the points, totals the round and ranks it.
// Ties are shared in the plain ranks; the broken ranks put the lower row first.
void myCF_Record_ComputeStandings(int32_t p);
void myCF_Record_SetStageScore(int32_t row, const myCF_StageScore* src);
