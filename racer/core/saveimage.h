// SaveImage: the racer's whole persistent state in one 3408-byte little-endian block (option
// values, race-time and fastest-lap rankings, stage-mode standings and progress), carried inside
// the 3412-byte McSaveRecord that is the content of "zepta.dat".
//
// The values belong to the options, progress and record modules of the front end; this module
// reaches them through a table of their accessors (SaveImageAccess) that the front end
// registers with SaveImage_SetAccess. Without a table, packing gives an image of zeros and
// unpacking only keeps the copy.
//
// Unpacking checks every value that other code uses as an index or a range: a value outside its
// range takes its boot default (the option defaults 1, 3, 3, ., ., ., 1, 0; script position,
// car limits, stage car, colour and option 0; a name with a glyph outside 0..28 becomes the blank
// name; a ranking car outside 0..4 becomes 1; a lap play mode outside 0..6 takes the row's
// default, 0 for row 0 and 1 for the ranked rows).
#pragma once

#include <cstdint>

constexpr int kSaveImageBytes = 3408;
constexpr int kSaveRecordBytes = 3412;

constexpr int kSaveCourses = 6;
constexpr int kSaveRaceRows = 25;  // race-time rows 0..24 of each course
constexpr int kSaveLapRows = 9;    // fastest-lap rows 0..8
constexpr int kSaveStageRows = 8;
constexpr int kSaveRowBytes = 12;
constexpr int kSaveStageRowBytes = 116;

// Offsets in the image.
constexpr int kImgOptions = 0x000;
constexpr int kImgRaceRows = 0x008;
constexpr int kImgLapRows = 0x710;
constexpr int kImgScriptPos = 0x998;
constexpr int kImgStageRows = 0x99C;
constexpr int kImgCarLimitShown = 0xD3C;
constexpr int kImgCarLimit = 0xD40;
constexpr int kImgStageCar = 0xD44;
constexpr int kImgStageColour = 0xD48;
constexpr int kImgStageOption = 0xD4C;

// Option bytes 0..7.
constexpr int kOptItem0 = 0;
constexpr int kOptVibration = 1;
constexpr int kOptBgmVolume = 2;
constexpr int kOptSeVolume = 3;
constexpr int kOptNoAutoSave = 4;
constexpr int kOptLevel0 = 5;  // 5, 6, 7: levels 0, 1, 2

constexpr int kGlyphBlank = 28;  // the blank name is this glyph three times
constexpr int kGlyphMax = 28;

// The save file: the image, the 16-bit save counter and two spare bytes.
struct McSaveRecord {
  uint8_t image[kSaveImageBytes];
  int16_t counter;
  int16_t spare;
};
static_assert(sizeof(McSaveRecord) == kSaveRecordBytes);

// One stage-mode standings row, field by field (116 bytes in the image).
struct myCF_StageScore {
  int8_t name[3];
  int32_t raceTime[6];
  int32_t bestLap[6];
  uint16_t points[6];
  uint16_t roundPoints[7];
  uint8_t timeRank[6];
  uint8_t lapRank[6];
  uint8_t roundRank[7];
  uint8_t timeRankBroken[6];
  uint8_t lapRankBroken[6];
  uint8_t roundRankBroken[7];
};

// The accessors of the modules that own the saved values. Courses are course numbers 0..5
// (the record module converts them to its table positions); names are three glyphs.
struct SaveImageAccess {
  // Options.
  int (*option_get_item0)();
  int (*option_get_vibration)();
  int (*option_get_bgm_volume)();
  int (*option_get_se_volume)();
  int (*option_get_no_autosave)();
  int (*option_get_level)(int index);
  void (*option_set_all)(int item0, int bgm, int se, int level0, int level1, int level2,
                         int vibration, int no_autosave);
  // Race-time rankings.
  int (*record_get_race_name)(int course, int row, int glyph);
  int (*record_get_race_time)(int course, int row);
  int (*record_get_race_car)(int course, int row);
  void (*record_insert_race)(int place, int course, uint32_t time_ms, const int8_t* name, int car);
  // Fastest-lap rankings: a row in its 12-byte layout.
  void (*record_get_lap_row)(uint8_t* dest, int course, int row);
  void (*record_insert_lap)(int place, int course, uint32_t time_ms, const int8_t* name,
                            int play_mode);
  // Stage-mode standings.
  void (*record_get_stage_score)(int row, myCF_StageScore* dest);
  void (*record_set_stage_score)(int row, const myCF_StageScore* src);
  // Stage progress.
  int (*progress_get_script_pos_for_save)();
  void (*progress_set_script_pos)(int pos);
  int (*progress_get_car_limit_shown)();
  void (*progress_set_car_limit_shown)(int v);
  int (*progress_get_car_limit)();
  void (*progress_set_car_limit)(int v);
  int (*progress_get_stage_car)();
  void (*progress_set_stage_car)(int v);
  int (*progress_get_stage_colour)();
  void (*progress_set_stage_colour)(int v);
  int (*progress_get_stage_option)();
  void (*progress_set_stage_option)(int v);
};

// The table stays the caller's; null forgets it. Every entry must be set.
void SaveImage_SetAccess(const SaveImageAccess* access);

// Builds the image from the accessors and copies its 3408 bytes to `dest`.
void SaveData_Pack(void* dest);
// Copies 3408 bytes from `src` into the module's copy and applies it through the accessors.
void SaveData_Unpack(const void* src);
// The copy of the last unpacked image.
const uint8_t* SaveImage_Stored();
