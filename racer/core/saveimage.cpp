/*
 * Converts the game state to and from a fixed byte layout, reaching the state only through the
 * accessor table. Packing gathers values into a zeroed local image and copies it out at the end;
 * unpacking copies the source into g_stored, then range-checks values on their way to the setters.
 * Both directions share the row offset helpers, but the field offsets inside a row are written out
 * twice, so a layout change must be made on both sides and would make existing saves read wrongly.
 */
#include "racer/core/saveimage.h"

#include <cstring>

namespace {

// Holds the bytes as they were read, before range checks replace values. Packing does not update
// it.
uint8_t g_stored[kSaveImageBytes];

// A checked value of the image: where it lies, its range and its boot default.
struct CheckedValue {
  int offset;
  int bytes;  // 1: an unsigned byte, 4: a signed 32-bit word
  int min;
  int max;
  int boot_default;
};

// Options (the levels have no range) and the progress values.
constexpr CheckedValue kOptionChecks[] = {
    {kImgOptions + kOptItem0, 1, 0, 2, 1},
    {kImgOptions + kOptVibration, 1, 0, 1, 1},
    {kImgOptions + kOptBgmVolume, 1, 0, 5, 3},
    {kImgOptions + kOptSeVolume, 1, 0, 5, 3},
    {kImgOptions + kOptNoAutoSave, 1, 0, 1, 0},
};
// SaveData_Unpack picks these entries by position, so a new or moved entry means changing the
// indices there.
constexpr CheckedValue kProgressChecks[] = {
    {kImgScriptPos, 1, 0, 119, 0},     // 120 script rows
    {kImgCarLimitShown, 4, 0, 4, 0},  // five cars
    {kImgCarLimit, 4, 0, 4, 0},
    {kImgStageCar, 4, 0, 4, 0},
    {kImgStageColour, 4, 0, 7, 0},  // eight colours
    {kImgStageOption, 4, 0, 1, 0},  // transmission
};
constexpr int kCarMax = 4;
constexpr int kRaceCarDefault = 1;
constexpr int kPlayModeMax = 6;

// Writing single bytes fixes the order and needs no alignment: 0x1234 is stored as 34 12.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  // The casts come before the shifts so that a top byte of 0x80 or more does not shift into the
  // sign bit of an int.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A byte is read unsigned and a word signed. A music volume byte of 9 lies outside 0..5 and
// becomes 3; a word of FF FF FF FF reads as -1 and falls below its minimum.
int ReadValue(const uint8_t* img, const CheckedValue& c) {
  int v = c.bytes == 1 ? int(img[c.offset]) : int32_t(Get32(img + c.offset));
  return (v < c.min || v > c.max) ? c.boot_default : v;
}

// A course takes 25 rows of 12 bytes, so 300. Course 1, row 2 lies at 8 + 300 + 24 = 332, and six
// courses end at 0x710, where the lap rows begin.
int RaceRowOffset(int course, int row) { return kImgRaceRows + 300 * course + kSaveRowBytes * row; }
// Nine rows of 12 bytes make 108 per course; six courses end at 0x998, the script position.
int LapRowOffset(int course, int row) { return kImgLapRows + 108 * course + kSaveRowBytes * row; }
int StageRowOffset(int row) { return kImgStageRows + kSaveStageRowBytes * row; }

// A stored name; any glyph outside 0..28 makes it the blank name.
void ReadName(const uint8_t* p, int8_t* name) {
  bool ok = true;
  for (int g = 0; g < 3; ++g) {
    // The signed cast turns bytes from 0x80 up into negative numbers, which the range test
    // rejects. One bad glyph discards the whole name: 5, 40, 7 becomes 28, 28, 28.
    int8_t v = int8_t(p[g]);
    ok = ok && v >= 0 && v <= kGlyphMax;
    name[g] = v;
  }
  if (!ok) name[0] = name[1] = name[2] = kGlyphBlank;
}

// Stage rows in the image.
void PutStageRow(uint8_t* p, const myCF_StageScore& s) {
  for (int i = 0; i < 3; ++i) p[i] = uint8_t(s.name[i]);
  for (int i = 0; i < 6; ++i) Put32(p + 0x04 + 4 * i, uint32_t(s.raceTime[i]));
  for (int i = 0; i < 6; ++i) Put32(p + 0x1C + 4 * i, uint32_t(s.bestLap[i]));
  for (int i = 0; i < 6; ++i) Put16(p + 0x34 + 2 * i, s.points[i]);
  for (int i = 0; i < 7; ++i) Put16(p + 0x40 + 2 * i, s.roundPoints[i]);
  std::memcpy(p + 0x4E, s.timeRank, 6);
  std::memcpy(p + 0x54, s.lapRank, 6);
  std::memcpy(p + 0x5A, s.roundRank, 7);
  std::memcpy(p + 0x61, s.timeRankBroken, 6);
  std::memcpy(p + 0x67, s.lapRankBroken, 6);
  std::memcpy(p + 0x6D, s.roundRankBroken, 7);
}

// Mirrors PutStageRow offset by offset. Only the name is checked; times, points and ranks are
// taken as stored.
void GetStageRow(const uint8_t* p, myCF_StageScore* s) {
  *s = {};
  ReadName(p, s->name);
  for (int i = 0; i < 6; ++i) s->raceTime[i] = int32_t(Get32(p + 0x04 + 4 * i));
  for (int i = 0; i < 6; ++i) s->bestLap[i] = int32_t(Get32(p + 0x1C + 4 * i));
  for (int i = 0; i < 6; ++i) s->points[i] = Get16(p + 0x34 + 2 * i);
  for (int i = 0; i < 7; ++i) s->roundPoints[i] = Get16(p + 0x40 + 2 * i);
  std::memcpy(s->timeRank, p + 0x4E, 6);
  std::memcpy(s->lapRank, p + 0x54, 6);
  std::memcpy(s->roundRank, p + 0x5A, 7);
  std::memcpy(s->timeRankBroken, p + 0x61, 6);
  std::memcpy(s->lapRankBroken, p + 0x67, 6);
  std::memcpy(s->roundRankBroken, p + 0x6D, 7);
}

}  // namespace

