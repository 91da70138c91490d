/*
 * Builds the file names of car packs, models, wheels, liveries and effects by formatting numbers
 * into the caller's buffer. Most out-of-range selectors fall back to a valid name, while
 * CarEffectFileName returns null, so its result needs a check.
 */
#include "racer/data/car_files.h"

#include <cstdio>

const char kCarDir[] = "cdrom0:\\ZEPT\\DATA\\CAR";
const char kCarEffectDir[] = "cdrom0:\\ZEPT\\DATA\\EFFECT";
const char kCarEffectPackName[] = "EFFECT.PAC";

const char* const CarWheelSuffixes[kCarFileWheels] = {"FL", "FR", "RL", "RR"};
const char* const CarLodLetters[3] = {"A", "B", "C"};

namespace {

const char* const kPackStems[3] = {"CAR", "CARE", "DIVCAR"};
// "CAR%02d%s.BIN" suffixes by file.
const char* const kFileSuffixes[kCarFileCount] = {"",    "_DR", "RF", "RFD", "SH", "SHD",
                                                  "TL",  "TE",  "HA", "KG",  "KG2"};

}  // namespace

// An unknown pack falls back to the player stem; model 3 with pack 1 gives "CARE03.PAC".
char* CarPackName(char* out, size_t n, int32_t model, int32_t pack) {
  std::snprintf(out, n, "%s%02d.PAC", kPackStems[pack >= 0 && pack < 3 ? pack : 0], int(model));
  return out;
}

char* CarFileName(char* out, size_t n, int32_t model, int32_t file) {
  std::snprintf(out, n, "CAR%02d%s.BIN", int(model),
                kFileSuffixes[file >= 0 && file < kCarFileCount ? file : 0]);
  return out;
}

char* CarWheelFileName(char* out, size_t n, int32_t model, int32_t wheel) {
  // The mask keeps the index inside the four suffixes, so wheel 5 reads "FR".
  std::snprintf(out, n, "CAR%02d_%s.BIN", int(model), CarWheelSuffixes[wheel & 3]);
  return out;
}

char* CarLodFileName(char* out, size_t n, int32_t model, int32_t level, bool computer) {
  // Level 1 of model 2 gives "LODB02.BIN", or "ELODB02.BIN" for a computer car.
  const char* letter = CarLodLetters[level >= 0 && level < 3 ? level : 0];
  std::snprintf(out, n, "%sLOD%s%02d.BIN", computer ? "E" : "", letter, int(model));
  return out;
}

char* CarLiveryFileName(char* out, size_t n, int32_t model, int32_t livery) {
  const char* stem = model == 4 ? "FORMEX" : "FORM";
  if (livery == 8) {
    std::snprintf(out, n, "%s0E.TM2", stem);
  } else {
    std::snprintf(out, n, "%s%02d.TM2", stem, int(livery));
  }
  return out;
}

char* CarEffectFileName(char* out, size_t n, int32_t kind, int32_t side) {
  if (kind < 0 || kind >= 9 || side < 0 || side > 1) return nullptr;
  if (side == 1 && kind != 0) return nullptr;
  // Kinds 1 and 8 share the stem "sm", so the number is what separates "sm00.BIN" from "sm01.BIN".
  const int number = kind == 0 ? side : kind == 8 ? 1 : 0;
  std::snprintf(out, n, "%s%02d.BIN", kCarEffectNames[kind], number);
  return out;
}
