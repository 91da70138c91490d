// SaveImage: the racer's whole persistent state in one 3408-byte little-endian block (option
// values, race-time and fastest-lap rankings, stage-mode standings and progress), carried inside
// the 3412-byte McSaveRecord that is the content of "zepta.dat".
//
// The values belong to the options, progress and record modules of the front end; this module
// reaches them through a table of their accessors (SaveImageLinks) that the program's wiring
// fills. Packing or unpacking with an accessor missing halts naming it.
//
// Unpacking checks every value that other code uses as an index or a range: a value outside its
// range takes its boot default (the option defaults 1, 3, 3, ., ., ., 1, 0; script position,
// car limits, stage car, colour and option 0; a name with a glyph outside 0..28 becomes the blank
// name; a ranking car outside 0..4 becomes 1; a lap play mode outside 0..6 takes the row's
// default, 0 for row 0 and 1 for the ranked rows).
#pragma once

#include <cstdint>

#include "platform/core/links.h"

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

// The accessors of the modules that own the saved values: the options (item 0, vibration, music
// and effect volume, no-autosave, levels 0-2), the race-time rankings, the fastest-lap rankings
// (a row in its 12-byte layout), the stage-mode standings and the stage progress. Courses are
// course numbers 0..5 (the record module converts them to its table positions); names are three
// glyphs. The program's wiring fills every field.
#define SAVE_IMAGE_LINKS(X)                                                                   \
  X(option_get_item0, int (*)())                                                              \
  X(option_get_vibration, int (*)())                                                          \
  X(option_get_bgm_volume, int (*)())                                                         \
  X(option_get_se_volume, int (*)())                                                          \
  X(option_get_no_autosave, int (*)())                                                        \
  X(option_get_level, int (*)(int index))                                                     \
  X(option_set_all, void (*)(int item0, int bgm, int se, int level0, int level1, int level2,  \
                             int vibration, int no_autosave))                                 \
  X(record_get_race_name, int (*)(int course, int row, int glyph))                            \
  X(record_get_race_time, int (*)(int course, int row))                                       \
  X(record_get_race_car, int (*)(int course, int row))                                        \
  X(record_insert_race, void (*)(int place, int course, uint32_t time_ms, const int8_t* name, \
                                 int car))                                                    \
  X(record_get_lap_row, void (*)(uint8_t* dest, int course, int row))                        \
  X(record_insert_lap, void (*)(int place, int course, uint32_t time_ms, const int8_t* name,  \
                                int play_mode))                                               \
  X(record_get_stage_score, void (*)(int row, myCF_StageScore* dest))                         \
  X(record_set_stage_score, void (*)(int row, const myCF_StageScore* src))                    \
  X(progress_get_script_pos_for_save, int (*)())                                              \
  X(progress_set_script_pos, void (*)(int pos))                                               \
  X(progress_get_car_limit_shown, int (*)())                                                  \
  X(progress_set_car_limit_shown, void (*)(int v))                                            \
  X(progress_get_car_limit, int (*)())                                                        \
  X(progress_set_car_limit, void (*)(int v))                                                  \
  X(progress_get_stage_car, int (*)())                                                        \
  X(progress_set_stage_car, void (*)(int v))                                                  \
  X(progress_get_stage_colour, int (*)())                                                     \
  X(progress_set_stage_colour, void (*)(int v))                                               \
  X(progress_get_stage_option, int (*)())                                                     \
  X(progress_set_stage_option, void (*)(int v))
PLATFORM_LINK_TABLE(SaveImageLinkTable, SAVE_IMAGE_LINKS);
extern SaveImageLinkTable SaveImageLinks;

// Halts with "wiring: SaveImageLinks.<field> is empty" unless every accessor is in place: an
// image packed without them would be all zeros, and written to the card it would replace the
// player's records.
void SaveImage_CheckLinks();

// Builds the image from the accessors and copies its 3408 bytes to `dest`; halts (as
// SaveImage_CheckLinks) when an accessor is missing.
void SaveData_Pack(void* dest);
// Copies 3408 bytes from `src` into the module's copy and applies it through the accessors;
// halts (as SaveImage_CheckLinks) when an accessor is missing.
void SaveData_Unpack(const void* src);
// The copy of the last unpacked image.
const uint8_t* SaveImage_Stored();