SaveImageLinkTable SaveImageLinks;

void SaveImage_CheckLinks() { platform::CheckLinks("SaveImageLinks", LinkSlots(SaveImageLinks)); }

const uint8_t* SaveImage_Stored() { return g_stored; }

void SaveData_Pack(void* dest) {
  if (!dest) return;
  SaveImage_CheckLinks();
  uint8_t img[kSaveImageBytes];
  // Bytes that no field covers, such as 3 and 9 to 11 of a race row, are therefore always zero in
  // the file.
  std::memset(img, 0, sizeof(img));
  const SaveImageLinkTable* a = &SaveImageLinks;
  uint8_t* opt = img + kImgOptions;
  opt[kOptItem0] = uint8_t(a->option_get_item0());
  opt[kOptVibration] = uint8_t(a->option_get_vibration());
  opt[kOptBgmVolume] = uint8_t(a->option_get_bgm_volume());
  opt[kOptSeVolume] = uint8_t(a->option_get_se_volume());
  opt[kOptNoAutoSave] = uint8_t(a->option_get_no_autosave());
  for (int i = 0; i < 3; ++i) opt[kOptLevel0 + i] = uint8_t(a->option_get_level(i));

  for (int k = 0; k < kSaveCourses; ++k) {
    for (int r = 0; r < kSaveRaceRows; ++r) {
      uint8_t* row = img + RaceRowOffset(k, r);
      for (int g = 0; g < 3; ++g) row[g] = uint8_t(a->record_get_race_name(k, r, g));
      row[8] = uint8_t(a->record_get_race_car(k, r));
      Put32(row + 4, uint32_t(a->record_get_race_time(k, r)));
    }
  }
  for (int k = 0; k < kSaveCourses; ++k) {
    // The accessor writes the row straight into the image, so it must use the layout read back in
    // SaveData_Unpack: name at 0, time at 4, play mode at 8.
    for (int r = 0; r < kSaveLapRows; ++r) a->record_get_lap_row(img + LapRowOffset(k, r), k, r);
  }
  img[kImgScriptPos] = uint8_t(a->progress_get_script_pos_for_save());
  Put32(img + kImgCarLimitShown, uint32_t(a->progress_get_car_limit_shown()));
  Put32(img + kImgCarLimit, uint32_t(a->progress_get_car_limit()));
  Put32(img + kImgStageCar, uint32_t(a->progress_get_stage_car()));
  Put32(img + kImgStageColour, uint32_t(a->progress_get_stage_colour()));
  Put32(img + kImgStageOption, uint32_t(a->progress_get_stage_option()));
  for (int n = 0; n < kSaveStageRows; ++n) {
    // Starts zeroed, so a field the accessor leaves alone is saved as 0 and not as stack contents.
    myCF_StageScore s{};
    a->record_get_stage_score(n, &s);
    PutStageRow(img + StageRowOffset(n), s);
  }
  // The destination is not touched until every accessor has been read.
  std::memcpy(dest, img, sizeof(img));
}

void SaveData_Unpack(const void* src) {
  if (!src) return;
  SaveImage_CheckLinks();
  std::memcpy(g_stored, src, sizeof(g_stored));
  const SaveImageLinkTable* a = &SaveImageLinks;
  const uint8_t* img = g_stored;

  int opt[5];
  // Results follow the table: item 0, vibration, music, effects, no-autosave. The setter takes
  // vibration after the levels, hence the reordered arguments below.
  for (int i = 0; i < 5; ++i) opt[i] = ReadValue(img, kOptionChecks[i]);
  // Levels have no table entry and are passed on as unchecked bytes, 0 to 255.
  const uint8_t* levels = img + kImgOptions + kOptLevel0;
  // item 0, vibration, music, effects, no-autosave in the table's order
  a->option_set_all(opt[0], opt[2], opt[3], levels[0], levels[1], levels[2], opt[1], opt[4]);

  for (int k = 0; k < kSaveCourses; ++k) {
    for (int r = 0; r < kSaveRaceRows; ++r) {
      const uint8_t* row = img + RaceRowOffset(k, r);
      int8_t name[3];
      ReadName(row, name);
      // Read as signed, so a stored 0xFF is -1 and fails the range test as a car of 7 would.
      int car = int8_t(row[8]);
      if (car < 0 || car > kCarMax) car = kRaceCarDefault;
      // The insert functions take the row before the course, while the getters used for packing
      // take the course first. Both are ints, so a swap would compile unnoticed.
      a->record_insert_race(r, k, Get32(row + 4), name, car);
    }
  }
  for (int k = 0; k < kSaveCourses; ++k) {
    for (int r = 0; r < kSaveLapRows; ++r) {
      const uint8_t* row = img + LapRowOffset(k, r);
      int8_t name[3];
      ReadName(row, name);
      int mode = int32_t(Get32(row + 8));
      // Only row 0 defaults to mode 0; a bad mode in rows 1 to 8 becomes 1.
      if (mode < 0 || mode > kPlayModeMax) mode = r == 0 ? 0 : 1;
      a->record_insert_lap(r, k, Get32(row + 4), name, mode);
    }
  }

  a->progress_set_script_pos(ReadValue(img, kProgressChecks[0]));
  a->progress_set_car_limit_shown(ReadValue(img, kProgressChecks[1]));
  a->progress_set_car_limit(ReadValue(img, kProgressChecks[2]));
  a->progress_set_stage_car(ReadValue(img, kProgressChecks[3]));
  a->progress_set_stage_colour(ReadValue(img, kProgressChecks[4]));
  a->progress_set_stage_option(ReadValue(img, kProgressChecks[5]));

  for (int n = 0; n < kSaveStageRows; ++n) {
    myCF_StageScore s;
    // Fills the whole struct, which is why it needs no initial value here.
    GetStageRow(img + StageRowOffset(n), &s);
    a->record_set_stage_score(n, &s);
  }
}
